// The Flash element: whether the player is installed, its window mode and script access, and
// playing a movie.
#include "compound/DuiFlashCtrl.h"

#include "core/DuiSystem.h"

#include <cstdlib>

namespace {

// Checks once per process, through the player's registry key, whether the Flash player is
// installed, and refuses to allocate a flash element when it is not, so a new expression gives
// null instead of an object. For an element that is made, the calls come in order: OnBeforeCreate
// puts the player's class id into clsid_, OnCreated keeps the made control's IDispatch in flash_
// and sets its window mode and script access, and LoadUrl sets and plays a movie. Every property
// set and method call goes through InvokeByName, which looks the name up and invokes it on flash_.
const wchar_t kFlashClsid[] = L"{D27CDB6E-AE6D-11CF-96B8-444553540000}";
const wchar_t kFlashKey[] = L"SOFTWARE\\Macromedia\\FlashPlayerActiveX";
// Longest value name and value text read, in characters; the buffers below hold one more for a
// terminator.
const DWORD kMaxRegistryText = 1024;

BOOL FileExists(LPCWSTR path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Walks the key's values; FALSE when "PlayerPath" names no file. Overlong values are skipped.
BOOL PlayerPathExists(HKEY key) {
    for (DWORD index = 0;; ++index) {
        wchar_t name[kMaxRegistryText + 1] = {};
        wchar_t data[kMaxRegistryText + 1] = {};
        DWORD nameLength = kMaxRegistryText;
        // The data size is in bytes; a value longer than this makes RegEnumValueW fail with
        // ERROR_MORE_DATA, and the continue below skips it.
        DWORD dataBytes = kMaxRegistryText * sizeof(wchar_t);
        DWORD type = 0;
        LONG read = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                  reinterpret_cast<BYTE*>(data), &dataBytes);
        if (read == ERROR_NO_MORE_ITEMS) {
            // A key with no "PlayerPath" value, or one whose path exists, counts as installed.
            return TRUE;
        }
        if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
            continue;
        }
        // The read text need not end in a terminator; with at most 2048 bytes read, the index is
        // at most 1024, and the buffers hold 1025 characters.
        data[dataBytes / sizeof(wchar_t)] = L'\0';
        if (lstrcmpW(name, L"PlayerPath") == 0 && !FileExists(data)) {
            return FALSE;
        }
    }
}

}  // namespace

CDuiFlashCtrl::CDuiFlashCtrl(HWND owner, CDuiObject* parent) : CDuiActiveX(owner, parent) {}

CDuiFlashCtrl::~CDuiFlashCtrl() {
    if (flash_ != nullptr) {
        flash_->Release();
        flash_ = nullptr;
    }
}

// Both forms of operator new share this; because they are noexcept, a null return makes the new
// expression give null without running the constructor.
void* CDuiFlashCtrl::Allocate(size_t size) noexcept {
    if (!IsFlashInstalled()) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Flash player is not installed, no flash control is made");
        return nullptr;
    }
    return std::malloc(size);
}

void* CDuiFlashCtrl::operator new(size_t size) noexcept {
    return Allocate(size);
}

void* CDuiFlashCtrl::operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}

// Memory comes from std::malloc in Allocate, so both forms of delete give it back with std::free.
void CDuiFlashCtrl::operator delete(void* object) noexcept {
    std::free(object);
}

void CDuiFlashCtrl::operator delete(void* object, const std::nothrow_t&) noexcept {
    std::free(object);
}

BOOL CDuiFlashCtrl::IsFlashInstalled() {
    // Worked out on the first call only; later calls reuse the answer, even if the player is
    // installed or removed meanwhile.
    static const BOOL installed = ReadFlashInstalled();
    return installed;
}

BOOL CDuiFlashCtrl::ReadFlashInstalled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFlashKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return FALSE;
    }
    BOOL exists = PlayerPathExists(key);
    RegCloseKey(key);
    return exists;
}

BOOL CDuiFlashCtrl::IsClass(LPCWSTR tag) {
    return SameTagName(tag, L"flash") || CDuiActiveX::IsClass(tag);
}

const AttributeTable& CDuiFlashCtrl::Attributes() {
    using namespace Attr;
    typedef CDuiFlashCtrl C;
    static const AttributeTable table(CDuiActiveX::Attributes(), {
        {L"transparent", PositiveOrTrue, [](C& c, bool on) { c.transparent_ = on ? 1 : 0; }, AnswerLoading},
    });
    return table;
}

HRESULT CDuiFlashCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

void CDuiFlashCtrl::OnBeforeCreate() {
    CLSIDFromString(kFlashClsid, &clsid_);
}

// The player keeps its local-file sandbox; movies script the page only from their own domain.
void CDuiFlashCtrl::OnCreated(IUnknown* control) {
    // Drops any interface kept from an earlier creation, so a second creation does not keep two
    // references.
    if (flash_ != nullptr) {
        flash_->Release();
        flash_ = nullptr;
    }
    if (control == nullptr ||
        FAILED(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&flash_)))) {
        // Left null on failure, so LoadUrl later does nothing and InvokeByName is never reached.
        flash_ = nullptr;
        return;
    }
    if (transparent_) {
        PutText(L"WMode", L"transparent");
    }
    PutText(L"AllowScriptAccess", L"sameDomain");
}

BOOL CDuiFlashCtrl::LoadUrl(const CString& url) {
    // No player or no url is not an error: the answer is TRUE and nothing is played.
    if (flash_ == nullptr || url.IsEmpty()) {
        return TRUE;
    }
    // The url is kept before the calls, so it stays recorded even when setting the movie or
    // playing it fails.
    url_ = url;
    HRESULT result = PutText(L"Movie", ResolveMediaUrl(url));
    if (SUCCEEDED(result)) {
        result = CallMethod(L"Play");
    }
    return SUCCEEDED(result);
}

HRESULT CDuiFlashCtrl::PutText(LPCWSTR property, const CString& value) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = SysAllocString(value);
    // A property put passes its one argument as the named argument DISPID_PROPERTYPUT, as
    // IDispatch requires.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&argument, &named, 1, 1};
    HRESULT result = InvokeByName(property, DISPATCH_PROPERTYPUT, params);
    // Frees the string SysAllocString made, whatever the call answered.
    VariantClear(&argument);
    return result;
}

HRESULT CDuiFlashCtrl::CallMethod(LPCWSTR method) {
    DISPPARAMS params = {nullptr, nullptr, 0, 0};
    return InvokeByName(method, DISPATCH_METHOD, params);
}

HRESULT CDuiFlashCtrl::InvokeByName(LPCWSTR name, WORD flags, DISPPARAMS& params) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    // The name is looked up on every call, not cached; flash_ has to be non-null here, which both
    // callers ensure.
    HRESULT result = flash_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(result)) {
        result = flash_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, nullptr, nullptr, nullptr);
    }
    if (FAILED(result)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Flash call %s failed, result 0x%08X", name, unsigned(result));
    }
    return result;
}

// The panel's host interface: what a plug-in module in the panel asks of the application and of
// the window it lives in. Its reference count only counts: the panel belongs to its parent.
#include "control/DuiPanel.h"

#include "core/DuiSystem.h"

namespace {

// Copies the text into a new BSTR that the caller frees. An empty text still allocates, so only a
// null out pointer or a failed allocation gives an error.
HRESULT HandOut(const CString& text, BSTR* out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = SysAllocString(text);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Looks a named string up in the application's system object. With no instance the text is empty,
// so the getters built on it still hand out an empty BSTR and return S_OK.
CString SystemString(LPCWSTR name) {
    DuiSystem* system = DuiSystem::Instance();
    return system != nullptr ? system->GetString(name) : CString();
}

}  // namespace

// ---- IUnknown ----

HRESULT CDuiPanel::XDuiPanel::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // Only IUnknown and IDuiHostWnd are answered, and both get the same pointer. A hit AddRefs, as
    // COM callers expect.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDuiHostWnd)) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IDuiHostWnd*>(this);
    AddRef();
    return S_OK;
}

ULONG CDuiPanel::XDuiPanel::AddRef() {
    return ULONG(++refCount_);
}

// Never deletes and stops at zero, so a surplus Release from a plug-in cannot wrap the count. The
// object lives as long as its panel does.
ULONG CDuiPanel::XDuiPanel::Release() {
    if (refCount_ > 0) {
        --refCount_;
    }
    return ULONG(refCount_);
}

// ---- the application ----

HRESULT CDuiPanel::XDuiPanel::GetAppName(BSTR* text) {
    return HandOut(SystemString(L"APP_NAME"), text);
}

HRESULT CDuiPanel::XDuiPanel::GetAppPath(BSTR* text) {
    return HandOut(DuiSystem::GetRootPath(), text);
}

HRESULT CDuiPanel::XDuiPanel::GetAppVersion(BSTR* text) {
    return HandOut(SystemString(L"APP_VER"), text);
}

DWORD CDuiPanel::XDuiPanel::GetLanguageID() {
    DuiSystem* system = DuiSystem::Instance();
    return system != nullptr ? system->GetLanguageID() : 0;
}

HRESULT CDuiPanel::XDuiPanel::GetAppRegistry(BSTR* text) {
    DuiSystem* system = DuiSystem::Instance();
    // The registry text comes from the configuration rather than the string lookup the other
    // application texts use.
    return HandOut(system != nullptr ? system->GetConfig(L"APP_REGISTRY") : CString(), text);
}

HRESULT CDuiPanel::XDuiPanel::GetAppCopyright(BSTR* text) {
    return HandOut(SystemString(L"APP_COPYRIGHT"), text);
}

HRESULT CDuiPanel::XDuiPanel::GetAppHomeUrl(BSTR* text) {
    return HandOut(SystemString(L"APP_URL_HOME"), text);
}

HRESULT CDuiPanel::XDuiPanel::GetAppDownloadUrl(BSTR* text) {
    return HandOut(SystemString(L"APP_URL_DOWNLOAD"), text);
}

DWORD CDuiPanel::XDuiPanel::GetAppID() {
    DuiSystem* system = DuiSystem::Instance();
    return system != nullptr ? system->GetAppID() : 0;
}

BOOL CDuiPanel::XDuiPanel::GetWindowBkSkin(int* type, UINT* resourceId, COLORREF* colour, BSTR* file) {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr || type == nullptr || resourceId == nullptr || colour == nullptr ||
        file == nullptr) {
        return FALSE;
    }
    // Once the pointers pass, *file always receives a new BSTR, whatever the system call returns.
    // The caller owns it in both cases.
    CString name;
    BOOL result = system->GetWindowBkSkin(*type, *resourceId, *colour, name);
    *file = SysAllocString(name);
    return result;
}

BOOL CDuiPanel::XDuiPanel::SetWindowBkSkin(int type, UINT resourceId, COLORREF colour, LPCWSTR file) {
    DuiSystem* system = DuiSystem::Instance();
    return system != nullptr &&
           system->SetWindowBkSkin(type, resourceId, colour, file != nullptr ? CString(file) : CString());
}

// ---- the window ----

BOOL CDuiPanel::XDuiPanel::ClientToScreen(POINT* point) {
    if (point == nullptr) {
        return FALSE;
    }
    // The point goes through a CPoint and is written back whether or not the conversion reports
    // success.
    CPoint converted(point->x, point->y);
    BOOL done = panel_.ClientToScreen(converted);
    point->x = converted.x;
    point->y = converted.y;
    return done;
}

HWND CDuiPanel::XDuiPanel::GetHWND() {
    return panel_.GetHWND();
}

// The control id is not used: the tip is the panel's.
void CDuiPanel::XDuiPanel::SetTooltip(UINT, LPCWSTR text, const RECT* rect, int width) {
    // A null text becomes empty. Without a rectangle the tip covers the panel's whole rectangle.
    panel_.SetTooltip(&panel_, text != nullptr ? CString(text) : CString(),
                      rect != nullptr ? CRect(*rect) : panel_.GetRect(), FALSE, width);
}

void CDuiPanel::XDuiPanel::ClearTooltip() {
    panel_.ClearTooltip();
}

void CDuiPanel::XDuiPanel::SetTooltipCtrlID(UINT id) {
    panel_.SetTooltipCtrlID(id);
}

UINT CDuiPanel::XDuiPanel::GetTooltipCtrlID() {
    return panel_.GetTooltipCtrlID();
}

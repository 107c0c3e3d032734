// The object model's root: identity, handler and attribute loading.
#include "core/DuiObject.h"

#include "core/AttributeTable.h"
#include "core/DispatchScope.h"
#include "core/DuiHandler.h"
#include "core/DuiSystem.h"

#include <climits>

namespace {

// Objects and controls draw from separate counters, so handing out control ids does not shift
// object ids.
DuiIdCounter g_objectIds(L"Object", 1000, LONG_MAX, 1000);
DuiIdCounter g_controlIds(L"Control", 1000, 20000, 10000);

// Only characters from L'!' to L'~' count. An empty name passes, because the loop does not run.
bool IsPlainName(LPCWSTR name) {
    for (; *name != 0; ++name) {
        if (*name <= L' ' || *name > L'~') {
            return false;
        }
    }
    return true;
}

}  // namespace

BOOL IsPlainTagName(LPCWSTR name) {
    return name != nullptr && IsPlainName(name);
}

BOOL SameTagName(LPCWSTR name, LPCWSTR other) {
    // Both names plain: an exact wcscmp. Otherwise lstrcmpW, which compares by locale. Both
    // comparisons are case-sensitive.
    if (name != nullptr && other != nullptr && IsPlainName(name) && IsPlainName(other)) {
        return wcscmp(name, other) == 0;
    }
    return lstrcmpW(name, other) == 0;
}

int DuiIdCounter::Next() {
    // A lock-free claim: on failure, compare_exchange_weak reloads taken and the loop tries again.
    // With last_ 5 and restart_ 2, successive calls return 4, 5, 2, 3.
    long taken = next_.load();
    long advanced;
    do {
        advanced = taken >= last_ ? restart_ : taken + 1;
    } while (!next_.compare_exchange_weak(taken, advanced));
    // Logged once per wrap, by the thread whose exchange stored restart_.
    if (taken >= last_) {
        DuiSystem::WriteLog(LOG_LEVEL_INFO, L"%s id counter passed %ld, restarting at %ld", name_,
                            last_, restart_);
    }
    return int(taken);
}

// An "id" attribute loaded later may overwrite this id.
CDuiObject::CDuiObject() : id_(g_objectIds.Next()) {}

CDuiObject::~CDuiObject() {
    if (life_ != nullptr) {
        // Anyone holding the flag from GetLifeFlag sees false once the object is gone.
        life_->store(false);
    }
    if (deleteDeferred_) {
        // If the object is still waiting in DispatchScope, it leaves the list and its deleted
        // callback is told now. This keeps the outermost scope from deleting it a second time.
        DispatchScope::Forget(this);
    }
}

std::shared_ptr<const std::atomic<bool>> CDuiObject::GetLifeFlag() const {
    // The flag is created on the first request only. Objects nobody asks about carry none.
    if (life_ == nullptr) {
        life_ = std::make_shared<std::atomic<bool>>(true);
    }
    return life_;
}

int CDuiObject::NextControlId() {
    return g_controlIds.Next();
}

const AttributeTable& CDuiObject::Attributes() {
    // Built once on first use. "id" is read as a number and "name" as text.
    static const AttributeTable table = {
        {L"id",   Attr::Number, [](CDuiObject& o, int id) { o.id_ = id; }},
        {L"name", Attr::Text,   [](CDuiObject& o, const CString& name) { o.name_ = name; }},
    };
    return table;
}

BOOL CDuiObject::IsClass(LPCWSTR) {
    return FALSE;
}

LPCWSTR CDuiObject::GetClassTag() {
    return nullptr;
}

LPCWSTR CDuiObject::GetBaseClassTag() {
    return nullptr;
}

LRESULT CDuiObject::OnMessage(UINT, UINT, WPARAM, LPARAM) {
    return 0;
}

BOOL CDuiObject::OnUpdate(CRect, BOOL, CDuiObject*) {
    return FALSE;
}

HRESULT CDuiObject::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

namespace {

// The name and value texts an element's attributes are handed over in: made once for the element
// and written over for each attribute.
struct LoadTexts {
    CString name;
    CString value;
};

void ApplyAttributes(CDuiObject& object, DuiXmlNode element, LoadTexts& texts) {
    // pos is held back and applied after every other attribute, whatever its place in the element.
    // An empty pos value is not applied.
    DuiXmlAttribute pos;
    for (DuiXmlAttribute attribute = element.FirstAttribute(); attribute.IsValid();
         attribute = attribute.NextAttribute()) {
        LPCWSTR name = attribute.Name();
        if (name != nullptr && wcscmp(name, L"pos") == 0) {
            pos = attribute;
            continue;
        }
        // The same two strings are written over for each attribute instead of being made anew.
        texts.name = name;
        texts.value = attribute.Value();
        object.SetAttribute(texts.name, texts.value, TRUE);
    }
    if (pos.IsValid()) {
        texts.value = pos.Value();
        if (!texts.value.IsEmpty()) {
            texts.name = L"pos";
            object.SetAttribute(texts.name, texts.value, TRUE);
        }
    }
}

}  // namespace

// The second argument and the result of OnLoaded are ignored, so loading always reports TRUE.
BOOL CDuiObject::Load(DuiXmlNode element, BOOL) {
    LoadTexts texts;
    ApplyAttributes(*this, element, texts);
    OnLoaded();
    return TRUE;
}

BOOL CDuiObject::OnLoaded() {
    return TRUE;
}

void CDuiObject::SetRect(CRect rect) {
    rect_ = rect;
}

CRect CDuiObject::GetRect() {
    return rect_;
}

BOOL CDuiObject::IsThisObject(UINT id, const CString& name) const {
    // A zero id or an empty name never matches. Otherwise either one matching is enough, so id 5
    // with "ok" matches an object with id 5 named "cancel".
    if (id == 0 || name.IsEmpty()) {
        return FALSE;
    }
    return (id == UINT(id_) || name == name_) ? TRUE : FALSE;
}

BOOL CDuiObject::SetDuiHandler(CDuiHandler* handler) {
    // A null handler keeps the previous one. Otherwise the handler is told its owner, and it
    // records then whether that owner lies in a listed dialog.
    if (handler == nullptr) {
        return FALSE;
    }
    handler_ = handler;
    handler->SetDuiObject(this);
    return TRUE;
}

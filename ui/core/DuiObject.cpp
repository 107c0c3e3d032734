// The object model's root: identity, handler and attribute loading.
#include "DuiObject.h"

#include "DuiHandler.h"

#include <shlwapi.h>

namespace {

volatile LONG g_nextObjectId = 1000;

}  // namespace

CDuiObject::CDuiObject() : id_(int(InterlockedIncrement(&g_nextObjectId) - 1)) {}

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

HRESULT CDuiObject::SetAttribute(const CString& name, const CString& value, BOOL) {
    if (name == L"id") {
        id_ = StrToIntW(value);
        return TRUE;
    }
    if (name == L"name") {
        name_ = value;
        return TRUE;
    }
    return E_FAIL;
}

BOOL CDuiObject::Load(DuiXmlNode element, BOOL) {
    CString pos;
    for (DuiXmlAttribute attribute = element.FirstAttribute(); attribute.IsValid();
         attribute = attribute.NextAttribute()) {
        CString name(attribute.Name());
        if (name == L"pos") {
            pos = attribute.Value();
        } else {
            SetAttribute(name, CString(attribute.Value()), TRUE);
        }
    }
    if (!pos.IsEmpty()) {
        SetAttribute(L"pos", pos, TRUE);
    }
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
    if (id == 0 || name.IsEmpty()) {
        return FALSE;
    }
    return (id == UINT(id_) || name == name_) ? TRUE : FALSE;
}

BOOL CDuiObject::SetDuiHandler(CDuiHandler* handler) {
    if (handler == nullptr) {
        return FALSE;
    }
    handler_ = handler;
    handler->SetDuiObject(this);
    return TRUE;
}

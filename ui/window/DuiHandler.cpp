// The handler interface: do-nothing defaults and the convenience operations on controls.
#include "DuiHandler.h"

#include "ControlBaseFont.h"
#include "DlgBase.h"
#include "DuiSystem.h"

namespace {

const UINT kMouseMove = 7;

// TRUE when the object is one of the system object's dialogs or lies in one of them; compared by
// address only, so an object that is already gone is never touched.
BOOL IsInListedDialog(CDuiObject* object) {
    DuiSystem* system = DuiSystem::IsCreated() ? DuiSystem::Instance() : nullptr;
    for (int i = 0; system != nullptr; ++i) {
        CDlgBase* dialog = system->GetDuiDialogAt(i);
        if (dialog == nullptr) {
            return FALSE;
        }
        if (static_cast<CDuiObject*>(dialog) == object ||
            dialog->HoldsControl(object)) {
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

void CDuiHandler::OnInit() {}

LRESULT CDuiHandler::OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM) {
    return 0;
}

void CDuiHandler::OnTimer(UINT, CString) {}

void CDuiHandler::SetDuiObject(CDuiObject* object) {
    object_ = object;
    ownerListed_ = object != nullptr && IsInListedDialog(object);
}

// A handler whose owner lay in a listed dialog may outlive that dialog (a named timer still
// ticking): once the dialog is gone from the list, the owner is not touched any more.
BOOL CDuiHandler::IsOwnerAlive() {
    return object_ != nullptr && (!ownerListed_ || IsInListedDialog(object_));
}

CControlBase* CDuiHandler::GetControl(UINT id) {
    return IsOwnerAlive() ? DuiSystem::GetControl(object_, id) : nullptr;
}

CControlBase* CDuiHandler::GetControl(const CString& name) {
    return IsOwnerAlive() ? DuiSystem::GetControl(object_, name) : nullptr;
}

CDlgBase* CDuiHandler::GetControlDialog(UINT id) {
    CControlBase* control = GetControl(id);
    return control != nullptr ? control->GetParentDialog(TRUE) : nullptr;
}

void CDuiHandler::SetVisible(const CString& name, BOOL visible) {
    if (CControlBase* control = GetControl(name)) {
        control->SetVisible(visible);
    }
}

void CDuiHandler::SetDisable(const CString& name, BOOL disable) {
    if (CControlBase* control = GetControl(name)) {
        control->SetDisable(disable);
    }
}

void CDuiHandler::SetTitle(const CString& name, const CString& title) {
    if (CControlBaseFont* control = dynamic_cast<CControlBaseFont*>(GetControl(name))) {
        control->SetControlTitle(title);
    }
}

CString CDuiHandler::GetTitle(const CString& name) {
    CControlBaseFont* control = dynamic_cast<CControlBaseFont*>(GetControl(name));
    return control != nullptr ? control->GetTitle() : CString();
}

void CDuiHandler::LogMessage(LPCWSTR handlerClass, UINT uID, const CString& name, UINT uMsg,
                             WPARAM wParam, LPARAM lParam) {
    if (uMsg == kMouseMove) {
        return;
    }
    DuiSystem::WriteLog(LOG_LEVEL_DEBUG, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                        handlerClass, int(uID), (LPCWSTR)name, int(uMsg), int(wParam), int(lParam));
}

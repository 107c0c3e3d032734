// The handler's convenience operations on the controls under the object it is attached to,
// defined with the dialogs they search.
#include "core/DuiHandler.h"

#include "control/ControlBaseFont.h"
#include "window/DlgBase.h"
#include "core/DuiSystem.h"

// Returns nullptr without searching when IsOwnerAlive refuses the attached object, so a handler
// that outlives its owner never touches it.
CControlBase* CDuiHandler::GetControl(UINT id) {
    return IsOwnerAlive() ? DuiSystem::GetControl(object_.Get(), id) : nullptr;
}

CControlBase* CDuiHandler::GetControl(const CString& name) {
    return IsOwnerAlive() ? DuiSystem::GetControl(object_.Get(), name) : nullptr;
}

CDlgBase* CDuiHandler::GetControlDialog(UINT id) {
    CControlBase* control = GetControl(id);
    // Goes through GetControl, so a missing control or an owner no longer alive gives nullptr
    // rather than a dialog.
    return control != nullptr ? static_cast<CDlgBase*>(control->GetParentDialog(TRUE)) : nullptr;
}

void CDuiHandler::SetVisible(const CString& name, BOOL visible) {
    // A name with no matching control is ignored; nothing is reported back.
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
    // The title is set only on controls derived from CControlBaseFont; other controls and missing
    // names are left unchanged.
    if (CControlBaseFont* control = dynamic_cast<CControlBaseFont*>(GetControl(name))) {
        control->SetControlTitle(title);
    }
}

CString CDuiHandler::GetTitle(const CString& name) {
    CControlBaseFont* control = dynamic_cast<CControlBaseFont*>(GetControl(name));
    // A missing or non-font control reads as an empty string, the same as a control whose title is
    // empty.
    return control != nullptr ? control->GetTitle() : CString();
}


// The objects above a window object, and the focus among its controls.
#include "ControlTree.h"

#include "ControlBase.h"
#include "DlgBase.h"
#include "DlgPopup.h"

CDuiObject* ParentOfWindowObject(CDuiObject* window) {
    if (CDlgBase* dialog = dynamic_cast<CDlgBase*>(window)) {
        return dialog->GetParentObject();
    }
    if (CDlgPopup* popup = dynamic_cast<CDlgPopup*>(window)) {
        return popup->GetParentObject();
    }
    return nullptr;
}

void MoveControlFocus(CControlBase*& focused, CControlBase* control) {
    if (control == focused) {
        return;
    }
    if (focused != nullptr) {
        focused->SetControlFocus(FALSE);
    }
    if (control != nullptr) {
        control->SetControlFocus(TRUE);
    }
    focused = control;
}

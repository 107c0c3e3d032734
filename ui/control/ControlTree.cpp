// The objects above a window object, and the focus among its controls.
#include "control/ControlTree.h"

#include "control/ControlBase.h"
#include "control/ControlHost.h"

CDuiObject* ParentOfWindowObject(CDuiObject* window) {
    CControlHost* host = dynamic_cast<CControlHost*>(window);
    return host != nullptr ? host->GetHostParent() : nullptr;
}

CDuiObject* ObjectAbove(CDuiObject* object) {
    if (object->IsClass(L"dlg") || object->IsClass(L"popup")) {
        return ParentOfWindowObject(object);
    }
    CControlBase* control = dynamic_cast<CControlBase*>(object);
    return control != nullptr ? control->GetParent() : nullptr;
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

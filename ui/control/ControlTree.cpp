// The objects above a window object.
#include "ControlTree.h"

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

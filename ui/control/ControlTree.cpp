// The objects above a window object.
#include "ControlTree.h"

#include "DlgBase.h"

CDuiObject* ParentOfWindowObject(CDuiObject* window) {
    if (CDlgBase* dialog = dynamic_cast<CDlgBase*>(window)) {
        return dialog->GetParentObject();
    }
    return nullptr;
}

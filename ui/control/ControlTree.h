// Walking up from a window object (dialog or popup) to the object that opened it: the handler
// chain and the search for a control's dialog go on there. And the focus a window object keeps
// among its controls.
#pragma once

class CControlBase;
class CDuiObject;

CDuiObject* ParentOfWindowObject(CDuiObject* window);
// One step up the tree of objects: a control's parent, a dialog's or popup's opener; null above
// the top or for any other object.
CDuiObject* ObjectAbove(CDuiObject* object);

// Moves the focus a window object keeps in `focused` to `control` (null: to none): the control
// that had it is told it lost it, then the new one that it has it.
void MoveControlFocus(CControlBase*& focused, CControlBase* control);

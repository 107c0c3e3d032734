// Walking up from a window object (dialog or popup) to the object that opened it: the handler
// chain and the search for a control's dialog go on there. The control among its own that a
// window object or panel gives a toolkit message back to, and the focus a window object keeps.
#pragma once

#include "platform/Platform.h"

#include <vector>

class CControlBase;
class CDuiObject;

CDuiObject* ParentOfWindowObject(CDuiObject* window);
// One step up the tree of objects: a control's parent, a dialog's or popup's opener; null above
// the top or for any other object.
CDuiObject* ObjectAbove(CDuiObject* object);

// The control of the list that a toolkit message with that id is for: the control sending it
// (CControlBase::SendingControl) when it is one of them, else the first with that id; null when
// none has it. A click thus acts once, for the control clicked, however many share its id.
CControlBase* MessageTarget(const std::vector<CControlBase*>& controls, UINT id);

// Moves the focus a window object keeps in `focused` to `control` (null: to none): the control
// that had it is told it lost it, then the new one that it has it.
void MoveControlFocus(CControlBase*& focused, CControlBase* control);

// The Tab search over a list of controls (forward, or from the last towards the first): the first
// visible, enabled tab stop past current; else, wrapping round, the first one (when current was
// met, or wrapFromFirst holds; otherwise the wrap only asks the hot control), where the hot control
// may offer one of its children (GetNextTabControl or GetPrevTabControl). While hot is null, the
// control looked at on the wrap becomes hot. Null when none.
CControlBase* FindTabStop(const std::vector<CControlBase*>& controls, CControlBase* current,
                          CControlBase*& hot, BOOL forward, BOOL wrapFromFirst);
// current when it is a visible, enabled tab stop in the list, or one that the hot control finds
// below itself (GetCurrentTabControl); null otherwise. Only the hot path is searched.
CControlBase* FindCurrentTabStop(const std::vector<CControlBase*>& controls, CControlBase* current,
                                 CControlBase* hot);

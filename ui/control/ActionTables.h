// The action strings of the skin ("dlg:name", "link:url", ...): what a control does with one on
// its message road, and what a queued action task does with one on the UI thread.
#pragma once

#include "platform/Platform.h"

class CControlBase;
class CDuiObject;

// A control's action for one of its messages. FALSE when the action has no known prefix.
BOOL RunControlAction(CControlBase& control, const CString& action, UINT msg);
// A queued task's action for its message, from the object that queued it (may be null).
void RunTaskAction(CDuiObject* object, const CString& action, UINT msg);

// Walking up from a window object (dialog or popup) to the object that opened it: the handler
// chain and the search for a control's dialog go on there.
#pragma once

class CDuiObject;

CDuiObject* ParentOfWindowObject(CDuiObject* window);

// The toolkit's built-in element names and their factories, registered by the control layer when
// a system object starts. A name whose class comes from a layer above gets its maker from there
// (SetBuiltinControlMaker); until then it builds nothing.
#pragma once

#include "platform/Platform.h"

class CControlBase;
class DuiSystem;

enum { BUILTIN_CONTROL_COUNT = 34 };

typedef CControlBase* (*MakeControl)(HWND owner, CControlBase* parent);

// The element names of the toolkit's own controls, in the order their factories are asked.
LPCWSTR GetBuiltinControlTag(int index);
// Registers the toolkit's own factories, in that order. FALSE when a record could not be made.
BOOL RegisterBasicControls(DuiSystem& system);
// Gives a built-in name the maker of its class; FALSE for a name that is not built in.
BOOL SetBuiltinControlMaker(LPCWSTR tag, MakeControl make);

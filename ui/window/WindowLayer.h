// The window layer hands itself to every system object when it starts: the dialogs and menus the
// core and the controls reach through IDuiWindowLayer.
#pragma once

#include "platform/Platform.h"

// Adds the window layer's start to the system object's (once; later calls do nothing). Called by
// the layer's own static initialiser; TRUE once added.
BOOL AttachWindowLayer();

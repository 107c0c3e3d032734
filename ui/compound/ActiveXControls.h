// The makers of the ActiveX elements ("activex", "webbrowser", "flash", "mediaplayer") for the
// compound layer's table; each gives null when the element cannot be made.
#pragma once

#include "control/BasicControls.h"

CControlBase* MakeActiveX(HWND owner, CControlBase* parent);
CControlBase* MakeWebBrowser(HWND owner, CControlBase* parent);
CControlBase* MakeFlash(HWND owner, CControlBase* parent);
CControlBase* MakeMediaPlayer(HWND owner, CControlBase* parent);

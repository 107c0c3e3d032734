// The makers of the ActiveX elements.
#include "compound/ActiveXControls.h"

#include "compound/DuiActiveX.h"
#include "compound/DuiFlashCtrl.h"
#include "compound/DuiMediaPlayer.h"
#include "compound/DuiWebBrowserCtrl.h"

#include <new>

CControlBase* MakeActiveX(HWND owner, CControlBase* parent) {
    return new (std::nothrow) CDuiActiveX(owner, parent);
}

CControlBase* MakeWebBrowser(HWND owner, CControlBase* parent) {
    return new (std::nothrow) CDuiWebBrowserCtrl(owner, parent);
}

// Null without an installed Flash player (the class's allocation answers null).
CControlBase* MakeFlash(HWND owner, CControlBase* parent) {
    return new (std::nothrow) CDuiFlashCtrl(owner, parent);
}

CControlBase* MakeMediaPlayer(HWND owner, CControlBase* parent) {
    return new (std::nothrow) CDuiMediaPlayer(owner, parent);
}

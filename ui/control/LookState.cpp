// State changes of a control's looks and the repaint each asks for.
#include "control/LookState.h"

namespace ControlLooks {

BOOL ChangeShownState(CControlBase& control, int& shownState, int state, BOOL redraw) {
    if (state == shownState) {
        return FALSE;
    }
    shownState = state;
    control.UpdateControl(redraw);
    return TRUE;
}

BOOL FollowFocus(CControlBase& control, int& focusMark, BOOL focus) {
    if (!control.IsControlVisible() || control.GetDisable()) {
        return FALSE;
    }
    focusMark = focus;
    control.UpdateControl(TRUE);
    return TRUE;
}

}  // namespace ControlLooks

// The one road by which a control changes the state its looks show (hover, pressed, checked, the
// focus mark): store it, then ask for a repaint.
#pragma once

#include "control/ControlBase.h"

namespace ControlLooks {

// Shows another state of a control: stores it and repaints. redraw TRUE when the state is drawn
// into the paint cache (the cache is made again), FALSE when it picks another cell of it. FALSE
// when the state was shown already.
BOOL ChangeShownState(CControlBase& control, int& shownState, int state, BOOL redraw = FALSE);

// The focus of a control that draws a focus mark, once its base has taken the focus: a hidden or
// disabled control keeps its mark and answers FALSE; otherwise the mark follows and the control
// is redrawn.
BOOL FollowFocus(CControlBase& control, int& focusMark, BOOL focus);

}  // namespace ControlLooks

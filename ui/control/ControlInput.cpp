// Input dispatch of the control base: mouse, wheel, key and timer input carried down to the hot
// child or the children under the point, the filter messages on the way, and the tab order walk.
// All of it runs on the window's thread. Each dispatcher is a DispatchScope: a handler that runs
// below it may remove the control or its parents, which are deleted only once the outermost
// dispatch returns, so each dispatcher can finish what it was doing.
#include "control/ControlBase.h"

#include "control/ControlHost.h"
#include "control/ControlTree.h"
#include "core/DispatchScope.h"

namespace {

// The one place that knows a panel's own scroll bars: they have the ids 1 and 2 and sit in the
// panel's own coordinates, which do not move when the panel scrolls, so they get the point as it
// was before the panel added its scroll offsets. Every other child gets the adjusted point.
BOOL IsOwnScrollBar(const CControlBase* child) {
    UINT id = child->GetID();
    return id == 1 || id == 2;
}

CPoint PointFor(const CControlBase* child, CPoint original, CPoint adjusted) {
    return IsOwnScrollBar(child) ? original : adjusted;
}

// Where a point outside the part of a control that shows its children reaches them: nowhere, as
// when the pointer leaves the window.
const CPoint kNowhere(-1, -1);

}  // namespace

// The point a child is hit-tested with: PointFor's, or nowhere outside the part of this control
// that shows its children.
CPoint CControlBase::ChildPoint(const CControlBase* child, CPoint original, CPoint adjusted) {
    if (IsOwnScrollBar(child)) {
        return original;
    }
    return ShowsChildrenAt(original) ? adjusted : kNowhere;
}

void CControlBase::SendFilterMessage(Filter filter, UINT msg, UINT flags, CPoint& point) {
    if (filters_[filter]) {
        SendMessageWithData(msg, WPARAM(flags), &point, sizeof(point));
    }
}

// ---- mouse ----

BOOL CControlBase::OnMouseMove(UINT flags, CPoint point) {
    DispatchScope scope;
    if (!CanTakeInput()) {
        return FALSE;
    }
    CPoint original = point;   // in the parent's coordinates, like rect_ (see RouteMouse)
    AdjustPoint(point);
    if (hotChild_ != nullptr) {
        // A drag stays with the hot child wherever the pointer goes.
        if (pressedInside_) {
            return hotChild_->OnMouseMove(flags, PointFor(hotChild_, original, point));
        }
        CPoint childPoint = ChildPoint(hotChild_, original, point);
        if (hotChild_->KeepsMouse(flags, childPoint)) {
            return hotChild_->OnMouseMove(flags, childPoint);
        }
    }
    BOOL hadHotChild = hotChild_ != nullptr;
    hotChild_ = nullptr;

    BOOL inside = rect_.PtInRect(original);
    if (!tipText_.IsEmpty() && PtInControl(original) && OnCheckMouseResponse(flags, original) &&
        GetID() != GetTooltipCtrlID()) {
        SetTooltip(this, tipText_, rect_, FALSE, tipWidth_);
        SetTooltipCtrlID(GetID());
    }
    OnControlSetCursor(flags, point);
    BOOL result = OnControlMouseMove(flags, point);

    CDuiObject* parent = GetParent();
    if (drag_ && pressedInside_ && parent != nullptr && parent->GetRect().PtInRect(original)) {
        CRect moved = rect_;
        moved.OffsetRect(original.x - lastPressPoint_.x, original.y - lastPressPoint_.y);
        SetRect(moved);
        lastPressPoint_ = original;
        UpdateControl(TRUE);
    }
    if (inside) {
        SendFilterMessage(FILTER_MOUSEMOVE, MSG_MOUSE_MOVE, flags, point);
        mouseOutside_ = 0;
    } else if (!mouseOutside_) {
        SendFilterMessage(FILTER_MOUSEMOVE, MSG_MOUSE_LEAVE, flags, point);
        mouseOutside_ = 1;
    }
    if (pressedInside_) {
        return result;
    }
    // By index: a handler of a child's message may remove children meanwhile.
    for (size_t i = 0; i < controls_.size(); ++i) {
        CControlBase* child = controls_[i];
        CPoint childPoint = ChildPoint(child, original, point);
        if (child->OnMouseMove(flags, childPoint) && !child->IsGoing()) {
            result = TRUE;
            if (child->PtInControl(childPoint)) {
                hotChild_ = child;
            }
        }
    }
    return (hadHotChild || hotChild_ != nullptr) ? TRUE : result;
}

// The six button entries share one road; a row of the table gives a button and phase its
// filter, the message that filter sends, the entry a hot child takes and the control's own
// handler. What differs by phase is written out: only a left press picks the hot child, takes
// the focus and remembers where it pressed; a double click falls back on a press where the
// double click is not wanted; a release sends its filter message even outside the control.
BOOL CControlBase::RouteMouse(MouseButton button, MousePhase phase, UINT flags, CPoint point) {
    DispatchScope scope;
    typedef BOOL (CControlBase::*Handler)(UINT flags, CPoint point);
    struct MouseRoad {
        Filter filter;
        UINT msg;
        Handler child;   // the same entry, on the hot child
        Handler own;     // the control's own handler
    };
    static const MouseRoad kRoads[MOUSE_BUTTON_COUNT][MOUSE_PHASE_COUNT] = {
        {{FILTER_MOUSELDOWN, MSG_MOUSE_LDOWN, &CControlBase::OnLButtonDown,
          &CControlBase::OnControlLButtonDown},
         {FILTER_MOUSELUP, MSG_MOUSE_LUP, &CControlBase::OnLButtonUp,
          &CControlBase::OnControlLButtonUp},
         {FILTER_MOUSELDBLCLK, MSG_BUTTON_DBLCLK, &CControlBase::OnLButtonDblClk,
          &CControlBase::OnControlLButtonDblClk}},
        {{FILTER_MOUSERDOWN, MSG_MOUSE_RDOWN, &CControlBase::OnRButtonDown,
          &CControlBase::OnControlRButtonDown},
         {FILTER_MOUSERUP, MSG_MOUSE_RUP, &CControlBase::OnRButtonUp,
          &CControlBase::OnControlRButtonUp},
         {FILTER_MOUSERDBLCLK, MSG_MOUSE_RDBLCLK, &CControlBase::OnRButtonDblClk,
          &CControlBase::OnControlRButtonDblClk}},
    };
    if (!CanTakeInput()) {
        return FALSE;
    }
    const MouseRoad& road = kRoads[button][phase];
    const MouseRoad& press = kRoads[button][MOUSE_DOWN];
    // The control's rectangle lies in its parent's coordinates, where the point arrived: whether
    // the press is inside is asked of the point before AdjustPoint (a scrolled panel would
    // otherwise miss presses low in its view); the adjusted point is for its children.
    CPoint original = point;
    AdjustPoint(point);
    BOOL inside = rect_.PtInRect(original);
    BOOL leftPress = button == MOUSE_LEFT && phase == MOUSE_DOWN;
    pressedInside_ = leftPress ? inside : 0;
    if (leftPress) {
        if (inside) {
            lastPressPoint_ = original;
        }
        PickHotChild(original, point);
    }
    if (hotChild_ != nullptr) {
        CControlBase* child = hotChild_;
        CPoint childPoint = PointFor(child, original, point);
        if (button == MOUSE_RIGHT && phase != MOUSE_DBLCLK) {
            // A right press reaches every hot child with the adjusted point; a right release
            // gives the point as it came only to the child with id 1.
            childPoint = phase == MOUSE_UP && child->GetID() == 1 ? original : point;
        }
        BOOL taken = (child->*road.child)(flags, childPoint);
        if (taken || phase != MOUSE_DBLCLK) {
            return taken;
        }
        // A child that does not take double clicks takes the second click as a press.
        return child->IsDblClk() ? FALSE : (child->*press.child)(flags, childPoint);
    }
    if (phase == MOUSE_DBLCLK && !dblClk_) {
        return (this->*press.own)(flags, point);   // the second click counts as a press
    }
    if (leftPress) {
        if (CControlHost* dialog = GetParentDialog(FALSE)) {
            dialog->SetFocusControl(this);
        }
    }
    if (inside || phase == MOUSE_UP) {
        SendFilterMessage(road.filter, road.msg, flags, point);
    }
    return (this->*road.own)(flags, point);
}

// The topmost child under the point that takes input becomes the hot child; none found keeps it.
void CControlBase::PickHotChild(CPoint original, CPoint adjusted) {
    for (size_t i = controls_.size(); i-- > 0;) {
        CControlBase* child = controls_[i];
        if (child->PtInControl(ChildPoint(child, original, adjusted)) && child->IsControlVisible() &&
            !child->GetDisable() && child->GetResponse()) {
            hotChild_ = child;
            return;
        }
    }
}

BOOL CControlBase::OnScroll(BOOL vertical, UINT down, CPoint point) {
    DispatchScope scope;
    if (!CanTakeInput()) {
        return FALSE;
    }
    // Children get the wheel's point as they get the mouse's (adjusted by a scrolled panel), so
    // a notch reaches the child under the pointer however far the panel has scrolled.
    CPoint adjusted = point;
    AdjustPoint(adjusted);
    if (hotChild_ != nullptr) {
        CPoint childPoint = ChildPoint(hotChild_, point, adjusted);
        if (hotChild_->KeepsMouse(down, childPoint)) {
            return hotChild_->OnScroll(vertical, down, childPoint);
        }
    }
    if (!PtInControl(point)) {
        return FALSE;
    }
    if (OnControlScroll(vertical, down, point)) {
        return TRUE;
    }
    for (size_t i = 0; i < controls_.size(); ++i) {
        CControlBase* child = controls_[i];
        CPoint childPoint = ChildPoint(child, point, adjusted);
        if (child->PtInControl(childPoint) && child->OnScroll(vertical, down, childPoint)) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CControlBase::KeepsMouse(UINT flags, CPoint point) {
    return CanTakeInput() && PtInControl(point) && OnCheckMouseResponse(flags, point);
}

// ---- keys and timer ----

BOOL CControlBase::OnKeyDown(UINT key, UINT repeat, UINT modifier) {
    DispatchScope scope;
    if (!CanTakeInput()) {
        return FALSE;
    }
    if (hotChild_ != nullptr && hotChild_->OnKeyDown(key, repeat, modifier)) {
        return TRUE;
    }
    BOOL taken = OnControlKeyDown(key, repeat, modifier);
    for (size_t i = 0; !taken && i < controls_.size(); ++i) {
        taken = controls_[i]->OnKeyDown(key, repeat, modifier);
    }
    if (filters_[FILTER_KEYDOWN]) {
        SendMessageToParent(MSG_KEY_DOWN, WPARAM(key), LPARAM(modifier));
    }
    return taken;
}

BOOL CControlBase::OnTimer() {
    DispatchScope scope;
    BOOL result = OnControlTimer();
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i]->OnTimer()) {
            result = TRUE;
        }
    }
    return result;
}

BOOL CControlBase::NeedsAnimationStep() {
    if (IsAnimating()) {
        return TRUE;
    }
    for (CControlBase* child : controls_) {
        if (child->NeedsAnimationStep()) {
            return TRUE;
        }
    }
    return FALSE;
}

void CControlBase::SetRunning(BOOL run) {
    running_ = run ? 1 : 0;
    if (run) {
        StartAnimationStep();
    }
}

// The nearest window object above the control: a dialog or a popup.
void CControlBase::StartAnimationStep() {
    CDuiObject* object = GetParent();
    while (object != nullptr) {
        if (CControlHost* host = dynamic_cast<CControlHost*>(object)) {
            host->StartAnimationStep();
            return;
        }
        CControlBase* control = dynamic_cast<CControlBase*>(object);
        object = control != nullptr ? control->GetParent() : nullptr;
    }
}

// ---- tab order ----

CControlBase* CControlBase::GetNextTabControl(CControlBase* current) {
    return FindTabControl(current, TRUE);
}

CControlBase* CControlBase::GetPrevTabControl(CControlBase* current) {
    return FindTabControl(current, FALSE);
}

CControlBase* CControlBase::GetCurrentTabControl(CControlBase* current) {
    return FindCurrentTabStop(controls_, current, GetHotChild());
}

CControlBase* CControlBase::FindTabControl(CControlBase* current, BOOL forward) {
    return FindTabStop(controls_, current, hotChild_, forward, hotChild_ == nullptr);
}

// ---- defaults of the control's own handlers ----

// A control answers the mouse wherever it lies and takes no input of its own.
BOOL CControlBase::OnCheckMouseResponse(UINT, CPoint) { return TRUE; }
BOOL CControlBase::OnControlMouseMove(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlLButtonDown(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlLButtonUp(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlLButtonDblClk(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlRButtonDown(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlRButtonUp(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlRButtonDblClk(UINT, CPoint) { return FALSE; }
BOOL CControlBase::OnControlScroll(BOOL, UINT, CPoint) { return FALSE; }

BOOL CControlBase::OnControlSetCursor(UINT, CPoint point) {
    if (cursor_ == nullptr || !rect_.PtInRect(point)) {
        return FALSE;
    }
    ::SetCursor(cursor_);
    return TRUE;
}

BOOL CControlBase::OnControlKeyDown(UINT key, UINT, UINT modifier) {
    if (shortcutKey_ == 0 || key != shortcutKey_ || modifier != shortcutModifier_) {
        return FALSE;
    }
    SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    SendMessageToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}

BOOL CControlBase::IsAnimating() {
    return running_ != 0;
}

BOOL CControlBase::OnControlTimer() {
    return FALSE;
}

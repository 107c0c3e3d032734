// The popup's mouse and key input: the hot control under the mouse, presses and releases carried
// to it, the window hooks after each message, and the control operations that refresh the hot
// control. All of it on the popup's thread.
#include "window/DlgPopup.h"

#include "control/ControlBase.h"

BOOL CDlgPopup::OnWindowMouseMove(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowLButtonDown(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowLButtonUp(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowLButtonDblClk(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowRButtonDown(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowRButtonUp(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowRButtonDblClk(CPoint) { return FALSE; }
BOOL CDlgPopup::OnWindowKeyDown(UINT, UINT, UINT) { return FALSE; }

// The window hook of a mouse message; a hook that asks for it gets the popup drawn at once.
void CDlgPopup::RunHook(BOOL (CDlgPopup::*hook)(CPoint), CPoint point, BOOL invalidate) {
    BOOL repaint = (this->*hook)(point);
    if (repaint && layered_) {
        DrawLayered();
    }
    if (invalidate || !repaint) {
        InvalidateAll();
    }
}

void CDlgPopup::DropHiddenHotControl() {
    if (hotControl_ != nullptr && !hotControl_->GetVisible()) {
        hotControl_ = nullptr;
    }
}

void CDlgPopup::OnMouseMove(UINT flags, CPoint point) {
    if (!tracked_) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, m_hWnd, 1};
        tracked_ = ::TrackMouseEvent(&track);
    }
    if (hotControl_ != nullptr && HotControlKeeps(flags, point)) {
        if (tracked_) {
            hotControl_->OnMouseMove(flags, point);
            InvalidateAll();
        }
        return;
    }
    if (leftDownOnControl_) {
        return;
    }
    // A control may change the list while it sees the move: the walk goes over a copy.
    hotControl_ = tracked_ ? MoveOver(std::vector<CControlBase*>(controls_), flags, point) : nullptr;
    RunHook(&CDlgPopup::OnWindowMouseMove, point, TRUE);
}

LRESULT CDlgPopup::OnMouseLeaveMessage(WPARAM, LPARAM) {
    tracked_ = FALSE;
    if (LeaveHotControl()) {
        InvalidateAll();
    }
    return 0;
}

void CDlgPopup::OnLButtonDown(UINT flags, CPoint point) {
    DropHiddenHotControl();
    DropFocusForPress();
    if (HotControlTakes(flags, point)) {
        leftDownOnControl_ = TRUE;
        focusControl_ = hotControl_;
        hotControl_->OnLButtonDown(flags, point);
        if (!captured_ && (hotControl_ == nullptr || hotControl_->OnCheckMouseResponse(flags, point))) {
            ::SetCapture(m_hWnd);
            captured_ = TRUE;
            InvalidateAll();
            return;
        }
    }
    RunHook(&CDlgPopup::OnWindowLButtonDown, point, FALSE);
}

void CDlgPopup::OnLButtonUp(UINT flags, CPoint point) {
    DropHiddenHotControl();
    if (captured_) {
        captured_ = FALSE;
        ::ReleaseCapture();
    }
    leftDownOnControl_ = FALSE;
    if (hotControl_ != nullptr) {
        CRect before = hotControl_->GetRect();
        hotControl_->OnLButtonUp(flags, point);
        if (!before.PtInRect(point)) {
            hotControl_ = nullptr;
        }
    }
    RunHook(&CDlgPopup::OnWindowLButtonUp, point, TRUE);
    Default();
}

void CDlgPopup::OnLButtonDblClk(UINT flags, CPoint point) {
    DropHiddenHotControl();
    if (hotControl_ != nullptr && hotControl_->GetResponse()) {
        hotControl_->OnLButtonDblClk(flags, point);
        if (!hotControl_->PtInControl(point)) {
            hotControl_ = nullptr;
        }
    }
    RunHook(&CDlgPopup::OnWindowLButtonDblClk, point, TRUE);
    Default();
}

void CDlgPopup::OnRButtonDown(UINT flags, CPoint point) {
    DropHiddenHotControl();
    DropFocusForPress();
    if (HotControlTakes(flags, point)) {
        focusControl_ = hotControl_;
        hotControl_->OnRButtonDown(flags, point);
    }
    RunHook(&CDlgPopup::OnWindowRButtonDown, point, FALSE);
}

void CDlgPopup::OnRButtonUp(UINT flags, CPoint point) {
    DropHiddenHotControl();
    if (hotControl_ != nullptr) {
        CRect before = hotControl_->GetRect();
        hotControl_->OnRButtonUp(flags, point);
        if (!before.PtInRect(point)) {
            hotControl_ = nullptr;
        }
    }
    RunHook(&CDlgPopup::OnWindowRButtonUp, point, TRUE);
    Default();
}

void CDlgPopup::OnRButtonDblClk(UINT flags, CPoint point) {
    DropHiddenHotControl();
    if (hotControl_ != nullptr && hotControl_->GetResponse()) {
        hotControl_->OnRButtonDblClk(flags, point);
    }
    RunHook(&CDlgPopup::OnWindowRButtonDblClk, point, TRUE);
    Default();
}

BOOL CDlgPopup::OnMouseWheel(UINT, short delta, CPoint point) {
    ScreenToClient(&point);
    return RouteWheel(delta, point);
}

BOOL CDlgPopup::OfferWheelNotch(BOOL down, CPoint point) {
    for (CControlBase* control : std::vector<CControlBase*>(controls_)) {
        if (control->OnScroll(TRUE, down, point)) {
            return TRUE;
        }
    }
    return FALSE;
}

void CDlgPopup::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (hotControl_ != nullptr && hotControl_->OnKeyDown(key, repeat, flags)) {
        return;
    }
    for (CControlBase* control : std::vector<CControlBase*>(controls_)) {
        if (control->OnKeyDown(key, repeat, flags)) {
            return;
        }
    }
    if (!OnWindowKeyDown(key, repeat, flags)) {
        Default();
    }
}

// Deactivation without closing: the input state starts again.
void CDlgPopup::ResetInput() {
    tracked_ = FALSE;
    captured_ = FALSE;
    EndHotControlInput();
}

// ---- control operations ----

void CDlgPopup::RefreshHotControl() {
    if (m_hWnd == nullptr) {
        return;
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    OnMouseMove(0, cursor);
}

void CDlgPopup::SetControlRect(CControlBase* control, CRect rect) {
    ChangeControl(control, [&](CControlBase& c) { c.SetRect(rect); });
}

void CDlgPopup::SetControlRect(UINT id, CRect rect) {
    SetControlRect(FindControl(id), rect);
}

void CDlgPopup::SetControlVisible(CControlBase* control, BOOL visible) {
    ChangeControl(control, [&](CControlBase& c) { c.SetVisible(visible); });
}

void CDlgPopup::SetControlVisible(UINT id, BOOL visible) {
    SetControlVisible(FindControl(id), visible);
}

void CDlgPopup::SetControlDisable(CControlBase* control, BOOL disable) {
    ChangeControl(control, [&](CControlBase& c) { c.SetDisable(disable); });
}

void CDlgPopup::SetControlDisable(UINT id, BOOL disable) {
    SetControlDisable(FindControl(id), disable);
}

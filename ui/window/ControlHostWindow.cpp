// The mouse road dialogs and popups share: hot control, presses, releases, double-clicks, leave.
#include "window/ControlHostWindow.h"

#include "control/ControlBase.h"

BOOL CControlHostWindow::RouteMouseMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    CPoint point(lParam);
    UINT flags = UINT(wParam);
    *result = 0;
    if (msg == WM_MOUSEMOVE) {
        RouteMove(flags, point);
        return TRUE;
    }
    if (const ButtonRoad* road = FindButtonRoad(msg)) {
        RouteButton(*road, flags, point);
        return TRUE;
    }
    if (msg == WM_MOUSELEAVE) {
        RouteLeave();
        return TRUE;
    }
    return msg == WM_MOUSEHOVER;
}

const CControlHostWindow::ButtonRoad* CControlHostWindow::FindButtonRoad(UINT msg) {
    static const ButtonRoad kButtons[] = {
        {WM_LBUTTONDOWN, MOUSE_LEFT, MOUSE_PRESS, &CControlBase::OnLButtonDown},
        {WM_LBUTTONUP, MOUSE_LEFT, MOUSE_RELEASE, &CControlBase::OnLButtonUp},
        {WM_LBUTTONDBLCLK, MOUSE_LEFT, MOUSE_DBLCLK, &CControlBase::OnLButtonDblClk},
        {WM_RBUTTONDOWN, MOUSE_RIGHT, MOUSE_PRESS, &CControlBase::OnRButtonDown},
        {WM_RBUTTONUP, MOUSE_RIGHT, MOUSE_RELEASE, &CControlBase::OnRButtonUp},
        {WM_RBUTTONDBLCLK, MOUSE_RIGHT, MOUSE_DBLCLK, &CControlBase::OnRButtonDblClk},
    };
    for (const ButtonRoad& road : kButtons) {
        if (road.msg == msg) {
            return &road;
        }
    }
    return nullptr;
}

BOOL CControlHostWindow::RouteScreenWheel(short delta, CPoint point) {
    ::ScreenToClient(GetHostWindow(), &point);
    return RouteWheel(delta, point);
}

void CControlHostWindow::EndMouseInput() {
    tracked_ = FALSE;
    captured_ = FALSE;
    for (ButtonFlags& button : buttons_) {
        button.doubleClicked = FALSE;
    }
    EndHotControlInput();
}

void CControlHostWindow::RefreshHotControl() {
    HWND window = GetHostWindow();
    if (window == nullptr) {
        return;
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(window, &cursor);
    CRect client;
    ::GetClientRect(window, &client);
    // A pointer elsewhere arms no leave tracking (in a dialog that would hold back an
    // auto-close); it only leaves no hot control behind.
    if (!rules_.refreshesOutside && !tracked_ && !client.PtInRect(cursor)) {
        if (!leftDownOnControl_) {
            hotControl_ = nullptr;
        }
        return;
    }
    RouteMove(0, cursor);
}

// ---- moves ----

// While the hot control keeps the mouse (the point is in it and it answers, or the left button
// went down on it) it alone sees the move; otherwise, unless a press holds the mouse, the
// controls under the point decide the hot control afresh.
void CControlHostWindow::RouteMove(UINT flags, CPoint point) {
    if (!tracked_) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, GetHostWindow(), 1};
        if (::TrackMouseEvent(&track)) {
            tracked_ = TRUE;
            OnMouseTracked();
        }
    }
    if (tracked_ && hotControl_ != nullptr && HotControlKeeps(flags, point)) {
        hotControl_->OnMouseMove(flags, point);
        ShowControlChanges();
        return;
    }
    if (leftDownOnControl_) {
        return;
    }
    hotControl_ = tracked_ ? HitControl(flags, point) : nullptr;
    OnMouseRouted(WM_MOUSEMOVE, point);
}

void CControlHostWindow::RouteLeave() {
    tracked_ = FALSE;
    if (LeaveHotControl()) {
        ShowControlChanges();
    }
    OnMouseLeft();
}

// ---- buttons ----

void CControlHostWindow::RouteButton(const ButtonRoad& road, UINT flags, CPoint point) {
    if (rules_.dropsHiddenHotControl && hotControl_ != nullptr && !hotControl_->GetVisible()) {
        hotControl_ = nullptr;
    }
    ButtonFlags& button = buttons_[road.button];
    switch (road.phase) {
    case MOUSE_PRESS:
        if (Press(road, flags, point)) {
            ShowControlChanges();
        }
        return;
    case MOUSE_RELEASE:
        Release(road, flags, point);
        break;
    case MOUSE_DBLCLK:
        button.doubleClicked = TRUE;
        PassToHotControl(road, flags, point, TRUE);
        break;
    }
    OnMouseRouted(road.msg, point);
    PassMouseOn();
}

// A focus control that the press is not for loses the focus; the hot control, when it takes the
// press, becomes the focus control (stored directly: a control inside a container is told by
// the dispatcher) and, for the left button, holds the mouse until the release.
BOOL CControlHostWindow::Press(const ButtonRoad& road, UINT flags, CPoint point) {
    buttons_[road.button] = {TRUE, FALSE};
    DropFocusForPress();
    BOOL taken = HotControlTakes(flags, point);
    BOOL answered = FALSE;
    if (taken) {
        if (road.button == MOUSE_LEFT) {
            leftDownOnControl_ = TRUE;
        }
        focusControl_ = hotControl_;
        answered = (hotControl_->*road.pass)(flags, point);
        if (road.button == MOUSE_LEFT && TakeCapture(flags, point)) {
            return TRUE;
        }
    }
    OnMouseRouted(road.msg, point);
    OnPressEnded(road.msg, taken, answered, point);
    return FALSE;
}

// The capture for a left press, unless one is held already or the control no longer wants the
// mouse here.
BOOL CControlHostWindow::TakeCapture(UINT flags, CPoint point) {
    if (captured_ || (hotControl_ != nullptr && !hotControl_->OnCheckMouseResponse(flags, point))) {
        return FALSE;
    }
    ::SetCapture(GetHostWindow());
    captured_ = TRUE;
    return TRUE;
}

void CControlHostWindow::Release(const ButtonRoad& road, UINT flags, CPoint point) {
    if (road.button == MOUSE_LEFT) {
        if (captured_) {
            captured_ = FALSE;
            ::ReleaseCapture();
        }
        leftDownOnControl_ = FALSE;
    }
    buttons_[road.button].down = FALSE;
    PassToHotControl(road, flags, point, rules_.releaseNeedsResponse);
    buttons_[road.button].doubleClicked = FALSE;
}

// A release or a double click goes to the hot control while it is shown (and answers the mouse,
// when asked), and it stays hot only while the point lies in it: in the rectangle it had before a
// release, in the control after a double click. Otherwise no control is hot.
void CControlHostWindow::PassToHotControl(const ButtonRoad& road, UINT flags, CPoint point,
                                          BOOL needsResponse) {
    if (hotControl_ == nullptr || !hotControl_->GetVisible() ||
        (needsResponse && !hotControl_->GetResponse())) {
        hotControl_ = nullptr;
        return;
    }
    CRect before = hotControl_->GetRect();
    (hotControl_->*road.pass)(flags, point);
    BOOL stays = road.phase == MOUSE_RELEASE
                     ? before.PtInRect(point)
                     : hotControl_ != nullptr && hotControl_->PtInControl(point);
    if (!stays) {
        hotControl_ = nullptr;
    }
}

// The popup's input: its part of the shared mouse road (only the control list is hit, the window
// hook of each message runs after it), the wheel and keys, and the control operations that refresh
// the hot control. All of it on the popup's thread.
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

// The window hook of a mouse message; a hook that asks for it gets the popup drawn at once and,
// since what the popup draws itself lies under its controls, all of them rendered again
// afterwards (not after a press). A hook that changed nothing costs nothing: a control that
// changed has asked for its own repaint.
void CDlgPopup::RunHook(BOOL (CDlgPopup::*hook)(CPoint), CPoint point, BOOL invalidate) {
    BOOL repaint = (this->*hook)(point);
    if (repaint && layered_) {
        DrawLayered();
    }
    if (repaint && invalidate) {
        InvalidateAll();
    }
}

// The hook of each mouse message, and whether the popup's controls are rendered again after a
// hook that drew.
void CDlgPopup::OnMouseRouted(UINT msg, CPoint point) {
    static const struct {
        UINT msg;
        BOOL (CDlgPopup::*hook)(CPoint);
        BOOL invalidate;
    } kHooks[] = {
        {WM_MOUSEMOVE, &CDlgPopup::OnWindowMouseMove, TRUE},
        {WM_LBUTTONDOWN, &CDlgPopup::OnWindowLButtonDown, FALSE},
        {WM_LBUTTONUP, &CDlgPopup::OnWindowLButtonUp, TRUE},
        {WM_LBUTTONDBLCLK, &CDlgPopup::OnWindowLButtonDblClk, TRUE},
        {WM_RBUTTONDOWN, &CDlgPopup::OnWindowRButtonDown, FALSE},
        {WM_RBUTTONUP, &CDlgPopup::OnWindowRButtonUp, TRUE},
        {WM_RBUTTONDBLCLK, &CDlgPopup::OnWindowRButtonDblClk, TRUE},
    };
    for (const auto& entry : kHooks) {
        if (entry.msg == msg) {
            RunHook(entry.hook, point, entry.invalidate);
            return;
        }
    }
}

// A control may change the list while it sees the move: the walk goes over a copy.
CControlBase* CDlgPopup::HitControl(UINT flags, CPoint point) {
    return MoveOver(std::vector<CControlBase*>(controls_), flags, point);
}

BOOL CDlgPopup::OnMouseWheel(UINT, short delta, CPoint point) {
    return RouteScreenWheel(delta, point);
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

// ---- control operations ----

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

// The panel's input: the scroll conversion of points for its children, the wheel, the messages of
// its children, and the plug-in's share of every input operation. Window thread only.
#include "control/DuiPanel.h"

#include "control/ControlTree.h"
#include "control/DuiScroll.h"

BOOL CDuiPanel::AdjustPoint(CPoint& point) {
    if (plugin_ != nullptr) {
        return plugin_->AdjustPoint(&point);
    }
    if (!Scrolls()) {
        return FALSE;
    }
    point.x += GetHorizontalOffset();
    point.y += GetVerticalOffset();
    return TRUE;
}

// While scrolling is in force, only the view shows children: a point outside it (over a bar, or
// where a scrolled-out child would lie) reaches none of them.
BOOL CDuiPanel::ShowsChildrenAt(CPoint point) {
    if (plugin_ != nullptr || !Scrolls()) {
        return TRUE;
    }
    return ViewRect().PtInRect(point);
}

BOOL CDuiPanel::OnControlScroll(BOOL vertical, UINT down, CPoint point) {
    if (plugin_ != nullptr) {
        plugin_->OnScroll(vertical, down, point);
    }
    if (!scroll_ || contentHeight_ < rect_.Height()) {
        return FALSE;
    }
    if (vScroll_->ScrollByRows(down ? 1 : -1)) {
        UpdateControl(TRUE, FALSE);
        vScroll_->UpdateControl(TRUE, FALSE);
    }
    return TRUE;
}

BOOL CDuiPanel::SetControlFocus(BOOL focus) {
    if (plugin_ != nullptr) {
        return plugin_->SetFocus(focus);
    }
    return CControlBaseFont::SetControlFocus(focus);
}

BOOL CDuiPanel::OnCheckMouseResponse(UINT flags, CPoint point) {
    return plugin_ != nullptr ? plugin_->OnCheckMouseResponse(flags, point) : TRUE;
}

BOOL CDuiPanel::MouseToPlugin(PluginMouseCall call, UINT flags, CPoint point) {
    return plugin_ != nullptr ? (plugin_->*call)(flags, point) : FALSE;
}

// Each mouse handler of the panel is the plug-in's of the same name (flags f, point p).
using Plugin = IDuiPluginPanel;
BOOL CDuiPanel::OnControlMouseMove(UINT f, CPoint p) { return MouseToPlugin(&Plugin::OnMouseMove, f, p); }
BOOL CDuiPanel::OnControlLButtonDown(UINT f, CPoint p) { return MouseToPlugin(&Plugin::OnLButtonDown, f, p); }
BOOL CDuiPanel::OnControlLButtonUp(UINT f, CPoint p) { return MouseToPlugin(&Plugin::OnLButtonUp, f, p); }
BOOL CDuiPanel::OnControlLButtonDblClk(UINT f, CPoint p) { return MouseToPlugin(&Plugin::OnLButtonDblClk, f, p); }
BOOL CDuiPanel::OnControlRButtonDown(UINT f, CPoint p) { return MouseToPlugin(&Plugin::OnRButtonDown, f, p); }
BOOL CDuiPanel::OnControlRButtonUp(UINT f, CPoint p) { return MouseToPlugin(&Plugin::OnRButtonUp, f, p); }
BOOL CDuiPanel::OnControlRButtonDblClk(UINT f, CPoint p) { return MouseToPlugin(&Plugin::OnRButtonDblClk, f, p); }

BOOL CDuiPanel::OnControlKeyDown(UINT key, UINT repeat, UINT modifier) {
    if (plugin_ != nullptr) {
        return plugin_->OnKeyDown(key, repeat, modifier);
    }
    return CControlBaseFont::OnControlKeyDown(key, repeat, modifier);
}

BOOL CDuiPanel::IsAnimating() {
    return plugin_ != nullptr || CControlBaseFont::IsAnimating();
}

BOOL CDuiPanel::OnControlTimer() {
    return plugin_ != nullptr ? plugin_->OnTimer(0, L"") : FALSE;
}

LRESULT CDuiPanel::OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return OnControlMessage(id, msg, wParam, lParam);
}

// To the child that sent it (else the first child with that id), else to the plug-in, else the
// panel's own action and handlers.
LRESULT CDuiPanel::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (CControlBase* child = MessageTarget(controls_, id)) {
        return child->OnControlMessage(id, msg, wParam, lParam);
    }
    if (plugin_ != nullptr) {
        return plugin_->OnMessage(id, msg, wParam, lParam);
    }
    return CControlBaseFont::OnControlMessage(GetID(), msg, wParam, lParam);
}

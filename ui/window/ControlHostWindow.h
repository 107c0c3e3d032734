// The mouse road of a window that hosts controls, one for dialogs and popups: a move finds the hot
// control, the left and right buttons reach it (a left press on it captures the mouse), the wheel
// and leaving the window are handled alike. Where a dialog and a popup differ, the road asks the
// rules and hooks below. All of it runs on the window's thread.
#pragma once

#include "platform/Platform.h"

#include "control/ControlHostBase.h"

class CControlHostWindow : public CControlHostBase {
protected:
    // Where a host's road departs from the dialog's.
    struct MouseRules {
        // A hot control that is hidden when a button message arrives is dropped first.
        BOOL dropsHiddenHotControl;
        // A release reaches only a hot control that answers the mouse (else it is dropped).
        BOOL releaseNeedsResponse;
        // A refresh with the pointer outside the window is a move there like any other; without
        // it the refresh only leaves no hot control behind and arms no leave tracking.
        BOOL refreshesOutside;
    };

    explicit CControlHostWindow(const MouseRules& rules) : rules_(rules) {}

    // WM_MOUSEMOVE, the six left and right button messages, WM_MOUSELEAVE and WM_MOUSEHOVER
    // (which answers 0); FALSE for any other message.
    BOOL RouteMouseMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A wheel turn at a point in screen coordinates (see RouteWheel).
    BOOL RouteScreenWheel(short delta, CPoint point);
    // The window lost the activation: a hot control is told (EndHotControlInput), and the mouse
    // counts as neither tracked, captured nor double-clicked.
    void EndMouseInput();

    // CControlHostBase: the cursor handled as a move with no flags.
    void RefreshHotControl() override;

    // Hook: every control the point may hit sees the move; the one hit, or null.
    virtual CControlBase* HitControl(UINT flags, CPoint point) = 0;
    // Hook: the window has just begun to track the mouse's leaving.
    virtual void OnMouseTracked() {}
    // Hook: a control took the mouse on a path that ends before OnMouseRouted (the hot control
    // kept a move or was left, a left press captured the mouse). A dialog's controls repaint
    // through the dialog; a popup draws itself and repaints here.
    virtual void ShowControlChanges() {}
    // Hook: a move or button message has been routed; not after a move that the hot control kept
    // or that a pressed control holds, nor after a press that captured the mouse.
    virtual void OnMouseRouted(UINT, CPoint) {}
    // Hook: how a press the mouse capture did not take ends: taken when the hot control got it,
    // answered its dispatcher's answer. Releases and double-clicks end with PassMouseOn.
    virtual void OnPressEnded(UINT msg, BOOL taken, BOOL answered, CPoint point) = 0;
    // Hook: the mouse left the window (after the hot control was let go).
    virtual void OnMouseLeft() {}
    // Hook: the window's previous procedure gets the message being handled.
    virtual void PassMouseOn() = 0;

    BOOL tracked_ = FALSE;                   // the mouse's leaving is tracked

private:
    enum MouseButton { MOUSE_LEFT, MOUSE_RIGHT, MOUSE_BUTTON_COUNT };
    enum MousePhase { MOUSE_PRESS, MOUSE_RELEASE, MOUSE_DBLCLK };
    // One button message: its button and phase, and the dispatcher the hot control gets.
    struct ButtonRoad {
        UINT msg;
        MouseButton button;
        MousePhase phase;
        BOOL (CControlBase::*pass)(UINT flags, CPoint point);
    };
    // What the last messages of a button left (kept for the record, read by nobody).
    struct ButtonFlags {
        BOOL down;
        BOOL doubleClicked;
    };

    static const ButtonRoad* FindButtonRoad(UINT msg);
    void RouteMove(UINT flags, CPoint point);
    void RouteButton(const ButtonRoad& road, UINT flags, CPoint point);
    // TRUE when the press ended with the mouse captured.
    BOOL Press(const ButtonRoad& road, UINT flags, CPoint point);
    void Release(const ButtonRoad& road, UINT flags, CPoint point);
    void PassToHotControl(const ButtonRoad& road, UINT flags, CPoint point, BOOL needsResponse);
    BOOL TakeCapture(UINT flags, CPoint point);
    void RouteLeave();

    const MouseRules rules_;
    ButtonFlags buttons_[MOUSE_BUTTON_COUNT] = {};
};

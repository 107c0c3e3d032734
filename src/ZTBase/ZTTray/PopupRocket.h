// The rocket that takes off from the memory ball when it frees memory: a popup that a thread of
// its own flies up the screen, faster and faster, changing its picture on the way, until it has
// left the top of the screen and closes. The thread knows only the window handle; each step is
// handed to the window's thread (WM_ROCKET_STEP), and the popup waits for the thread before it goes.
#pragma once

#include "window/DlgPopup.h"

#include "WorkerThread.h"

// wParam: the step in pixels; lParam: the rocket's new window rectangle (screen coordinates).
enum { WM_ROCKET_STEP = WM_USER + 111 };

// The rocket's steps: 1 pixel first, each step longer by the speed, which grows by a factor that
// itself grows up to 1.2.
class RocketFlight {
public:
    int Step() const { return step_; }
    void Advance();

private:
    float speed_ = 1.05f;
    float boost_ = 1.0f;
    int step_ = 1;
};

class CPopupRocket : public CDlgPopup {
public:
    CPopupRocket();
    // Stops the flight and waits for its thread.
    ~CPopupRocket() override;

    // CDlgPopup:
    void OnInitWindow(CRect client) override;

protected:
    // CWnd:
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The flight's thread: nothing but the window and the stop signal.
    static void Fly(HWND window, HANDLE stop);
    LRESULT OnRocketStep(WPARAM wParam, LPARAM lParam);
    void StopFlight();

    HANDLE stop_ = nullptr;  // owned: set when the window goes
    CWorkerThread flight_;
};

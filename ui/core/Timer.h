// Mix-in that gives a window periodic multimedia timers by id and name. The system's timer thread
// only posts each tick to the window named with SetTickWindow; the window passes the message to
// HandleTickMessage, so OnTimer always runs on the window's own thread, and a tick that arrives
// after its timer was killed is dropped there.
#pragma once

#include "platform/Platform.h"

#include <vector>

class CTimer {
public:
    CTimer();
    virtual ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // Tick of a timer started with the name flag (after OnTimer(id)); the base does nothing.
    virtual void OnTimer(UINT timerId, const CString& timerName);
    // Tick of any timer of this object.
    virtual void OnTimer(UINT timerId) = 0;

    // A periodic timer; its id, or 0 when the system refused it (the item is kept all the same).
    UINT SetTimer(UINT period, const CString& name = L"", BOOL nameFlag = FALSE);
    // Kill the first timer with that id or that exact name; the answer is the number left.
    int KillTimer(UINT timerId);
    int KillTimer(const CString& name);
    void KillAllTimers();
    CString GetTimerName(UINT timerId);
    BOOL HasTimer(UINT timerId);
    BOOL HasTimer(const CString& name);

    // The live object that owns a timer id, or null.
    static CTimer* FindTimerObject(UINT timerId);
    // Whether the timer with that id, among the live objects' timers, reports its ticks with its
    // name; FALSE when no live object has it.
    static BOOL GetTimerNameFlag(UINT timerId);

    // The window whose thread receives the ticks; null drops them. Set it once the window exists
    // and clear it before the window goes.
    void SetTickWindow(HWND window);
    // The message the ticks arrive with (wParam the timer id, lParam the tick's serial).
    static UINT GetTickMessage();
    // Called by the tick window for every message: TRUE when it was a tick (then handled here,
    // on the window's thread).
    BOOL HandleTickMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    // For tests only; the program never turns it on. While the test clock is on, a timer started
    // gets no system timer: its ticks come when the test moves the clock on past its period, so a
    // test can hold an animation, a slide or a countdown at any step and read it there. Timers
    // started before keep the system's clock, and those started meanwhile keep the test clock.
    static void UseTestClock(BOOL on);
    // Moves the test clock on by ms and posts the tick of every test-clock timer that fell due,
    // once each, as the system does (no tick while its last one is on its way). Answers the number
    // posted.
    static int AdvanceTestClock(UINT ms);
    // Whether a test-clock tick is posted and not yet handled by its window.
    static BOOL TestTickPending();

private:
    struct TimerItem {
        UINT id;
        CString name;
        BOOL nameFlag;
        LONG serial;       // tells this timer from a later one that reuses the id
        BOOL tickPosted;   // a tick is on its way to the window; ticks do not pile up
        UINT testPeriod;   // 0 for the system's timers; the period of a test-clock timer
        ULONGLONG testDue; // the test clock's time of its next tick
    };

    static void CALLBACK TimerProc(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    void PostTick(UINT id);
    int KillWhere(bool (*match)(const TimerItem&, const void*), const void* key);
    TimerItem* FindItem(UINT id);

    std::vector<TimerItem> timers_;
    HWND tickWindow_ = nullptr;
};

// Mix-in that gives an object periodic multimedia timers by id and name. Ticks arrive on the
// system's timer thread; a timer started with the name flag also reports its name. A derived
// class kills its timers in its own destructor, before its OnTimer is gone.
#pragma once

#include "Platform.h"

#include <vector>

class CTimer {
public:
    CTimer();
    virtual ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    virtual void OnTimer(UINT timerId, const CString& timerName);
    virtual void OnTimer(UINT timerId) = 0;

    UINT SetTimer(UINT period, const CString& name = L"", BOOL nameFlag = FALSE);
    int KillTimer(UINT timerId);
    int KillTimer(const CString& name);
    void KillAllTimers();
    CString GetTimerName(UINT timerId);
    BOOL HasTimer(UINT timerId);

private:
    struct TimerItem {
        UINT id;
        CString name;
        BOOL nameFlag;
    };

    static void CALLBACK TimerProc(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    int KillWhere(bool (*match)(const TimerItem&, const void*), const void* key);

    std::vector<TimerItem> timers_;
};

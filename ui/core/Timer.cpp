// Multimedia timers for toolkit windows. One lock guards the list of live timer objects, every
// object's timer list and the resolution request; the timer thread holds it only to post a tick.
#include "core/Timer.h"

#include "core/DuiLock.h"

#include <mmsystem.h>

#include <algorithm>

namespace {

DuiLock& TimerLock() {
    static DuiLock lock;
    return lock;
}

std::vector<CTimer*>& LiveTimers() {
    static std::vector<CTimer*> live;
    return live;
}

UINT g_resolution = 1;
bool g_resolutionRequested = false;
LONG g_nextSerial = 0;

// The test clock (see CTimer::UseTestClock). Its timers' ids lie far above the system's.
bool g_testClock = false;
ULONGLONG g_testNow = 0;
UINT g_nextTestId = 0x40000000;

// Under the timer lock. The resolution is requested once and given back when the last timer
// object goes, so every timeBeginPeriod has its timeEndPeriod.
void RequestResolution() {
    if (g_resolutionRequested) {
        return;
    }
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR) {
        return;
    }
    g_resolution = std::min(std::max(caps.wPeriodMin, UINT(1)), caps.wPeriodMax);
    timeBeginPeriod(g_resolution);
    g_resolutionRequested = true;
}

void ReturnResolution() {
    if (g_resolutionRequested) {
        timeEndPeriod(g_resolution);
        g_resolutionRequested = false;
    }
}

}  // namespace

CTimer::CTimer() {
    DuiLockGuard guard(TimerLock());
    LiveTimers().push_back(this);
}

CTimer::~CTimer() {
    KillAllTimers();
    DuiLockGuard guard(TimerLock());
    auto& live = LiveTimers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (live.empty()) {
        ReturnResolution();
    }
}

void CTimer::OnTimer(UINT, const CString&) {}

UINT CTimer::GetTickMessage() {
    static const UINT message = RegisterWindowMessageW(L"RadIrurar.TimerTick");
    return message;
}

void CTimer::SetTickWindow(HWND window) {
    DuiLockGuard guard(TimerLock());
    tickWindow_ = window;
    for (TimerItem& item : timers_) {
        item.tickPosted = FALSE;   // ticks posted to an earlier window are lost with it
    }
}

UINT CTimer::SetTimer(UINT period, const CString& name, BOOL nameFlag) {
    UINT resolution = 1;
    {
        DuiLockGuard guard(TimerLock());
        if (g_testClock) {
            UINT id = g_nextTestId++;
            timers_.push_back({id, name, nameFlag, ++g_nextSerial, FALSE, std::max(period, UINT(1)),
                               g_testNow + std::max(period, UINT(1))});
            return id;
        }
        RequestResolution();
        resolution = g_resolution;
    }
    // Outside the lock: the timer thread may be waiting for it. A tick that comes before the
    // item is listed finds nothing and is dropped.
    UINT id = timeSetEvent(period, resolution, TimerProc, reinterpret_cast<DWORD_PTR>(this),
                           TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    DuiLockGuard guard(TimerLock());
    timers_.push_back({id, name, nameFlag, ++g_nextSerial, FALSE, 0, 0});
    return id;
}

CTimer::TimerItem* CTimer::FindItem(UINT id) {
    for (TimerItem& item : timers_) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

int CTimer::KillWhere(bool (*match)(const TimerItem&, const void*), const void* key) {
    UINT id = 0;
    {
        DuiLockGuard guard(TimerLock());
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [&](const TimerItem& item) { return match(item, key); });
        if (it == timers_.end()) {
            return int(timers_.size());
        }
        id = it->testPeriod == 0 ? it->id : 0;
        timers_.erase(it);
    }
    // A refused timer has id 0, a test-clock timer no system timer: nothing to kill.
    if (id != 0) {
        timeKillEvent(id);
    }
    DuiLockGuard guard(TimerLock());
    return int(timers_.size());
}

int CTimer::KillTimer(UINT timerId) {
    return KillWhere([](const TimerItem& item, const void* key) {
        return item.id == *static_cast<const UINT*>(key);
    }, &timerId);
}

int CTimer::KillTimer(const CString& name) {
    return KillWhere([](const TimerItem& item, const void* key) {
        return item.name == *static_cast<const CString*>(key);
    }, &name);
}

void CTimer::KillAllTimers() {
    std::vector<TimerItem> items;
    {
        DuiLockGuard guard(TimerLock());
        items.swap(timers_);
    }
    for (const TimerItem& item : items) {
        if (item.id != 0 && item.testPeriod == 0) {
            timeKillEvent(item.id);
        }
    }
}

CString CTimer::GetTimerName(UINT timerId) {
    DuiLockGuard guard(TimerLock());
    TimerItem* item = FindItem(timerId);
    return item != nullptr ? item->name : CString();
}

BOOL CTimer::HasTimer(UINT timerId) {
    DuiLockGuard guard(TimerLock());
    return FindItem(timerId) != nullptr;
}

BOOL CTimer::HasTimer(const CString& name) {
    DuiLockGuard guard(TimerLock());
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const TimerItem& item) { return item.name == name; });
}

CTimer* CTimer::FindTimerObject(UINT timerId) {
    DuiLockGuard guard(TimerLock());
    for (CTimer* timer : LiveTimers()) {
        if (timer->FindItem(timerId) != nullptr) {
            return timer;
        }
    }
    return nullptr;
}

BOOL CTimer::GetTimerNameFlag(UINT timerId) {
    DuiLockGuard guard(TimerLock());
    for (CTimer* timer : LiveTimers()) {
        if (const TimerItem* item = timer->FindItem(timerId)) {
            return item->nameFlag;
        }
    }
    return FALSE;
}

// On the system's timer thread: nothing but a post to the window, under the lock so that the
// object and its item cannot go meanwhile.
void CALLBACK CTimer::TimerProc(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    CTimer* timer = reinterpret_cast<CTimer*>(user);
    DuiLockGuard guard(TimerLock());
    auto& live = LiveTimers();
    if (timer != nullptr && std::find(live.begin(), live.end(), timer) != live.end()) {
        timer->PostTick(id);
    }
}

void CTimer::PostTick(UINT id) {
    TimerItem* item = FindItem(id);
    if (item == nullptr || item->tickPosted || tickWindow_ == nullptr) {
        return;
    }
    if (PostMessageW(tickWindow_, GetTickMessage(), WPARAM(id), LPARAM(item->serial))) {
        item->tickPosted = TRUE;
    }
}

BOOL CTimer::HandleTickMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != GetTickMessage() || msg == 0) {
        return FALSE;
    }
    UINT id = UINT(wParam);
    {
        DuiLockGuard guard(TimerLock());
        TimerItem* item = FindItem(id);
        if (item == nullptr || item->serial != LONG(lParam)) {
            return TRUE;   // killed since the tick was posted
        }
        item->tickPosted = FALSE;
    }
    OnTimer(id);
    BOOL named = FALSE;
    CString name;
    {
        DuiLockGuard guard(TimerLock());
        TimerItem* item = FindItem(id);
        if (item != nullptr && item->serial == LONG(lParam)) {
            named = item->nameFlag;
            name = item->name;
        }
    }
    if (named) {
        OnTimer(id, name);
    }
    return TRUE;
}

// ---- the test clock ----

void CTimer::UseTestClock(BOOL on) {
    DuiLockGuard guard(TimerLock());
    g_testClock = on != FALSE;
}

int CTimer::AdvanceTestClock(UINT ms) {
    DuiLockGuard guard(TimerLock());
    g_testNow += ms;
    int posted = 0;
    for (CTimer* timer : LiveTimers()) {
        for (TimerItem& item : timer->timers_) {
            if (item.testPeriod == 0 || item.testDue > g_testNow) {
                continue;
            }
            // Periods that passed whole while a tick was on its way are lost, as the system's are.
            item.testDue += (g_testNow - item.testDue) / item.testPeriod * item.testPeriod + item.testPeriod;
            BOOL waiting = item.tickPosted;
            timer->PostTick(item.id);
            posted += !waiting && item.tickPosted ? 1 : 0;
        }
    }
    return posted;
}

BOOL CTimer::TestTickPending() {
    DuiLockGuard guard(TimerLock());
    for (CTimer* timer : LiveTimers()) {
        for (const TimerItem& item : timer->timers_) {
            if (item.testPeriod != 0 && item.tickPosted) {
                return TRUE;
            }
        }
    }
    return FALSE;
}

// Multimedia timers for toolkit objects. The list of live timer objects and each object's timer
// list are guarded by one lock, so a tick never reaches an object that is being destroyed.
#include "Timer.h"

#include "DuiLock.h"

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
}

void CTimer::OnTimer(UINT, const CString&) {}

UINT CTimer::SetTimer(UINT period, const CString& name, BOOL nameFlag) {
    DuiLockGuard guard(TimerLock());
    RequestResolution();
    UINT id = timeSetEvent(period, g_resolution, TimerProc, reinterpret_cast<DWORD_PTR>(this),
                           TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    timers_.push_back({id, name, nameFlag});
    return id;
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
        id = it->id;
        timers_.erase(it);
    }
    // Outside the lock: killing waits for a running tick, which may be waiting for the lock.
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
        if (item.id != 0) {
            timeKillEvent(item.id);
        }
    }
}

CString CTimer::GetTimerName(UINT timerId) {
    DuiLockGuard guard(TimerLock());
    for (const TimerItem& item : timers_) {
        if (item.id == timerId) {
            return item.name;
        }
    }
    return CString();
}

BOOL CTimer::HasTimer(UINT timerId) {
    DuiLockGuard guard(TimerLock());
    for (const TimerItem& item : timers_) {
        if (item.id == timerId) {
            return TRUE;
        }
    }
    return FALSE;
}

void CALLBACK CTimer::TimerProc(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    CTimer* timer = reinterpret_cast<CTimer*>(user);
    BOOL named = FALSE;
    CString name;
    {
        DuiLockGuard guard(TimerLock());
        auto& live = LiveTimers();
        if (timer == nullptr || std::find(live.begin(), live.end(), timer) == live.end()) {
            return;
        }
        auto& items = timer->timers_;
        auto item = std::find_if(items.begin(), items.end(),
                                 [id](const TimerItem& each) { return each.id == id; });
        if (item == items.end()) {
            return;   // killed while this tick was on its way
        }
        named = item->nameFlag;
        name = item->name;
    }
    timer->OnTimer(id);
    if (named) {
        timer->OnTimer(id, name);
    }
}

// A critical section and its scope guard, for the toolkit's shared lists.
#pragma once

#include <windows.h>

class DuiLock {
public:
    DuiLock() { InitializeCriticalSection(&section_); }
    ~DuiLock() { DeleteCriticalSection(&section_); }
    DuiLock(const DuiLock&) = delete;
    DuiLock& operator=(const DuiLock&) = delete;

    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

class DuiLockGuard {
public:
    explicit DuiLockGuard(DuiLock& lock) : lock_(lock) { lock_.Enter(); }
    ~DuiLockGuard() { lock_.Leave(); }
    DuiLockGuard(const DuiLockGuard&) = delete;
    DuiLockGuard& operator=(const DuiLockGuard&) = delete;

private:
    DuiLock& lock_;
};

// A critical section and its scope guard, for lists that several threads share.
#pragma once

#include <windows.h>

class SectionLock {
public:
    SectionLock() { InitializeCriticalSection(&section_); }
    ~SectionLock() { DeleteCriticalSection(&section_); }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

// Holds a lock from its construction to the end of its scope.
class SectionLockGuard {
public:
    explicit SectionLockGuard(SectionLock& lock) : lock_(lock) { lock_.Enter(); }
    ~SectionLockGuard() { lock_.Leave(); }
    SectionLockGuard(const SectionLockGuard&) = delete;
    SectionLockGuard& operator=(const SectionLockGuard&) = delete;

private:
    SectionLock& lock_;
};

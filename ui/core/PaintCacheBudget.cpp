// The paint caches' share of memory and GDI objects.
#include "core/PaintCacheBudget.h"

#include "core/DuiSystem.h"

namespace {

// A failure is told again at most this often.
const DWORD kFailureLogMs = 60000;

}  // namespace

PaintCacheBudget& PaintCacheBudget::Instance() {
    // Never destroyed: controls may give their caches back while the process ends.
    static PaintCacheBudget* budget = new PaintCacheBudget();
    return *budget;
}

BOOL PaintCacheBudget::Keep(long long bytes) {
    long long heldBytes = 0;
    int heldCaches = 0;
    {
        DuiLockGuard guard(lock_);
        bool waiting = failures_ > 0 && GetTickCount() - lastFailure_ < DWORD(kRetryMs);
        if (!waiting && keptCaches_ < maxCaches_ && keptBytes_ + bytes <= maxBytes_) {
            keptBytes_ += bytes;
            ++keptCaches_;
            return TRUE;
        }
        if (waiting || refusing_) {
            ++refused_;
            return FALSE;
        }
        refusing_ = true;
        ++refused_;
        heldBytes = keptBytes_;
        heldCaches = keptCaches_;
    }
    DuiSystem::WriteLog(LOG_LEVEL_ERROR,
                        L"Paint caches hold %lld MB in %d caches, their budget: controls past it are drawn without "
                        L"a kept cache",
                        heldBytes >> 20, heldCaches);
    return FALSE;
}

BOOL PaintCacheBudget::Lend() {
    DuiLockGuard guard(lock_);
    bool waiting = failures_ > 0 && GetTickCount() - lastFailure_ < DWORD(kRetryMs);
    if (waiting || lent_ >= kMaxLent) {
        return FALSE;
    }
    ++lent_;
    return TRUE;
}

void PaintCacheBudget::Release(long long bytes) {
    DuiLockGuard guard(lock_);
    keptBytes_ -= bytes;
    --keptCaches_;
    // Told again when the budget fills up once more after most of it was given back.
    if (keptBytes_ <= maxBytes_ / 2 && keptCaches_ <= maxCaches_ / 2) {
        refusing_ = false;
    }
}

void PaintCacheBudget::Return() {
    DuiLockGuard guard(lock_);
    --lent_;
}

void PaintCacheBudget::Failed(long long bytesAsked) {
    int heldCaches = 0;
    {
        DuiLockGuard guard(lock_);
        DWORD now = GetTickCount();
        bool tell = failures_ == 0 || now - lastFailureLog_ >= kFailureLogMs;
        ++failures_;
        lastFailure_ = now;
        // The system could not carry one more: no more are kept than now.
        if (maxCaches_ > keptCaches_) {
            maxCaches_ = keptCaches_;
        }
        if (!tell) {
            return;
        }
        lastFailureLog_ = now;
        heldCaches = keptCaches_;
    }
    DuiSystem::WriteLog(LOG_LEVEL_ERROR,
                        L"Create paint cache of %lld bytes failed with %d caches kept: no more are kept, and none "
                        L"is made for a second",
                        bytesAsked, heldCaches);
}

long long PaintCacheBudget::SetByteLimit(long long bytes) {
    DuiLockGuard guard(lock_);
    long long before = maxBytes_;
    maxBytes_ = bytes;
    return before;
}

long long PaintCacheBudget::KeptBytes() const {
    DuiLockGuard guard(lock_);
    return keptBytes_;
}

int PaintCacheBudget::KeptCaches() const {
    DuiLockGuard guard(lock_);
    return keptCaches_;
}

int PaintCacheBudget::LentCaches() const {
    DuiLockGuard guard(lock_);
    return lent_;
}

long PaintCacheBudget::Refused() const {
    DuiLockGuard guard(lock_);
    return refused_;
}

long PaintCacheBudget::Failures() const {
    DuiLockGuard guard(lock_);
    return failures_;
}

// The paint caches' share of memory and GDI objects.
#include "core/PaintCacheBudget.h"

#include "core/DuiSystem.h"

namespace {

// A failure is told again at most this often.
const DWORD kFailureLogMs = 60000;

// The paint of a window that runs on this thread: its scopes nested, and the bytes lent in it.
struct ThreadPaint {
    int depth = 0;
    int lentCaches = 0;
    long long lentBytes = 0;
};
thread_local ThreadPaint threadPaint;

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

BOOL PaintCacheBudget::Lend(long long bytes) {
    ThreadPaint& paint = threadPaint;
    {
        DuiLockGuard guard(lock_);
        bool waiting = failures_ > 0 && GetTickCount() - lastFailure_ < DWORD(kRetryMs);
        if (waiting || lent_ >= kMaxLent) {
            return FALSE;
        }
        if (paint.depth == 0 || (paint.lentCaches < maxLentCaches_ && paint.lentBytes + bytes <= maxLentBytes_)) {
            ++lent_;
            ++paint.lentCaches;
            paint.lentBytes += bytes;
            return TRUE;
        }
        ++refusedInPaints_;
        if (refusingInPaint_) {
            return FALSE;
        }
        refusingInPaint_ = true;
    }
    DuiSystem::WriteLog(LOG_LEVEL_ERROR,
                        L"Paint caches made for one paint reach %d caches of %lld MB, their share of a paint: "
                        L"further controls past the budget are not drawn in it",
                        paint.lentCaches, paint.lentBytes >> 20);
    return FALSE;
}

PaintCacheBudget::PaintScope::PaintScope() {
    if (threadPaint.depth++ == 0) {
        threadPaint.lentCaches = 0;
        threadPaint.lentBytes = 0;
    }
}

PaintCacheBudget::PaintScope::~PaintScope() {
    --threadPaint.depth;
}

void PaintCacheBudget::Release(long long bytes) {
    DuiLockGuard guard(lock_);
    keptBytes_ -= bytes;
    --keptCaches_;
    // Told again when the budget fills up once more after most of it was given back.
    if (keptBytes_ <= maxBytes_ / 2 && keptCaches_ <= maxCaches_ / 2) {
        refusing_ = false;
        refusingInPaint_ = false;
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
    refusing_ = false;
    return before;
}

void PaintCacheBudget::SetLentLimits(int caches, long long bytes) {
    DuiLockGuard guard(lock_);
    maxLentCaches_ = caches;
    maxLentBytes_ = bytes;
    refusingInPaint_ = false;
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

long PaintCacheBudget::RefusedInPaints() const {
    DuiLockGuard guard(lock_);
    return refusedInPaints_;
}

// The paint caches' share of memory and GDI objects.
#include "core/PaintCacheBudget.h"

#include "core/DuiSystem.h"

namespace {

// A failure, and a refusal that may come back paint after paint, is told again at most this often.
const DWORD kFailureLogMs = 60000;

// Whether a refusal last told at `told` (0: never) is told now; if so it is marked told now.
bool TellAgain(DWORD& told) {
    // GetTickCount() | 1 keeps a stamp from ever being 0, which marks "never told". The unsigned
    // subtraction below stays right across the tick count's wrap: told = 0xFFFFFF01 and now =
    // 0x00000101 give 512 ms.
    DWORD now = GetTickCount() | 1;
    if (told != 0 && now - told < kFailureLogMs) {
        return false;
    }
    told = now;
    return true;
}

// The paint of a window that runs on this thread: its scopes nested, the bytes of kept caches drawn
// and of caches lent in it, and whether it refused a cache.
struct ThreadPaint {
    // depth counts the nested PaintScopes on this thread. The other fields are reset only when the
    // outermost scope opens, so they add up over one whole paint.
    int depth = 0;
    long long keptBytes = 0;
    int lentCaches = 0;
    long long lentBytes = 0;
    bool refused = false;
};
// Each thread has its own paint, so no other thread ever reads or writes it.
thread_local ThreadPaint threadPaint;

}  // namespace

PaintCacheBudget& PaintCacheBudget::Instance() {
    // Never destroyed: controls may give their caches back while the process ends.
    static PaintCacheBudget* budget = new PaintCacheBudget();
    return *budget;
}

bool PaintCacheBudget::Waiting() const {
    // True for kRetryMs after the last Failed. For example, a failure at tick 5000 makes every
    // Keep and Lend refuse until tick 6000.
    return failures_ > 0 && GetTickCount() - lastFailure_ < DWORD(kRetryMs);
}

BOOL PaintCacheBudget::Keep(long long bytes) {
    ThreadPaint& paint = threadPaint;
    enum { TOLD_BEFORE, TELL_LARGE, TELL_FULL, TELL_SHARE } tell = TOLD_BEFORE;
    long long heldBytes = 0, largest = 0;
    int heldCaches = 0;
    {
        DuiLockGuard guard(lock_);
        // Refusals are weighed in this order. First comes a cache too large for any control. Next
        // is the process's budget, where 250 MB kept plus 8 MB asked passes 256 MB. Last is this
        // paint's share of kept caches drawn, which counts only inside a PaintScope.
        bool large = bytes > maxKeptCacheBytes_;
        bool full = keptCaches_ >= maxCaches_ || keptBytes_ + bytes > maxBytes_;
        bool shareDrawn = paint.depth > 0 && paint.keptBytes + bytes > maxPaintKeptBytes_;
        if (!Waiting() && !large && !full && !shareDrawn) {
            keptBytes_ += bytes;
            ++keptCaches_;
            paint.keptBytes += bytes;
            return TRUE;
        }
        // Every refusal counts in refused_, whether or not it is logged. It also marks the paint
        // as refused, so PastBudgetInPaint answers TRUE for the rest of this paint.
        ++refused_;
        paint.refused = true;
        // A refusal during the wait after a failure is never logged, since Failed has already told
        // it.
        if (Waiting()) {
            return FALSE;
        }
        if (large) {
            tell = TellAgain(largeTold_) ? TELL_LARGE : TOLD_BEFORE;
        } else if (full) {
            // A full budget is told once, and again only after Release brings it down to half or
            // SetByteLimit clears refusing_.
            tell = refusing_ ? TOLD_BEFORE : TELL_FULL;
            refusing_ = true;
        } else {
            tell = TellAgain(keptShareTold_) ? TELL_SHARE : TOLD_BEFORE;
        }
        // These are copied under the lock, so the line written after the lock is released reports
        // the state at the moment of the refusal.
        heldBytes = keptBytes_;
        heldCaches = keptCaches_;
        largest = maxKeptCacheBytes_;
    }
    if (tell == TELL_LARGE) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR,
                            L"Paint cache of %lld MB is larger than one control may keep (%lld MB): such a control "
                            L"is drawn through a cache made for each paint",
                            bytes >> 20, largest >> 20);
    } else if (tell == TELL_FULL) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR,
                            L"Paint caches hold %lld MB in %d caches, their budget: controls past it are drawn "
                            L"without a kept cache",
                            heldBytes >> 20, heldCaches);
    } else if (tell == TELL_SHARE) {
        TellPaintShare(paint.keptBytes);
    }
    return FALSE;
}

BOOL PaintCacheBudget::Redraw(long long bytes) {
    ThreadPaint& paint = threadPaint;
    // Redraw charges only the paint's share, since a kept cache already counts in the process's
    // budget.
    if (paint.depth == 0) {
        return TRUE;
    }
    {
        DuiLockGuard guard(lock_);
        if (paint.keptBytes + bytes <= maxPaintKeptBytes_) {
            paint.keptBytes += bytes;
            return TRUE;
        }
        ++refused_;
        paint.refused = true;
        // Keep also uses keptShareTold_, so between them a paint's share is told at most once a
        // minute.
        if (!TellAgain(keptShareTold_)) {
            return FALSE;
        }
    }
    TellPaintShare(paint.keptBytes);
    return FALSE;
}

void PaintCacheBudget::TellPaintShare(long long drawnBytes) {
    DuiSystem::WriteLog(LOG_LEVEL_ERROR,
                        L"Kept paint caches drawn in one paint reach %lld MB, their share of a paint: further "
                        L"controls are drawn through caches made for the paint, and keep theirs in a later paint",
                        drawnBytes >> 20);
}

BOOL PaintCacheBudget::PastBudgetInPaint() const {
    // The thread's own refusal is read without the lock, because only this thread writes it.
    if (threadPaint.depth > 0 && threadPaint.refused) {
        return TRUE;
    }
    DuiLockGuard guard(lock_);
    return refusing_ || Waiting();
}

BOOL PaintCacheBudget::Lend(long long bytes) {
    ThreadPaint& paint = threadPaint;
    {
        DuiLockGuard guard(lock_);
        // lent_ counts the caches lent by all threads until Return, and kMaxLent bounds them
        // whether or not a paint is under way. Outside a paint no per-paint share applies.
        if (Waiting() || lent_ >= kMaxLent) {
            paint.refused = true;
            return FALSE;
        }
        if (paint.depth == 0 || (paint.lentCaches < maxLentCaches_ && paint.lentBytes + bytes <= maxLentBytes_)) {
            ++lent_;
            ++paint.lentCaches;
            paint.lentBytes += bytes;
            return TRUE;
        }
        ++refusedInPaints_;
        paint.refused = true;
        if (refusingInPaint_) {
            return FALSE;
        }
        refusingInPaint_ = true;
    }
    // paint is this thread's own, so reading its counts after the lock is released gives the
    // values that caused the refusal.
    DuiSystem::WriteLog(LOG_LEVEL_ERROR,
                        L"Paint caches made for one paint reach %d caches of %lld MB, their share of a paint: "
                        L"further controls past the budget are not drawn in it",
                        paint.lentCaches, paint.lentBytes >> 20);
    return FALSE;
}

PaintCacheBudget::PaintScope::PaintScope() {
    // Only the outermost scope resets the counts. A nested scope just deepens, so its caches count
    // with the outer paint.
    if (threadPaint.depth++ == 0) {
        threadPaint = ThreadPaint();
        threadPaint.depth = 1;
    }
}

PaintCacheBudget::PaintScope::~PaintScope() {
    // The counts stay as they are until the next outermost scope resets them. PastBudgetInPaint
    // checks depth, so a stale refused flag is not read between paints.
    --threadPaint.depth;
}

void PaintCacheBudget::Release(long long bytes) {
    DuiLockGuard guard(lock_);
    keptBytes_ -= bytes;
    --keptCaches_;
    // Told again when the budget fills up once more after most of it was given back.
    if (keptBytes_ <= maxBytes_ / 2 && keptCaches_ <= maxCaches_ / 2) {
        // With the default limits, the refusals are told afresh once at most 128 MB in at most
        // 8192 caches remain kept.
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
        // A failure is logged when it is the first, or when at least kFailureLogMs have passed
        // since the last logged one. Every failure still restarts the wait through lastFailure_.
        bool tell = failures_ == 0 || now - lastFailureLog_ >= kFailureLogMs;
        ++failures_;
        lastFailure_ = now;
        // The system could not carry one more: no more are kept than now.
        if (maxCaches_ > keptCaches_) {
            // For example, with 900 caches kept, maxCaches_ drops to 900, so the next Keep is
            // refused as full until one is released.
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

void PaintCacheBudget::SetKeptLimits(long long cacheBytes, long long paintBytes) {
    DuiLockGuard guard(lock_);
    maxKeptCacheBytes_ = cacheBytes;
    maxPaintKeptBytes_ = paintBytes;
    // Stamps of 0 read as never told, so TellAgain answers true at the very next refusal.
    largeTold_ = 0;
    keptShareTold_ = 0;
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

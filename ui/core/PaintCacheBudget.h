// What the controls' paint caches may hold together. One control's cache is bounded in size, but
// every control keeps its own memory DC and bitmap; together they would reach any amount of memory
// and exhaust the process's GDI objects (a system that has run out of them fails every later
// creation, and Wine miscounts the stock objects on each failed DC, up to a crash). A cache is kept
// only while the caches kept fit the budget; a control past it draws through a cache made for one
// paint (lent). What one paint of a window lends is bounded too, so that however many controls
// are past the budget a paint costs a bounded amount of drawing: beyond it they are not drawn in
// that paint. Any thread may ask.
#pragma once

#include "platform/Platform.h"

#include "core/DuiLock.h"

class PaintCacheBudget {
public:
    enum : long long {
        kMaxBytes = 256ll << 20,  // pixels of the kept caches, 4 bytes each
        // Pixels of the caches lent while one window paints on a thread, 4 bytes each: as much as the
        // largest cache of a control, or the looks shown by four 2000 x 2000 controls.
        kMaxLentBytes = 64ll << 20,
    };
    enum {
        // Kept caches: each is a DC and a bitmap, two of the process's GDI objects (about 65,000
        // under Wine), so that the windows, pictures and fonts keep the rest.
        kMaxCaches = 16384,
        // Caches made for one paint at once (paints on several threads, a control drawn inside another).
        kMaxLent = 64,
        // Caches lent while one window paints on a thread: making one costs the system about half a
        // millisecond whatever its size, and a dialog of 20,000 controls lends about 3,600.
        kMaxLentCaches = 4096,
        // After a cache could not be made, the next try waits this long: each failure can cost
        // the system something it does not give back.
        kRetryMs = 1000,
    };

    // The process's budget.
    static PaintCacheBudget& Instance();

    // A cache of bytes kept until Release: TRUE when it fits the budget (and is then counted).
    // The first refusal writes a log line.
    BOOL Keep(long long bytes);
    // A cache of bytes made for one paint, past the budget: TRUE when one may be made now (it is then
    // counted until Return). FALSE while a failure to make one is recent, too many are out, or,
    // during a paint (PaintScope), when the caches lent in it would pass kMaxLentCaches or
    // kMaxLentBytes; the first time that is passed writes a log line.
    BOOL Lend(long long bytes);
    void Release(long long bytes);
    void Return();
    // A cache (kept or lent, already returned) could not be made: no cache is made for a while,
    // and the kept ones are bounded by those held now. The first failure writes a log line.
    void Failed(long long bytesAsked);

    // One paint of a window on this thread, while it lives: the caches lent meanwhile are counted
    // together against kMaxLentCaches and kMaxLentBytes. A paint inside another counts with it.
    class PaintScope {
    public:
        PaintScope();
        ~PaintScope();
        PaintScope(const PaintScope&) = delete;
        PaintScope& operator=(const PaintScope&) = delete;
    };

    // What is held now.
    long long KeptBytes() const;
    int KeptCaches() const;
    int LentCaches() const;
    // Refusals and failures so far.
    long Refused() const;
    long Failures() const;
    // Caches refused because the paint had lent its share.
    long RefusedInPaints() const;

    // For tests only: the bytes the kept caches may hold (kMaxBytes otherwise), so that a few
    // small controls fill the budget; a refusal under it is told afresh. Answers the limit it
    // replaces.
    long long SetByteLimit(long long bytes);
    // For tests only: the caches and bytes one paint may lend (kMaxLentCaches and kMaxLentBytes
    // otherwise); a paint that passes them is told afresh.
    void SetLentLimits(int caches, long long bytes);

private:
    PaintCacheBudget() = default;

    mutable DuiLock lock_;
    long long keptBytes_ = 0;
    int keptCaches_ = 0;
    int lent_ = 0;
    long long maxBytes_ = kMaxBytes;
    int maxCaches_ = kMaxCaches;
    int maxLentCaches_ = kMaxLentCaches;
    long long maxLentBytes_ = kMaxLentBytes;
    bool refusing_ = false;  // the refusal has been told
    bool refusingInPaint_ = false;  // a paint's refusal has been told
    long refusedInPaints_ = 0;
    long refused_ = 0;
    long failures_ = 0;
    DWORD lastFailure_ = 0;
    DWORD lastFailureLog_ = 0;
};

// What the controls' paint caches may hold together. One control's cache is bounded in size, but
// every control keeps its own memory DC and bitmap; together they would reach any amount of memory
// and exhaust the process's GDI objects (a system that has run out of them fails every later
// creation, and Wine miscounts the stock objects on each failed DC, up to a crash). A cache is kept
// only while the caches kept fit the budget; a control past it draws through a cache made for one
// paint (lent). One control's kept cache is bounded too, and what one paint of a window draws into
// kept caches and lends, so that however a skin is made a paint costs a bounded amount of drawing:
// beyond a paint's share of kept caches a control draws through a lent cache and keeps its own in a
// later paint; beyond its share of lent ones controls are not drawn in that paint. Any thread may ask.
#pragma once

#include "platform/Platform.h"

#include "core/DuiLock.h"

class PaintCacheBudget {
public:
    enum : long long {
        kMaxBytes = 256ll << 20,  // pixels of the kept caches, 4 bytes each
        // Pixels of one control's kept cache, 4 bytes each: the looks of a 2000 x 2000 button side by
        // side take 64 MB and seconds to draw, again whenever one of them changes; a larger cache is
        // not kept, and its control draws the look it shows on every paint.
        kMaxKeptCacheBytes = 32ll << 20,
        // Pixels of the kept caches made or drawn again while one window paints on a thread, 4 bytes
        // each: three of the largest, a few seconds of drawing; the first paint of a dialog of 10,000
        // small controls draws about 55 MB.
        kMaxPaintKeptBytes = 96ll << 20,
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

    // A cache of bytes kept until Release: TRUE when it fits the budget (and is then counted). FALSE
    // for a cache larger than kMaxKeptCacheBytes, and, during a paint (PaintScope), when the kept caches
    // drawn in it would pass kMaxPaintKeptBytes. A refusal of each kind writes a log line, the first
    // time and then as the members below say.
    BOOL Keep(long long bytes);
    // A kept cache of bytes is drawn again: TRUE when it may be during this paint (and is then
    // counted); FALSE when the kept caches drawn in it would pass kMaxPaintKeptBytes (told as Keep
    // tells it). Outside a paint, TRUE.
    BOOL Redraw(long long bytes);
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

    // One paint of a window on this thread, while it lives: the caches kept and lent meanwhile are
    // counted together against kMaxPaintKeptBytes, kMaxLentCaches and kMaxLentBytes. A paint inside
    // another counts with it.
    class PaintScope {
    public:
        PaintScope();
        ~PaintScope();
        PaintScope(const PaintScope&) = delete;
        PaintScope& operator=(const PaintScope&) = delete;
    };

    // Whether a control that holds no kept cache would be drawn without one in this paint on this
    // thread: the budget is full or waits after a failure, or the paint has refused a cache already.
    BOOL PastBudgetInPaint() const;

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
    // For tests only: the bytes one control may keep and one paint may draw into kept caches
    // (kMaxKeptCacheBytes and kMaxPaintKeptBytes otherwise); a refusal under them is told at once.
    void SetKeptLimits(long long cacheBytes, long long paintBytes);

private:
    PaintCacheBudget() = default;
    bool Waiting() const;  // after a failure; the lock held
    // Tells that this paint's kept caches reached their share.
    void TellPaintShare(long long drawnBytes);

    mutable DuiLock lock_;
    long long keptBytes_ = 0;
    int keptCaches_ = 0;
    int lent_ = 0;
    long long maxBytes_ = kMaxBytes;
    int maxCaches_ = kMaxCaches;
    int maxLentCaches_ = kMaxLentCaches;
    long long maxLentBytes_ = kMaxLentBytes;
    long long maxKeptCacheBytes_ = kMaxKeptCacheBytes;
    long long maxPaintKeptBytes_ = kMaxPaintKeptBytes;
    // The budget's refusal and a paint's refusal to lend are told once, and again when the budget
    // fills up once more after most of it was given back.
    bool refusing_ = false;
    bool refusingInPaint_ = false;
    // When a cache too large to keep and a paint's refusal to draw more kept caches were last told
    // (0: never): again at most once a minute, as either may come back on every paint.
    DWORD largeTold_ = 0;
    DWORD keptShareTold_ = 0;
    long refusedInPaints_ = 0;
    long refused_ = 0;
    long failures_ = 0;
    DWORD lastFailure_ = 0;
    DWORD lastFailureLog_ = 0;
};

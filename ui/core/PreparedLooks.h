// Looks drawn once from skin pictures and blended by every control that shows them: each one a
// 32-bit premultiplied section drawn by GDI+ onto clear pixels the first time its key is asked
// for, then put onto a control's paint cache with one AlphaBlend instead of its GDI+ drawing (one
// BitBlt for a look that covers every pixel opaquely: the same pixels).
// The skin cache owns one; any thread may use it.
#pragma once

#include "platform/Platform.h"

#include <gdiplus.h>

#include <functional>
#include <memory>
#include <unordered_map>

#include "core/DuiLock.h"

class PreparedLooks {
public:
    typedef std::function<void(Gdiplus::Graphics& graphics)> Draw;

    PreparedLooks() = default;
    ~PreparedLooks();
    PreparedLooks(const PreparedLooks&) = delete;
    PreparedLooks& operator=(const PreparedLooks&) = delete;

    // Blends the look kept under key onto dc with its top-left corner at (x, y); draw makes it,
    // size.cx x size.cy, the first time. FALSE, with nothing drawn, when the look cannot be made.
    BOOL Blend(HDC dc, int x, int y, const CString& key, CSize size, const Draw& draw);
    // Makes the look kept under key as Blend does and tells whether it covers every pixel
    // opaquely; FALSE when the look cannot be made.
    BOOL Prepare(const CString& key, CSize size, const Draw& draw, BOOL& opaque);
    // Looks made so far.
    long Made() const;
    // Forgets every look.
    void Clear();

    enum {
        kMaxPixels = 1 << 20,  // a larger look is not kept: its owner draws it itself
        kMaxLooks = 512,       // beyond this many (controls resized again and again) all are forgotten
    };
    // Beyond this many pixels of all looks together, all are forgotten as well.
    static constexpr long long kMaxTotalPixels = 1ll << 24;

private:
    struct Look;
    std::shared_ptr<Look> Make(CSize size, const Draw& draw);
    // The look under key, made the first time; null when it cannot be made. Called with the lock held.
    std::shared_ptr<Look> Find(const CString& key, CSize size, const Draw& draw);
    static long long PixelsOf(const Look& look);

    mutable DuiLock lock_;  // held while a look is made or blended: a DC serves one thread at a time
    std::unordered_map<CString, std::shared_ptr<Look>> looks_;
    long made_ = 0;
    long long pixels_ = 0;  // of the looks kept
};

// The animated image: the frame count, the frames in the paint cache and the step.
#include "control/DuiAnimateImage.h"
#include "control/CacheCanvas.h"

#include "core/DuiDraw.h"
#include "control/ImageStrip.h"
#include "control/LookCells.h"

#include <shlwapi.h>

using namespace ControlLooks;

// Passes the default count of 10 to SetImageCount, so a control made from markup starts with the
// same count as count_ before any "maxindex" arrives.
CDuiAnimateImage::CDuiAnimateImage(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {
    SetImageCount(count_);
}

CDuiAnimateImage::CDuiAnimateImage(HWND owner, CDuiObject* parent, UINT id, CRect rect,
                                   const CString& title, BOOL visible, BOOL disable, BOOL response,
                                   const CString& fontFace, int fontSize, int fontStyle,
                                   int frameCount, int ticksPerFrame)
    : CControlBaseFont(owner, parent, id, rect, title, visible, disable, response, fontFace,
                       fontSize, fontStyle),
      count_(Clamp(frameCount, 1, kMaxStripFrames)), ticksPerFrame_(ticksPerFrame) {
    // count_ is already clamped here, so a frameCount of 0 or less becomes 1; ticksPerFrame_ is
    // taken as given.
    SetImageCount(count_);
}

const AttributeTable& CDuiAnimateImage::Attributes() {
    using namespace Attr;
    typedef CDuiAnimateImage C;
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"index",       Number,   [](C& c, int n) { c.current_ = n; }},
        {L"maxindex",    Raw,      [](C& c, const CString& v, BOOL loading) { return c.SetFrameTotal(v, loading); }},
        {L"timer-count", Number,   [](C& c, int n) { c.ticksPerFrame_ = n; }},
        {L"run",         TrueText, [](C& c, bool on) {
             // A disabled control ignores "run", and so does a value that matches the current
             // running flag, so repeating it causes no repaint.
             if (!c.disabled_ && BOOL(c.running_) != BOOL(on)) {
                 c.SetRunning(on);
                 if (c.visible_) {
                     c.UpdateControl(FALSE);
                 }
             }
         }, AnswerLoading | RefuseEmpty},
    });
    return table;
}

HRESULT CDuiAnimateImage::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// A count below 1 is refused (it would divide the image by zero and never wrap); a very large
// one is clamped so that the cache of all frames stays sane.
HRESULT CDuiAnimateImage::SetFrameTotal(const CString& value, BOOL loading) {
    // The frame size is worked out from the image, so an image must already be set when "maxindex"
    // arrives; without one the value is refused.
    if (value.IsEmpty() || image_ == nullptr) {
        return E_FAIL;
    }
    // StrToIntW reads leading digits only, so text such as "abc" gives 0 and is refused by the
    // next test.
    int count = StrToIntW(value);
    if (count < 1) {
        return E_FAIL;
    }
    count_ = Clamp(count, 1, kMaxStripFrames);
    SetImageCount(count_);
    CSize frame = FrameSize(image_.Width(), image_.Height(), count_);
    frameWidth_ = frame.cx;
    frameHeight_ = frame.cy;
    UpdateControl(TRUE);
    // Answers 1 while loading and 0 afterwards; the refusals above answer E_FAIL.
    return loading ? 1 : 0;
}

BOOL CDuiAnimateImage::SetRun(BOOL run, int index) {
    if (disabled_) {
        return FALSE;
    }
    // The comparison is made before SetRunning changes the flag, so changed records whether the
    // call started or stopped the animation.
    BOOL changed = BOOL(running_) != (run != FALSE);
    SetRunning(run != FALSE);
    // The default index of -1, or any index outside 0 .. count_-1, keeps the current frame.
    if (index >= 0 && index < count_ && index != current_) {
        current_ = index;
        changed = TRUE;
    }
    if (changed && IsControlVisible()) {
        UpdateControl(FALSE);
    }
    return running_;
}

BOOL CDuiAnimateImage::OnControlTimer() {
    if (!running_ || !visible_) {
        return FALSE;
    }
    // With ticksPerFrame_ at 5, calls one to four only count; on the fifth tick_ reaches 5, it is
    // reset and the frame advances.
    if (++tick_ < ticksPerFrame_) {
        return FALSE;
    }
    tick_ = 0;
    // Wraps round: with 10 frames, frame 9 steps to 10 and goes back to 0.
    if (++current_ >= count_) {
        current_ = 0;
    }
    if (IsControlVisible()) {
        UpdateControl(FALSE);
    }
    return TRUE;
}

void CDuiAnimateImage::DrawControl(CDC& dc, const CRect&) {
    int cx = rect_.Width();
    int cy = rect_.Height();
    // The cache is filled only when it is invalid, and only when there is an image with a nonzero
    // frame width to draw from.
    if (!cacheValid_ && PrepareCells(*this, dc, rect_, count_) && image_ != nullptr && frameWidth_ > 0) {
        CacheCanvas canvas(*this);
        Gdiplus::Graphics& graphics = canvas.Graphics();
        CPoint offset = CalcAlignOffset(cx, cy, frameWidth_, frameHeight_, GetGDIHAlign(), GetGDIVAlign());
        for (int k = 0; k < count_; ++k) {
            // Frame k is taken from x = k * frameWidth_ in the image and drawn into cell k at k *
            // cx plus the align offset; with cx 40, frame 2 starts at 80 plus the offset.
            graphics.DrawImage(image_, Gdiplus::Rect(k * cx + offset.x, offset.y, frameWidth_, frameHeight_),
                               k * frameWidth_, 0, frameWidth_, frameHeight_, Gdiplus::UnitPixel);
        }
    }
    // "index" stores any number, so the frame is clamped to the strip before it is shown; 15 with
    // 10 frames shows frame 9.
    ShowCell(*this, dc, rect_, Clamp(current_, 0, count_ - 1));
}

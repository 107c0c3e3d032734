// The slider: attributes, the thumb's geometry, the four looks of the thumb in the paint cache,
// and dragging.
#include "control/DuiSlider.h"

#include "control/ColorEntry.h"
#include "control/DuiProgress.h"
#include "control/LookCells.h"
#include "control/TextDrawing.h"
#include "core/DuiDraw.h"
#include "core/SkinImage.h"

#include <algorithm>

using namespace ControlLooks;

// The value text is centred both ways. The strip is taken as two frames side by side, which
// DrawTrack reads as the track (frame 0) and its filled part (frame 1) when no track pictures are
// set.
CDuiSlider::CDuiSlider(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {
    hAlign_ = HALIGN_CENTER;
    vAlign_ = VALIGN_MIDDLE;
    SetImageCount(2);
}

CDuiSlider::~CDuiSlider() {
    // The three pictures are owned and freed here.
    delete back_;
    delete fore_;
    delete thumb_;
}

const AttributeTable& CDuiSlider::Attributes() {
    using namespace Attr;
    typedef CDuiSlider C;
    // Built once over the base table. "value" and "max-value" are stored without SetValue's
    // checks, and the thumb's hit rectangle catches up at the next SetControlRect. The thumb strip
    // is split into THUMB_STATES frames and each track picture into one.
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"value",         Number, [](C& c, int n) { c.value_ = n; }},
        {L"max-value",     Number, [](C& c, int n) { c.maxValue_ = n; }},
        {L"img-back",      Raw,    [](C& c, const CString& v, BOOL loading) {
             return c.SetTrackImage(c.back_, c.backSize_, 1, v, loading); }},
        {L"img-fore",      Raw,    [](C& c, const CString& v, BOOL loading) {
             return c.SetTrackImage(c.fore_, c.foreSize_, 1, v, loading); }},
        {L"img-thumb",     Raw,    [](C& c, const CString& v, BOOL loading) {
             return c.SetTrackImage(c.thumb_, c.thumbSize_, THUMB_STATES, v, loading); }},
        {L"slider-height", Number, [](C& c, int n) { c.trackHeight_ = n; }},
        {L"thumb-width",   Number, [](C& c, int n) { c.thumbWidth_ = n; }},
        {L"thumb-height",  Number, [](C& c, int n) { c.thumbHeight_ = n; }},
        {L"thumb-top",     Number, [](C& c, int n) { c.thumbTop_ = n; }},
        {L"head-len",      Number, [](C& c, int n) { c.headLength_ = n; }},
        ColorEntry(L"crtext", &C::textColour_),
        {L"show-text",     PositiveOrTrue, [](C& c, bool on) { c.showText_ = on; }},
    });
    return table;
}

HRESULT CDuiSlider::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// A picture that does not load leaves the slider without it.
HRESULT CDuiSlider::SetTrackImage(Gdiplus::Image*& image, CSize& size, int frames,
                                  const CString& value, BOOL loading) {
    // The old picture is freed first. The frame size is the width divided by the frame count, so
    // an 80 × 20 thumb strip gives 20 × 20. A repaint is asked for either way; the answer is 1
    // while loading and 0 otherwise.
    delete image;
    image = LoadSkinImage(value, useColourManagement_);
    size = image != nullptr ? CSize(int(image->GetWidth()) / frames, int(image->GetHeight())) : CSize();
    UpdateControl(TRUE);
    if (image == nullptr) {
        return E_FAIL;
    }
    return loading ? 1 : 0;
}

// ---- geometry ----

int CDuiSlider::ThumbLeft(int width, int value, int maxValue, int thumbWidth) {
    // The thumb centres on the fill's end and is held inside the track. On a track 200 wide with a
    // thumb 20 wide, a fill of 100 gives 90, a fill of 195 gives 180 and a fill of 5 gives 0. A
    // thumb wider than the track sits at 0.
    int centre = CDuiProgress::FillWidth(value, maxValue, width);
    return std::max(0, std::min(centre - thumbWidth / 2, width - thumbWidth));
}

int CDuiSlider::ValueAt(int offset, int width, int maxValue) {
    if (width <= 0 || maxValue <= 0) {
        return 0;
    }
    // Done in 64 bits so that offset × maximum cannot overflow. Offset 150 on width 200 with
    // maximum 100 gives 75; offset -10 gives -5, which is raised to 0.
    long long value = (long long)offset * maxValue / width;
    return int(std::max<long long>(0, std::min<long long>(value, maxValue)));
}

// The sizes left at 0 are fixed here, at the first layout.
void CDuiSlider::SetControlRect(CRect rect) {
    CControlBaseFont::SetControlRect(rect);
    // Each size is filled in only while it is 0, so a later layout keeps it. Without a thumb
    // picture the thumb width stays 0 and is tried again at the next layout.
    if (trackHeight_ == 0) {
        trackHeight_ = rect.Height() - thumbTop_;
    }
    if (thumbWidth_ == 0) {
        thumbWidth_ = thumbSize_.cx;
    }
    if (thumbHeight_ == 0) {
        thumbHeight_ = thumbSize_.cy;
    }
    PlaceThumb();
}

void CDuiSlider::PlaceThumb() {
    int x = ThumbLeft(rect_.Width(), value_, maxValue_, thumbWidth_);
    // The hit rectangle starts at the control's top, not at thumbTop_, is thumbHeight_ tall and is
    // in window coordinates.
    thumbRect_ = CRect(x, 0, x + thumbWidth_, thumbHeight_);
    thumbRect_.OffsetRect(rect_.left, rect_.top);
}

// The thumb is where the value shows it: it moves with every change.
int CDuiSlider::SetValue(int value) {
    if (disabled_ || value < 0) {
        return value_;
    }
    value = std::min(value, maxValue_);
    // Only a changed value moves the thumb. The repaint is skipped while the control is hidden,
    // and no message goes to the parent, unlike a change made with the mouse.
    if (value != value_) {
        value_ = value;
        PlaceThumb();
        if (IsControlVisible()) {
            UpdateControl(TRUE);
        }
    }
    return value_;
}

void CDuiSlider::MoveThumbTo(int x) {
    // x is in window coordinates, so it is first made relative to the control's left. Only a
    // change repaints and reports the new value as wParam.
    int value = ValueAt(x - rect_.left, rect_.Width(), maxValue_);
    if (value == value_) {
        return;
    }
    value_ = value;
    PlaceThumb();
    UpdateControl(TRUE);
    SendMessageToParent(MSG_VALUE_CHANGED, WPARAM(value_), 0);
}

// ---- drawing ----

void CDuiSlider::DrawControl(CDC& dc, const CRect&) {
    const int width = rect_.Width();
    const int height = rect_.Height();
    // The cache holds THUMB_STATES cells side by side, each the control's width. All of them are
    // painted at once, so a change of thumb state only picks another cell.
    if (!cacheValid_ && PrepareCells(*this, dc, rect_, THUMB_STATES)) {
        Gdiplus::Graphics graphics(GetCacheDC().GetSafeHdc());
        PrepareGraphics(graphics);
        for (int band = 0; band < THUMB_STATES; ++band) {
            DrawBand(graphics, band, width, height);
        }
    }
    if (cacheValid_) {
        // The cell index is held to 0 .. THUMB_DRAGGING.
        ShowCell(*this, dc, rect_, std::min(std::max(thumbState_, 0), int(THUMB_DRAGGING)));
    }
}

void CDuiSlider::DrawBand(Gdiplus::Graphics& graphics, int band, int width, int height) {
    // Band n is drawn at n × width and takes frame n of the thumb strip; band 2, for example,
    // reads from x = 2 × the frame width.
    const int left = band * width;
    DrawTrack(graphics, left, width);
    if (thumb_ != nullptr && thumbSize_.cx > 0) {
        int x = ThumbLeft(width, value_, maxValue_, thumbWidth_);
        graphics.DrawImage(thumb_, Gdiplus::Rect(left + x, 0, thumbWidth_, thumbHeight_),
                           band * thumbSize_.cx, 0, thumbSize_.cx, thumbSize_.cy, Gdiplus::UnitPixel);
    }
    if (showText_) {
        // The text is drawn in every band, so it shows in every state.
        DrawValueText(graphics, *this, title_, value_, maxValue_, textColour_,
                      ToRectF(left, 0, width, height));
    }
}

// The track and its filled part: the two track pictures, else the two frames of the strip.
void CDuiSlider::DrawTrack(Gdiplus::Graphics& graphics, int left, int width) {
    const CRect track(left, thumbTop_, left + width, thumbTop_ + trackHeight_);
    const int fill = CDuiProgress::FillWidth(value_, maxValue_, width);
    CRect filled = track;
    filled.right = left + fill;
    // With a fore picture the track pictures are used, with headLength_ passed as the left and
    // right margins, and the back picture is optional. Without a fore picture any back picture is
    // ignored and the strip is used instead.
    if (fore_ != nullptr) {
        if (back_ != nullptr) {
            DrawNinePatchEx(graphics, back_, track, 0, 0, backSize_.cx, backSize_.cy, headLength_, 0,
                            headLength_, 0);
        }
        if (fill > 0) {
            DrawNinePatchEx(graphics, fore_, filled, 0, 0, foreSize_.cx, foreSize_.cy, headLength_, 0,
                            headLength_, 0);
        }
        return;
    }
    if (image_ == nullptr || frameWidth_ <= 0 || frameHeight_ <= 0) {
        // The strip path needs both the strip and a frame size.
        return;
    }
    DrawNinePatch(graphics, image_, track, 0, 0, frameWidth_, frameHeight_, 2);
    if (fill > 0) {
        DrawNinePatch(graphics, image_, filled, frameWidth_, 0, frameWidth_, frameHeight_, 2);
    }
}

// ---- input ----

void CDuiSlider::SetThumbState(int state) {
    if (state != thumbState_) {
        thumbState_ = state;
        UpdateControl(FALSE);
    }
}

BOOL CDuiSlider::OnControlMouseMove(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    // During a drag only the x coordinate counts.
    if (thumbState_ == THUMB_DRAGGING) {
        MoveThumbTo(point.x);
        return TRUE;
    }
    // While a press made on the control is held, its look stays as it is.
    if (pressedInside_) {
        return FALSE;
    }
    BOOL inside = rect_.PtInRect(point);
    int state = inside && thumbRect_.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL;
    // Repaints only when the pointer crossed the edge, the thumb's look changed, or the cache was
    // invalidated.
    if (inside == pointerInside_ && state == thumbState_ && cacheValid_) {
        return FALSE;
    }
    pointerInside_ = inside;
    thumbState_ = state;
    UpdateControl(TRUE);
    return TRUE;
}

// A press on the thumb starts a drag; then, wherever the press is, the thumb moves there (so the
// value it reports is seen in the drag state).
BOOL CDuiSlider::OnControlLButtonDown(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    // A press off the thumb starts no drag: the thumb jumps to the press, and later moves do not
    // carry it.
    if (thumbRect_.PtInRect(point)) {
        SetThumbState(THUMB_DRAGGING);
    }
    MoveThumbTo(point.x);
    return TRUE;
}

BOOL CDuiSlider::OnControlLButtonUp(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    // Ends a drag: the state becomes hover over the thumb and normal elsewhere.
    SetThumbState(thumbRect_.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL);
    return TRUE;
}

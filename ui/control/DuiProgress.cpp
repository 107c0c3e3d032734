// The progress bar: attributes, the automatic step and the drawing.
#include "control/DuiProgress.h"
#include "control/CacheCanvas.h"

#include "core/DuiDraw.h"
#include "core/DuiSystem.h"
#include "platform/WideFormat.h"
#include "control/ColorEntry.h"
#include "control/LookCells.h"
#include "core/SkinImage.h"
#include "control/TextDrawing.h"

#include <algorithm>

using namespace ControlLooks;

CDuiProgress::CDuiProgress(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {
    // Two frames side by side: the empty bar at x 0 and the filled part one frame width to the
    // right, as DrawBar reads them.
    SetImageCount(2);
    hAlign_ = HALIGN_CENTER;
    vAlign_ = VALIGN_MIDDLE;
}

CDuiProgress::~CDuiProgress() {
    // The back and fore pictures belong to the bar and are deleted with it.
    delete back_;
    delete fore_;
}

const AttributeTable& CDuiProgress::Attributes() {
    using namespace Attr;
    typedef CDuiProgress C;
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"value",       Number, [](C& c, int n) { c.value_ = n; }},
        {L"max-value",   Number, [](C& c, int n) { c.maxValue_ = n; }},
        {L"timer-count", Number, [](C& c, int n) { c.timerCount_ = n; }},
        {L"run",         Raw,    [](C& c, const CString& v, BOOL loading) { return c.SetRunText(v, loading); }},
        {L"img-back",    Raw,    [](C& c, const CString& v, BOOL loading) { return c.SetBarImage(c.back_, v, loading); }},
        {L"img-fore",    Raw,    [](C& c, const CString& v, BOOL loading) { return c.SetBarImage(c.fore_, v, loading); }},
        {L"head-len",    Number, [](C& c, int n) { c.headLength_ = n; }},
        ColorEntry(L"crtext", &C::textColour_),
        {L"show-text",   PositiveOrTrue, [](C& c, bool on) { c.showText_ = on; }},
    });
    return table;
}

HRESULT CDuiProgress::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

HRESULT CDuiProgress::SetRunText(const CString& value, BOOL loading) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    if (!disabled_) {
        // Only the exact text "true" starts the bar. Any other non-empty text stops it.
        BOOL run = value == L"true";
        BOOL changed = BOOL(running_) != run;
        SetRunning(run);
        if (changed && IsControlVisible()) {
            UpdateControl(TRUE);
        }
    }
    return loading ? 1 : 0;
}

HRESULT CDuiProgress::SetBarImage(Gdiplus::Image*& image, const CString& value, BOOL loading) {
    // The name is checked before the old picture is deleted, so an unresolvable or empty name
    // keeps the current picture.
    if (ResolveSkinImage(value).IsEmpty()) {   // also an empty value
        return E_FAIL;
    }
    delete image;
    // If loading fails, the old picture is already gone. The bar is redrawn without it, and E_FAIL
    // follows.
    image = LoadSkinImage(value, useColourManagement_);
    UpdateControl(TRUE);
    if (image == nullptr) {
        return E_FAIL;
    }
    return loading ? 1 : 0;
}

// ---- value and step ----

int CDuiProgress::SetProgress(int value) {
    // A disabled bar or a negative value changes nothing and returns the current value. A value
    // above the maximum is cut down to it: with maximum 100, SetProgress(150) stores 100.
    if (disabled_ || value < 0) {
        return value_;
    }
    value = std::min(value, maxValue_);
    if (value != value_) {
        value_ = value;
        if (IsControlVisible()) {
            UpdateControl(TRUE);
        }
    }
    return value_;
}

// A value that starts at or above the maximum wraps too.
BOOL CDuiProgress::OnControlTimer() {
    if (!running_ || !visible_) {
        return FALSE;
    }
    // The value advances once every timerCount_ timer calls. With 3 it moves on every third call;
    // with 1 or less it moves on every call.
    if (++tick_ < timerCount_) {
        return FALSE;
    }
    tick_ = 0;
    // The value climbs to maximum minus one and then returns to 0, so the timer never shows a full
    // bar. With maximum 100, value 99 becomes 100 and then 0.
    if (++value_ >= maxValue_) {
        value_ = 0;
    }
    if (IsControlVisible()) {
        UpdateControl(TRUE);
    }
    return TRUE;
}

// ---- drawing ----

int CDuiProgress::FillWidth(int value, int maxValue, int cx) {
    if (maxValue <= 0 || value <= 0 || cx <= 0) {
        return 0;
    }
    // The multiplication is done in 64 bits so value times width cannot overflow. For example,
    // value 30, maximum 120 and width 200 give 50. A value above the maximum is held at the full
    // width.
    long long width = (long long)value * cx / maxValue;
    return int(std::min<long long>(width, cx));
}

// A bar with no picture and no text shows what lies behind it: no GDI+ canvas is made for it.
void CDuiProgress::DrawControl(CDC& dc, const CRect&) {
    BOOL drawn = fore_ != nullptr || image_ != nullptr || showText_;
    // Drawing happens only when the cache is invalid and preparation succeeds. A bar with nothing
    // to draw shows the prepared cell as it is.
    if (!cacheValid_ && PrepareCells(*this, dc, rect_, 1) && drawn) {
        CacheCanvas canvas(*this);
        if (fore_ != nullptr || image_ != nullptr) {
            DrawBar(canvas.Graphics(), rect_.Width(), rect_.Height());
        }
        if (showText_) {
            DrawValueText(canvas, rect_.Width(), rect_.Height());
        }
    }
    ShowCell(*this, dc, rect_, 0);
}

// A maximum of 0 or below shows the empty bar.
void CDuiProgress::DrawBar(Gdiplus::Graphics& graphics, int cx, int cy) {
    int fill = FillWidth(value_, maxValue_, cx);
    if (fore_ != nullptr) {
        // The back picture spans the whole width and the fore picture only the filled width. Both
        // stretch their middle and keep headLength_ pixels unstretched at each end, with no top or
        // bottom edge.
        if (back_ != nullptr) {
            DrawNinePatchEx(graphics, back_, CRect(0, 0, cx, cy), 0, 0, int(back_->GetWidth()),
                            int(back_->GetHeight()), headLength_, 0, headLength_, 0);
        }
        if (fill > 0) {
            DrawNinePatchEx(graphics, fore_, CRect(0, 0, fill, cy), 0, 0, int(fore_->GetWidth()),
                            int(fore_->GetHeight()), headLength_, 0, headLength_, 0);
        }
        return;
    }
    if (image_ == nullptr || frameWidth_ <= 0 || frameHeight_ <= 0) {
        return;
    }
    // Without fore and back pictures, frame 0 covers the whole bar and frame 1 (source x
    // frameWidth_) covers the filled width. Both use 2-pixel borders.
    DrawNinePatch(graphics, image_, CRect(0, 0, cx, cy), 0, 0, frameWidth_, frameHeight_, 2);
    if (fill > 0) {
        DrawNinePatch(graphics, image_, CRect(0, 0, fill, cy), frameWidth_, 0, frameWidth_, frameHeight_, 2);
    }
}

void CDuiProgress::DrawValueText(CacheCanvas& canvas, int cx, int cy) {
    ControlLooks::DrawValueText(canvas, *this, title_, value_, maxValue_, textColour_,
                                ToRectF(0, 0, cx, cy));
}

// The text control: attributes, measuring, the scrolled drawing, the mark text, the mouse and the
// wheel, and its scroll bar's messages.
#include "control/DuiText.h"
#include "control/CacheCanvas.h"

#include "core/DuiDraw.h"
#include "control/DuiScroll.h"
#include "core/TextExtent.h"
#include "control/ColorEntry.h"
#include "control/ImageStrip.h"
#include "control/LookCells.h"
#include "control/LookState.h"
#include "control/TextDrawing.h"

#include <algorithm>

using namespace ControlLooks;

namespace {

const UINT kScrollBarId = 1;
// The text shown is cut at what the control could show when scrolled through this many of its
// own heights, every glyph at least a third of the font size wide.
const long long kMaxShownPages = 16;

}  // namespace

CDuiText::CDuiText(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {
    CDuiScrollVertical* bar = new CDuiScrollVertical(owner, this, kScrollBarId, CRect(-8, 0, 0, 0), TRUE);
    AddControl(bar);
    scroll_.Set(bar);
    SetImageCount(1);
}

// ---- attributes ----

const AttributeTable& CDuiText::Attributes() {
    using namespace Attr;
    typedef CDuiText C;
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"img-scroll",   Raw,    [](C& c, const CString& v, BOOL loading) { return c.SetScrollImage(v, loading); }},
        {L"scroll-width", Number, [](C& c, int n) { c.scrollWidth_ = std::max(n, 0); }},
        ColorEntry(L"crtext", &C::textColour_),
        {L"crhover",  Color, [](C& c, DuiArgb v) { c.hoverColour_ = v; c.hoverSet_ = 1; }, RefuseEmpty},
        {L"crshadow", Color, [](C& c, DuiArgb v) { c.shadowColour_ = v; c.shadowSet_ = 1; }, RefuseEmpty},
        {L"crback",   Color, [](C& c, DuiArgb v) { c.backColour_ = v; c.backSet_ = 1; }, RefuseEmpty},
        ColorEntry(L"crmark", &C::markColour_),
        {L"mask",          StringRef, [](C& c, const CString& v) { c.mark_ = v; }},
        {L"bk-transparent", Number,   [](C& c, int n) { c.bkTransparent_ = Clamp(n, 0, 100); }},
    });
    return table;
}

HRESULT CDuiText::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

HRESULT CDuiText::SetScrollImage(const CString& value, BOOL loading) {
    if (value.IsEmpty() || scroll_ == nullptr || scroll_->SetAttribute(L"image", value, loading) == E_FAIL) {
        return E_FAIL;
    }
    hasScrollImage_ = 1;
    return loading ? 1 : 0;
}

// ---- layout and measuring ----

void CDuiText::SetControlRect(CRect rect) {
    rect_ = rect;
    if (hasScrollImage_) {
        for (CControlBase* child : controls_) {
            if (child->GetID() == kScrollBarId) {
                child->SetRect(CRect(rect.right - scrollWidth_, rect.top, rect.right, rect.bottom));
            }
        }
    }
}

int CDuiText::TextLeft() const {
    return image_ != nullptr && frameWidth_ > 0 ? frameWidth_ + 5 : 0;
}

// Measured and drawn at the same width, so that every wrapped line lies within the scroll range.
int CDuiText::GetTextWidth() const {
    int width = rect_.Width() - TextLeft() - (hasScrollImage_ ? scrollWidth_ : 0);
    return std::max(width, 1);
}

void CDuiText::AlignedFormat(Gdiplus::StringFormat& format) const {
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    format.SetAlignment(Gdiplus::StringAlignment(GetGDIHAlign()));
    int v = GetGDIVAlign();
    format.SetLineAlignment(Gdiplus::StringAlignment(v == kAlignVCenter ? 1 : v == kAlignBottom ? 2 : 0));
}

// A title far longer than the control can show (a string reference that grew to its bound) is
// measured and drawn only as far as it can be seen: as many characters as fill the shown lines,
// and no more line breaks than there are shown lines.
CString CDuiText::ShownText() const {
    long long fontSize = std::max(GetFontSize() > 0 ? GetFontSize() : 12, 3);
    long long perLine = GetTextWidth() / (fontSize / 3) + 1;
    long long lines = std::max(rect_.Height(), 1) * kMaxShownPages / fontSize + 1;
    int shown = int(std::min<long long>(title_.GetLength(), perLine * lines));
    long long breaks = 0;
    for (int i = 0; i < shown; ++i) {
        if (title_[i] == L'\n' && ++breaks >= lines) {
            shown = i;
        }
    }
    return shown < title_.GetLength() ? title_.Left(shown) : title_;
}

// Measured again only when what it depends on changed: a repaint of an unchanged text measures nothing.
int CDuiText::CalcContentHeight() {
    CString measuring;
    measuring.Format(L"%d|%d|%d|%d|%d|%d|%d|%d|", rect_.Width(), rect_.Height(), GetTextWidth(), GetFontSize(),
                     GetFontStyle(), GetGDIHAlign(), GetGDIVAlign(), title_.GetLength());
    measuring += GetFontFace() + L"|" + title_;
    if (measuring == measuredFor_) {
        return contentHeight_;
    }
    measuredFor_ = measuring;
    std::shared_ptr<Gdiplus::Font> font = MakeFont(*this);
    Gdiplus::StringFormat format;
    AlignedFormat(format);
    int measured = WrappedTextHeight(*font, &format, GetTextWidth(), ShownText());
    BOOL overflows = measured > rect_.Height();
    if (CDuiScrollVertical* bar = scroll_) {
        if (bar->GetVisible() != overflows) {
            bar->SetVisible(overflows);
        }
        bar->SetScrollRange(measured);
    }
    return std::max(measured, rect_.Height());
}

// ---- drawing ----

void CDuiText::DrawControl(CDC& dc, const CRect&) {
    int cx = rect_.Width();
    int cy = rect_.Height();
    contentHeight_ = CalcContentHeight();
    CDuiScrollVertical* bar = scroll_;
    int range = bar != nullptr ? bar->GetScrollRange() : 0;
    int offset = 0;
    if (cy < contentHeight_ && range > 0) {
        long long shifted = (long long)(contentHeight_ - cy) * bar->GetScrollPosition() / range;
        offset = int(std::min<long long>(std::max<long long>(shifted, 0), contentHeight_ - cy));
    }
    if (!cacheValid_ && PrepareCache(*this, dc, cx, contentHeight_)) {
        DrawBackground(GetCacheDC(), dc, cx, cy, offset);
        CacheCanvas canvas(*this);
        DrawContent(canvas, cx, cy);
    }
    CSize cache = SelectedBitmapSize(GetCacheDC());
    if (cache.cx >= cx && cache.cy >= offset + cy) {
        dc.BitBlt(rect_.left, rect_.top, cx, cy, &GetCacheDC(), 0, offset, SRCCOPY);
    }
}

// The shown band: the back colour over the parent's pixels (its alpha lets them through), or the
// parent's pixels over white at the "bk-transparent" whiteness.
void CDuiText::DrawBackground(CDC& cache, CDC& target, int cx, int cy, int offset) {
    cache.FillSolidRect(0, 0, cx, contentHeight_, RGB(255, 255, 255));
    if (backSet_) {
        cache.BitBlt(0, offset, cx, cy, &target, rect_.left, rect_.top, SRCCOPY);
        Gdiplus::Graphics graphics(cache.GetSafeHdc());
        Gdiplus::SolidBrush brush{Gdiplus::Color(backColour_)};
        graphics.FillRectangle(&brush, 0, offset, cx, cy);
        return;
    }
    DrawVerticalTransition(cache, target, CRect(0, offset, cx, offset + cy),
                           CPoint(rect_.left, rect_.top), bkTransparent_, bkTransparent_);
}

void CDuiText::DrawContent(CacheCanvas& canvas, int, int cy) {
    int x = TextLeft();
    if (x > 0) {
        canvas.Graphics().DrawImage(image_, Gdiplus::Rect(0, (cy - frameHeight_) / 2, frameWidth_, frameHeight_),
                           0, 0, frameWidth_, frameHeight_, Gdiplus::UnitPixel);
    }
    std::shared_ptr<Gdiplus::Font> font = MakeFont(*this);
    Gdiplus::StringFormat format;
    AlignedFormat(format);
    if (DrawMarked(canvas, *font, format, x)) {
        return;
    }
    // Laid out over the whole content height: a text taller than the control, aligned to the
    // middle or the bottom, then starts at the top of the cache instead of above it.
    int width = GetTextWidth();
    CString shown = ShownText();
    if (shadowSet_) {
        canvas.DrawString(shown, *font, ToRectF(x + 1, 1, width, contentHeight_), shadowColour_, &format);
    }
    DuiArgb colour = (mouseState_ == 1 && hoverSet_) ? hoverColour_ : textColour_;
    canvas.DrawString(shown, *font, ToRectF(x, 0, width, contentHeight_), colour, &format);
}

BOOL CDuiText::DrawMarked(CacheCanvas& canvas, const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                          int x) {
    CString text = ShownText();
    if (mark_.IsEmpty() || markStart_ < 0 || markStart_ > text.GetLength()) {
        return FALSE;
    }
    int at = text.Find(mark_, markStart_);
    if (at < 0) {
        return FALSE;
    }
    const CString parts[3] = {text.Left(at), mark_, text.Mid(at + mark_.GetLength())};
    const DuiArgb colours[3] = {textColour_, markColour_, textColour_};
    int w1 = GetTextExtent(font, &format, parts[0]).cx;
    int w2 = GetTextExtent(font, &format, parts[1]).cx;
    const int lefts[3] = {x, x + w1 + 2, x + w1 + w2 + 4};
    for (int i = 0; i < 3; ++i) {
        if (shadowSet_) {
            canvas.DrawString(parts[i], font, ToRectF(lefts[i] + 1, 1, 0, 0), shadowColour_, &format);
        }
        canvas.DrawString(parts[i], font, ToRectF(lefts[i], 0, 0, 0), colours[i], &format);
    }
    return TRUE;
}

// ---- mouse, wheel, messages ----

BOOL CDuiText::ChangeMouseState(int state) {
    return ChangeShownState(*this, mouseState_, state, TRUE);
}

BOOL CDuiText::OnControlMouseMove(UINT, CPoint point) {
    if (disabled_ || mouseState_ == 2) {
        return FALSE;
    }
    return ChangeMouseState(rect_.PtInRect(point) ? 1 : 0);
}

BOOL CDuiText::OnControlLButtonDown(UINT, CPoint point) {
    if (disabled_ || !rect_.PtInRect(point)) {
        return FALSE;
    }
    return ChangeMouseState(2);
}

BOOL CDuiText::OnControlLButtonUp(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    return ChangeMouseState(rect_.PtInRect(point) ? 1 : 0);
}

BOOL CDuiText::OnControlScroll(BOOL, UINT down, CPoint) {
    CDuiScrollVertical* bar = scroll_;
    if (bar == nullptr || !bar->GetVisible()) {
        return FALSE;
    }
    if (bar->ScrollByRows(down ? 1 : -1)) {
        UpdateControl(TRUE);
    }
    return TRUE;
}

LRESULT CDuiText::OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    OnControlMessage(id, msg, wParam, lParam);
    return 0;
}

// The scroll bar's position change redraws the text and goes on as the text's own message 5.
LRESULT CDuiText::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (id == kScrollBarId && msg == MSG_VALUE_CHANGED) {
        UpdateControl(TRUE);
    }
    return CControlBaseFont::OnControlMessage(id, msg, wParam, lParam);
}

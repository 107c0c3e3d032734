// The tab control's drawing: the strip painted once into three state bands (normal, hot,
// selected) and a clean copy of them in the paint cache, the tab buttons drawn over the bands on
// every call, the screen given band 0 with the hot and the current tab from their bands, and
// the pages sliding while a switch animates.
#include "compound/DuiTabCtrl.h"

#include "control/TextDrawing.h"
#include "core/DuiDraw.h"

#include <algorithm>
#include <memory>

// What one paint of the bands shares. A band lies along the strip: horizontal strips stack their
// bands downwards, vertical ones side by side.
struct CDuiTabCtrl::Painter {
    int size = 0;       // S: the strip's height (horizontal) or width (vertical)
    int length = 0;     // the control's width (horizontal) or height (vertical)
    bool vertical = false;
    Gdiplus::Graphics* graphics = nullptr;
    std::shared_ptr<Gdiplus::Font> font;
    Gdiplus::StringFormat format;

    // Where band j starts in the cache.
    CPoint Band(int j) const { return vertical ? CPoint(j * size, 0) : CPoint(0, j * size); }
    // The cache's size: six bands.
    CSize Cache() const { return vertical ? CSize(6 * size, length) : CSize(length, 6 * size); }
    // One band's size.
    CSize Strip() const { return vertical ? CSize(size, length) : CSize(length, size); }
};

void CDuiTabCtrl::DrawControl(CDC& dc, const CRect&) {
    if (IsVertical()) {
        DrawVertical(dc);
    } else {
        DrawHorizontal(dc);
    }
}

// The strip is "tab-height" high and as wide as the control; band j lies at y = j × S.
void CDuiTabCtrl::DrawHorizontal(CDC& dc) {
    Painter painter;
    painter.vertical = false;
    painter.size = tabHeight_;
    painter.length = rect_.Width();
    DrawStrip(dc, painter);
}

// The strip is "tab-width" wide and as high as the control; band j lies at x = j × S.
void CDuiTabCtrl::DrawVertical(CDC& dc) {
    Painter painter;
    painter.vertical = true;
    painter.size = tabWidth_;
    painter.length = rect_.Height();
    DrawStrip(dc, painter);
}

void CDuiTabCtrl::DrawStrip(CDC& dc, Painter& painter) {
    if (painter.size <= 0 || painter.length <= 0) {
        return;
    }
    if (!cacheValid_) {
        PaintBands(dc, painter);
        if (cacheBitmap_.GetSafeHandle() == nullptr) {
            cacheValid_ = 0;
            return;
        }
    }
    if (button_.Image() != nullptr) {
        PaintButtons(painter);
    }
    CSize strip = painter.Strip();
    dc.BitBlt(rect_.left, rect_.top, strip.cx, strip.cy, &GetCacheDC(), 0, 0, SRCCOPY);
    CopyTabToScreen(dc, painter, hot_, 1);
    CopyTabToScreen(dc, painter, current_, 2);
}

void CDuiTabCtrl::CopyTabToScreen(CDC& dc, const Painter& painter, int index, int band) {
    if (!IsItem(index) || !tabs_[size_t(index)].visible) {
        return;
    }
    const CRect& tab = tabs_[size_t(index)].rect;
    CPoint source = painter.Band(band);
    dc.BitBlt(tab.left, tab.top, tab.Width(), tab.Height(), &GetCacheDC(), source.x + tab.left - rect_.left,
              source.y + tab.top - rect_.top, SRCCOPY);
}

void CDuiTabCtrl::PaintBands(CDC& dc, Painter& painter) {
    CSize cache = painter.Cache(), strip = painter.Strip();
    UpdateMemDC(dc, cache.cx, cache.cy);
    if (cacheBitmap_.GetSafeHandle() == nullptr) {
        return;
    }
    CDC& memory = GetCacheDC();
    Gdiplus::Graphics graphics(memory);
    ControlLooks::PrepareGraphics(graphics);
    painter.graphics = &graphics;
    painter.font = ControlLooks::MakeFont(*this);
    RowText::SetAlignment(painter.format, hAlign_, vAlign_, false);
    for (int j = 0; j < 3; ++j) {
        CPoint band = painter.Band(j);
        memory.BitBlt(band.x, band.y, strip.cx, strip.cy, &dc, rect_.left, rect_.top, SRCCOPY);
        int x = band.x + leftPad_, y = band.y + topPad_;
        for (size_t k = 0; k < tabs_.size(); ++k) {
            TabItem& item = tabs_[k];
            if (!item.visible) {
                continue;
            }
            PaintTab(painter, item, j, x, y);
            bool more = k + 1 < tabs_.size() && separator_.Image() != nullptr;
            if (painter.vertical) {
                y += item.rect.Height();
                if (more) {
                    separator_.DrawStretched(graphics, x, y, item.rect.Width(), separator_.Height());
                    y += separator_.Height();
                }
            } else {
                x += item.rect.Width();
                if (more) {
                    separator_.DrawStretched(graphics, x, y, separator_.FrameWidth(), item.rect.Height());
                    x += separator_.FrameWidth();
                }
            }
        }
    }
    CPoint clean = painter.Band(3);
    memory.BitBlt(clean.x, clean.y, painter.vertical ? 3 * strip.cx : strip.cx,
                  painter.vertical ? strip.cy : 3 * strip.cy, &memory, 0, 0, SRCCOPY);
    painter.graphics = nullptr;
}

// The text's colour belongs to the band: a hot or selected tab is always shown from its band,
// so hover and selection changes need no new bands.
void CDuiTabCtrl::PaintTab(Painter& painter, TabItem& item, int band, int x, int y) {
    Gdiplus::Graphics& graphics = *painter.graphics;
    const int S = painter.size;
    const int w0 = painter.vertical ? tabWidth_ : currentWidth_;
    const int h0 = painter.vertical ? currentHeight_ : tabHeight_;
    CPoint offset = painter.vertical ? CalcAlignOffset(S, h0, item.frameWidth, item.height, GetGDIHAlign(), GetGDIVAlign())
                                     : CalcAlignOffset(w0, S, item.frameWidth, item.height, GetGDIHAlign(), GetGDIVAlign());
    if (!item.text.IsEmpty()) {
        (painter.vertical ? offset.x : offset.y) = 0;
    }
    if (item.image != nullptr) {
        int frame = item.frameCount == 1 ? 0 : band;
        graphics.DrawImage(item.image.get(), Gdiplus::Rect(x + offset.x, y + offset.y, item.frameWidth, item.height),
                           frame * item.frameWidth, 0, item.frameWidth, item.height, Gdiplus::UnitPixel);
    } else if (image_ != nullptr && item.stripIndex != -1 && imageMode_ == IMAGE_NORMAL) {
        graphics.DrawImage(image_, Gdiplus::Rect(x + offset.x, y + offset.y, item.frameWidth, item.height),
                           item.stripIndex * frameWidth_, 0, item.frameWidth, item.height, Gdiplus::UnitPixel);
    } else if (image_ != nullptr && item.stripIndex != -1 && imageMode_ == IMAGE_MID) {
        CRect whole = painter.vertical ? CRect(x, y, x + S, y + h0) : CRect(x, y, x + w0, y + S);
        DrawNinePatchEx(graphics, image_, whole, band * frameWidth_, 0, frameWidth_, frameHeight_, borderLeft_,
                        borderTop_, borderRight_, borderBottom_);
    }
    if (band > 0 && hover_.Image() != nullptr) {
        if (painter.vertical) {
            hover_.DrawFrame(graphics, band - 1, x, y + std::max(0, (item.rect.Height() - hover_.Height()) / 2));
        } else {
            hover_.DrawFrame(graphics, band - 1, x + std::max(0, (item.rect.Width() - hover_.FrameWidth()) / 2), y);
        }
    }
    if (item.text.IsEmpty()) {
        return;
    }
    const DuiArgb bandColours[3] = {textColour_, hoverColour_, pushColour_};
    DuiArgb colour = bandColours[band] != 0 ? bandColours[band] : textColour_;
    const bool button = button_.Image() != nullptr;
    Gdiplus::RectF box;
    if (painter.vertical) {
        int height = item.rect.Height() - (button ? button_.Height() : 0);
        box = item.frameWidth >= S ? ControlLooks::ToRectF(x, y, S, height)
                                   : ControlLooks::ToRectF(x + item.frameWidth + 1, y, S - item.frameWidth - 1, height);
    } else {
        int width = item.rect.Width() - (button ? button_.FrameWidth() : 0);
        box = item.height >= S ? ControlLooks::ToRectF(x, y, width, S)
                               : ControlLooks::ToRectF(x, y + item.height + 1, width, S - item.height - 1);
    }
    item.textCut = RowText::Overflows(*painter.font, item.text, box.Width);
    RowText::Draw(graphics, item.text, *painter.font, box, colour, painter.format);
}

void CDuiTabCtrl::PaintButtons(Painter& painter) {
    CDC& memory = GetCacheDC();
    CSize strip = painter.Strip();
    CPoint clean = painter.Band(3);
    memory.BitBlt(0, 0, painter.vertical ? 3 * strip.cx : strip.cx, painter.vertical ? strip.cy : 3 * strip.cy, &memory,
                  clean.x, clean.y, SRCCOPY);
    Gdiplus::Graphics graphics(memory);
    for (int j = 0; j < 3; ++j) {
        CPoint band = painter.Band(j);
        for (const TabItem& item : tabs_) {
            if (item.visible) {
                button_.DrawFrame(graphics, item.buttonState, item.buttonRect.left + band.x,
                                  item.buttonRect.top + band.y);
            }
        }
    }
}

// ---- the slide ----

BOOL CDuiTabCtrl::DrawSubControls(CDC& dc, const CRect& update) {
    if (!running_) {
        return CControlBaseFont::DrawSubControls(dc, update);
    }
    if (IsItem(previous_) && IsItem(current_) && tabs_[size_t(previous_)].page != nullptr &&
        tabs_[size_t(current_)].page != nullptr) {
        SlidePages(dc, update);
    }
    return TRUE;
}

namespace {

// A memory image as large as the control's right and bottom edges holding dc's pixels at rect.
struct PageImage {
    CDC dc;
    CBitmap bitmap;
    HGDIOBJ old = nullptr;

    PageImage(CDC& target, const CRect& rect) {
        dc.CreateCompatibleDC(&target);
        bitmap.CreateCompatibleBitmap(&target, rect.right, rect.bottom);
        old = dc.SelectObject(&bitmap);
        dc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &target, rect.left, rect.top, SRCCOPY);
    }
    ~PageImage() { dc.SelectObject(old); }
};

}  // namespace

// Visibility changes here only choose which page each image shows; they ask for no paint.
void CDuiTabCtrl::SlidePages(CDC& dc, const CRect& update) {
    CControlBase* oldPage = tabs_[size_t(previous_)].page;
    CControlBase* newPage = tabs_[size_t(current_)].page;
    const int x = rect_.left, y = rect_.top, W = rect_.Width(), H = rect_.Height();
    PageImage before(dc, rect_), after(dc, rect_);
    oldPage->SetControlVisible(TRUE);
    newPage->SetControlVisible(FALSE);
    oldPage->Draw(before.dc, update);
    const CRect oldRect = oldPage->GetRect(), newRect = newPage->GetRect();
    if (IsVertical()) {
        int o = slideY_, P = oldRect.left, right = rect_.right;
        if (o >= 1) {
            dc.BitBlt(P, y, right - P, H - o, &before.dc, P, y + o, SRCCOPY);
        } else {
            dc.BitBlt(P, y - o, right - P, H + o, &before.dc, P, y, SRCCOPY);
        }
    } else {
        int o = slideX_, P = oldRect.top, bottom = rect_.bottom;
        if (o >= 1) {
            dc.BitBlt(x, P, W - o, bottom - P, &before.dc, x + o, P, SRCCOPY);
        } else {
            dc.BitBlt(x - o, P, W + o, bottom - P, &before.dc, x, P, SRCCOPY);
        }
    }
    oldPage->SetControlVisible(FALSE);
    newPage->SetControlVisible(TRUE);
    newPage->Draw(after.dc, update);
    if (IsVertical()) {
        int o = slideY_, L = newRect.left, right = rect_.right;
        if (o >= 1) {
            dc.BitBlt(L, y + H - o, right - L, o, &after.dc, L, y, SRCCOPY);
        } else {
            dc.BitBlt(L, y, right - L, -o, &after.dc, L, y + H + o, SRCCOPY);
        }
    } else {
        int o = slideX_, T = newRect.top, bottom = rect_.bottom;
        if (o >= 1) {
            dc.BitBlt(x + W - o, T, o, bottom - T, &after.dc, x, T, SRCCOPY);
        } else {
            dc.BitBlt(x, T, -o, bottom - T, &after.dc, x + W + o, T, SRCCOPY);
        }
    }
}

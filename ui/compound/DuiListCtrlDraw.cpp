// The list's drawing: the rows in view painted into a band of the paint cache over the whitened
// background, with the check-box and link rectangles and the cut flags that hit tests and row
// tips use, and the view's window of the band copied to the screen.
#include "compound/DuiListCtrl.h"

#include "compound/RowGeometry.h"
#include "control/DuiScroll.h"
#include "control/TextDrawing.h"
#include "core/DuiDraw.h"
#include "core/TextExtent.h"

#include <memory>

// What one paint of the band shares between its rows.
struct CDuiListCtrl::Painter {
    RowCanvas canvas;
    std::shared_ptr<Gdiplus::Font> titleFont;
    std::shared_ptr<Gdiplus::Font> contentFont;
    Gdiplus::StringFormat titleFormat;
    Gdiplus::StringFormat sideFormat;
    int first;   // the first row in view
};

void CDuiListCtrl::DrawControl(CDC& dc, const CRect&) {
    PaintCame();
    int width = RowWidth();
    int view = rect_.Height();
    CDuiScrollVertical* bar = GetScrollVertical();
    RowGeometry::VisibleRows rows = RowGeometry::RowsInView(int(rows_.size()), engine_.GetRowHeight(), view,
                                                            bar->GetScrollPosition(), bar->GetScrollRange());
    if (rows.reset) {
        bar->SetScrollPosition(0);
    }
    engine_.SetView(rect_.TopLeft(), rows.offset, 0);
    engine_.SetVisibleRows(rows.first, rows.last);
    bandOffset_ = rows.bandOffset;
    if (width <= 0 || view <= 0) {
        return;
    }
    if (!cacheValid_) {
        PaintBand(dc, width, view);
    }
    if (cacheValid_) {
        dc.BitBlt(rect_.left, rect_.top, width, view, &GetCacheDC(), 0, bandOffset_, SRCCOPY);
    }
}

// The band covers the whole view even when the rows end above its bottom, so the list is
// whitened down to its edge. A band that cannot be made leaves the cache invalid.
void CDuiListCtrl::PaintBand(CDC& dc, int width, int view) {
    int first = engine_.GetFirstVisible();
    RowGeometry::VisibleRows rows;
    rows.first = first;
    rows.last = engine_.GetLastVisible();
    rows.bandOffset = bandOffset_;
    int band = RowGeometry::BandHeight(rows, engine_.GetRowHeight(), view);
    UpdateMemDC(dc, width, band);
    if (cacheBitmap_.GetSafeHandle() == nullptr) {
        cacheValid_ = 0;
        return;
    }
    CDC& cache = GetCacheDC();
    cache.FillSolidRect(CRect(0, 0, width, band), RGB(255, 255, 255));
    DrawVerticalTransition(cache, dc, CRect(0, bandOffset_, width, bandOffset_ + view), rect_.TopLeft(),
                           transparency_, transparency_);

    Gdiplus::Graphics graphics(cache);
    ControlLooks::PrepareGraphics(graphics);
    RowCanvas canvas{graphics, *this, checkBox_, engine_.GetRowHeight(), width, vAlign_ == VALIGN_MIDDLE, hoverFill_};
    Painter painter{canvas, RowText::MakeFont(*this, titleFace_, titleSize_, titleStyle_), ControlLooks::MakeFont(*this),
                    {}, {}, first};
    RowText::SetAlignment(painter.titleFormat, hAlign_, vAlign_, wrap_ != FALSE);
    painter.titleFormat.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    RowText::SetAlignment(painter.sideFormat, HALIGN_RIGHT, vAlign_, wrap_ != FALSE);
    for (int index = first; index <= rows.last && index < int(rows_.size()); ++index) {
        PaintRow(painter, index, (index - first) * engine_.GetRowHeight());
    }
}

void CDuiListCtrl::PaintRow(Painter& painter, int index, int top) {
    ListRowRecord& row = rows_[size_t(index)];
    const int h = engine_.GetRowHeight();
    const int width = painter.canvas.width;
    const bool hover = index == engine_.GetHoverRow();
    const bool pressed = index == engine_.GetPressedRow() && !hover;
    RowSides sides = PaintRowSides(painter.canvas, row, index, top, hover, row.hasBackColour, row.backColour,
                                   row.picture, row.rightPicture);

    const Gdiplus::Font& content = *painter.contentFont;
    int line = singleLine_ ? h : h / 2;
    Gdiplus::RectF titleBox = ControlLooks::ToRectF(sides.textLeft, top + 1, width - 20, line - 2);
    if (!row.time.IsEmpty()) {
        titleBox.Width -= Gdiplus::REAL(GetTextExtentNoWrap(content, row.time).cx + 5);
    }
    int links = PaintLinks(painter, index, top, sides.right);
    titleBox.Width -= Gdiplus::REAL(links);
    row.titleCut = RowText::Overflows(content, row.title, titleBox.Width);
    row.contentCut = RowText::Overflows(content, row.content, titleBox.Width);

    DuiArgb titleColour = RowColour(hover, pressed, row.hasTextColour ? row.textColour : titleColour_);
    DuiArgb textColour = RowColour(hover, pressed, row.hasTextColour ? row.textColour : textColour_);
    Gdiplus::Graphics& graphics = painter.canvas.graphics;
    RowText::Draw(graphics, row.title, *painter.titleFont, titleBox, titleColour, painter.titleFormat);
    if (!row.time.IsEmpty()) {
        int timeWidth = GetTextExtent(content, &painter.sideFormat, row.time).cx;
        Gdiplus::RectF timeBox =
            ControlLooks::ToRectF(width - (timeWidth + 10) - links - sides.right - 2, top + 1, timeWidth + 10, line);
        RowText::Draw(graphics, row.time, content, timeBox, textColour, painter.sideFormat);
    }
    if (!singleLine_) {
        Gdiplus::RectF contentBox(titleBox.X, Gdiplus::REAL(top + 1 + (h * 0.5 + 2)), Gdiplus::REAL(width - 20),
                                  Gdiplus::REAL(h * 0.5 - 4));
        RowText::Draw(graphics, row.content, content, contentBox, textColour, painter.titleFormat);
    }
    if (separator_.Image() != nullptr) {
        separator_.DrawStretched(graphics, 0, top + h, width - 2, separator_.Height());
    } else if (separatorColour_ != 0) {
        RowText::Fill(graphics, separatorColour_, 0, top + h, width - 2, 1);
    }
}

// The hover row's texts take the hover colour, the pressed row's the pressed colour, whatever
// their values; any other row's its own.
DuiArgb CDuiListCtrl::RowColour(bool hover, bool pressed, DuiArgb own) const {
    return hover ? hoverColour_ : pressed ? pressedColour_ : own;
}

// Link 2, then link 1, right-aligned left of the right picture; each records its rectangle in
// content coordinates. Answers the width they take (L).
int CDuiListCtrl::PaintLinks(Painter& painter, int index, int top, int right) {
    ListRowRecord& row = rows_[size_t(index)];
    const int h = engine_.GetRowHeight();
    const bool hot = index == engine_.GetHoverRow() || index == engine_.GetPressedRow();
    int links = 0;
    for (int link = 1; link >= 0; --link) {
        if (row.link[link].IsEmpty()) {
            continue;
        }
        CSize size = GetTextExtent(*painter.contentFont, &painter.sideFormat, row.link[link]);
        links += size.cx + 10;
        int left = painter.canvas.width - links - right;
        int linkTop = top + (h - size.cy) / 2;
        int contentTop = linkTop + painter.first * h;
        row.linkRect[link] = CRect(left, contentTop, left + size.cx, contentTop + size.cy);
        bool lit = hot && row.hotPart == link;
        RowText::Draw(painter.canvas.graphics, row.link[link], *painter.contentFont,
                      ControlLooks::ToRectF(left, linkTop, size.cx + 8, size.cy), lit ? hoverColour_ : textColour_,
                      painter.sideFormat);
    }
    return links;
}

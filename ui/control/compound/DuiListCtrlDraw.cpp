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
    Gdiplus::Graphics& graphics;
    // The title font comes from the list's title face, size and style, while the content font is
    // the control's own. The content font is used for links, time and content, and for the cut
    // measurements.
    std::unique_ptr<Gdiplus::Font> titleFont;
    std::unique_ptr<Gdiplus::Font> contentFont;
    Gdiplus::StringFormat titleFormat;
    Gdiplus::StringFormat sideFormat;
    // The band's rows start at y 0 for this row. Adding first × row height turns a band y into the
    // content y that hit tests use.
    int width;   // W: the list less its bar
    int first;   // the first row in view
};

// The visible rows are worked out on every paint from the scroll position and range. The engine's
// view is updated before the size check, so hit tests follow the scroll even when nothing is
// drawn. Only the view-high window of the band at bandOffset_ reaches the screen, and nothing is
// copied while the cache is invalid.
void CDuiListCtrl::DrawControl(CDC& dc, const CRect&) {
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
    // The visible range is rebuilt from what DrawControl just gave the engine, so the band height
    // matches that paint.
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
    // White is laid first, and then the transition from the screen DC is drawn over the part of
    // the band the view shows, using the transparency value for both ends.
    cache.FillSolidRect(CRect(0, 0, width, band), RGB(255, 255, 255));
    DrawVerticalTransition(cache, dc, CRect(0, bandOffset_, width, bandOffset_ + view), rect_.TopLeft(),
                           transparency_, transparency_);

    Gdiplus::Graphics graphics(cache);
    ControlLooks::PrepareGraphics(graphics);
    Painter painter{graphics, RowText::MakeFont(*this, titleFace_, titleSize_, titleStyle_),
                    ControlLooks::MakeFont(*this), {}, {}, width, first};
    RowText::SetAlignment(painter.titleFormat, hAlign_, vAlign_, wrap_ != FALSE);
    painter.titleFormat.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    RowText::SetAlignment(painter.sideFormat, HALIGN_RIGHT, vAlign_, wrap_ != FALSE);
    // Each row sits at its offset in the band. With a height of 30 and first 4, row 6 is drawn at
    // y 60.
    for (int index = first; index <= rows.last && index < int(rows_.size()); ++index) {
        PaintRow(painter, index, (index - first) * engine_.GetRowHeight());
    }
}

namespace {

// The colour of a text whose row is hovered or pressed: the hover colour, else the pressed one,
// each only when set (a colour of 0 would hide the text); else the row's own.
DuiArgb StateColour(bool hover, bool pressed, DuiArgb hoverColour, DuiArgb pressedColour, DuiArgb own) {
    // Hover wins over pressed. PaintRow already clears pressed for a hovered row.
    if (hover && hoverColour != 0) {
        return hoverColour;
    }
    if (pressed && pressedColour != 0) {
        return pressedColour;
    }
    return own;
}

int PictureWidth(const RowPicture& picture, const CControlBaseFont& control) {
    // A picture without its own image takes the list's frame size.
    return picture.image != nullptr ? picture.width : control.GetFrameSize().cx;
}

int PictureHeight(const RowPicture& picture, const CControlBaseFont& control) {
    return picture.image != nullptr ? picture.height : control.GetFrameSize().cy;
}

}  // namespace

void CDuiListCtrl::PaintRow(Painter& painter, int index, int top) {
    ListRowRecord& row = rows_[size_t(index)];
    Gdiplus::Graphics& graphics = painter.graphics;
    const int h = engine_.GetRowHeight();
    const int width = painter.width;
    const bool hover = index == engine_.GetHoverRow();
    // Pressed applies only when the row is not also hovered, so hover colours take priority.
    const bool pressed = index == engine_.GetPressedRow() && !hover;
    const bool middle = vAlign_ == VALIGN_MIDDLE;

    // The hover fill wins over the row's back colour. When neither applies, the band's background
    // shows through.
    if (hover && hoverFill_ != 0) {
        RowText::Fill(graphics, hoverFill_, 0, top, width, h);
    } else if (row.hasBackColour) {
        RowText::Fill(graphics, row.backColour, 0, top, width, h);
    }

    int x = 0;
    // The box is drawn only when the row has a state and the list has a check image. Its rectangle
    // is stored at index × h, in content coordinates, not at the band's top. Text starts 3 pixels
    // right of the box.
    if (row.check != -1 && checkBox_.Image() != nullptr) {
        int d = RowGeometry::PictureTop(h, checkBox_.Height(), middle);
        checkBox_.DrawFrame(graphics, CheckBoxFrame(row.check, hover), 0, top + d);
        row.checkRect = CRect(0, index * h + d, checkBox_.FrameWidth(), index * h + d + checkBox_.Height());
        x = checkBox_.FrameWidth() + 3;
    }
    if (row.picture.Shows(*this)) {
        int d = RowGeometry::PictureTop(h, PictureHeight(row.picture, *this), middle);
        // Draw returns the width it used, and 3 pixels of gap follow.
        x += row.picture.Draw(graphics, *this, x, top + d) + 3;
    }
    int right = 0;
    if (row.rightPicture.Shows(*this)) {
        int pictureWidth = PictureWidth(row.rightPicture, *this);
        int d = RowGeometry::PictureTop(h, PictureHeight(row.rightPicture, *this), middle);
        // The right picture sits 1 pixel inside the right edge. right reserves its width plus that
        // pixel, so the links and the time stay left of it.
        row.rightPicture.Draw(graphics, *this, width - pictureWidth - 1, top + d);
        right = pictureWidth + 1;
    }

    const Gdiplus::Font& content = *painter.contentFont;
    // A single-line row gives the title the full height; otherwise the title gets the top half.
    int line = singleLine_ ? h : h / 2;
    Gdiplus::RectF titleBox = ControlLooks::ToRectF(x, top + 1, width - 20, line - 2);
    if (!row.time.IsEmpty()) {
        titleBox.Width -= Gdiplus::REAL(GetTextExtentNoWrap(content, row.time).cx + 5);
    }

    int links = 0;
    // Links are laid out from the right, link 1 first, each taking its text width plus 10. With a
    // width of 300, no right picture, link 1 of 40 and link 0 of 30: link 1's left is 250, link
    // 0's is 210, and links totals 90.
    for (int link = 1; link >= 0; --link) {
        if (row.link[link].IsEmpty()) {
            continue;
        }
        CSize size = GetTextExtent(content, &painter.sideFormat, row.link[link]);
        links += size.cx + 10;
        int left = width - links - right;
        int linkTop = top + (h - size.cy) / 2;
        // linkTop is the band y. Adding first × h gives index × h + (h − cy)/2, which is the
        // content coordinate GetLinkAtPoint maps.
        int contentTop = linkTop + painter.first * h;
        row.linkRect[link] = CRect(left, contentTop, left + size.cx, contentTop + size.cy);
        // A link is hot when its row is hovered or pressed and the row's hotPart is this link. Its
        // box is drawn 8 pixels wider than the text.
        bool hot = (hover || index == engine_.GetPressedRow()) && row.hotPart == link;
        RowText::Draw(graphics, row.link[link], content, ControlLooks::ToRectF(left, linkTop, size.cx + 8, size.cy),
                      hot && hoverColour_ != 0 ? hoverColour_ : textColour_, painter.sideFormat);
    }
    titleBox.Width -= Gdiplus::REAL(links);
    // Both cut flags are measured with the content font against the narrowed title box. TipFor
    // uses them to choose the tip text.
    row.titleCut = GetTextExtentNoWrap(content, row.title).cx > titleBox.Width;
    row.contentCut = GetTextExtentNoWrap(content, row.content).cx > titleBox.Width;

    // Row colours override crtitle for the title and crtext for the time and content. The hover
    // and pressed colours override both.
    DuiArgb titleColour = StateColour(hover, pressed, hoverColour_, pressedColour_,
                                      row.hasTextColour ? row.textColour : titleColour_);
    DuiArgb textColour = StateColour(hover, pressed, hoverColour_, pressedColour_,
                                     row.hasTextColour ? row.textColour : textColour_);
    RowText::Draw(graphics, row.title, *painter.titleFont, titleBox, titleColour, painter.titleFormat);
    if (!row.time.IsEmpty()) {
        // The time is right-aligned just left of the links and the right picture, 2 pixels in.
        // With a width of 300, links of 90 and a time 40 wide, the box starts at x 158.
        int timeWidth = GetTextExtent(content, &painter.sideFormat, row.time).cx;
        RowText::Draw(graphics, row.time, content,
                      ControlLooks::ToRectF(width - (timeWidth + 10) - links - right - 2, top + 1, timeWidth + 10, line),
                      textColour, painter.sideFormat);
    }
    if (!singleLine_) {
        // The content fills the bottom half. With h of 40, it starts 23 pixels below top and is 16
        // high. It uses the title's format, with ellipsis trimming, but the content font.
        Gdiplus::RectF contentBox(titleBox.X, Gdiplus::REAL(top + 1 + (h * 0.5 + 2)), Gdiplus::REAL(width - 20),
                                  Gdiplus::REAL(h * 0.5 - 4));
        RowText::Draw(graphics, row.content, content, contentBox, textColour, painter.titleFormat);
    }

    if (separator_.Image() != nullptr) {
        // The separator sits at top + h, the first line of the next row's slot, and runs the width
        // less 2 pixels. Without an image or crsep, no separator is drawn.
        separator_.DrawStretched(graphics, 0, top + h, width - 2, separator_.Height());
    } else if (separatorColour_ != 0) {
        RowText::Fill(graphics, separatorColour_, 0, top + h, width - 2, 1);
    }
}

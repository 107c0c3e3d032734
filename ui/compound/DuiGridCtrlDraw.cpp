// The grid's drawing: the header and the rows in view painted into a band of the paint cache as
// wide as the columns, over the whitened background; the cell controls placed in their cells;
// and the header and the rows' view copied to the screen at the horizontal offset.
#include "compound/DuiGridCtrl.h"

#include "compound/RowGeometry.h"
#include "control/DuiScroll.h"
#include "control/TextDrawing.h"
#include "core/DuiDraw.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

// What one paint shares between the header and the rows. Rectangles handed to GDI+ calls are
// (x, y, width, height); CRect values are (left, top, right, bottom).
struct CDuiGridCtrl::Painter {
    int width = 0;     // W: the grid less its vertical bar
    int content = 0;   // C: max(W, the columns' total width)
    int view = 0;      // V: the grid's height
    int band = 0;      // B: the band's height
    RowGeometry::VisibleRows rows;
    Gdiplus::Graphics* graphics = nullptr;
    std::shared_ptr<Gdiplus::Font> titleFont;
    std::shared_ptr<Gdiplus::Font> contentFont;
    std::vector<CControlBase*> shown;   // cell controls this paint shows
};

namespace {

// Maps the bar's position onto the part of the band that lies past the window: for example content
// 800, width 500, position 30 and range 100 give 300 * 30 / 100 = 90, truncated toward zero; a
// range of 0 or less gives 0.
int HorizontalOffset(int content, int width, int position, int range) {
    return range > 0 ? int(std::trunc(double(content - width) * position / range)) : 0;
}

}  // namespace

void CDuiGridCtrl::DrawControl(CDC& dc, const CRect&) {
    PaintCame();
    Painter painter;
    painter.width = rect_.Width() - GetScrollWidth();
    int total = GetTotalColumnWidth();
    painter.content = std::max(painter.width, total);
    painter.view = rect_.Height();
    const int h = engine_.GetRowHeight();
    CDuiScroll* hBar = GetScrollHorizontal();
    CDuiScroll* vBar = GetScrollVertical();
    // The offset is stored on the control so that the header copy, the rows copy, the band's
    // painted window and the cell controls' placement all use the same x.
    horizontalOffset_ = HorizontalOffset(painter.content, painter.width, hBar->GetScrollPosition(),
                                         hBar->GetScrollRange());
    // Rows are fitted into the height below the header, not into the whole grid.
    painter.rows = RowGeometry::RowsInView(int(rows_.size()), h, painter.view - headerHeight_,
                                           vBar->GetScrollPosition(), vBar->GetScrollRange());
    // When the rows in view report a reset, the vertical bar is moved back to the top.
    if (painter.rows.reset) {
        vBar->SetScrollPosition(0);
    }
    // The engine's view origin lies below the header, so its hit tests on window points map onto
    // rows and not onto column titles.
    engine_.SetView(CPoint(rect_.left, rect_.top + headerHeight_), painter.rows.offset, horizontalOffset_);
    engine_.SetVisibleRows(painter.rows.first, painter.rows.last);
    bandOffset_ = painter.rows.bandOffset;
    // The engine's view and visible rows are updated before this early return, so hit tests stay
    // current even when nothing can be drawn.
    if (painter.width <= 0 || painter.view <= 0) {
        return;
    }
    // The band holds the header on top, then the rows in view, so its height is the rows' band
    // plus the header.
    painter.band = RowGeometry::BandHeight(painter.rows, h, painter.view - headerHeight_) + headerHeight_;
    if (!cacheValid_) {
        PaintBand(dc, painter);
    }
    // Cell controls out of view are hidden on every paint, whether or not the band was repainted.
    HideCellControlsOutOfView();
    if (!cacheValid_) {
        return;
    }
    if (headerHeight_ > 0) {
        dc.BitBlt(rect_.left, rect_.top, painter.width, headerHeight_, &GetCacheDC(), horizontalOffset_, 0, SRCCOPY);
    }
    // When the columns are wider than the whole grid, a strip of the scroll width at the bottom is
    // left uncopied: a width of 400, a total of 600 and a scroll width of 16 copy V - H - 16 rows
    // of pixels.
    int strip = rect_.Width() < total ? GetScrollWidth() : 0;
    // The source y skips the band's header and adds bandOffset_, so a partly scrolled first row
    // shows only its lower part.
    dc.BitBlt(rect_.left, rect_.top + headerHeight_, painter.width, painter.view - headerHeight_ - strip,
              &GetCacheDC(), horizontalOffset_, headerHeight_ + bandOffset_, SRCCOPY);
}

// A band that cannot be made (columns far wider than any bitmap) leaves the cache invalid.
void CDuiGridCtrl::PaintBand(CDC& dc, Painter& painter) {
    // The cache is made as wide as the columns' content and as tall as the band, and the paint is
    // cut short below when no bitmap results.
    UpdateMemDC(dc, painter.content, painter.band);
    if (cacheBitmap_.GetSafeHandle() == nullptr) {
        cacheValid_ = 0;
        return;
    }
    CDC& cache = GetCacheDC();
    const int W = painter.width, H = headerHeight_, V = painter.view, x0 = horizontalOffset_;
    // Only the window that is copied to the screen (x0 to x0 + W) is whitened; the rest of the
    // band keeps whatever it held.
    cache.FillSolidRect(x0, 0, W, painter.band, RGB(255, 255, 255));   // the window the screen gets
    DrawVerticalTransition(cache, dc, CRect(x0, 0, x0 + W, H), rect_.TopLeft(), transparency_, transparency_);
    // The rows' part is shifted down by bandOffset_ so the background lines up with the part of
    // the band that DrawControl copies.
    DrawVerticalTransition(cache, dc, CRect(x0, H + bandOffset_, x0 + W, V + bandOffset_),
                           CPoint(rect_.left, rect_.top + H), transparency_, transparency_);

    Gdiplus::Graphics graphics(cache);
    ControlLooks::PrepareGraphics(graphics);
    painter.graphics = &graphics;
    painter.titleFont = RowText::MakeFont(*this, titleFace_, titleSize_, titleStyle_);
    painter.contentFont = ControlLooks::MakeFont(*this);
    // With no header height or no columns, the header is not painted at all.
    if (H > 0 && !columns_.empty()) {
        PaintHeader(painter);
    }
    // The last visible row is clamped to the row count, so a view taller than the rows paints only
    // the rows that exist.
    for (int index = painter.rows.first; index <= painter.rows.last && index < int(rows_.size()); ++index) {
        PaintRow(painter, index);
    }
    if (columnSeparators_ && columnSeparator_.Image() != nullptr) {
        int x = 0;
        for (size_t i = 0; i + 1 < columns_.size(); ++i) {
            // A width of -1 takes the rest of the grid from x: with the grid from 0 to 500 and a
            // first column of 120, a -1 second column is 380 wide.
            int w = columns_[i].width != -1 ? columns_[i].width : rect_.right - x - rect_.left;
            // Separators run from the header's bottom to the band's bottom, at the right edge of
            // each column except the last.
            columnSeparator_.DrawStretched(graphics, x + w, H, columnSeparator_.FrameWidth(), painter.band - H);
            x += w;
        }
    }
    // The controls placed during this paint are handed to the base in one list once every row is
    // drawn.
    KeepShownCellControls(std::move(painter.shown));
    painter.graphics = nullptr;
}

// The header image spans the grid's visible width from the band's left edge.
void CDuiGridCtrl::PaintHeader(Painter& painter) {
    Gdiplus::Graphics& graphics = *painter.graphics;
    const int H = headerHeight_;
    if (Gdiplus::Image* image = headerImage_.Image()) {
        DrawNinePatch(graphics, image, CRect(0, 0, painter.width, H), 0, 0, int(image->GetWidth()),
                      int(image->GetHeight()), 0);
    }
    Gdiplus::StringFormat format;
    // Column titles take the header's own alignment, not each column's hAlign and vAlign.
    RowText::SetAlignment(format, headerHAlign_, headerVAlign_, wrap_ != FALSE);
    int x = 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
        int w = columns_[i].width != -1 ? columns_[i].width : rect_.right - x - rect_.left;
        if (columnSeparator_.Image() != nullptr && i + 1 < columns_.size()) {
            // No separator follows the last column; the header's separators stop one pixel above
            // its bottom.
            columnSeparator_.DrawStretched(graphics, x + w, 0, columnSeparator_.FrameWidth(), H - 1);
        }
        RowText::Draw(graphics, columns_[i].title, *painter.titleFont, ControlLooks::ToRectF(x, 0, w, H - 1),
                      headerColour_, format);
        x += w;
    }
}

void CDuiGridCtrl::PaintRow(Painter& painter, int index) {
    GridRowRecord& row = rows_[size_t(index)];
    Gdiplus::Graphics& graphics = *painter.graphics;
    const int h = engine_.GetRowHeight();
    // A row's top is counted from the first row in view: a header of 30, a row height of 24, a
    // first row of 5 and an index of 7 give 30 + 2 * 24 = 78.
    const int top = headerHeight_ + (index - painter.rows.first) * h;
    RowCanvas canvas{graphics, *this, checkBox_, h, painter.content, vAlign_ == VALIGN_MIDDLE, hoverFill_};
    RowSides sides = PaintRowSides(canvas, row, index, top, index == engine_.GetHoverRow(), row.hasBackColour,
                                   row.backColour, row.picture, row.rightPicture);
    // Cells start at leftPos_ when it is set, and otherwise right after the row's left side as
    // PaintRowSides reports it.
    int x = leftPos_ != 0 ? leftPos_ : sides.textLeft;
    // A row holding more cells than there are columns draws only as many cells as there are
    // columns.
    for (size_t j = 0; j < row.cells.size() && j < columns_.size(); ++j) {
        PaintCell(painter, index, int(j), x);
    }
    // A separator image wins over the separator colour; a colour of 0 draws no line.
    if (separator_.Image() != nullptr) {
        separator_.DrawStretched(graphics, 0, top + h, painter.content - 2, separator_.Height());
    } else if (separatorColour_ != 0) {
        RowText::Fill(graphics, separatorColour_, 0, top + h, painter.content - 2, 1);
    }
}

void CDuiGridCtrl::PaintCell(Painter& painter, int index, int column, int& x) {
    GridRowRecord& row = rows_[size_t(index)];
    GridCellRecord& cell = row.cells[size_t(column)];
    Gdiplus::Graphics& graphics = *painter.graphics;
    const int h = engine_.GetRowHeight();
    const int top = headerHeight_ + (index - painter.rows.first) * h;
    const bool hover = index == engine_.GetHoverRow();
    const bool pressed = index == engine_.GetPressedRow();
    // A link takes the place of the title and also turns the second line off.
    const bool twoLines = !cell.content.IsEmpty() && cell.link.IsEmpty();

    const int cellX = x;
    // Column 0's box loses the start x: a cell rect from 0 to 150 with x at 40 gives a width of
    // 110.
    int boxWidth = column == 0 ? cell.rect.right - x - cell.rect.left : cell.rect.Width();
    // A box running past the content width is narrowed by the scroll width.
    if (x + boxWidth > painter.content) {
        boxWidth -= GetScrollWidth();
    }
    int boxLeft = x;
    if (cell.picture.Shows(*this)) {
        int d = RowGeometry::PictureTop(h, cell.picture.Height(*this), vAlign_ == VALIGN_MIDDLE);
        // The text box moves right by the picture's drawn width plus a gap of 3.
        int shift = cell.picture.Draw(graphics, *this, x, top + d) + 3;
        boxLeft += shift;
        boxWidth -= shift;
    }
    // With two lines the title gets the upper half of the row; in both cases the box is inset by 1
    // at the top and 2 in all.
    Gdiplus::RectF box = ControlLooks::ToRectF(boxLeft, top + 1, boxWidth, (twoLines ? h / 2 : h) - 2);

    DuiArgb colour = CellTextColour(cell.textColour, row.hasTextColour, row.textColour, hover, pressed);
    const Gdiplus::Font& content = *painter.contentFont;
    // Both cut flags are measured with the content font, even when the title is drawn in the title
    // font, and are kept on the cell.
    cell.titleCut = RowText::Overflows(content, cell.title, box.Width);
    cell.contentCut = RowText::Overflows(content, cell.content, box.Width);
    CString text = cell.title;
    DuiArgb textColour = colour;
    if (!cell.link.IsEmpty()) {
        text = cell.link;
        // The link is drawn hot only while the row is hovered and this cell is the row's hot part.
        textColour = LinkTextColour(cell.textColour, hover && row.hotPart == column);
    }
    const GridColumnRecord& record = columns_[size_t(column)];
    Gdiplus::StringFormat format;
    // A column alignment of 0xFFFF falls back to the control's hAlign_ or vAlign_.
    RowText::SetAlignment(format, record.hAlign == 0xFFFF ? hAlign_ : record.hAlign,
                          record.vAlign == 0xFFFF ? vAlign_ : record.vAlign, wrap_ != FALSE);
    if (cell.titleFont) {
        // The title font always draws in titleColour_, ignoring the row and cell colours.
        RowText::Draw(graphics, text, *painter.titleFont, box, titleColour_, format);
    } else {
        RowText::Draw(graphics, text, content, box, textColour, format);
    }
    if (twoLines) {
        // The second line starts h/2 + 2 below the box top and is h/2 - 4 tall: for h = 40 it is
        // 16 high, starting 22 below the box's top.
        Gdiplus::RectF lower(box.X, box.Y + Gdiplus::REAL(h * 0.5 + 2), box.Width, Gdiplus::REAL(h * 0.5 - 4));
        RowText::Draw(graphics, cell.content, content, lower, colour, format);
    }
    if (!cell.controls.empty()) {
        int right = int(box.X + box.Width);
        if (right > painter.content) {
            right -= GetScrollWidth();
        }
        // The reference spans from the cell's start to the text box's right edge, and from 1 below
        // the row's top to 1 above its bottom, in band coordinates.
        CRect reference(cellX, top + 1, right, headerHeight_ + (index - painter.rows.first + 1) * h - 1);
        // Adding the grid's origin and taking off both scroll offsets turns band coordinates into
        // window points.
        reference.OffsetRect(rect_.left - horizontalOffset_, rect_.top - bandOffset_);
        PlaceCellControls(cell.controls, reference,
                          CellArea{CRect(rect_.left, rect_.top + headerHeight_, rect_.right, rect_.bottom)},
                          painter.shown);
    }
    // Column 0 jumps x to its cell's right edge; other columns advance by their cell's width.
    x = column == 0 ? cell.rect.right : x + cell.rect.Width();
}

// The tree's drawing: the rows in view painted into a band of the paint cache over the whitened
// background (buttons, fills, check boxes, pictures, cells with their texts, links and buttons),
// the cell controls placed in their cells, and the view copied to the screen.
#include "compound/DuiTreeCtrl.h"

#include "compound/RowGeometry.h"
#include "control/DuiScroll.h"
#include "control/TextDrawing.h"
#include "core/DuiDraw.h"

#include <memory>
#include <utility>

// What one paint shares between the rows. Rectangles handed to GDI+ calls are (x, y, width,
// height); CRect values are (left, top, right, bottom).
struct CDuiTreeCtrl::Painter {
    int width = 0;     // W: the tree less its vertical bar
    int view = 0;      // H: the tree's height
    RowGeometry::VisibleRows rows;
    Gdiplus::Graphics* graphics = nullptr;
    std::shared_ptr<Gdiplus::Font> titleFont;
    std::shared_ptr<Gdiplus::Font> contentFont;
    Gdiplus::StringFormat format;
    std::vector<CControlBase*> shown;   // cell controls this paint shows
    bool hover = false;                 // the row being painted is the hover row
    bool selected = false;              // ... the selected row
};

namespace {

// The frame of a button strip: collapsed first and second, expanded from `expanded`, the second
// of each for the hover row.
int ButtonFrame(BOOL collapsed, bool hover, int expanded) {
    return (collapsed ? 0 : expanded) + (hover ? 1 : 0);
}

}  // namespace

void CDuiTreeCtrl::DrawControl(CDC& dc, const CRect&) {
    PaintCame();
    LayOutIfChanged();
    Painter painter;
    painter.width = rect_.Width() - GetScrollWidth();
    painter.view = rect_.Height();
    const int h = engine_.GetRowHeight();
    CDuiScroll* bar = GetScrollVertical();
    painter.rows = RowGeometry::RowsInView(int(visible_.size()), h, painter.view, bar->GetScrollPosition(),
                                           bar->GetScrollRange());
    if (painter.rows.reset) {
        bar->SetScrollPosition(0);
    }
    engine_.SetView(rect_.TopLeft(), painter.rows.offset, 0);
    engine_.SetVisibleRows(painter.rows.first, painter.rows.last);
    bandOffset_ = painter.rows.bandOffset;
    if (painter.width <= 0 || painter.view <= 0) {
        return;
    }
    if (!cacheValid_) {
        PaintBand(dc, painter);
    }
    HideCellControlsOutOfView();
    if (cacheValid_) {
        dc.BitBlt(rect_.left, rect_.top, painter.width, painter.view, &GetCacheDC(), 0, bandOffset_, SRCCOPY);
    }
}

// A band that cannot be made leaves the cache invalid and the tree unpainted.
void CDuiTreeCtrl::PaintBand(CDC& dc, Painter& painter) {
    const int W = painter.width, H = painter.view;
    int band = RowGeometry::BandHeight(painter.rows, engine_.GetRowHeight(), H);
    UpdateMemDC(dc, W, band);
    if (cacheBitmap_.GetSafeHandle() == nullptr) {
        cacheValid_ = 0;
        return;
    }
    CDC& cache = GetCacheDC();
    cache.FillSolidRect(0, 0, W, band, RGB(255, 255, 255));
    DrawVerticalTransition(cache, dc, CRect(0, bandOffset_, W, H + bandOffset_), rect_.TopLeft(), transparency_,
                           transparency_);

    Gdiplus::Graphics graphics(cache);
    ControlLooks::PrepareGraphics(graphics);
    painter.graphics = &graphics;
    painter.titleFont = RowText::MakeFont(*this, titleFace_, titleSize_, titleStyle_);
    painter.contentFont = ControlLooks::MakeFont(*this);
    RowText::SetAlignment(painter.format, hAlign_, vAlign_, wrap_ != FALSE);
    painter.format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    for (int row = painter.rows.first; row <= painter.rows.last && row < int(visible_.size()); ++row) {
        PaintRow(painter, row);
    }
    // Every painted row's controls, the last row's too, stay as their cells placed them: a last
    // row wholly in view (a tree shorter than its view, or the bar at its end) shows its own.
    KeepShownCellControls(std::move(painter.shown));
    painter.graphics = nullptr;
}

void CDuiTreeCtrl::PaintRow(Painter& painter, int row) {
    Entry& entry = *visible_[size_t(row)];
    TreeNode& node = entry.node;
    Gdiplus::Graphics& graphics = *painter.graphics;
    const int h = engine_.GetRowHeight();
    const int top = (row - painter.rows.first) * h;
    const bool hover = entry.position == engine_.GetHoverRow();
    painter.hover = hover;
    painter.selected = entry.position == engine_.GetPressedRow();
    int x = entry.level * ToggleWidth();
    if (HasToggle(entry)) {
        toggle_.DrawFrame(graphics, ButtonFrame(node.collapsed, hover, 3), x, top + (h - toggle_.Height()) / 2);
        x += ToggleWidth();
    }
    RowCanvas canvas{graphics, *this, checkBox_, h, painter.width, vAlign_ == VALIGN_MIDDLE, hoverFill_, x};
    RowSides sides = PaintRowSides(canvas, node, row, top, hover, node.hasBackColour, node.backColour,
                                   node.picture, node.rightPicture);
    int n = leftPos_ != 0 ? leftPos_ : sides.textLeft;
    for (size_t j = 0; j < node.items.size() && j < columns_.size(); ++j) {
        PaintCell(painter, node, int(j), top, n);
    }
    if (separator_.Image() != nullptr) {
        separator_.DrawStretched(graphics, 0, top + h, painter.width - 2, separator_.Height());
    }
}

void CDuiTreeCtrl::PaintCell(Painter& painter, TreeNode& node, int column, int top, int& x) {
    TreeSubItem& item = node.items[size_t(column)];
    Gdiplus::Graphics& graphics = *painter.graphics;
    const int h = engine_.GetRowHeight();
    const bool hover = painter.hover;
    const bool twoLines = !item.content.IsEmpty() && item.link.IsEmpty();

    const int cellX = x;
    int boxWidth = column == 0 ? item.rect.Width() - x : item.rect.Width();
    if (x + boxWidth > painter.width) {
        boxWidth -= GetScrollWidth();
    }
    int shift = 0;
    if (item.picture.image != nullptr && item.frameCount <= 1) {
        int d = RowGeometry::PictureTop(h, item.picture.height, vAlign_ == VALIGN_MIDDLE);
        shift = item.picture.Draw(graphics, *this, x, top + d) + 3;
    } else if (item.picture.index != -1 && GetImage() != nullptr) {   // also an own picture cut in frames
        int d = RowGeometry::PictureTop(h, GetFrameSize().cy, vAlign_ == VALIGN_MIDDLE);
        shift = item.picture.DrawFrame(graphics, *this, x, top + d) + 3;
    }
    if (item.collapse) {
        PaintCollapseButton(painter, node, item, x + shift, top);
    }
    Gdiplus::RectF box = ControlLooks::ToRectF(x + shift, top + 1, boxWidth - shift, (twoLines ? h / 2 : h) - 2);

    // A node's own text colour of 0 is no colour of its own.
    DuiArgb colour = CellTextColour(item.textColour, node.hasTextColour && node.textColour != 0,
                                    node.textColour, hover, painter.selected);
    const Gdiplus::Font& content = *painter.contentFont;
    item.titleCut = RowText::Overflows(content, item.title, box.Width);
    item.contentCut = RowText::Overflows(content, item.content, box.Width);
    CString text = item.title;
    DuiArgb textColour = colour;
    if (!item.link.IsEmpty()) {
        text = item.link;
        textColour = LinkTextColour(item.textColour, hover && node.hotPart == column);
    }
    if (item.titleFont) {
        RowText::Draw(graphics, text, *painter.titleFont, box, titleColour_, painter.format);
    } else {
        RowText::Draw(graphics, text, content, box, textColour, painter.format);
    }
    if (twoLines) {
        Gdiplus::RectF lower(box.X, box.Y + Gdiplus::REAL(h / 2 + 2), box.Width, Gdiplus::REAL(h / 2 - 4));
        RowText::Draw(graphics, item.content, content, lower, colour, painter.format);
    }
    if (!item.controls.empty()) {
        int right = int(box.X + box.Width);
        if (right > painter.width) {
            right -= GetScrollWidth();
        }
        CRect reference(cellX, top + 1, right, top + h - 1);
        reference.OffsetRect(rect_.left, rect_.top - bandOffset_);
        PlaceCellControls(item.controls, reference, CellArea{rect_, true}, painter.shown);
    }
    x = column == 0 ? item.rect.right : x + item.rect.Width();
}

// A collapse cell's own picture has its expanded frames from the middle; the control's
// "img-collapse" strip from frame 4.
void CDuiTreeCtrl::PaintCollapseButton(Painter& painter, const TreeNode& node, const TreeSubItem& item, int x,
                                       int top) {
    const int h = engine_.GetRowHeight();
    const bool hover = painter.hover;
    if (item.picture.image != nullptr) {
        int frame = ButtonFrame(node.collapsed, hover, item.frameCount / 2);
        int w = item.picture.width, ih = item.picture.height;
        painter.graphics->DrawImage(item.picture.image.get(), Gdiplus::Rect(x, top + (h - ih) / 2, w, ih), frame * w, 0,
                                    w, ih, Gdiplus::UnitPixel);
    } else if (collapse_.Image() != nullptr) {
        collapse_.DrawFrame(*painter.graphics, ButtonFrame(node.collapsed, hover, 4), x,
                            top + (h - collapse_.Height()) / 2);
    }
}

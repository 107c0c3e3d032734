// The select box: its items, the grid, the three looks in the paint cache (normal, hover tint,
// selection outline) and the picking.
#include "control/SelectBox.h"

#include "control/ColorEntry.h"
#include "control/LookCells.h"
#include "core/ImageLoader.h"
#include "core/SkinImage.h"

#include <algorithm>

using namespace ControlLooks;

namespace {

// Marks no hover and no selection; CellAt answers it for points outside the grid.
const CPoint kNoCell(-1, -1);
const DuiArgb kPictureColour = 0xFF000000;

// "col" and "row": a grid has at least one column and one row.
bool ReadGridCount(int& field, int value) {
    // A value below 1 is refused and the field keeps its old value, so columns_ and rows_ stay at
    // least 1 for Capacity and for the i % columns_ in DrawItems.
    if (value < 1) {
        return false;
    }
    field = value;
    return true;
}

}  // namespace

CSelectBox::Grid CSelectBox::GridFor(int width, int height, int columns, int rows) {
    Grid grid = {0, 0, 0, 0};
    // A zero grid means no cells, and callers test cellWidth and cellHeight. A control narrower
    // than its column count also gives cellWidth 0.
    if (columns < 1 || rows < 1 || width <= 0 || height <= 0) {
        return grid;
    }
    grid.cellWidth = width / columns;
    grid.cellHeight = height / rows;
    // Example: width 103 with 4 columns gives cells 25 wide and 3 spare pixels, 1 before the grid
    // and 2 after it.
    grid.dx = (width % columns) / 2;
    grid.dy = (height % rows) / 2;
    return grid;
}

CSelectBox::CSelectBox(HWND owner, CDuiObject* parent) : CControlBase(owner, parent) {}

CSelectBox::~CSelectBox() {
    for (Gdiplus::Image* picture : pictures_) {
        delete picture;
    }
}

const AttributeTable& CSelectBox::Attributes() {
    using namespace Attr;
    typedef CSelectBox C;
    // The table is built once and extends the base control's table. Any nonzero "image" number
    // turns picture mode on. A mode switch keeps both lists and only changes which one is counted,
    // drawn and picked.
    static const AttributeTable table(CControlBase::Attributes(), {
        {L"image", Number, [](C& c, int n) { c.imageMode_ = n != 0; }},
        ColorEntry(L"crframe", &C::frameColour_),
        ColorEntry(L"crhover", &C::hoverColour_),
        ColorEntry(L"crselect", &C::selectColour_),
        {L"col", Number, [](C& c, int n) { return ReadGridCount(c.columns_, n); }},
        {L"row", Number, [](C& c, int n) { return ReadGridCount(c.rows_, n); }},
    });
    return table;
}

HRESULT CSelectBox::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// The element's own attributes, then its "item" children in document order.
BOOL CSelectBox::Load(DuiXmlNode element, BOOL loadSubControl) {
    // When the base load fails, no items are read. Items are appended with index -1, so any beyond
    // columns × rows are dropped.
    if (!CControlBase::Load(element, loadSubControl)) {
        return FALSE;
    }
    for (DuiXmlNode item = element.Child(L"item"); item.IsValid(); item = item.NextSiblingByName(L"item")) {
        LoadItem(item);
    }
    return TRUE;
}

// An "image" item is a picture (and turns picture mode on); otherwise "color" is a swatch.
void CSelectBox::LoadItem(DuiXmlNode item) {
    CString image = item.Attribute(L"image").Value();
    // "image" wins over "color", and an item with neither adds nothing. Picture mode is turned on
    // even when the picture then fails to load.
    if (!image.IsEmpty()) {
        imageMode_ = TRUE;
        TakePicture(LoadSkinImage(image, useColourManagement_), -1);
        return;
    }
    CString colour = item.Attribute(L"color").Value();
    if (!colour.IsEmpty()) {
        SetColor(ParseColor(colour, 0), -1);
    }
}

// ---- items ----

int CSelectBox::Capacity() const {
    return columns_ * rows_;
}

int CSelectBox::GetItemCount() const {
    return int(imageMode_ ? pictures_.size() : colours_.size());
}

BOOL CSelectBox::TakePicture(Gdiplus::Image* image, int index) {
    // The box takes ownership of any non-null image: if it is not stored, it is deleted here. Its
    // size is read once and later serves as the source rectangle when it is scaled into its cell.
    if (image == nullptr) {
        return FALSE;
    }
    CSize size(int(image->GetWidth()), int(image->GetHeight()));
    if (index >= 0 && index < int(pictures_.size())) {
        delete pictures_[index];
        pictures_[index] = image;
        pictureSizes_[index] = size;
    } else if (index == -1 && int(pictures_.size()) < Capacity()) {
        pictures_.push_back(image);
        pictureSizes_.push_back(size);
    } else {
        delete image;
        return FALSE;
    }
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CSelectBox::SetImageFile(const CString& file, int index) {
    return TakePicture(LoadSkinImageFile(file, useColourManagement_), index);
}

BOOL CSelectBox::SetImageResource(UINT id, LPCWSTR type, int index) {
    Gdiplus::Image* image = nullptr;
    LoadImageFromResource(id, type, useColourManagement_, image);
    // A picture whose status is not Ok is deleted and passed on as null, so TakePicture refuses
    // it.
    if (image != nullptr && image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        image = nullptr;
    }
    return TakePicture(image, index);
}

BOOL CSelectBox::SetColor(DuiArgb colour, int index) {
    if (index >= 0 && index < int(colours_.size())) {
        colours_[index] = colour;
    } else if (index == -1 && int(colours_.size()) < Capacity()) {
        colours_.push_back(colour);
    } else {
        return FALSE;
    }
    UpdateControl(TRUE);
    return TRUE;
}

void CSelectBox::SetColors(const DuiArgb* colours, int count) {
    // A null array or a negative count gives an empty list. With 12 cells, a count of 20 keeps the
    // first 12.
    count = colours != nullptr ? std::max(0, std::min(count, Capacity())) : 0;
    colours_.assign(colours, colours + count);
    UpdateControl(TRUE);
}

// ---- geometry ----

CSelectBox::Grid CSelectBox::CurrentGrid() const {
    return GridFor(rect_.Width(), rect_.Height(), columns_, rows_);
}

CPoint CSelectBox::CellAt(CPoint point) const {
    Grid grid = CurrentGrid();
    if (grid.cellWidth <= 0 || grid.cellHeight <= 0) {
        return kNoCell;
    }
    // point is in window coordinates, so the control's origin and the grid offset are removed.
    // Example: rect_.left 10, dx 1, cells 25 wide and x 40 give 29, which is column 1. The spare
    // margin past the last cell answers no cell.
    int x = point.x - (rect_.left + grid.dx);
    int y = point.y - (rect_.top + grid.dy);
    if (x < 0 || y < 0 || x >= columns_ * grid.cellWidth || y >= rows_ * grid.cellHeight) {
        return kNoCell;
    }
    return CPoint(x / grid.cellWidth, y / grid.cellHeight);
}

CRect CSelectBox::CellRect(CPoint cell) const {
    Grid grid = CurrentGrid();
    // The rectangle starts on the cell's left and top grid line, one pixel before the item drawn
    // inside it.
    int left = grid.dx + cell.x * grid.cellWidth;
    int top = grid.dy + cell.y * grid.cellHeight;
    return CRect(left, top, left + grid.cellWidth, top + grid.cellHeight);
}

// ---- drawing ----

void CSelectBox::DrawControl(CDC& dc, const CRect&) {
    // The cache holds BAND_COUNT copies of the control side by side, with band b at x = b × width.
    // Hover and selection are then copied cell by cell over the normal band, so moving them needs
    // no new bands.
    if (!cacheValid_ && PrepareCells(*this, dc, rect_, BAND_COUNT)) {
        Gdiplus::Graphics graphics(GetCacheDC().GetSafeHdc());
        DrawBands(graphics, rect_.Width(), rect_.Height());
    }
    if (!cacheValid_) {
        return;
    }
    ShowCell(*this, dc, rect_, BAND_NORMAL);
    if (selected_ != kNoCell) {
        ShowCellOf(dc, BAND_SELECTED, selected_);
    }
    if (hover_ != kNoCell) {
        ShowCellOf(dc, BAND_HOVER, hover_);
    }
}

// Band 0 holds the grid and the items, band 1 the same with every item tinted, band 2 the same
// with every cell outlined.
void CSelectBox::DrawBands(Gdiplus::Graphics& graphics, int width, int height) {
    Grid grid = GridFor(width, height, columns_, rows_);
    if (grid.cellWidth <= 0 || grid.cellHeight <= 0) {
        return;
    }
    const int gridWidth = columns_ * grid.cellWidth;
    const int gridHeight = rows_ * grid.cellHeight;
    for (int band = 0; band < BAND_COUNT; ++band) {
        const int left = band * width;
        Gdiplus::Pen frame{Gdiplus::Color(frameColour_), 1};
        // rows_ + 1 horizontal and columns_ + 1 vertical lines bound every cell. Bands lie side by
        // side, so only x gets the band's offset.
        for (int r = 0; r <= rows_; ++r) {
            int y = grid.dy + r * grid.cellHeight;
            graphics.DrawLine(&frame, left + grid.dx, y, left + grid.dx + gridWidth, y);
        }
        for (int c = 0; c <= columns_; ++c) {
            int x = left + grid.dx + c * grid.cellWidth;
            graphics.DrawLine(&frame, x, grid.dy, x, grid.dy + gridHeight);
        }
        DrawItems(graphics, grid, left, band == BAND_HOVER);
    }
    // The selection outline is inset p pixels from each cell's left and top line. Example: p 1 and
    // cells 25 wide give a rectangle from x + 1 with width 23, clear of the next line at x + 25.
    const int p = imageMode_ ? 2 : 1;
    Gdiplus::Pen outline{Gdiplus::Color(selectColour_), Gdiplus::REAL(p)};
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            graphics.DrawRectangle(&outline, BAND_SELECTED * width + grid.dx + p + c * grid.cellWidth,
                                   grid.dy + p + r * grid.cellHeight, grid.cellWidth - p - 1,
                                   grid.cellHeight - p - 1);
        }
    }
}

void CSelectBox::DrawItems(Gdiplus::Graphics& graphics, const Grid& grid, int left, BOOL hoverTint) {
    // Setting col or row after items were added can leave more items than cells, so only the first
    // columns × rows items are drawn.
    const int count = std::min(GetItemCount(), Capacity());
    Gdiplus::SolidBrush tint{Gdiplus::Color(hoverColour_)};
    for (int i = 0; i < count; ++i) {
        // Item i sits at column i % columns_ and row i / columns_. Its inner rectangle starts one
        // pixel past the grid lines, which keeps them visible.
        Gdiplus::Rect inner(left + grid.dx + (i % columns_) * grid.cellWidth + 1,
                            grid.dy + (i / columns_) * grid.cellHeight + 1, grid.cellWidth - 1,
                            grid.cellHeight - 1);
        if (imageMode_) {
            graphics.DrawImage(pictures_[i], inner, 0, 0, pictureSizes_[i].cx, pictureSizes_[i].cy,
                               Gdiplus::UnitPixel);
        } else {
            Gdiplus::SolidBrush swatch{Gdiplus::Color(colours_[i])};
            graphics.FillRectangle(&swatch, inner);
        }
        // The tint is laid over the item, and cells without an item get none.
        if (hoverTint) {
            graphics.FillRectangle(&tint, inner);
        }
    }
}

// A cell of a band over the same cell of the control.
void CSelectBox::ShowCellOf(CDC& dc, Band band, CPoint cell) {
    CRect source = CellRect(cell);
    dc.BitBlt(rect_.left + source.left, rect_.top + source.top, source.Width(), source.Height(),
              &GetCacheDC(), band * rect_.Width() + source.left, source.top, SRCCOPY);
}

// ---- input ----

// The selected cell never shows the hover tint.
BOOL CSelectBox::OnControlMouseMove(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    CPoint cell = CellAt(point);
    // Hovering over the selected cell counts as no hover. TRUE is answered only when the hover
    // cell changes.
    if (cell == selected_) {
        cell = kNoCell;
    }
    if (cell == hover_) {
        return FALSE;
    }
    hover_ = cell;
    UpdateControl(FALSE);
    return TRUE;
}

// A colour cell without a colour takes no pick: there is nothing to report for it.
BOOL CSelectBox::OnControlLButtonDown(UINT, CPoint point) {
    // A pick needs a hover cell from an earlier mouse move. A press outside the control, or with
    // no hover cell, is not taken.
    if (disabled_ || !rect_.PtInRect(point) || hover_ == kNoCell) {
        return FALSE;
    }
    // Cells are numbered row by row: with 4 columns, cell (2, 1) is index 6.
    int index = hover_.x + columns_ * hover_.y;
    if (!imageMode_ && index >= int(colours_.size())) {
        return FALSE;
    }
    BOOL changed = hover_ != selected_;
    selected_ = hover_;
    // The hover is cleared so the newly selected cell shows no tint. Report runs only when the
    // selection moves to another cell.
    hover_ = kNoCell;
    if (changed) {
        if (imageMode_) {
            selectedIndex_ = index;
        } else {
            selectedColour_ = colours_[index];
        }
        Report();
    }
    UpdateControl(FALSE);
    return TRUE;
}

void CSelectBox::Report() {
    // For a colour, the index is worked out from the selected cell again. choice is a local, so
    // the address sent is only valid during the send.
    SelectBoxChoice choice = {SelectBoxChoice::KIND_PICTURE, kPictureColour, selectedIndex_};
    if (!imageMode_) {
        choice = SelectBoxChoice{SelectBoxChoice::KIND_COLOUR, selectedColour_,
                                 selected_.x + columns_ * selected_.y};
    }
    SendMessageWithData(MSG_BUTTON_DOWN, 0, &choice, sizeof(choice));
}

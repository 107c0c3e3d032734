// The grid: attributes, columns, rows and cells from XML and from code, cell controls, layout,
// column resizing and the pointer over rows, cells and check boxes. Its drawing is in
// DuiGridCtrlDraw.cpp.
#include "compound/DuiGridCtrl.h"

#include "compound/RowGeometry.h"
#include "control/DuiScroll.h"
#include "core/DuiSystem.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <shlwapi.h>

// Keeps a grid of columns and rows, each row a list of cells in column order, and each cell with
// text or a link, an image and child controls. XML loading and code both go through AddColumn,
// AddRow and the cell setters, and each change then lays out the columns, the scroll bars and the
// rows, and repaints. Column rectangles are worked out first, and row and cell rectangles are
// derived from them. columnsMoved_ makes the next row layout start from the first row after any
// column change. Pointer handlers share the row engine's hover and pressed state with column-edge
// dragging (resizeState_, resizedColumn_) and report presses and clicks to the parent.
CDuiGridCtrl::CDuiGridCtrl(HWND owner, CDuiObject* parent) : CRowCtrlBase(owner, parent) {}

CDuiGridCtrl::~CDuiGridCtrl() = default;

BOOL CDuiGridCtrl::IsClass(LPCWSTR tag) {
    // Answers to "div" as well as "gridctrl", and does not ask the base class.
    return SameTagName(tag, L"gridctrl") || SameTagName(tag, L"div");
}

// ---- attributes ----

const AttributeTable& CDuiGridCtrl::Attributes() {
    using namespace Attr;
    typedef CDuiGridCtrl C;
    // The base class's attribute table, extended with the grid's own entries; built once and
    // shared by every grid.
    static const AttributeTable table(CRowCtrlBase::Attributes(), {
        {L"valign-header",       Raw,            [](C& c, const CString& v, BOOL) { return c.SetHeaderAlign(v, true); }},
        {L"align-header",        Raw,            [](C& c, const CString& v, BOOL) { return c.SetHeaderAlign(v, false); }},
        {L"img-header",          Raw,            [](C& c, const CString& v, BOOL l) { return c.headerImage_.Set(v, c.useColourManagement_, l); }},
        {L"img-colsep",          Raw,            [](C& c, const CString& v, BOOL l) { return c.columnSeparator_.Set(v, c.useColourManagement_, l); }},
        {L"crheader",            Color,          [](C& c, DuiArgb v) { c.headerColour_ = v; }},
        {L"header-height",       Number,         [](C& c, int n) { c.headerHeight_ = n; }},
        {L"left-pos",            Number,         [](C& c, int n) { c.leftPos_ = n; }},
        {L"wrap",                PositiveOrTrue, [](C& c, bool on) { c.wrap_ = on; }},
        {L"down-row",            PositiveOrTrue, [](C& c, bool on) { c.engine_.SetDownRow(on); }},
        {L"grid-tip",            PositiveOrTrue, [](C& c, bool on) { c.cellTips_ = on; }},
        {L"column-sep",          PositiveOrTrue, [](C& c, bool on) { c.columnSeparators_ = on; }, AnswerZero},
        {L"modify-column-width", PositiveOrTrue, [](C& c, bool on) { c.resizable_ = on; }, AnswerZero},
    });
    return table;
}

HRESULT CDuiGridCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// Both header alignments are set only from their exact lower-case words; any other text leaves the
// alignment unchanged and answers E_FAIL.
HRESULT CDuiGridCtrl::SetHeaderAlign(const CString& value, bool vertical) {
    struct Word {
        LPCWSTR text;
        UINT code;
    };
    static const Word kHorizontal[] = {{L"left", HALIGN_LEFT}, {L"center", HALIGN_CENTER}, {L"right", HALIGN_RIGHT}};
    static const Word kVertical[] = {{L"top", VALIGN_TOP}, {L"middle", VALIGN_MIDDLE}, {L"bottom", VALIGN_BOTTOM}};
    // Picks the word table by direction: top/middle/bottom for vertical, left/center/right for
    // horizontal.
    for (const Word& word : vertical ? kVertical : kHorizontal) {
        if (value == word.text) {
            (vertical ? headerVAlign_ : headerHAlign_) = word.code;
            return 0;
        }
    }
    return E_FAIL;
}

// ---- loading ----

namespace {

// Maps the start word to 0, the centre and end words to the given codes, and any other text, empty
// included, to 0xFFFF.
UINT ColumnAlign(const CString& value, LPCWSTR start, LPCWSTR centre, LPCWSTR end, UINT centreCode, UINT endCode) {
    if (value == start) {
        return 0;
    }
    if (value == centre) {
        return centreCode;
    }
    return value == end ? endCode : 0xFFFF;
}

}  // namespace

BOOL CDuiGridCtrl::Load(DuiXmlNode element, BOOL) {
    // The panel's own attributes and children load first; the grid's columns and rows are read
    // from the same element after that.
    if (!CDuiPanel::Load(element, TRUE)) {
        return FALSE;
    }
    // Columns are loaded before rows, because each cell's rectangle is taken from its column's
    // rectangle. Loading stops at the first column MayMakeElement refuses.
    for (DuiXmlNode column = element.Child(L"column"); column.IsValid() && MayMakeElement(L"column");
         column = column.NextSiblingByName(L"column")) {
        CString width = column.Attribute(L"width").Value();
        // An empty width becomes -1, a column that stretches to the grid's right edge.
        AddColumn(-1, ExpandedText(column, L"title"), width.IsEmpty() ? -1 : StrToIntW(width),
                  ParseColor(column.Attribute(L"crtext").Value(), 0),
                  ColumnAlign(column.Attribute(L"align").Value(), L"left", L"center", L"right", HALIGN_CENTER,
                              HALIGN_RIGHT),
                  ColumnAlign(column.Attribute(L"valign").Value(), L"top", L"middle", L"bottom", VALIGN_MIDDLE,
                              VALIGN_BOTTOM));
        columns_.back().counted.Count();
    }
    for (DuiXmlNode row = element.Child(L"row"); row.IsValid() && MayMakeElement(L"row");
         row = row.NextSiblingByName(L"row")) {
        LoadRow(row);
    }
    // The scroll bar and the rows are laid out once after every column and row is in, which brings
    // the cells into line with the final column positions.
    LayoutHorizontalScroll();
    LayoutRows();
    return TRUE;
}

void CDuiGridCtrl::LoadRow(DuiXmlNode node) {
    auto text = [&node](LPCWSTR name) { return CString(node.Attribute(name).Value()); };
    CString check = text(L"check");
    CString imageFile, rightFile;
    int image = -1, right = -1;
    ReadPictureValue(text(L"image"), imageFile, image);
    ReadPictureValue(text(L"right-img"), rightFile, right);
    // An empty "check" becomes -1; the row goes at the end, and its index is used for the cells
    // below.
    int row = AddRow(-1, text(L"id"), image, ParseColor(text(L"crtext"), 0), imageFile, right, rightFile,
                     check.IsEmpty() ? -1 : StrToIntW(check), ParseColor(text(L"crback"), 0));
    if (RowRecord* made = RecordAt(row)) {
        made->counted.Count();
    }
    int column = 0;
    // The n-th item goes into column n: the counter moves on with each item, whether or not its
    // cell could be made.
    for (DuiXmlNode item = node.Child(L"item"); item.IsValid() && MayMakeElement(L"item");
         item = item.NextSiblingByName(L"item"), ++column) {
        CString cellFile;
        int cellImage = -1;
        ReadPictureValue(item.Attribute(L"image").Value(), cellFile, cellImage);
        DuiArgb colour = ParseColor(item.Attribute(L"crtext").Value(), 0);
        CString link = ExpandedText(item, L"link");
        // An item with a "link" becomes a link cell; otherwise it gets title and content, with the
        // title font only when "font-title" is exactly "1".
        if (link.IsEmpty()) {
            SetCellText(row, column, ExpandedText(item, L"title"), ExpandedText(item, L"content"),
                        CString(item.Attribute(L"font-title").Value()) == L"1", cellImage, colour, cellFile);
        } else {
            SetCellLink(row, column, link, ExpandedText(item, L"linkaction"), cellImage, colour, cellFile);
        }
        // The cell is looked up again, because a cell setter can fail for a row or column that
        // does not exist; its child controls are loaded only into a cell that exists.
        if (GridCellRecord* cell = GetCell(row, column)) {
            cell->counted.Count();
            LoadCellControls(*cell, item);
        }
    }
}

// ---- columns ----

const GridColumnRecord* CDuiGridCtrl::GetColumn(int index) const {
    // Null for any index outside the column list, negative ones included.
    return index >= 0 && index < int(columns_.size()) ? &columns_[size_t(index)] : nullptr;
}

int CDuiGridCtrl::AddColumn(int index, const CString& title, int width, DuiArgb textColour, UINT hAlign,
                            UINT vAlign) {
    GridColumnRecord column;
    column.title = title;
    column.width = width;
    column.textColour = textColour;
    column.hAlign = hAlign;
    column.vAlign = vAlign;
    // A negative or too large index appends the column at the end.
    if (index < 0 || index >= int(columns_.size())) {
        index = int(columns_.size());
    }
    columns_.insert(columns_.begin() + index, std::move(column));
    // Columns are laid out here but the rows are not; LayoutColumns sets columnsMoved_, so the
    // next row layout starts again from the first row.
    LayoutColumns();
    LayoutHorizontalScroll();
    Repaint();
    // Always answers 1, not the index the column went to.
    return 1;
}

int CDuiGridCtrl::ResizeColumn(int column, int width, int nextWidth) {
    if (column < 0 || column >= int(columns_.size())) {
        return 0;
    }
    columns_[size_t(column)].width = width;
    // A nextWidth of -1, or no next column, leaves the next column's width as it was.
    if (nextWidth != -1 && column + 1 < int(columns_.size())) {
        columns_[size_t(column) + 1].width = nextWidth;
    }
    LayoutColumns();
    LayoutHorizontalScroll();
    LayoutRows();
    Repaint();
    return width;
}

// A stretching column (-1) fills from x to the right edge, or gets 100 when x is already past it;
// for example, a width of 500 and x = 380 give 120, and x = 600 gives 100.
int CDuiGridCtrl::DrawnWidth(const GridColumnRecord& column, int x) const {
    if (column.width != -1) {
        return column.width;
    }
    int rest = rect_.Width() - x;
    return rest < 0 ? 100 : rest;
}

// x advances by the stored width, so a -1 column that is not the last one puts the next column
// one pixel left of its own start.
void CDuiGridCtrl::LayoutColumns() {
    int x = 0;
    for (GridColumnRecord& column : columns_) {
        // Every column rectangle is as tall as one row.
        column.rect = CRect(x, 0, x + DrawnWidth(column, x), engine_.GetRowHeight());
        x += column.width;
    }
    columnsMoved_ = true;
}

// Summed in 64 bits and limited to the int range.
int CDuiGridCtrl::GetTotalColumnWidth() {
    // Stretching columns are counted as in DrawnWidth: with a width of 500 and columns of 200 and
    // -1, the total is 200 + 300 = 500.
    long long total = 0;
    for (const GridColumnRecord& column : columns_) {
        long long width = column.width;
        if (width == -1) {
            width = rect_.Width() - total;
            width = width < 0 ? 100 : width;
        }
        total += width;
    }
    return int(std::min<long long>(std::max<long long>(total, 0), INT_MAX));
}

void CDuiGridCtrl::LayoutHorizontalScroll() {
    int total = GetTotalColumnWidth();
    CDuiScrollHorizontal* bar = GetScrollHorizontal();
    // The bar shows only when the columns are wider than the grid; its range follows the total
    // either way.
    bool shown = rect_.Width() < total;
    bar->SetControlVisible(shown);
    bar->SetScrollRange(total);
    if (shown) {
        // The bar stops one bar-width short of the right side, leaving the corner to the vertical
        // bar.
        bar->SetRect(CRect(rect_.left, rect_.bottom - GetScrollWidth(), rect_.right - GetScrollWidth(), rect_.bottom));
    }
}

int CDuiGridCtrl::ColumnEdgeAt(CPoint point) {
    for (size_t i = 0; i < columns_.size(); ++i) {
        const CRect& column = columns_[i].rect;
        // The grab zone runs from 2 pixels inside a column's right edge to 2 pixels past its
        // separator, and is moved by the horizontal scroll into window coordinates; the first
        // column whose zone holds the point wins.
        CRect zone(column.right - 2, column.top, column.right + columnSeparator_.FrameWidth() + 2, column.bottom);
        zone.OffsetRect(rect_.left - horizontalOffset_, rect_.top);
        if (zone.PtInRect(point)) {
            return int(i);
        }
    }
    return -1;
}

void CDuiGridCtrl::DragColumnEdge(int column, int x) {
    if (column < 0 || column >= int(columns_.size())) {
        return;
    }
    const GridColumnRecord& record = columns_[size_t(column)];
    int current = record.width;
    // A stretching column starts from the room left after its right edge, or 100 when there is
    // none.
    if (current == -1) {
        current = rect_.Width() - record.rect.right;
        current = current < 0 ? 100 : current;
    }
    // x is in content coordinates. With a column of width 200 whose right edge is at 200, a drag
    // to x = 230 gives 230; a result below 0 is ignored.
    int width = current + x - record.rect.right;
    if (width >= 0) {
        // Passes the next column's own width, so that column keeps its width.
        ResizeColumn(column, width, column + 1 < int(columns_.size()) ? columns_[size_t(column) + 1].width : -1);
    }
}

// ---- rows and cells ----

int CDuiGridCtrl::AddRow(int index, const CString& id, int imageIndex, DuiArgb textColour, const CString& imageFile,
                         int rightImageIndex, const CString& rightImageFile, int check, DuiArgb backColour) {
    GridRowRecord row;
    row.id = id;
    row.check = check;
    // The row's two pictures are taken from a file or an index, and the text and back colours are
    // stored on the record.
    row.picture.Set(*this, useColourManagement_, imageFile, imageIndex);
    row.rightPicture.Set(*this, useColourManagement_, rightImageFile, rightImageIndex);
    row.SetColours(textColour, backColour);
    return AddRowRecord(index, std::move(row));
}

int CDuiGridCtrl::AddRowRecord(int index, GridRowRecord&& row) {
    // Like columns, a negative or too large index appends the row, and the answer is the index it
    // went to.
    if (index < 0 || index >= int(rows_.size())) {
        index = int(rows_.size());
    }
    rows_.insert(rows_.begin() + index, std::move(row));
    // Rows from the insertion point down are moved, since each one below shifted by a row.
    LayoutRowsFrom(size_t(index));
    Repaint();
    return index;
}

GridRowRecord* CDuiGridCtrl::GetRow(int index) {
    return engine_.IsRow(index) ? &rows_[size_t(index)] : nullptr;
}

GridCellRecord* CDuiGridCtrl::GetCell(int row, int column) {
    GridRowRecord* record = GetRow(row);
    return record != nullptr ? FindCell(record->cells, columns_, column) : nullptr;
}

GridCellRecord* CDuiGridCtrl::MakeCell(int row, int column, BOOL titleFont) {
    GridRowRecord* record = GetRow(row);
    if (record == nullptr) {
        return nullptr;
    }
    // Makes room for one cell per column before a cell is added, so adding cells up to that count
    // does not reallocate the list.
    record->cells.reserve(columns_.size());
    return ::MakeCell(record->cells, columns_, record->rect, column, titleFont);
}

BOOL CDuiGridCtrl::SetCellText(int row, int column, CString title, CString content, BOOL titleFont,
                               int imageIndex, DuiArgb textColour, CString imageFile) {
    GridCellRecord* cell = MakeCell(row, column, titleFont);
    if (cell == nullptr) {
        return FALSE;
    }
    SetCellTexts(*cell, title, content, textColour, imageIndex, imageFile);
    return TRUE;
}

BOOL CDuiGridCtrl::SetCellLink(int row, int column, CString link, CString linkAction, int imageIndex,
                               DuiArgb textColour, CString imageFile) {
    GridCellRecord* cell = MakeCell(row, column, FALSE);
    if (cell == nullptr) {
        return FALSE;
    }
    SetCellLinkTexts(*cell, link, linkAction, textColour, imageIndex, imageFile);
    return TRUE;
}

BOOL CDuiGridCtrl::AddCellControl(int row, int column, CControlBase* control) {
    if (GetRow(row) == nullptr || column < 0 || column >= int(columns_.size())) {
        return FALSE;
    }
    // A missing cell is made empty first, so a control can go into a cell that had no text.
    if (GetCell(row, column) == nullptr && !SetCellText(row, column, L"", L"", FALSE, -1, 0, L"")) {
        return FALSE;
    }
    // A null control only ensures that the cell exists.
    if (control == nullptr) {
        return TRUE;
    }
    AttachCellControl(*GetCell(row, column), control);
    Repaint();
    return TRUE;
}

// Taking the control out of the grid takes it out of its cells (ForgetChild).
BOOL CDuiGridCtrl::RemoveCellControl(CControlBase* control) {
    RemoveControl(control);
    return TRUE;
}

void CDuiGridCtrl::DropFromCells(CControlBase* control) {
    for (GridRowRecord& row : rows_) {
        for (GridCellRecord& cell : row.cells) {
            DropFromCell(cell.controls, control);
        }
    }
}

// Exactly the control the base class would delete (the first of that name and id) leaves its
// cell: the others of the same name stay in their cells.
BOOL CDuiGridCtrl::RemoveCellControlByName(const CString& name, UINT id) {
    // The search goes in the grid's child order and stops at the first match; when nothing matches
    // the answer is still TRUE.
    for (CControlBase* control : controls_) {
        if (control->IsThisObject(id, name)) {
            return RemoveCellControl(control);
        }
    }
    return TRUE;
}

namespace {

void TakeControls(GridRowRecord& row, std::vector<CControlBase*>& controls) {
    for (GridCellRecord& cell : row.cells) {
        controls.insert(controls.end(), cell.controls.begin(), cell.controls.end());
    }
}

}  // namespace

// The row goes first, then its controls: nothing is left pointing at them.
BOOL CDuiGridCtrl::RemoveRow(int index) {
    if (!engine_.IsRow(index)) {
        return FALSE;
    }
    std::vector<CControlBase*> controls;
    TakeControls(rows_[size_t(index)], controls);
    rows_.erase(rows_.begin() + index);
    RemoveControls(controls);
    // The rows below the removed one move up, and the layout starts at its old index.
    LayoutRowsFrom(size_t(index));
    Repaint();
    return TRUE;
}

void CDuiGridCtrl::RemoveAllRows() {
    std::vector<CControlBase*> controls;
    for (GridRowRecord& row : rows_) {
        TakeControls(row, controls);
    }
    rows_.clear();
    RemoveControls(controls);
    // Without rows the vertical bar is hidden; no row layout is needed, since no row is left.
    GetScrollVertical()->SetVisible(FALSE);
    Repaint();
}

// ---- layout ----

void CDuiGridCtrl::LayoutRows() {
    LayoutRowsFrom(0);
}

void CDuiGridCtrl::LayoutRowsFrom(size_t index) {
    // After any column change every row is redone, not just those from index down.
    if (columnsMoved_) {
        index = 0;
        columnsMoved_ = false;
    }
    // Rows are as wide as the grid less the vertical bar's width.
    int width = rect_.Width() - GetScrollWidth();
    for (size_t i = index; i < rows_.size(); ++i) {
        GridRowRecord& row = rows_[i];
        row.rect = RowGeometry::RowRect(int(i), engine_.GetRowHeight(), width);
        row.checkRect.SetRectEmpty();
        // Only cells that have a column get a new rectangle; cells past the last column keep their
        // old ones.
        for (size_t j = 0; j < row.cells.size() && j < columns_.size(); ++j) {
            row.cells[j].rect = CRect(columns_[j].rect.left, row.rect.top, columns_[j].rect.right, row.rect.bottom);
        }
    }
    UpdateVerticalBar();
}

void CDuiGridCtrl::SetControlRect(CRect rect) {
    // The total is taken before rect_ changes, so the check below compares the new width with the
    // total worked out from the old one.
    int total = GetTotalColumnWidth();
    rect_ = rect;
    int bar = GetScrollWidth();
    // The vertical bar starts below the header.
    GetScrollVertical()->SetRect(CRect(rect.right - bar, rect.top + headerHeight_, rect.right, rect.bottom));
    if (rect.Width() < total) {
        GetScrollHorizontal()->SetRect(CRect(rect.left, rect.bottom - bar, rect.right - bar, rect.bottom));
    }
    LayoutHorizontalScroll();
    LayoutRows();
    // The row engine's origin moves below the header, keeping its current scroll offsets.
    engine_.SetView(CPoint(rect.left, rect.top + headerHeight_), engine_.GetOffset(), horizontalOffset_);
}

// ---- pointer ----

int CDuiGridCtrl::GetCellAtPoint(int row, CPoint point) {
    GridRowRecord* record = GetRow(row);
    if (record == nullptr) {
        return -1;
    }
    for (size_t j = 0; j < record->cells.size(); ++j) {
        CRect cell = record->cells[j].rect;
        // The first cell is narrowed by leftPos_ on both sides: with leftPos_ = 10, a cell from 0
        // to 100 is hit only from 10 to 90.
        if (j == 0) {
            cell.left += leftPos_;
            cell.right -= leftPos_;
        }
        // Cell rectangles are in content coordinates; PartToWindow moves them by the engine's view
        // before the test.
        if (engine_.PartToWindow(cell).PtInRect(point)) {
            return int(j);
        }
    }
    return -1;
}

void CDuiGridCtrl::TipFor(int row) {
    if (!cellTips_) {
        return;
    }
    // The caller passes a row that exists; the tip follows the cell last marked hot in that row.
    int hot = rows_[size_t(row)].hotPart;
    GridCellRecord* cell = GetCell(row, hot);
    // A cut title takes precedence over cut content; a cell whose text fits hides the tip.
    if (cell != nullptr && cell->titleCut) {
        ShowCellTip(row, hot, cell->title);
    } else if (cell != nullptr && cell->contentCut) {
        ShowCellTip(row, hot, cell->content);
    } else {
        HideCellTip();
    }
}

void CDuiGridCtrl::ShowCellTip(int row, int cell, const CString& text) {
    // The same row, cell and scroll offset as the tip already shown change nothing, so moving
    // inside one cell does not rebuild the tip.
    if (!engine_.IsRow(row) || (row == tipRow_ && cell == tipCell_ && engine_.GetOffset() == tipOffset_)) {
        return;
    }
    GridCellRecord* record = GetCell(row, cell);
    if (record != nullptr && (record->titleCut || record->contentCut)) {
        SetTooltip(this, text, engine_.PartToWindow(record->rect), TRUE, 0);
    } else {
        ClearTooltip();
    }
    // The position is recorded even when the tip was cleared, so the same cell is not tried again
    // until the pointer moves on or the view scrolls.
    tipRow_ = row;
    tipCell_ = cell;
    tipOffset_ = engine_.GetOffset();
}

void CDuiGridCtrl::HideCellTip() {
    // With no dialog and no host window there is no tooltip to clear, and the last tip position is
    // kept.
    if (GetParentDialog(TRUE) == nullptr && GetDuiHostWnd() == nullptr) {
        return;
    }
    ClearTooltip();
    tipRow_ = -1;
    tipCell_ = -1;
    tipOffset_ = 0;
}

// While an edge is dragged the edge follows the pointer first, wherever the pointer is.
BOOL CDuiGridCtrl::OnControlMouseMove(UINT, CPoint point) {
    // A grid without rows ignores the pointer, a column-edge drag included.
    if (rows_.empty()) {
        return FALSE;
    }
    bool inside = rect_.PtInRect(point) != FALSE;
    // resizeState_ is 2 only between a press on a column edge and the release; during a drag the
    // row tracking below is skipped.
    if (resizable_ && inside && resizeState_ == 2) {
        DragColumnEdge(resizedColumn_, horizontalOffset_ + point.x - rect_.left);
        return TRUE;
    }
    RowEngine::Moved moved = engine_.Track(point, inside);
    // When the pointer stays on the same row part, nothing else is checked and the handler answers
    // FALSE even after repainting.
    if (moved.stayed) {
        if (moved.changed) {
            Repaint();
        }
        return FALSE;
    }
    bool changed = moved.changed;
    // Edge hovering is checked only while no press started inside; leaving a drag state resets
    // resizeState_ to 0 and counts as a change, so the cursor and looks are redrawn.
    if (resizable_ && inside && !pressedInside_) {
        int edge = ColumnEdgeAt(point) >= 0 ? 1 : 0;
        changed = changed || edge != edgeHover_ || resizeState_ != 0;
        edgeHover_ = edge;
        resizeState_ = 0;
        cursor_ = ::LoadCursorW(nullptr, edge ? IDC_SIZEWE : IDC_ARROW);
    }
    if (changed) {
        Repaint();
    }
    return changed;
}

BOOL CDuiGridCtrl::OnControlLButtonDown(UINT, CPoint point) {
    SetWindowFocus();
    if (!disabled_ && resizable_) {
        int column = ColumnEdgeAt(point);
        if (column >= 0) {
            // The first press on an edge starts the drag and is not reported; a press that comes
            // while a drag is already on falls through and is reported as a normal press.
            bool started = resizeState_ != 2;
            resizeState_ = 2;
            resizedColumn_ = column;
            if (started) {
                UpdateControl(FALSE, FALSE);
                return TRUE;
            }
        }
    }
    return !rows_.empty() && ReportPress(point, MSG_BUTTON_DOWN);
}

BOOL CDuiGridCtrl::OnControlLButtonUp(UINT, CPoint point) {
    if (!disabled_ && resizable_) {
        // After the release resizeState_ is 1 when the pointer is still over an edge, otherwise 0;
        // the column takes its final width at the release point before the drag ends.
        resizeState_ = ColumnEdgeAt(point) >= 0 ? 1 : 0;
        if (resizedColumn_ >= 0) {
            DragColumnEdge(resizedColumn_, horizontalOffset_ + point.x - rect_.left);
        }
        resizedColumn_ = -1;
    }
    return !rows_.empty() && ReportCheckRelease(point);
}

BOOL CDuiGridCtrl::OnControlLButtonDblClk(UINT, CPoint point) {
    if (rows_.empty() || !rect_.PtInRect(point)) {
        return FALSE;
    }
    int row = engine_.RowUnder(point);
    // A double click on a row's check box, or off every row, is not reported.
    if (row < 0 || engine_.PtInRowCheck(row, point)) {
        return FALSE;
    }
    // wParam is the row and lParam the cell, or -1 when the point is in the row but in no cell.
    SendMessageToParent(MSG_BUTTON_DBLCLK, WPARAM(row), LPARAM(GetCellAtPoint(row, point)));
    return TRUE;
}

BOOL CDuiGridCtrl::OnControlRButtonDown(UINT, CPoint point) {
    if (rows_.empty()) {
        return FALSE;
    }
    SetWindowFocus();
    return ReportPress(point, MSG_MOUSE_RDOWN);
}

BOOL CDuiGridCtrl::OnControlRButtonUp(UINT, CPoint point) {
    if (rows_.empty()) {
        return FALSE;
    }
    // The hovered row is used when there is one, otherwise the row the press started on.
    int row = engine_.IsRow(engine_.GetHoverRow()) ? engine_.GetHoverRow() : engine_.GetPressedRow();
    if (!engine_.PtInRow(row, point) || engine_.PtInRowCheck(row, point)) {
        return FALSE;
    }
    int cell = GetCellAtPoint(row, point);
    // The released cell becomes the row's hot part, which TipFor and drawing read.
    rows_[size_t(row)].hotPart = cell;
    SendMessageToParent(MSG_MOUSE_RUP, WPARAM(row), LPARAM(cell));
    Repaint();
    return TRUE;
}

// A press reported on a cell with a link action queues the action, wherever in the cell the
// press was; the panel then passes the message on to the grid's own action or handlers.
LRESULT CDuiGridCtrl::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Moving either scroll bar repaints the grid, since rows and columns are drawn at the bars'
    // offsets.
    if ((id == VSCROLL_ID || id == HSCROLL_ID) && msg == MSG_VALUE_CHANGED) {
        Repaint();
    }
    // An lParam of -1 means the press hit no cell, so there is no link action to queue.
    if (id == GetID() && msg == MSG_BUTTON_DOWN && lParam != -1) {
        GridCellRecord* cell = GetCell(int(wParam), int(lParam));
        if (cell != nullptr && !cell->linkAction.IsEmpty()) {
            DuiSystem::QueueActionTask(GetID(), MSG_BUTTON_UP, wParam, lParam,
                                       name_, cell->linkAction, GetParent(), this);
        }
    }
    return CDuiPanel::OnControlMessage(id, msg, wParam, lParam);
}

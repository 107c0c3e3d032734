// The base of the drawn row controls (list, grid, tree): the row engine, the looks every row
// shares (title font, text and fill colours, background transparency, separator and check-box
// pictures), the row-level operations callers use on any of them (colours, check boxes, scrolling
// a row into view), the wheel, and the press and release that report a row. Window thread only.
#pragma once

#include "compound/RowEngine.h"
#include "compound/RowParts.h"
#include "control/DuiPanel.h"
#include "core/ControlCount.h"

#include <utility>
#include <vector>

// What every drawn row keeps beside the engine's state: its id, a picture on each side and its
// own text and background colours.
struct RowRecord : RowState {
    ControlCount::Counted counted;   // a row a skin made counts as a control
    CString id;
    RowPicture picture;
    RowPicture rightPicture;
    BOOL hasTextColour = FALSE;
    DuiArgb textColour = 0xFF000000;
    BOOL hasBackColour = FALSE;
    DuiArgb backColour = 0xFF000000;

    // Both colours: a non-zero one is set with its flag, 0 leaves it unset.
    void SetColours(DuiArgb text, DuiArgb back);
};

// A cell of a row split into columns (grids and trees): a title with a second line, or a link,
// a picture, and controls of its own placed inside it.
struct RowCell {
    ControlCount::Counted counted;   // an item a skin made counts as a control
    CRect rect;                   // its column's left and right, its row's top and bottom
    CString title;
    CString content;
    RowPicture picture;
    DuiArgb textColour = 0;       // 0: none
    CString link;
    CString linkAction;
    BOOL titleCut = FALSE;
    BOOL contentCut = FALSE;
    BOOL titleFont = FALSE;
    std::vector<CControlBase*> controls;   // not owned: children of the control
};

// A row's cell in a column: null when the column is outside the columns or the row has no cell
// there yet.
template <class Cell, class Column>
Cell* FindCell(std::vector<Cell>& cells, const std::vector<Column>& columns, int column) {
    if (column < 0 || column >= int(columns.size()) || column >= int(cells.size())) {
        return nullptr;
    }
    return &cells[size_t(column)];
}

// The cell made to exist: the missing cells up to it are appended with their column's sides, the
// row's top and bottom and the title-font flag; the cell, new or not, takes its rectangle again.
// Null when the column is outside the columns.
template <class Cell, class Column>
Cell* MakeCell(std::vector<Cell>& cells, const std::vector<Column>& columns, const CRect& row, int column,
               BOOL titleFont) {
    if (column < 0 || column >= int(columns.size())) {
        return nullptr;
    }
    while (int(cells.size()) <= column) {
        const CRect& sides = columns[cells.size()].rect;
        Cell cell;
        cell.titleFont = titleFont;
        cell.rect = CRect(sides.left, row.top, sides.right, row.bottom);
        cells.push_back(std::move(cell));
    }
    const CRect& sides = columns[size_t(column)].rect;
    cells[size_t(column)].rect = CRect(sides.left, row.top, sides.right, row.bottom);
    return &cells[size_t(column)];
}

class CRowCtrlBase : public CDuiPanel, protected RowEngine::Rows {
public:
    // Records by index (a row of a list or grid, a node's position in a tree); an index that
    // names no record changes nothing and reads -1.
    void SetRowTextColor(int index, DuiArgb colour);
    void SetRowBackColor(int index, DuiArgb colour);
    void SetRowChecked(int index, int state);
    int GetRowCheck(int index);
    // Scrolls the bar so that the record's row shows; TRUE.
    BOOL ScrollRowIntoView(int index);

    // Hit tests against the last paint, by record (window points).
    BOOL PtInRow(int index, CPoint point);
    BOOL PtInRowCheck(int index, CPoint point);

    int GetRowHeight() const { return engine_.GetRowHeight(); }
    int GetHoverRow() const { return engine_.GetHoverRow(); }
    int GetPressedRow() const { return engine_.GetPressedRow(); }
    int GetFirstVisibleRow() const { return engine_.GetFirstVisible(); }
    int GetLastVisibleRow() const { return engine_.GetLastVisible(); }
    int GetScrollOffset() const { return engine_.GetOffset(); }

    // CControlBase:
    BOOL OnControlScroll(BOOL vertical, UINT down, CPoint point) override;
    // A cell control removed through any of the base's removals leaves its cells and the list of
    // cell controls.
    void ForgetChild(CControlBase* child) override;

protected:
    CRowCtrlBase(HWND owner, CDuiObject* parent);

    static const AttributeTable& Attributes();
    // An attribute of an element of the control's XML, with the skin's string references expanded.
    static CString ExpandedText(DuiXmlNode node, LPCWSTR name);

    // The record at an index, null when none.
    virtual RowRecord* RecordAt(int index) = 0;
    // The row of the view that shows a record (trees hide some), -1 none.
    virtual int ViewRowOf(int index) { return index; }
    // What a report names a row of the view by: its index (a tree: its node's handle).
    virtual WPARAM ReportedRow(int row) { return WPARAM(row); }
    // The height the rows scroll in.
    virtual int ViewHeight() { return rect_.Height(); }
    // Brings the records' places up to date before an answer depends on them (a tree lays its
    // nodes out once after any number of changes).
    virtual void PrepareRows() {}
    // A control that goes leaves every cell that holds it.
    virtual void DropFromCells(CControlBase*) {}

    // Asks for the rows to be painted again. While a paint asked for has not come yet, further
    // asks cost nothing: that paint shows every change made before it.
    void Repaint();
    // Every DrawControl starts with it: the paint asked for has come.
    void PaintCame() { repaintAsked_ = FALSE; }
    // Shows the vertical bar when the rows are higher than the view, and gives it their height.
    void UpdateVerticalBar();
    // A press on a row (outside its check box) reports msg with the row and its part; TRUE when
    // reported.
    BOOL ReportPress(CPoint point, UINT msg);
    // A release inside the check box of the row toggles it and reports message 4 with the new
    // state; TRUE when it toggled.
    BOOL ReportCheckRelease(CPoint point);

    // A cell's title and second line, or its link and the link's action, with its colour and
    // picture.
    void SetCellTexts(RowCell& cell, const CString& title, const CString& content, DuiArgb colour, int imageIndex,
                      const CString& imageFile);
    void SetCellLinkTexts(RowCell& cell, const CString& link, const CString& action, DuiArgb colour,
                          int imageIndex, const CString& imageFile);
    // Deletes these children of the control (those that still are).
    void RemoveControls(const std::vector<CControlBase*>& controls);
    // A control becomes a hidden child of this control that the cell places and shows.
    void AttachCellControl(RowCell& cell, CControlBase* control);
    // The cell's controls made from the children of its "item" element.
    void LoadCellControls(RowCell& cell, DuiXmlNode item);
    // A cell's text colour: the hover colour, else the pressed one (each when set), else the
    // cell's, else the row's own (when it has one), else the text colour.
    DuiArgb CellTextColour(DuiArgb cellColour, BOOL hasOwn, DuiArgb own, bool hover, bool pressed) const;
    // A link's colour: the hover colour on the hover row's hovered cell, whatever its value (0
    // hides the link there); else the cell's, else the text colour.
    DuiArgb LinkTextColour(DuiArgb cellColour, bool hot) const;
    // Where cell controls may show: wholly inside the area, or (vertical only) between its top
    // and bottom whatever their sides.
    struct CellArea {
        CRect area;
        bool verticalOnly = false;
    };
    // Places a cell's controls by their own "pos" against reference (window coordinates) and
    // shows exactly those inside the area, adding them to shown, without asking for another
    // paint: the child drawing that follows the paint draws them where they now stand.
    void PlaceCellControls(const std::vector<CControlBase*>& controls, CRect reference, const CellArea& area,
                           std::vector<CControlBase*>& shown);
    // The rows were painted again: the cell controls they showed are the only ones that may show
    // until the rows are painted again.
    void KeepShownCellControls(std::vector<CControlBase*>&& shown);
    // Every paint, whether it paints the rows again or copies them, ends with it before the
    // children are drawn: a cell control the rows did not show is hidden, also one of a row out of
    // view that a handler showed since. The walk goes over the cell controls, never over the rows.
    void HideCellControlsOutOfView();
    // A control that goes leaves a cell's list (every time it stands there).
    static void DropFromCell(std::vector<CControlBase*>& controls, CControlBase* control);

    RowEngine engine_{*this};
    CString titleFace_;
    int titleSize_ = 12;
    int titleStyle_ = 0;
    DuiArgb textColour_ = 0xE1404040;
    DuiArgb hoverColour_ = 0xFF800000;
    DuiArgb pressedColour_ = 0xFF0070EB;
    DuiArgb titleColour_ = 0xFF202020;
    DuiArgb separatorColour_ = 0;
    DuiArgb hoverFill_ = 0x00808080;
    int transparency_ = 30;
    BOOL wrap_ = FALSE;
    SkinPicture separator_;
    SkinPicture checkBox_{6};

private:
    std::vector<CControlBase*> cellControls_;   // the controls of every cell; not owned
    std::vector<CControlBase*> shownCells_;     // those the rows last painted showed; not owned
    BOOL repaintAsked_ = FALSE;  // a paint was asked for and has not come yet

    HRESULT SetTitleFont(const CString& name, BOOL loading);
};

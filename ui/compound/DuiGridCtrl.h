// A drawn grid ("gridctrl"): rows of one height split into columns under an optional header of
// column titles; each row may show a check box and a picture on each side, each cell a title, a
// second line, a link, a picture and controls of its own placed inside it. Columns wider than
// the grid scroll with the panel's horizontal bar, rows with its vertical bar, and a column's
// right edge can be dragged. Presses, double clicks, check-box toggles and right presses on rows
// reach the parent as messages 1, 3, 4, 11 and 12 with the cell under the pointer; a pressed
// cell's link action is queued on the task queue. Window thread only.
#pragma once

#include "compound/RowCtrlBase.h"

#include <deque>
#include <vector>

struct GridColumnRecord {
    ControlCount::Counted counted;   // a column a skin made counts as a control
    CRect rect;                   // (x, 0, x + width, row height), content coordinates
    CString title;
    DuiArgb textColour = 0;       // kept with the column; not drawn
    int width = -1;               // -1: the rest of the grid
    UINT hAlign = 0xFFFF;         // 0, 0x4000, 0x8000, or 0xFFFF for the control's "align"
    UINT vAlign = 0xFFFF;         // 0, 0x1000, 0x2000, or 0xFFFF for the control's "valign"
};

struct GridCellRecord : RowCell {};

struct GridRowRecord : RowRecord {   // hotPart: the cell under the pointer
    std::vector<GridCellRecord> cells;   // cell j belongs to column j
};

class CDuiGridCtrl : public CRowCtrlBase {
public:
    CDuiGridCtrl(HWND owner, CDuiObject* parent);
    ~CDuiGridCtrl() override;

    // Columns: an index in range inserts before that column, any other appends.
    int AddColumn(int index, const CString& title, int width, DuiArgb textColour = 0, UINT hAlign = 0xFFFF,
                  UINT vAlign = 0xFFFF);
    int ResizeColumn(int column, int width, int nextWidth = -1);
    int GetTotalColumnWidth();
    int GetColumnCount() const { return int(columns_.size()); }
    const GridColumnRecord* GetColumn(int index) const;

    // Rows and cells; indexes are 0-based.
    int AddRow(int index, const CString& id, int imageIndex = -1, DuiArgb textColour = 0,
               const CString& imageFile = L"", int rightImageIndex = -1, const CString& rightImageFile = L"",
               int check = -1, DuiArgb backColour = 0);
    int AddRowRecord(int index, GridRowRecord&& row);
    // The texts are taken by value: a caller may pass a text of a cell of the same row, which
    // making the row's missing cells moves.
    BOOL SetCellText(int row, int column, CString title, CString content = L"", BOOL titleFont = FALSE,
                     int imageIndex = -1, DuiArgb textColour = 0, CString imageFile = L"");
    BOOL SetCellLink(int row, int column, CString link, CString linkAction, int imageIndex = -1,
                     DuiArgb textColour = 0, CString imageFile = L"");
    BOOL AddCellControl(int row, int column, CControlBase* control);
    // A control taken out of the grid by these or by any road of the control base leaves every
    // cell that holds it.
    BOOL RemoveCellControl(CControlBase* control);
    BOOL RemoveCellControlByName(const CString& name, UINT id);
    BOOL RemoveRow(int index);
    void RemoveAllRows();
    GridRowRecord* GetRow(int index);
    GridCellRecord* GetCell(int row, int column);
    int GetRowCount() const { return int(rows_.size()); }
    void LayoutRows();
    void LayoutHorizontalScroll();
    void ShowCellTip(int row, int cell, const CString& text);
    void HideCellTip();

    // Hit tests against the last paint (window points).
    int GetCellAtPoint(int row, CPoint point);
    // Follows the dragged edge of a column to content x.
    void DragColumnEdge(int column, int x);

    int GetHeaderHeight() const { return headerHeight_; }
    int GetHorizontalScrollOffset() const { return horizontalOffset_; }
    int GetResizeState() const { return resizeState_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return L"gridctrl"; }
    LPCWSTR GetBaseClassTag() override { return L"div"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL Load(DuiXmlNode element, BOOL loadSubControl = TRUE) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    void SetControlRect(CRect rect) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnControlRButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT flags, CPoint point) override;
    LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    static const AttributeTable& Attributes();

private:
    // RowEngine::Rows:
    int RowCount() override { return int(rows_.size()); }
    RowState& RowAt(int index) override { return rows_[size_t(index)]; }
    int PartAt(int row, CPoint point) override { return GetCellAtPoint(row, point); }
    void TipFor(int row) override;

    // CRowCtrlBase:
    RowRecord* RecordAt(int index) override { return GetRow(index); }
    int ViewHeight() override { return rect_.Height() - headerHeight_; }
    void DropFromCells(CControlBase* control) override;

    // A column's width as drawn: its own, or the rest of the grid from x for -1 (100 when none).
    int DrawnWidth(const GridColumnRecord& column, int x) const;
    void LayoutColumns();
    // Lays out the rows from index on; every row when the columns changed since the last row
    // layout, so that the earlier rows' cells take their columns' sides too.
    void LayoutRowsFrom(size_t index);
    // The column whose edge zone holds a window point, -1 none.
    int ColumnEdgeAt(CPoint point);
    // The cell j of a row is made to exist (missing cells before it are made with the flag).
    GridCellRecord* MakeCell(int row, int column, BOOL titleFont);
    void LoadRow(DuiXmlNode row);
    HRESULT SetHeaderAlign(const CString& value, bool vertical);

    // Drawing (DuiGridCtrlDraw.cpp).
    struct Painter;
    void PaintBand(CDC& dc, Painter& painter);
    void PaintHeader(Painter& painter);
    void PaintRow(Painter& painter, int index);
    void PaintCell(Painter& painter, int index, int column, int& x);

    std::vector<GridColumnRecord> columns_;
    bool columnsMoved_ = false;       // columns laid out since the rows were
    std::deque<GridRowRecord> rows_;  // rows added at the end move no other row
    UINT headerHAlign_ = HALIGN_CENTER;
    UINT headerVAlign_ = VALIGN_MIDDLE;
    DuiArgb headerColour_ = 0xFF202020;
    int leftPos_ = 0;
    int headerHeight_ = 0;
    BOOL columnSeparators_ = FALSE;
    int horizontalOffset_ = 0;
    int bandOffset_ = 0;
    BOOL cellTips_ = TRUE;
    int tipRow_ = -1;
    int tipCell_ = -1;
    int tipOffset_ = 0;
    BOOL resizable_ = FALSE;
    int resizeState_ = 0;         // 2 dragging an edge, 1 released over an edge, 0 otherwise
    int edgeHover_ = 0;
    int resizedColumn_ = -1;
    SkinPicture headerImage_;
    SkinPicture columnSeparator_;
};

// A drawn list ("listctrl"): rows of one height, each with an optional check box, a picture on
// each side, a title, a second line of content, a time text and up to two links. It scrolls with
// the panel's vertical bar and reports a press on a row (with the link under the pointer), a
// double click and a check-box toggle to its parent (messages 1, 3 and 4); a pressed link's
// action is queued on the task queue. Window thread only.
#pragma once

#include "compound/RowCtrlBase.h"

#include <deque>

struct ListRowRecord : RowRecord {
    CString title;
    CString content;
    CString time;
    CString link[2];
    CString linkAction[2];
    CRect linkRect[2];     // content coordinates, written by drawing, emptied by layout
    BOOL titleCut = FALSE;
    BOOL contentCut = FALSE;
};

class CDuiListCtrl : public CRowCtrlBase {
public:
    CDuiListCtrl(HWND owner, CDuiObject* parent);
    ~CDuiListCtrl() override;

    // Rows; indexes are 0-based. An index in range inserts before that row, any other appends.
    int AddRow(int index, const CString& id, const CString& title, const CString& content,
               const CString& time, int imageIndex, DuiArgb textColour, const CString& imageFile,
               int rightImageIndex, const CString& rightImageFile, const CString& link1,
               const CString& linkAction1, const CString& link2, const CString& linkAction2, int check,
               DuiArgb backColour);
    int AddRowShort(int index, const CString& title, int check, DuiArgb textColour, int imageIndex,
                    const CString& link1, const CString& linkAction1, const CString& link2,
                    const CString& linkAction2, DuiArgb backColour);
    int AddRowRecord(int index, ListRowRecord&& row);
    BOOL RemoveRow(int index);
    void RemoveAllRows();
    ListRowRecord* GetRow(int index);
    int GetRowCount() const { return int(rows_.size()); }
    void LayoutRows();
    void ShowRowTip(int index, const CString& text);
    void HideRowTip();

    // Hit tests against the last paint: link 0 or 1 of a row under a window point, -1 none.
    int GetLinkAtPoint(CPoint point, int row);
    BOOL IsSingleLine() const { return singleLine_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return L"listctrl"; }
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
    LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    static const AttributeTable& Attributes();

private:
    // RowEngine::Rows:
    int RowCount() override { return int(rows_.size()); }
    RowState& RowAt(int index) override { return rows_[size_t(index)]; }
    int PartAt(int row, CPoint point) override { return GetLinkAtPoint(point, row); }
    void TipFor(int row) override;

    // CRowCtrlBase:
    RowRecord* RecordAt(int index) override { return GetRow(index); }

    // Rows from index on get their rectangles (check-box and link rectangles emptied); rows
    // before it keep theirs, so appending lays out one row.
    void LayoutRowsFrom(size_t index);
    int RowWidth() const { return rect_.Width() - GetScrollWidth(); }
    void LoadRow(DuiXmlNode row);

    // Drawing (DuiListCtrlDraw.cpp).
    struct Painter;
    void PaintBand(CDC& dc, int width, int view);
    void PaintRow(Painter& painter, int index, int top);
    int PaintLinks(Painter& painter, int index, int top, int right);
    DuiArgb RowColour(bool hover, bool pressed, DuiArgb own) const;

    std::deque<ListRowRecord> rows_;  // rows added at the end move no other row
    BOOL singleLine_ = TRUE;
    BOOL rowTips_ = TRUE;
    int tipRow_ = -1;
    int tipOffset_ = 0;
    int bandOffset_ = 0;
};

// A drawn tree ("treectrl"): nodes in one sequence in display order (each followed by its
// descendants), of which those whose ancestors are all expanded show as rows of one height. A
// row may show an expand/collapse button indented by its level, a check box, a picture on each
// side and one cell per column (a title with a second line, a link, a picture, an expand/collapse
// button of its own, and controls placed inside it). It scrolls with the panel's vertical bar;
// a click on a button expands or collapses its node, and a press on a row (with the column under
// the pointer), a double click and a check-box toggle reach the parent as messages 1, 3 and 4
// with the node's handle; a pressed cell's link action is queued on the task queue. Window
// thread only.
#pragma once

#include "compound/RowCtrlBase.h"

#include <vector>

struct TreeColumn {
    CRect rect;                   // (x, 0, x + width, row height), content coordinates
    CString title;                // kept for callers; no header is drawn
    DuiArgb colour = 0xFF000000;  // kept for callers
    int width = -1;               // -1: the rest of the tree
};

struct TreeSubItem : RowCell {   // a collapse cell's own picture has the width of one frame
    int frameCount = 0;           // frames of a collapse cell's own picture
    BOOL collapse = FALSE;        // the cell is its node's expand/collapse button
};

struct TreeNode : RowRecord {     // hotPart: the column under the pointer
    int parent = 0;               // handle, 0 at the top level
    int handle = 0;               // unique, never reused
    BOOL collapsed = FALSE;
    BOOL hidden = FALSE;          // an ancestor is collapsed
    std::vector<TreeSubItem> items;   // item j belongs to column j
};

class CDuiTreeCtrl : public CRowCtrlBase {
public:
    CDuiTreeCtrl(HWND owner, CDuiObject* parent);
    ~CDuiTreeCtrl() override;

    // Columns: an index in range inserts before that column, any other appends.
    BOOL InsertColumn(int index, const CString& title, int width, DuiArgb colour);
    int GetColumnCount() const { return int(columns_.size()); }
    const TreeColumn* GetColumn(int index) const;

    // Nodes. A node is placed after the last descendant of its parent's last child, else right
    // after its parent; top-level nodes go last. A parent handle that names no node is refused
    // (0), so parent links always lead up to the top.
    int InsertNodeItem(int parent, TreeNode&& node);
    int InsertNode(int parent, const CString& id, const CString& text, BOOL collapsed = FALSE,
                   int imageIndex = -1, DuiArgb textColour = 0, const CString& imageFile = L"",
                   int rightImageIndex = -1, const CString& rightImageFile = L"", int check = -1,
                   DuiArgb backColour = 0);
    BOOL SetSubItem(int handle, int column, const CString& title, const CString& content = L"",
                    BOOL titleFont = FALSE, int imageIndex = -1, DuiArgb colour = 0, const CString& imageFile = L"");
    BOOL SetSubItemLink(int handle, int column, const CString& link, const CString& linkAction,
                        int imageIndex = -1, DuiArgb colour = 0, const CString& imageFile = L"");
    // A cell that expands and collapses its node; its own picture is cut into frames (6 for a
    // count below 1).
    BOOL SetSubItemCollapse(int handle, int column, const CString& imageFile, int frameCount);
    BOOL AddSubItemControl(int handle, int column, CControlBase* control);
    BOOL DeleteNode(int handle);
    void ClearNodes();

    int GetNodeCount() const { return int(nodes_.size()); }
    int GetNodeIndex(int handle) const;
    TreeNode* GetNodeInfo(int handle);
    TreeSubItem* GetSubItemInfo(int handle, int column);
    int GetParentNode(int handle) const;
    int GetChildNode(int handle) const;
    int GetNextSiblingNode(int handle) const;
    int GetPrevSiblingNode(int handle) const;
    int GetChildNodeCount(int handle) const;
    BOOL HasChildNode(int handle) const;
    int GetNodeLevel(int handle) const;
    int FindNodeById(const CString& id) const;
    void SetNodeColor(int handle, DuiArgb colour) { SetRowTextColor(GetNodeIndex(handle), colour); }
    void SetNodeBackColor(int handle, DuiArgb colour) { SetRowBackColor(GetNodeIndex(handle), colour); }
    void SetNodeCheck(int handle, int state) { SetRowChecked(GetNodeIndex(handle), state); }
    int GetNodeCheck(int handle) { return GetRowCheck(GetNodeIndex(handle)); }
    void ToggleNode(int handle);
    // With expand set, every ancestor is expanded too.
    void ExpandNode(int handle, BOOL expand);
    // Expands the node's ancestors and scrolls its row into view; FALSE for no such node.
    BOOL EnsureVisible(int handle);
    void RefreshNodeRows();

    // Rows of the view: how many, and the handle of the node each shows.
    int GetVisibleRowCount() const { return int(visible_.size()); }
    int GetRowHandle(int row) const;
    // Hover and selected rows as positions in the node sequence, -1 none.
    int GetHotNode() const { return SequenceOf(engine_.GetHoverRow()); }
    int GetSelectedNode() const { return SequenceOf(engine_.GetPressedRow()); }

    // Hit tests (window points) on a row of the view.
    BOOL PtInNodeToggle(int row, CPoint point);
    int HitTestSubItem(int row, CPoint point);
    void ShowSubItemTip(int handle, int column, const CString& text);
    void ClearSubItemTip();

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return L"treectrl"; }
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
    // RowEngine::Rows (the rows of the view):
    int RowCount() override { return int(visible_.size()); }
    RowState& RowAt(int row) override { return nodes_[size_t(visible_[size_t(row)])]; }
    int PartAt(int row, CPoint point) override { return HitTestSubItem(row, point); }
    void TipFor(int row) override;

    // CRowCtrlBase (records are positions in the node sequence):
    RowRecord* RecordAt(int index) override;
    void DropCellControl(CControlBase* control) override;
    int ViewRowOf(int index) override;
    WPARAM ReportedRow(int row) override { return WPARAM(GetRowHandle(row)); }

    int SequenceOf(int row) const;
    TreeNode* NodeOfRow(int row);
    int LastDescendantIndex(int parent) const;
    // The cell j of a node is made to exist (missing cells before it are made with the flag).
    TreeSubItem* MakeSubItem(int handle, int column, BOOL titleFont);
    void LayoutColumns();
    // Ancestors of each node, by position, in one walk of the sequence.
    std::vector<int> NodeLevels() const;
    void HideHiddenNodes();
    void LayoutNode(TreeNode& node, int level, int row);
    void LoadNodes(int parent, DuiXmlNode element);
    void LoadItem(int handle, int column, DuiXmlNode item);
    void DeleteCellControls(TreeNode& node);
    int ToggleWidth() const { return toggle_.Image() != nullptr ? toggle_.FrameWidth() : 0; }

    // Drawing (DuiTreeCtrlDraw.cpp).
    struct Painter;
    void PaintBand(CDC& dc, Painter& painter);
    void PaintRow(Painter& painter, int row);
    void PaintCell(Painter& painter, TreeNode& node, int column, int top, int& x);
    void PaintCollapseButton(Painter& painter, const TreeNode& node, const TreeSubItem& item, int x, int top);

    std::vector<TreeColumn> columns_;
    std::vector<TreeNode> nodes_;
    std::vector<int> visible_;    // position of the node each row of the view shows
    std::vector<int> levels_;     // by position, from the last layout
    int nextHandle_ = 1;
    int leftPos_ = 0;
    BOOL cellTips_ = TRUE;
    int tipHandle_ = 0;
    int tipColumn_ = -1;
    int tipOffset_ = 0;
    int bandOffset_ = 0;
    SkinPicture collapse_{6};
    SkinPicture toggle_{6};
};

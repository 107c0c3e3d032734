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

#include <list>
#include <unordered_map>
#include <vector>

struct TreeColumn {
    ControlCount::Counted counted;   // a column a skin made counts as a control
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
    // (0), so parent links always lead up to the top. Adding nodes and setting cells lays the
    // rows out once, before the next paint or answer that depends on them.
    int InsertNodeItem(int parent, TreeNode&& node);
    int InsertNode(int parent, const CString& id, const CString& text, BOOL collapsed = FALSE,
                   int imageIndex = -1, DuiArgb textColour = 0, const CString& imageFile = L"",
                   int rightImageIndex = -1, const CString& rightImageFile = L"", int check = -1,
                   DuiArgb backColour = 0);
    // The texts and file names are taken by value (and SetSubItemInfo copies its record first): a
    // caller may pass a text of a cell of the same node, which making the node's missing cells
    // moves.
    BOOL SetSubItem(int handle, int column, CString title, CString content = L"", BOOL titleFont = FALSE,
                    int imageIndex = -1, DuiArgb colour = 0, CString imageFile = L"");
    BOOL SetSubItemLink(int handle, int column, CString link, CString linkAction, int imageIndex = -1,
                        DuiArgb colour = 0, CString imageFile = L"");
    // A cell that expands and collapses its node; a picture file given becomes its own picture,
    // cut into frames (6 for a count below 1); without one the cell keeps the picture it has.
    BOOL SetSubItemCollapse(int handle, int column, CString imageFile, int frameCount);
    // A cell as a caller put it together: its texts, link, colour, picture (the cell takes a copy
    // of the picture) and flags; not its frame count or controls.
    void SetSubItemInfo(int handle, int column, const TreeSubItem& info);
    BOOL AddSubItemControl(int handle, int column, CControlBase* control);
    // Deletes the node and its cells' controls; its descendants stay in the sequence. A control
    // taken out of the tree by any road of the control base (RemoveControl, RemoveControlByName
    // ...) leaves every cell that holds it.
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
    void SetNodeColor(int handle, DuiArgb colour);
    void SetNodeBackColor(int handle, DuiArgb colour);
    void SetNodeCheck(int handle, int state);
    int GetNodeCheck(int handle) const;
    void ToggleNode(int handle);
    // With expand set, every ancestor is expanded too.
    void ExpandNode(int handle, BOOL expand);
    // Expands the node's ancestors and scrolls its row into view; FALSE for no such node.
    BOOL EnsureVisible(int handle);
    void RefreshNodeRows();

    // Rows of the view: how many, and the handle of the node each shows.
    int GetVisibleRowCount();
    int GetRowHandle(int row);
    // Hover and selected rows: positions in the node sequence, -1 none. They stay positions
    // while nodes come, go, hide and show.
    int GetHotNode() const { return engine_.GetHoverRow(); }
    int GetSelectedNode() const { return engine_.GetPressedRow(); }

    // Hit tests (window points) on the node at a position of the sequence.
    BOOL PtInNodeToggle(int index, CPoint point);
    int HitTestSubItem(int index, CPoint point);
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
    // A node with its place: where it stands in the sequence and in the view, and its level.
    struct Entry;
    typedef std::list<Entry> EntryList;
    struct Entry {
        TreeNode node;
        EntryList::iterator self;
        int position = -1;  // in the sequence, when the order is up to date
        int viewRow = -1;   // in the view, -1 hidden; from the last layout
        int level = 0;      // ancestors; from the last layout
    };

    // RowEngine::Rows (records are the nodes by position, rows of the view those that show):
    int RowCount() override { return int(nodes_.size()); }
    RowState& RowAt(int index) override { return At(index)->node; }
    int ViewRowCount() override { return shownCount_; }
    int RecordInViewRow(int row) override;
    bool IsShown(int index) override;
    int PartAt(int index, CPoint point) override { return HitTestSubItem(index, point); }
    void TipFor(int index) override;

    // CRowCtrlBase:
    RowRecord* RecordAt(int index) override;
    int ViewRowOf(int index) override;
    WPARAM ReportedRow(int index) override { return WPARAM(At(index)->node.handle); }
    void PrepareRows() override { LayOutIfChanged(); }
    void DropFromCells(CControlBase* control) override;

    Entry* Find(int handle) const;
    // The node at a position (order brought up to date), null when none.
    Entry* At(int index) const;
    // The nodes whose parent is the handle, in sequence order; null when none ever was.
    const std::vector<Entry*>* Children(int handle) const;
    // The node a new child of the parent goes after (the end of its last child's line of last
    // children), null when the parent has no child.
    Entry* LastDescendant(int parent) const;
    // The sibling next to a node in sequence order (step 1 after it, -1 before), 0 when none.
    int Sibling(int handle, int step) const;
    TreeSubItem* FindSubItem(int handle, int column);
    // The cell j of a node is made to exist (missing cells before it are made with the flag).
    TreeSubItem* MakeSubItem(int handle, int column, BOOL titleFont);
    // Nodes or cells changed: the rows are laid out again before they are next needed.
    void NodesChanged();
    void EnsureOrder() const;
    void LayOutIfChanged();
    void LayOutNodes();
    void LayOutNode(Entry& entry);
    void LayoutColumns();
    void LoadNodes(int parent, DuiXmlNode element);
    void LoadItem(int handle, int column, DuiXmlNode item);
    static void TakeControls(TreeNode& node, std::vector<CControlBase*>& controls);
    int ToggleWidth() const { return toggle_.Image() != nullptr ? toggle_.FrameWidth() : 0; }
    bool HasToggle(const Entry& entry) const {
        return toggle_.Image() != nullptr && HasChildNode(entry.node.handle);
    }

    // Drawing (DuiTreeCtrlDraw.cpp).
    struct Painter;
    void PaintBand(CDC& dc, Painter& painter);
    void PaintRow(Painter& painter, int row);
    void PaintCell(Painter& painter, TreeNode& node, int column, int top, int& x);
    void PaintCollapseButton(Painter& painter, const TreeNode& node, const TreeSubItem& item, int x, int top);

    std::vector<TreeColumn> columns_;
    EntryList nodes_;  // in display order
    std::unordered_map<int, Entry*> byHandle_;
    std::unordered_map<int, std::vector<Entry*>> children_;  // by parent handle, in display order
    mutable std::vector<Entry*> order_;                      // by position, when orderValid_
    mutable bool orderValid_ = true;
    std::vector<Entry*> visible_;  // by row of the view, from the last layout
    bool layoutChanged_ = false;   // nodes or cells changed since the last layout
    int shownCount_ = 0;           // nodes that show as rows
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

// The tree: attributes, columns, nodes and cells from XML and from code, cell controls, which
// nodes show as rows and where, and the pointer over rows, buttons, cells and check boxes. Its
// drawing is in DuiTreeCtrlDraw.cpp.
#include "compound/DuiTreeCtrl.h"

#include "compound/RowGeometry.h"
#include "control/DuiScroll.h"
#include "core/DuiSystem.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <shlwapi.h>

// Builds no rows of its own; rows appear only as nodes are inserted, from XML in Load or from
// code.
CDuiTreeCtrl::CDuiTreeCtrl(HWND owner, CDuiObject* parent) : CRowCtrlBase(owner, parent) {}

CDuiTreeCtrl::~CDuiTreeCtrl() = default;

// Answers to "treectrl" and also to "div", the tag of the panel it derives from.
BOOL CDuiTreeCtrl::IsClass(LPCWSTR tag) {
    return lstrcmpW(tag, L"treectrl") == 0 || lstrcmpW(tag, L"div") == 0;
}

// ---- attributes ----

const AttributeTable& CDuiTreeCtrl::Attributes() {
    using namespace Attr;
    typedef CDuiTreeCtrl C;
    // Built once and chained to the row base's table, so names not listed here fall through to it.
    static const AttributeTable table(CRowCtrlBase::Attributes(), {
        {L"img-collapse", Raw,    [](C& c, const CString& v, BOOL l) { return c.collapse_.Set(v, c.useColourManagement_, l); }},
        {L"img-toggle",   Raw,    [](C& c, const CString& v, BOOL l) { return c.toggle_.Set(v, c.useColourManagement_, l); }},
        {L"left-pos",     Number, [](C& c, int n) { c.leftPos_ = n; }},
        {L"wrap",         Number, [](C& c, int n) { c.wrap_ = n != 0; }},
        {L"down-row",     Number, [](C& c, int n) { c.engine_.SetDownRow(n != 0); }},
        {L"grid-tip",     Number, [](C& c, int n) { c.cellTips_ = n != 0; }},
    });
    return table;
}

HRESULT CDuiTreeCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// ---- loading ----

BOOL CDuiTreeCtrl::Load(DuiXmlNode element, BOOL) {
    // The panel load always runs with TRUE, whatever the caller passed; a failure there stops
    // before any column or node is read.
    if (!CDuiPanel::Load(element, TRUE)) {
        return FALSE;
    }
    for (DuiXmlNode column = element.Child(L"column"); column.IsValid();
         column = column.NextSiblingByName(L"column")) {
        // An empty width becomes -1, which LayoutColumns reads as "fill to the right edge".
        CString width = column.Attribute(L"width").Value();
        InsertColumn(-1, ExpandedText(column, L"title"), width.IsEmpty() ? -1 : StrToIntW(width),
                     ParseColor(column.Attribute(L"crtext").Value(), 0));
    }
    // Columns come first so that each cell made by LoadItem finds its column.
    LoadNodes(0, element);
    return TRUE;
}

// Recurses depth first: each node is inserted before its own child nodes are read, so parents
// always precede children in nodes_.
void CDuiTreeCtrl::LoadNodes(int parent, DuiXmlNode element) {
    for (DuiXmlNode child = element.Child(L"node"); child.IsValid(); child = child.NextSiblingByName(L"node")) {
        auto text = [&child](LPCWSTR name) { return CString(child.Attribute(name).Value()); };
        TreeNode node;
        node.id = text(L"id");
        CString check = text(L"check");
        // A missing "check" gives -1, which LayoutNode reads as "no check box".
        node.check = check.IsEmpty() ? -1 : StrToIntW(check);
        node.collapsed = text(L"collapse") == L"1";
        CString file;
        int index = -1;
        ReadPictureValue(text(L"image"), file, index);
        node.picture.Set(*this, useColourManagement_, file, index);
        ReadPictureValue(text(L"right-img"), file, index);
        node.rightPicture.Set(*this, useColourManagement_, file, index);
        node.SetColours(ParseColor(text(L"crtext"), 0), ParseColor(text(L"crback"), 0));
        int handle = InsertNodeItem(parent, std::move(node));
        // A failed insert skips the node's cells and its whole subtree.
        if (handle == 0) {
            continue;
        }
        int column = 0;
        for (DuiXmlNode item = child.Child(L"item"); item.IsValid(); item = item.NextSiblingByName(L"item")) {
            // Cells take columns in document order: the first item is column 0, the second column
            // 1, and so on.
            LoadItem(handle, column++, item);
        }
        LoadNodes(handle, child);
    }
}

void CDuiTreeCtrl::LoadItem(int handle, int column, DuiXmlNode item) {
    CString file;
    int index = -1;
    ReadPictureValue(item.Attribute(L"image").Value(), file, index);
    DuiArgb colour = ParseColor(item.Attribute(L"crtext").Value(), 0);
    CString link = ExpandedText(item, L"link");
    // A collapse cell wins over a link, and a link over plain text; only one kind is made per
    // item.
    if (CString(item.Attribute(L"collapse").Value()) == L"1") {
        // A missing img-count reads as 0, which SetSubItemCollapse turns into 6 frames.
        SetSubItemCollapse(handle, column, file, StrToIntW(item.Attribute(L"img-count").Value()));
    } else if (!link.IsEmpty()) {
        SetSubItemLink(handle, column, link, ExpandedText(item, L"linkaction"), index, colour, file);
    } else {
        SetSubItem(handle, column, ExpandedText(item, L"title"), ExpandedText(item, L"content"),
                   CString(item.Attribute(L"font-title").Value()) == L"1", index, colour, file);
    }
    if (TreeSubItem* cell = GetSubItemInfo(handle, column)) {
        LoadCellControls(*cell, item);
    }
}

// ---- columns ----

const TreeColumn* CDuiTreeCtrl::GetColumn(int index) const {
    return index >= 0 && index < int(columns_.size()) ? &columns_[size_t(index)] : nullptr;
}

BOOL CDuiTreeCtrl::InsertColumn(int index, const CString& title, int width, DuiArgb colour) {
    TreeColumn column;
    column.title = title;
    column.width = width;
    column.colour = colour;
    // Any out-of-range index, -1 included, appends the column at the end.
    if (index < 0 || index >= int(columns_.size())) {
        index = int(columns_.size());
    }
    columns_.insert(columns_.begin() + index, std::move(column));
    LayoutColumns();
    Repaint();
    return TRUE;
}

// x advances by the stored width, as the columns were declared.
void CDuiTreeCtrl::LayoutColumns() {
    // For widths 100 and -1 in a 300-wide control, the first column spans 0–100 and the second
    // 100–300.
    int x = 0;
    for (TreeColumn& column : columns_) {
        int width = column.width != -1 ? column.width : rect_.Width() - x;
        column.rect = CRect(x, 0, x + width, engine_.GetRowHeight());
        x += column.width;
    }
}

// ---- nodes ----

int CDuiTreeCtrl::GetNodeIndex(int handle) const {
    // A linear search, so each lookup by handle costs one pass over the nodes.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].handle == handle) {
            return int(i);
        }
    }
    return -1;
}

TreeNode* CDuiTreeCtrl::GetNodeInfo(int handle) {
    int index = GetNodeIndex(handle);
    return index >= 0 ? &nodes_[size_t(index)] : nullptr;
}

// Indexes the sequence (nodes_), not the view; the row base passes positions from visible_.
RowRecord* CDuiTreeCtrl::RecordAt(int index) {
    return index >= 0 && index < int(nodes_.size()) ? &nodes_[size_t(index)] : nullptr;
}

int CDuiTreeCtrl::ViewRowOf(int index) {
    // Gives -1 for a node hidden inside a collapsed parent, and for index -1.
    auto found = std::find(visible_.begin(), visible_.end(), index);
    return found != visible_.end() ? int(found - visible_.begin()) : -1;
}

int CDuiTreeCtrl::SequenceOf(int row) const {
    return row >= 0 && row < int(visible_.size()) ? visible_[size_t(row)] : -1;
}

TreeNode* CDuiTreeCtrl::NodeOfRow(int row) {
    int index = SequenceOf(row);
    return index >= 0 ? &nodes_[size_t(index)] : nullptr;
}

int CDuiTreeCtrl::GetRowHandle(int row) const {
    int index = SequenceOf(row);
    return index >= 0 ? nodes_[size_t(index)].handle : 0;
}

// Finds the parent's last direct child, then descends into that child's last child until none is
// left. With nodes [A, A1 under A, B], the subtree of A ends at A1 (index 1), and parent 0's
// subtree ends at B (index 2).
int CDuiTreeCtrl::LastDescendantIndex(int parent) const {
    int last = -1;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].parent == parent) {
            last = int(i);
        }
    }
    if (last < 0) {
        return -1;
    }
    int below = LastDescendantIndex(nodes_[size_t(last)].handle);
    return below >= 0 ? below : last;
}

int CDuiTreeCtrl::InsertNodeItem(int parent, TreeNode&& node) {
    int p = GetNodeIndex(parent);
    // Handle 0 stands for the top level and needs no node; any other handle must name an existing
    // node.
    if (parent != 0 && p < 0) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Tree %s: insert node under %d failed, no such node", name_.GetString(), parent);
        return 0;
    }
    node.parent = parent;
    node.handle = nextHandle_++;
    int d = LastDescendantIndex(parent);
    // Goes after the parent's whole subtree, so parents stay before children. Without children it
    // goes right after the parent (p + 1), and at the top level with no nodes it goes at the end.
    int at = d >= 0 ? d + 1 : p >= 0 ? p + 1 : int(nodes_.size());
    nodes_.insert(nodes_.begin() + at, std::move(node));
    RefreshNodeRows();
    return nodes_[size_t(at)].handle;
}

int CDuiTreeCtrl::InsertNode(int parent, const CString& id, const CString& text, BOOL collapsed, int imageIndex,
                             DuiArgb textColour, const CString& imageFile, int rightImageIndex,
                             const CString& rightImageFile, int check, DuiArgb backColour) {
    TreeNode node;
    node.id = id;
    node.collapsed = collapsed;
    node.check = check;
    node.picture.Set(*this, useColourManagement_, imageFile, imageIndex);
    node.rightPicture.Set(*this, useColourManagement_, rightImageFile, rightImageIndex);
    node.SetColours(textColour, backColour);
    int handle = InsertNodeItem(parent, std::move(node));
    // Only column 0 gets text, and only when text is non-empty, so an empty text leaves the node
    // with no cell.
    if (handle != 0 && !text.IsEmpty()) {
        SetSubItem(handle, 0, text);
    }
    return handle;
}

TreeSubItem* CDuiTreeCtrl::GetSubItemInfo(int handle, int column) {
    TreeNode* node = GetNodeInfo(handle);
    return node != nullptr ? FindCell(node->items, columns_, column) : nullptr;
}

TreeSubItem* CDuiTreeCtrl::MakeSubItem(int handle, int column, BOOL titleFont) {
    TreeNode* node = GetNodeInfo(handle);
    return node != nullptr ? MakeCell(node->items, columns_, node->rect, column, titleFont) : nullptr;
}

BOOL CDuiTreeCtrl::SetSubItem(int handle, int column, const CString& title, const CString& content, BOOL titleFont,
                              int imageIndex, DuiArgb colour, const CString& imageFile) {
    // Fetches the column's cell or creates it; null when the handle names no node.
    TreeSubItem* item = MakeSubItem(handle, column, titleFont);
    if (item == nullptr) {
        return FALSE;
    }
    SetCellTexts(*item, title, content, colour, imageIndex, imageFile);
    // The rows are laid out again so that a new cell gets its rectangle.
    RefreshNodeRows();
    return TRUE;
}

BOOL CDuiTreeCtrl::SetSubItemLink(int handle, int column, const CString& link, const CString& linkAction,
                                  int imageIndex, DuiArgb colour, const CString& imageFile) {
    TreeSubItem* item = MakeSubItem(handle, column, FALSE);
    if (item == nullptr) {
        return FALSE;
    }
    SetCellLinkTexts(*item, link, linkAction, colour, imageIndex, imageFile);
    RefreshNodeRows();
    return TRUE;
}

BOOL CDuiTreeCtrl::SetSubItemCollapse(int handle, int column, const CString& imageFile, int frameCount) {
    TreeSubItem* item = MakeSubItem(handle, column, FALSE);
    if (item == nullptr) {
        return FALSE;
    }
    // Below 1 falls back to 6 frames; the picture width then becomes one frame's width, so a
    // 96-wide strip of 6 frames gives 16.
    item->frameCount = frameCount < 1 ? 6 : frameCount;
    item->collapse = TRUE;
    item->picture.Set(*this, useColourManagement_, imageFile, -1);
    item->picture.width /= item->frameCount;
    RefreshNodeRows();
    return TRUE;
}

BOOL CDuiTreeCtrl::AddSubItemControl(int handle, int column, CControlBase* control) {
    // Makes an empty text cell when the column has none, so a control always has a cell to live
    // in.
    if (GetSubItemInfo(handle, column) == nullptr && !SetSubItem(handle, column, L"")) {
        return FALSE;
    }
    if (control == nullptr) {
        // A null control only makes sure the cell exists.
        return TRUE;
    }
    AttachCellControl(*GetSubItemInfo(handle, column), control);
    Repaint();
    return TRUE;
}

void CDuiTreeCtrl::DeleteCellControls(TreeNode& node) {
    for (TreeSubItem& item : node.items) {
        std::vector<CControlBase*> controls;
        // Each cell's list is moved out before its controls are removed, so the cell's list is
        // already empty while removal runs.
        controls.swap(item.controls);
        for (CControlBase* control : controls) {
            CRowCtrlBase::RemoveControl(control);
        }
    }
}

// Removes the pointer from every cell of every node, wherever it is attached.
void CDuiTreeCtrl::DropCellControl(CControlBase* control) {
    for (TreeNode& node : nodes_) {
        for (TreeSubItem& item : node.items) {
            EraseCellControl(item, control);
        }
    }
}

BOOL CDuiTreeCtrl::DeleteNode(int handle) {
    int index = GetNodeIndex(handle);
    if (index < 0) {
        return FALSE;
    }
    // Only this node is erased. Its descendants stay in the sequence with a parent handle that
    // names no node, so NodeLevels puts them at level 0 and HideHiddenNodes shows them.
    DeleteCellControls(nodes_[size_t(index)]);
    nodes_.erase(nodes_.begin() + index);
    RefreshNodeRows();
    return TRUE;
}

void CDuiTreeCtrl::ClearNodes() {
    std::vector<TreeNode> nodes;
    // The nodes are moved out first, so nodes_ is already empty while their controls are removed.
    nodes.swap(nodes_);
    for (TreeNode& node : nodes) {
        DeleteCellControls(node);
    }
    visible_.clear();
    levels_.clear();
    // No row is left, so the hover and pressed rows are cleared rather than remapped.
    engine_.SetHoverRow(-1);
    engine_.SetPressedRow(-1);
    GetScrollVertical()->SetVisible(FALSE);
    Repaint();
}

// ---- relations ----

int CDuiTreeCtrl::GetParentNode(int handle) const {
    int index = GetNodeIndex(handle);
    // Gives 0 (the top level) both for a top-level node and for an unknown handle.
    return index >= 0 ? nodes_[size_t(index)].parent : 0;
}

int CDuiTreeCtrl::GetChildNode(int handle) const {
    // Gives the first child in sequence order; handle 0 gives the first top-level node.
    for (const TreeNode& node : nodes_) {
        if (node.parent == handle) {
            return node.handle;
        }
    }
    return 0;
}

int CDuiTreeCtrl::GetNextSiblingNode(int handle) const {
    int index = GetNodeIndex(handle);
    // Because each subtree is contiguous, the first later node with the same parent is the next
    // sibling, not a nephew.
    for (int i = index + 1; index >= 0 && i < int(nodes_.size()); ++i) {
        if (nodes_[size_t(i)].parent == nodes_[size_t(index)].parent) {
            return nodes_[size_t(i)].handle;
        }
    }
    return 0;
}

int CDuiTreeCtrl::GetPrevSiblingNode(int handle) const {
    int index = GetNodeIndex(handle);
    for (int i = index - 1; index >= 0 && i >= 0; --i) {
        if (nodes_[size_t(i)].parent == nodes_[size_t(index)].parent) {
            return nodes_[size_t(i)].handle;
        }
    }
    return 0;
}

int CDuiTreeCtrl::GetChildNodeCount(int handle) const {
    return int(std::count_if(nodes_.begin(), nodes_.end(), [handle](const TreeNode& n) { return n.parent == handle; }));
}

BOOL CDuiTreeCtrl::HasChildNode(int handle) const {
    return GetChildNode(handle) != 0;
}

// The walk stops at a parent that names no node, and after as many steps as there are nodes.
int CDuiTreeCtrl::GetNodeLevel(int handle) const {
    int level = 0;
    // Example: a node under a top-level node finds its parent (level becomes 1), then that
    // parent's parent 0 names no node, so the answer is 1.
    for (int index = GetNodeIndex(handle); index >= 0 && level <= int(nodes_.size()); ++level) {
        index = GetNodeIndex(nodes_[size_t(index)].parent);
        if (index < 0) {
            return level;
        }
    }
    return level;
}

int CDuiTreeCtrl::FindNodeById(const CString& id) const {
    for (const TreeNode& node : nodes_) {
        if (node.id == id) {
            return node.handle;
        }
    }
    return 0;
}

void CDuiTreeCtrl::ToggleNode(int handle) {
    TreeNode* node = GetNodeInfo(handle);
    // Nodes without children keep their collapsed flag, since there would be nothing to hide.
    if (node != nullptr && HasChildNode(handle)) {
        node->collapsed = !node->collapsed;
        RefreshNodeRows();
    }
}

void CDuiTreeCtrl::ExpandNode(int handle, BOOL expand) {
    if (expand) {
        // Opens every ancestor so the node itself shows; the step count bounds the walk the same
        // way as GetNodeLevel does.
        for (int index = GetNodeIndex(GetParentNode(handle)), steps = 0; index >= 0 && steps < int(nodes_.size());
             index = GetNodeIndex(nodes_[size_t(index)].parent), ++steps) {
            nodes_[size_t(index)].collapsed = FALSE;
        }
    }
    TreeNode* node = GetNodeInfo(handle);
    // Collapsing (expand FALSE) touches only the node itself, never its ancestors.
    if (node != nullptr && HasChildNode(handle)) {
        node->collapsed = !expand;
    }
    RefreshNodeRows();
}

// The node's row of the view counts only the nodes that show (its position in the sequence also
// counts those inside collapsed nodes).
BOOL CDuiTreeCtrl::EnsureVisible(int handle) {
    if (GetNodeIndex(handle) < 0) {
        return FALSE;
    }
    ExpandNode(handle, TRUE);
    return ScrollRowIntoView(GetNodeIndex(handle));
}

// ---- layout ----

// Parents stand before their children, so one walk finds every level; a parent that names no
// node (it was deleted) counts as the top.
std::vector<int> CDuiTreeCtrl::NodeLevels() const {
    // Maps each handle to its level as the walk goes. A node whose parent comes before it finds
    // that parent in the map; for A(level 0), then A1 under A, A1 gets 0 + 1 = 1.
    std::unordered_map<int, int> byHandle;
    std::vector<int> levels(nodes_.size(), 0);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        auto parent = byHandle.find(nodes_[i].parent);
        levels[i] = parent != byHandle.end() ? parent->second + 1 : 0;
        byHandle[nodes_[i].handle] = levels[i];
    }
    return levels;
}

void CDuiTreeCtrl::HideHiddenNodes() {
    // Records per handle whether that node's children are hidden: it is hidden itself, or
    // collapsed.
    std::unordered_map<int, bool> hidesChildren;
    for (TreeNode& node : nodes_) {
        auto parent = hidesChildren.find(node.parent);
        node.hidden = parent != hidesChildren.end() && parent->second;
        hidesChildren[node.handle] = node.hidden || node.collapsed;
        for (TreeSubItem& item : node.items) {
            for (CControlBase* control : item.controls) {
                // Only hides; controls of nodes that show again are not made visible here.
                if (node.hidden && control->GetVisible()) {
                    control->SetControlVisible(FALSE);
                }
            }
        }
    }
}

void CDuiTreeCtrl::LayoutNode(TreeNode& node, int level, int row) {
    const int h = engine_.GetRowHeight();
    // The row spans the control's width minus the scroll bar's.
    node.rect = RowGeometry::RowRect(row, h, rect_.Width() - GetScrollWidth());
    bool button = toggle_.Image() != nullptr && HasChildNode(node.handle);
    // The check box sits after one toggle width per level, plus one more when the node draws a
    // button: level 2 with a 16-wide toggle and a button gives x = 48.
    int x = ToggleWidth() * level + (button ? ToggleWidth() : 0);
    node.checkRect.SetRectEmpty();
    if (node.check != -1 && checkBox_.Image() != nullptr) {
        int dy = RowGeometry::PictureTop(h, checkBox_.Height(), vAlign_ == VALIGN_MIDDLE);
        node.checkRect = CRect(x, node.rect.top + dy, x + checkBox_.FrameWidth(), node.rect.top + dy + checkBox_.Height());
    }
    for (size_t j = 0; j < node.items.size() && j < columns_.size(); ++j) {
        // Cells copy their column's horizontal span; cells past the last column keep their old
        // rectangles.
        node.items[j].rect = CRect(columns_[j].rect.left, node.rect.top, columns_[j].rect.right, node.rect.bottom);
    }
    if (button && !node.items.empty()) {
        // Only the first cell is pushed right past the indent and the button.
        node.items[0].rect.left = (level + 1) * ToggleWidth();
    }
}

// The hover and selected rows stay on the positions in the sequence they named; one that no
// longer shows is dropped.
void CDuiTreeCtrl::RefreshNodeRows() {
    int hover = SequenceOf(engine_.GetHoverRow());
    int pressed = SequenceOf(engine_.GetPressedRow());
    HideHiddenNodes();
    levels_ = NodeLevels();
    visible_.clear();
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (!nodes_[i].hidden) {
            LayoutNode(nodes_[i], levels_[i], int(visible_.size()));
            visible_.push_back(int(i));
        }
    }
    engine_.SetHoverRow(ViewRowOf(hover));
    engine_.SetPressedRow(ViewRowOf(pressed));
    UpdateVerticalBar();
    Repaint();
}

// The vertical scroll bar gets the right edge, one scroll width wide, over the full height.
void CDuiTreeCtrl::SetControlRect(CRect rect) {
    rect_ = rect;
    for (CControlBase* child : controls_) {
        if (child->GetID() == VSCROLL_ID) {
            child->SetRect(CRect(rect.right - GetScrollWidth(), rect.top, rect.right, rect.bottom));
        }
    }
    // Columns are laid out before the rows, because LayoutNode copies the column rectangles into
    // the cells.
    LayoutColumns();
    RefreshNodeRows();
    engine_.SetView(rect.TopLeft(), engine_.GetOffset(), 0);
}

// ---- pointer ----

BOOL CDuiTreeCtrl::PtInNodeToggle(int row, CPoint point) {
    TreeNode* node = NodeOfRow(row);
    if (node == nullptr) {
        return FALSE;
    }
    if (toggle_.Image() != nullptr && HasChildNode(node->handle)) {
        // The button sits one toggle width wide at the node's indent; its rectangle is mapped from
        // row to window coordinates before the test.
        int left = levels_[size_t(SequenceOf(row))] * ToggleWidth();
        CRect button(left, node->rect.top, left + ToggleWidth(), node->rect.bottom);
        if (engine_.RowToWindow(button).PtInRect(point)) {
            return TRUE;
        }
    }
    // Any collapse cell of the row also counts as the toggle, shifted by left-pos like the drawn
    // cells.
    for (const TreeSubItem& item : node->items) {
        CRect cell = engine_.PartToWindow(item.rect);
        cell.OffsetRect(leftPos_, 0);
        if (item.collapse && cell.PtInRect(point)) {
            return TRUE;
        }
    }
    return FALSE;
}

int CDuiTreeCtrl::HitTestSubItem(int row, CPoint point) {
    TreeNode* node = NodeOfRow(row);
    // Returns the position in the node's cell list, or -1 when no row or no cell is under the
    // point.
    for (size_t j = 0; node != nullptr && j < node->items.size(); ++j) {
        CRect cell = engine_.PartToWindow(node->items[j].rect);
        cell.OffsetRect(leftPos_, 0);
        if (cell.PtInRect(point)) {
            return int(j);
        }
    }
    return -1;
}

void CDuiTreeCtrl::TipFor(int row) {
    if (!cellTips_) {
        return;
    }
    // Dereferenced without a check: the row must name a shown node.
    TreeNode& node = *NodeOfRow(row);
    TreeSubItem* item = GetSubItemInfo(node.handle, node.hotPart);
    // A cut title takes precedence over cut content; with neither cut, the tip is cleared.
    if (item != nullptr && item->titleCut) {
        ShowSubItemTip(node.handle, node.hotPart, item->title);
    } else if (item != nullptr && item->contentCut) {
        ShowSubItemTip(node.handle, node.hotPart, item->content);
    } else {
        ClearSubItemTip();
    }
}

void CDuiTreeCtrl::ShowSubItemTip(int handle, int column, const CString& text) {
    // The same cell at the same scroll offset keeps the tip already set, instead of setting it
    // again on every move.
    if (GetNodeIndex(handle) < 0 ||
        (handle == tipHandle_ && column == tipColumn_ && engine_.GetOffset() == tipOffset_)) {
        return;
    }
    TreeSubItem* item = GetSubItemInfo(handle, column);
    if (item != nullptr && (item->titleCut || item->contentCut)) {
        CRect cell = engine_.PartToWindow(item->rect);
        cell.OffsetRect(leftPos_, 0);
        SetTooltip(this, text, cell, TRUE, 0);
    } else {
        ClearTooltip();
    }
    tipHandle_ = handle;
    tipColumn_ = column;
    tipOffset_ = engine_.GetOffset();
}

void CDuiTreeCtrl::ClearSubItemTip() {
    // Without a parent dialog and a host window there is no tooltip to clear, and the remembered
    // cell stays.
    if (GetParentDialog(TRUE) == nullptr && GetDuiHostWnd() == nullptr) {
        return;
    }
    ClearTooltip();
    // Resets the remembered cell, so the next ShowSubItemTip sets a tip even for the same cell.
    tipHandle_ = 0;
    tipColumn_ = -1;
    tipOffset_ = 0;
}

BOOL CDuiTreeCtrl::OnControlMouseMove(UINT, CPoint point) {
    if (nodes_.empty()) {
        return FALSE;
    }
    RowEngine::Moved moved = engine_.Track(point, rect_.PtInRect(point) != FALSE);
    if (moved.changed) {
        Repaint();
    }
    // TRUE only when Track reports a change that is not marked as "stayed".
    return moved.changed && !moved.stayed;
}

// A press on a node's button is not a press on the row: the release expands or collapses it.
BOOL CDuiTreeCtrl::OnControlLButtonDown(UINT, CPoint point) {
    if (nodes_.empty()) {
        return FALSE;
    }
    SetWindowFocus();
    // Uses the hover row when it names a row, otherwise the pressed row.
    int row = engine_.IsRow(engine_.GetHoverRow()) ? engine_.GetHoverRow() : engine_.GetPressedRow();
    if (PtInNodeToggle(row, point)) {
        return FALSE;
    }
    return ReportPress(point, MSG_BUTTON_DOWN);
}

BOOL CDuiTreeCtrl::OnControlLButtonUp(UINT, CPoint point) {
    if (nodes_.empty()) {
        return FALSE;
    }
    int row = engine_.IsRow(engine_.GetHoverRow()) ? engine_.GetHoverRow() : engine_.GetPressedRow();
    if (!engine_.PtInRow(row, point)) {
        return FALSE;
    }
    // A release on a check box is handled before the button test.
    if (ReportCheckRelease(point)) {
        return TRUE;
    }
    if (!PtInNodeToggle(row, point)) {
        return FALSE;
    }
    TreeNode* node = NodeOfRow(row);
    // The toggle here flips collapsed directly, without ToggleNode's check for children.
    node->collapsed = !node->collapsed;
    RefreshNodeRows();
    return TRUE;
}

BOOL CDuiTreeCtrl::OnControlLButtonDblClk(UINT, CPoint point) {
    if (nodes_.empty() || !rect_.PtInRect(point)) {
        return FALSE;
    }
    int row = engine_.RowUnder(point);
    // Presses on the check box or the toggle are not reported as a double click.
    if (row < 0 || engine_.PtInRowCheck(row, point) || PtInNodeToggle(row, point)) {
        return FALSE;
    }
    // wParam carries the node's handle and lParam the cell position, or -1 for no cell.
    SendMessageToParent(MSG_BUTTON_DBLCLK, WPARAM(GetRowHandle(row)), LPARAM(HitTestSubItem(row, point)));
    return TRUE;
}

// A press reported on a cell with a link action queues the action; the panel then passes the
// message on to the tree's own action or handlers.
LRESULT CDuiTreeCtrl::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (id == VSCROLL_ID && msg == MSG_VALUE_CHANGED) {
        Repaint();
    }
    // lParam -1 means the press hit no cell.
    if (id == GetID() && msg == MSG_BUTTON_DOWN && lParam != -1) {
        TreeSubItem* item = GetSubItemInfo(int(wParam), int(lParam));
        if (item != nullptr && !item->linkAction.IsEmpty()) {
            // The action is queued as a button-up message with the same handle and cell position.
            DuiSystem::QueueActionTask(GetID(), MSG_BUTTON_UP, wParam, lParam,
                                       name_, item->linkAction, GetParent(), this);
        }
    }
    return CDuiPanel::OnControlMessage(id, msg, wParam, lParam);
}

// The tree: attributes, columns, nodes and cells from XML and from code, cell controls, and which
// nodes show as rows and where. The pointer over its rows is in DuiTreeCtrlInput.cpp, its drawing
// in DuiTreeCtrlDraw.cpp.
#include "compound/DuiTreeCtrl.h"

#include "compound/RowGeometry.h"
#include "control/DuiScroll.h"
#include "core/DuiSystem.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <shlwapi.h>

CDuiTreeCtrl::CDuiTreeCtrl(HWND owner, CDuiObject* parent) : CRowCtrlBase(owner, parent) {}

CDuiTreeCtrl::~CDuiTreeCtrl() = default;

// Answers to both the tree's own tag and the base tag, so a lookup by either name treats this
// control as a match.
BOOL CDuiTreeCtrl::IsClass(LPCWSTR tag) {
    return SameTagName(tag, L"treectrl") || SameTagName(tag, L"div");
}

// ---- attributes ----

const AttributeTable& CDuiTreeCtrl::Attributes() {
    using namespace Attr;
    typedef CDuiTreeCtrl C;
    // Built once, on the first call, on top of CRowCtrlBase's table, so the base's attribute names
    // are handled as well as these. For wrap, down-row and grid-tip, any nonzero number sets the
    // flag.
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
    // Returns whatever the table's Apply reports for the name, so an unknown name gets the table's
    // answer rather than one made here.
    return Attributes().Apply(*this, name, value, loading);
}

// ---- loading ----

BOOL CDuiTreeCtrl::Load(DuiXmlNode element, BOOL) {
    // The second argument is ignored, and the panel always loads its own children.
    if (!CDuiPanel::Load(element, TRUE)) {
        return FALSE;
    }
    // Columns are read before nodes because the cells that LoadItem makes are sized against
    // columns_. MayMakeElement can end the loop early.
    for (DuiXmlNode column = element.Child(L"column"); column.IsValid() && MayMakeElement(L"column");
         column = column.NextSiblingByName(L"column")) {
        // A missing width gives -1, so the column takes the rest of the tree. A non-numeric width
        // gives StrToIntW's 0.
        CString width = column.Attribute(L"width").Value();
        InsertColumn(-1, ExpandedText(column, L"title"), width.IsEmpty() ? -1 : StrToIntW(width),
                     ParseColor(column.Attribute(L"crtext").Value(), 0));
        // InsertColumn with index -1 always appends, so back() is the column just made.
        columns_.back().counted.Count();
    }
    // Parent handle 0 puts the element's own node children at the top level.
    LoadNodes(0, element);
    return TRUE;
}

// Recursive. Each node is inserted before its cells and its nested nodes are read, so both have a
// valid handle to attach to.
void CDuiTreeCtrl::LoadNodes(int parent, DuiXmlNode element) {
    for (DuiXmlNode child = element.Child(L"node"); child.IsValid() && MayMakeElement(L"node");
         child = child.NextSiblingByName(L"node")) {
        auto text = [&child](LPCWSTR name) { return CString(child.Attribute(name).Value()); };
        TreeNode node;
        node.id = text(L"id");
        CString check = text(L"check");
        // With no check attribute the value is -1, and LayOutNode then gives the row no check box.
        node.check = check.IsEmpty() ? -1 : StrToIntW(check);
        // Only the exact text "1" starts the node collapsed.
        node.collapsed = text(L"collapse") == L"1";
        CString file;
        int index = -1;
        ReadPictureValue(text(L"image"), file, index);
        node.picture.Set(*this, useColourManagement_, file, index);
        ReadPictureValue(text(L"right-img"), file, index);
        node.rightPicture.Set(*this, useColourManagement_, file, index);
        node.SetColours(ParseColor(text(L"crtext"), 0), ParseColor(text(L"crback"), 0));
        node.counted.Count();
        int handle = InsertNodeItem(parent, std::move(node));
        // InsertNodeItem refused the node, so its items and nested nodes are skipped as well.
        if (handle == 0) {
            continue;
        }
        int column = 0;
        for (DuiXmlNode item = child.Child(L"item"); item.IsValid() && MayMakeElement(L"item");
             item = item.NextSiblingByName(L"item")) {
            // Items take columns 0, 1, 2 ... in document order, whatever the number of columns
            // declared.
            LoadItem(handle, column++, item);
        }
        LoadNodes(handle, child);
    }
}

// Sets one cell. collapse="1" takes precedence over a link, and a link over a plain title and
// content.
void CDuiTreeCtrl::LoadItem(int handle, int column, DuiXmlNode item) {
    CString file;
    int index = -1;
    ReadPictureValue(item.Attribute(L"image").Value(), file, index);
    DuiArgb colour = ParseColor(item.Attribute(L"crtext").Value(), 0);
    CString link = ExpandedText(item, L"link");
    if (CString(item.Attribute(L"collapse").Value()) == L"1") {
        // A missing img-count gives 0, which SetSubItemCollapse turns into 6 frames when a file is
        // given.
        SetSubItemCollapse(handle, column, file, StrToIntW(item.Attribute(L"img-count").Value()));
    } else if (!link.IsEmpty()) {
        SetSubItemLink(handle, column, link, ExpandedText(item, L"linkaction"), index, colour, file);
    } else {
        SetSubItem(handle, column, ExpandedText(item, L"title"), ExpandedText(item, L"content"),
                   CString(item.Attribute(L"font-title").Value()) == L"1", index, colour, file);
    }
    // The cell is null if the node was not found. Only a cell that exists is counted and has its
    // controls loaded.
    if (TreeSubItem* cell = FindSubItem(handle, column)) {
        cell->counted.Count();
        LoadCellControls(*cell, item);
    }
}

// ---- columns ----

const TreeColumn* CDuiTreeCtrl::GetColumn(int index) const {
    return index >= 0 && index < int(columns_.size()) ? &columns_[size_t(index)] : nullptr;
}

// Returns TRUE in every case. An index of -1 or past the end appends the column.
BOOL CDuiTreeCtrl::InsertColumn(int index, const CString& title, int width, DuiArgb colour) {
    TreeColumn column;
    column.title = title;
    column.width = width;
    column.colour = colour;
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
    // Example: widths 100 and -1 in a tree 300 wide give the rects (0,0,100,h) and (100,0,300,h),
    // where h is the engine's row height.
    int x = 0;
    for (TreeColumn& column : columns_) {
        int width = column.width != -1 ? column.width : rect_.Width() - x;
        column.rect = CRect(x, 0, x + width, engine_.GetRowHeight());
        x += column.width;
    }
}

// ---- finding nodes ----

CDuiTreeCtrl::Entry* CDuiTreeCtrl::Find(int handle) const {
    // Handle 0 is never stored, so asking for the top level gives null.
    auto found = byHandle_.find(handle);
    return found != byHandle_.end() ? found->second : nullptr;
}

// Positions are numbered again only when a node went in before the end or one went away. The
// order is a copy of the list's own, kept for answers by position; it changes no node.
void CDuiTreeCtrl::EnsureOrder() const {
    if (orderValid_) {
        return;
    }
    order_.clear();
    order_.reserve(nodes_.size());
    for (const Entry& entry : nodes_) {
        const_cast<Entry&>(entry).position = int(order_.size());
        order_.push_back(const_cast<Entry*>(&entry));
    }
    orderValid_ = true;
}

CDuiTreeCtrl::Entry* CDuiTreeCtrl::At(int index) const {
    // The bounds are checked against nodes_.size(). order_ has that same size once EnsureOrder has
    // rebuilt it.
    if (index < 0 || index >= int(nodes_.size())) {
        return nullptr;
    }
    EnsureOrder();
    return order_[size_t(index)];
}

const std::vector<CDuiTreeCtrl::Entry*>* CDuiTreeCtrl::Children(int handle) const {
    auto found = children_.find(handle);
    // An empty vector counts as no children. DeleteNode and children_[...] can leave such vectors
    // behind.
    return found != children_.end() && !found->second.empty() ? &found->second : nullptr;
}

// Children have larger handles than their parents, so the line ends.
CDuiTreeCtrl::Entry* CDuiTreeCtrl::LastDescendant(int parent) const {
    // Example: A has children B and C, and C has child D. The walk goes C then D, so a new child
    // of A goes right after D. The result is null when the parent has no children.
    Entry* last = nullptr;
    for (const std::vector<Entry*>* children = Children(parent); children != nullptr;
         children = Children(last->node.handle)) {
        last = children->back();
    }
    return last;
}

int CDuiTreeCtrl::GetNodeIndex(int handle) const {
    Entry* entry = Find(handle);
    if (entry == nullptr) {
        return -1;
    }
    EnsureOrder();
    return entry->position;
}

TreeNode* CDuiTreeCtrl::GetNodeInfo(int handle) {
    // The tree is laid out first, so the returned node's rect, hidden flag and cells are current.
    LayOutIfChanged();
    Entry* entry = Find(handle);
    return entry != nullptr ? &entry->node : nullptr;
}

RowRecord* CDuiTreeCtrl::RecordAt(int index) {
    Entry* entry = At(index);
    return entry != nullptr ? &entry->node : nullptr;
}

int CDuiTreeCtrl::ViewRowOf(int index) {
    Entry* entry = At(index);
    return entry != nullptr ? entry->viewRow : -1;
}

int CDuiTreeCtrl::RecordInViewRow(int row) {
    // Reads visible_ from the last layout without laying out again; -1 outside it.
    return row >= 0 && row < int(visible_.size()) ? visible_[size_t(row)]->position : -1;
}

bool CDuiTreeCtrl::IsShown(int index) {
    Entry* entry = At(index);
    return entry != nullptr && !entry->node.hidden;
}

int CDuiTreeCtrl::GetVisibleRowCount() {
    LayOutIfChanged();
    return int(visible_.size());
}

int CDuiTreeCtrl::GetRowHandle(int row) {
    LayOutIfChanged();
    // Returns 0, which is never a handle, for a row outside the view.
    return row >= 0 && row < int(visible_.size()) ? visible_[size_t(row)]->node.handle : 0;
}

// ---- nodes ----

int CDuiTreeCtrl::InsertNodeItem(int parent, TreeNode&& node) {
    // Parent 0 is accepted even though Find(0) is null, and makes a top-level node.
    Entry* up = Find(parent);
    if (parent != 0 && up == nullptr) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Tree %s: insert node under %d failed, no such node", name_.GetString(), parent);
        return 0;
    }
    node.parent = parent;
    // Handles start at 1 and only grow, so 0 can mean no node and a handle is never reused.
    node.handle = nextHandle_++;
    // Set here from the parent so that shownCount_ is right before the next layout.
    node.hidden = up != nullptr && (up->node.hidden || up->node.collapsed);
    Entry* after = LastDescendant(parent);
    if (after == nullptr) {
        after = up;
    }
    // With no earlier sibling line and no parent, the node goes to the end. This is the top-level
    // case.
    EntryList::iterator where = after != nullptr ? std::next(after->self) : nodes_.end();
    bool last = where == nodes_.end();
    // std::list keeps element addresses and iterators valid across other inserts and erases.
    // byHandle_, children_, order_ and self all rely on that. self can only be set once the
    // iterator exists.
    EntryList::iterator placed = nodes_.insert(where, Entry{std::move(node), {}, -1, -1, 0});
    Entry& entry = *placed;
    entry.self = placed;
    byHandle_[entry.node.handle] = &entry;
    // The new node stands after every earlier child's line, so appending keeps children_ in
    // display order.
    children_[parent].push_back(&entry);
    // Only an append to an up-to-date order can be numbered in place. Any other insert shifts
    // later positions, so they are renumbered lazily.
    if (last && orderValid_) {
        entry.position = int(order_.size());
        order_.push_back(&entry);
    } else {
        orderValid_ = false;
    }
    shownCount_ += entry.node.hidden ? 0 : 1;
    NodesChanged();
    UpdateVerticalBar();
    return entry.node.handle;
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
    // Cell 0 is made only for a non-empty text. The rest of the node is set by InsertNodeItem.
    if (handle != 0 && !text.IsEmpty()) {
        SetSubItem(handle, 0, text);
    }
    return handle;
}

TreeSubItem* CDuiTreeCtrl::FindSubItem(int handle, int column) {
    Entry* entry = Find(handle);
    return entry != nullptr ? FindCell(entry->node.items, columns_, column) : nullptr;
}

TreeSubItem* CDuiTreeCtrl::GetSubItemInfo(int handle, int column) {
    LayOutIfChanged();
    return FindSubItem(handle, column);
}

TreeSubItem* CDuiTreeCtrl::MakeSubItem(int handle, int column, BOOL titleFont) {
    Entry* entry = Find(handle);
    if (entry == nullptr) {
        return nullptr;
    }
    // Reserving one cell per column can itself move the node's existing cells. This is why callers
    // pass texts by value and SetSubItemInfo copies its record first.
    entry->node.items.reserve(columns_.size());
    return MakeCell(entry->node.items, columns_, entry->node.rect, column, titleFont);
}

BOOL CDuiTreeCtrl::SetSubItem(int handle, int column, CString title, CString content, BOOL titleFont,
                              int imageIndex, DuiArgb colour, CString imageFile) {
    TreeSubItem* item = MakeSubItem(handle, column, titleFont);
    if (item == nullptr) {
        return FALSE;
    }
    SetCellTexts(*item, title, content, colour, imageIndex, imageFile);
    NodesChanged();
    return TRUE;
}

BOOL CDuiTreeCtrl::SetSubItemLink(int handle, int column, CString link, CString linkAction, int imageIndex,
                                  DuiArgb colour, CString imageFile) {
    TreeSubItem* item = MakeSubItem(handle, column, FALSE);
    if (item == nullptr) {
        return FALSE;
    }
    SetCellLinkTexts(*item, link, linkAction, colour, imageIndex, imageFile);
    NodesChanged();
    return TRUE;
}

BOOL CDuiTreeCtrl::SetSubItemCollapse(int handle, int column, CString imageFile, int frameCount) {
    TreeSubItem* item = MakeSubItem(handle, column, FALSE);
    if (item == nullptr) {
        return FALSE;
    }
    // The count is stored as given. Only when a picture file is given is it raised from below 1 to
    // 6.
    item->frameCount = frameCount;
    item->collapse = TRUE;
    if (!imageFile.IsEmpty()) {
        item->frameCount = frameCount < 1 ? 6 : frameCount;
        // The cell's current index is passed back in, so only the file changes.
        item->picture.Set(*this, useColourManagement_, imageFile, item->picture.index);
        // Example: a strip 120 pixels wide with a count of 0 becomes 6 frames of 20, and width
        // then holds the width of one frame.
        item->picture.width /= item->frameCount;
    }
    NodesChanged();
    return TRUE;
}

void CDuiTreeCtrl::SetSubItemInfo(int handle, int column, const TreeSubItem& info) {
    // Copied before the node's cells grow: the record may be one of them.
    TreeSubItem copy;
    copy.title = info.title;
    copy.content = info.content;
    copy.picture.index = info.picture.index;
    // The image is cloned, so the cell owns its own copy whatever becomes of info.
    copy.picture.image.reset(info.picture.image != nullptr ? info.picture.image->Clone() : nullptr);
    copy.picture.width = info.picture.width;
    copy.picture.height = info.picture.height;
    copy.textColour = info.textColour;
    copy.link = info.link;
    copy.linkAction = info.linkAction;
    copy.titleCut = info.titleCut;
    copy.contentCut = info.contentCut;
    copy.titleFont = info.titleFont;
    copy.collapse = info.collapse;
    TreeSubItem* item = MakeSubItem(handle, column, FALSE);
    if (item == nullptr) {
        return;
    }
    item->title = std::move(copy.title);
    item->content = std::move(copy.content);
    item->picture = std::move(copy.picture);
    item->textColour = copy.textColour;
    item->link = std::move(copy.link);
    item->linkAction = std::move(copy.linkAction);
    item->titleCut = copy.titleCut;
    item->contentCut = copy.contentCut;
    item->titleFont = copy.titleFont;
    item->collapse = copy.collapse;
    NodesChanged();
}

BOOL CDuiTreeCtrl::AddSubItemControl(int handle, int column, CControlBase* control) {
    // A missing cell is first made empty. A null control then only makes sure the cell exists.
    if (FindSubItem(handle, column) == nullptr && !SetSubItem(handle, column, L"")) {
        return FALSE;
    }
    if (control == nullptr) {
        return TRUE;
    }
    // Looked up again because the first lookup may have been null before SetSubItem made the cell.
    AttachCellControl(*FindSubItem(handle, column), control);
    Repaint();
    return TRUE;
}

void CDuiTreeCtrl::TakeControls(TreeNode& node, std::vector<CControlBase*>& controls) {
    for (TreeSubItem& item : node.items) {
        controls.insert(controls.end(), item.controls.begin(), item.controls.end());
        // The lists are cleared so that no cell still refers to a control that is being removed.
        item.controls.clear();
    }
}

// The node goes first, then its controls: nothing is left pointing at them.
BOOL CDuiTreeCtrl::DeleteNode(int handle) {
    Entry* entry = Find(handle);
    if (entry == nullptr) {
        return FALSE;
    }
    std::vector<CControlBase*> controls;
    TakeControls(entry->node, controls);
    // Descendants keep their parent handle. Once it names no node, LayOutNodes puts them at level
    // 0. The deleted node's own children_ entry stays.
    std::vector<Entry*>& siblings = children_[entry->node.parent];
    siblings.erase(std::find(siblings.begin(), siblings.end(), entry));
    byHandle_.erase(handle);
    // Erasing through self leaves every other entry's address valid.
    nodes_.erase(entry->self);
    orderValid_ = false;
    RemoveControls(controls);
    // The tree is laid out at once, not deferred, so visible_ no longer holds the erased entry.
    RefreshNodeRows();
    return TRUE;
}

// The hover and selected rows stay the positions they were.
void CDuiTreeCtrl::ClearNodes() {
    std::vector<CControlBase*> controls;
    for (Entry& entry : nodes_) {
        TakeControls(entry.node, controls);
    }
    nodes_.clear();
    byHandle_.clear();
    children_.clear();
    order_.clear();
    // An empty order is up to date. nextHandle_ is not reset, so handles from before are still
    // never reused.
    orderValid_ = true;
    visible_.clear();
    shownCount_ = 0;
    // visible_ is already empty, so no layout is pending.
    layoutChanged_ = false;
    RemoveControls(controls);
    GetScrollVertical()->SetVisible(FALSE);
    Repaint();
}

// Every cell of every node is scanned, because one control may sit in more than one cell.
void CDuiTreeCtrl::DropFromCells(CControlBase* control) {
    for (Entry& entry : nodes_) {
        for (TreeSubItem& item : entry.node.items) {
            DropFromCell(item.controls, control);
        }
    }
}

void CDuiTreeCtrl::SetNodeColor(int handle, DuiArgb colour) {
    // These setters ask for no repaint or layout. The new values are used by whatever draws next.
    if (Entry* entry = Find(handle)) {
        entry->node.textColour = colour;
        entry->node.hasTextColour = TRUE;
    }
}

void CDuiTreeCtrl::SetNodeBackColor(int handle, DuiArgb colour) {
    if (Entry* entry = Find(handle)) {
        entry->node.backColour = colour;
        entry->node.hasBackColour = TRUE;
    }
}

void CDuiTreeCtrl::SetNodeCheck(int handle, int state) {
    if (Entry* entry = Find(handle)) {
        entry->node.check = state;
    }
}

int CDuiTreeCtrl::GetNodeCheck(int handle) const {
    Entry* entry = Find(handle);
    // An unknown handle gives -1, the same answer as a node without a check box.
    return entry != nullptr ? entry->node.check : -1;
}

// ---- relations ----

int CDuiTreeCtrl::GetParentNode(int handle) const {
    Entry* entry = Find(handle);
    // Returns 0 both for a top-level node and for an unknown handle.
    return entry != nullptr ? entry->node.parent : 0;
}

int CDuiTreeCtrl::GetChildNode(int handle) const {
    const std::vector<Entry*>* children = Children(handle);
    // front() is the first child in display order.
    return children != nullptr ? children->front()->node.handle : 0;
}

// Siblings stand in sequence order: the node is found among them by its position.
int CDuiTreeCtrl::Sibling(int handle, int step) const {
    Entry* entry = Find(handle);
    if (entry == nullptr) {
        return 0;
    }
    EnsureOrder();
    // Never null here, because the node itself is in its parent's list.
    const std::vector<Entry*>& siblings = *Children(entry->node.parent);
    // The siblings are in display order, so their positions ascend and a binary search finds the
    // node. Example: siblings at positions 2, 5 and 9, the node at 5, step -1: index 1-1=0, the
    // handle of the node at 2.
    auto at = std::lower_bound(siblings.begin(), siblings.end(), entry->position,
                               [](const Entry* e, int position) { return e->position < position; });
    std::ptrdiff_t next = (at - siblings.begin()) + step;
    return next >= 0 && next < std::ptrdiff_t(siblings.size()) ? siblings[size_t(next)]->node.handle : 0;
}

int CDuiTreeCtrl::GetNextSiblingNode(int handle) const {
    return Sibling(handle, 1);
}

int CDuiTreeCtrl::GetPrevSiblingNode(int handle) const {
    return Sibling(handle, -1);
}

int CDuiTreeCtrl::GetChildNodeCount(int handle) const {
    const std::vector<Entry*>* children = Children(handle);
    return children != nullptr ? int(children->size()) : 0;
}

BOOL CDuiTreeCtrl::HasChildNode(int handle) const {
    return Children(handle) != nullptr;
}

// The walk stops at a parent that names no node, and after as many steps as there are nodes.
int CDuiTreeCtrl::GetNodeLevel(int handle) const {
    int level = 0;
    // The cap of nodes_.size() steps bounds the walk. Example: C under B under A gives 2, a
    // top-level node 0, and an unknown handle 0.
    for (Entry* entry = Find(handle); entry != nullptr && level <= int(nodes_.size()); ++level) {
        entry = Find(entry->node.parent);
        if (entry == nullptr) {
            return level;
        }
    }
    return level;
}

int CDuiTreeCtrl::FindNodeById(const CString& id) const {
    for (const Entry& entry : nodes_) {
        // The first match in display order wins. The search is linear.
        if (entry.node.id == id) {
            return entry.node.handle;
        }
    }
    return 0;
}

void CDuiTreeCtrl::ToggleNode(int handle) {
    Entry* entry = Find(handle);
    // A node without children keeps its flag. Otherwise the rows are laid out at once.
    if (entry != nullptr && HasChildNode(handle)) {
        entry->node.collapsed = !entry->node.collapsed;
        RefreshNodeRows();
    }
}

void CDuiTreeCtrl::ExpandNode(int handle, BOOL expand) {
    // Expanding opens every ancestor, walking up until a parent names no node. Collapsing touches
    // only the node itself.
    if (expand) {
        int steps = 0;
        for (Entry* up = Find(GetParentNode(handle)); up != nullptr && steps < int(nodes_.size());
             up = Find(up->node.parent), ++steps) {
            up->node.collapsed = FALSE;
        }
    }
    Entry* entry = Find(handle);
    if (entry != nullptr && HasChildNode(handle)) {
        entry->node.collapsed = !expand;
    }
    // Runs even when nothing changed, so viewRow and visible_ are always fresh afterwards.
    RefreshNodeRows();
}

// The node's row of the view counts only the nodes that show (its position in the sequence also
// counts those inside collapsed nodes, and scrolling by it would pass the node). The rows in view
// are the view's whole rows from the first, so a row cut by the bottom edge is scrolled to.
BOOL CDuiTreeCtrl::EnsureVisible(int handle) {
    Entry* entry = Find(handle);
    if (entry == nullptr) {
        return FALSE;
    }
    ExpandNode(handle, TRUE);
    // viewRow is current because ExpandNode has just laid the rows out. A negative answer leaves
    // the scroll position as it is.
    int position = RowGeometry::PositionToShowInPage(entry->viewRow, engine_.GetFirstVisible(), ViewHeight(),
                                                     engine_.GetRowHeight());
    if (position >= 0) {
        GetScrollVertical()->SetScrollPosition(position);
        Repaint();
    }
    return TRUE;
}

// ---- layout ----

void CDuiTreeCtrl::NodesChanged() {
    // The layout itself waits for LayOutIfChanged, so many inserts or cell edits lead to a single
    // layout.
    layoutChanged_ = true;
    Repaint();
}

void CDuiTreeCtrl::LayOutIfChanged() {
    if (layoutChanged_) {
        LayOutNodes();
    }
}

// Parents stand before their children, so one walk finds every level and every hidden node; a
// parent that names no node (it was deleted) counts as the top.
void CDuiTreeCtrl::LayOutNodes() {
    EnsureOrder();
    visible_.clear();
    for (Entry* entry : order_) {
        TreeNode& node = entry->node;
        Entry* up = Find(node.parent);
        // A parent precedes its children in order_, so its level and hidden flag are already set
        // in this same walk.
        entry->level = up != nullptr ? up->level + 1 : 0;
        node.hidden = up != nullptr && (up->node.hidden || up->node.collapsed);
        entry->viewRow = node.hidden ? -1 : int(visible_.size());
        if (node.hidden) {
            for (TreeSubItem& item : node.items) {
                for (CControlBase* control : item.controls) {
                    if (control->GetVisible()) {
                        // A hidden node's cell controls are hidden, so they are not left showing
                        // where the row used to be.
                        control->SetControlVisible(FALSE);
                    }
                }
            }
            continue;
        }
        LayOutNode(*entry);
        visible_.push_back(entry);
    }
    // Recomputed from the layout, replacing the running count kept by InsertNodeItem.
    shownCount_ = int(visible_.size());
    layoutChanged_ = false;
}

// A cell's sides are its column's when it was set; layout moves it with its row and makes room
// in cell 0 for the button of a node with children.
void CDuiTreeCtrl::LayOutNode(Entry& entry) {
    TreeNode& node = entry.node;
    const int h = engine_.GetRowHeight();
    // The row spans the tree's width minus the scroll bar, at its view row times the row height.
    node.rect = RowGeometry::RowRect(entry.viewRow, h, rect_.Width() - GetScrollWidth());
    bool button = HasToggle(entry);
    // Example: a toggle frame 16 wide, level 2 and children: x = 16*2 + 16 = 48, and cell 0 starts
    // at (2+1)*16 = 48. Without a toggle image there is no indent at all.
    int x = ToggleWidth() * entry.level + (button ? ToggleWidth() : 0);
    node.checkRect.SetRectEmpty();
    if (node.check != -1 && checkBox_.Image() != nullptr) {
        int dy = RowGeometry::PictureTop(h, checkBox_.Height(), vAlign_ == VALIGN_MIDDLE);
        node.checkRect = CRect(x, node.rect.top + dy, x + checkBox_.FrameWidth(), node.rect.top + dy + checkBox_.Height());
    }
    // Only the top and bottom are set. A cell's left and right keep what they were given when it
    // was made.
    for (TreeSubItem& item : node.items) {
        item.rect.top = node.rect.top;
        item.rect.bottom = node.rect.bottom;
    }
    if (button && !node.items.empty()) {
        node.items[0].rect.left = (entry.level + 1) * ToggleWidth();
    }
}

void CDuiTreeCtrl::RefreshNodeRows() {
    // Unlike NodesChanged, this lays out immediately.
    LayOutNodes();
    UpdateVerticalBar();
    Repaint();
}

// Column rectangles stay as the columns were laid out when they were inserted.
void CDuiTreeCtrl::SetControlRect(CRect rect) {
    rect_ = rect;
    for (CControlBase* child : controls_) {
        // Only the vertical bar is moved, to the right edge with the scroll width.
        if (child->GetID() == VSCROLL_ID) {
            child->SetRect(CRect(rect.right - GetScrollWidth(), rect.top, rect.right, rect.bottom));
        }
    }
    UpdateVerticalBar();
    // Row widths depend on rect_, so the rows are laid out again before the next use.
    NodesChanged();
    engine_.SetView(rect.TopLeft(), engine_.GetOffset(), 0);
}

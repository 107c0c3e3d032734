// The tree under the pointer: rows, buttons, cells and check boxes hit, cell tooltips, presses,
// releases and double clicks reported with node handles, and a pressed cell's link action queued.
// Every entry lays the rows out first when nodes or cells changed since the last layout.
#include "compound/DuiTreeCtrl.h"

#include "core/DuiSystem.h"

namespace {

// A cell's rectangle in window coordinates, "left-pos" further right.
CRect CellInWindow(const RowEngine& engine, const CRect& cell, int leftPos) {
    CRect rect = engine.PartToWindow(cell);
    rect.OffsetRect(leftPos, 0);
    return rect;
}

}  // namespace

BOOL CDuiTreeCtrl::PtInNodeToggle(int index, CPoint point) {
    LayOutIfChanged();
    Entry* entry = At(index);
    if (entry == nullptr || entry->node.hidden) {
        return FALSE;
    }
    const TreeNode& node = entry->node;
    if (HasToggle(*entry)) {
        int left = entry->level * ToggleWidth();
        CRect button(left, node.rect.top, left + ToggleWidth(), node.rect.bottom);
        if (engine_.RowToWindow(button).PtInRect(point)) {
            return TRUE;
        }
    }
    for (const TreeSubItem& item : node.items) {
        if (item.collapse && CellInWindow(engine_, item.rect, leftPos_).PtInRect(point)) {
            return TRUE;
        }
    }
    return FALSE;
}

int CDuiTreeCtrl::HitTestSubItem(int index, CPoint point) {
    LayOutIfChanged();
    Entry* entry = At(index);
    for (size_t j = 0; entry != nullptr && !entry->node.hidden && j < entry->node.items.size(); ++j) {
        if (CellInWindow(engine_, entry->node.items[j].rect, leftPos_).PtInRect(point)) {
            return int(j);
        }
    }
    return -1;
}

void CDuiTreeCtrl::TipFor(int index) {
    if (!cellTips_) {
        return;
    }
    TreeNode& node = At(index)->node;
    TreeSubItem* item = FindSubItem(node.handle, node.hotPart);
    if (item != nullptr && item->titleCut) {
        ShowSubItemTip(node.handle, node.hotPart, item->title);
    } else if (item != nullptr && item->contentCut) {
        ShowSubItemTip(node.handle, node.hotPart, item->content);
    } else {
        ClearSubItemTip();
    }
}

void CDuiTreeCtrl::ShowSubItemTip(int handle, int column, const CString& text) {
    if (Find(handle) == nullptr ||
        (handle == tipHandle_ && column == tipColumn_ && engine_.GetOffset() == tipOffset_)) {
        return;
    }
    TreeSubItem* item = GetSubItemInfo(handle, column);
    if (item != nullptr && (item->titleCut || item->contentCut)) {
        SetTooltip(this, text, CellInWindow(engine_, item->rect, leftPos_), TRUE, 0);
    } else {
        ClearTooltip();
    }
    tipHandle_ = handle;
    tipColumn_ = column;
    tipOffset_ = engine_.GetOffset();
}

void CDuiTreeCtrl::ClearSubItemTip() {
    if (GetParentDialog(TRUE) == nullptr && GetDuiHostWnd() == nullptr) {
        return;
    }
    ClearTooltip();
    tipHandle_ = 0;
    tipColumn_ = -1;
    tipOffset_ = 0;
}

BOOL CDuiTreeCtrl::OnControlMouseMove(UINT, CPoint point) {
    if (nodes_.empty()) {
        return FALSE;
    }
    LayOutIfChanged();
    RowEngine::Moved moved = engine_.Track(point, rect_.PtInRect(point) != FALSE);
    if (moved.changed) {
        Repaint();
    }
    return moved.changed && !moved.stayed;
}

// A press on the button of the hover row's node is not a press on the row: the release expands
// or collapses it. The selected row (never the hover row) reports any press on it, its button
// included.
BOOL CDuiTreeCtrl::OnControlLButtonDown(UINT, CPoint point) {
    if (nodes_.empty()) {
        return FALSE;
    }
    LayOutIfChanged();
    SetWindowFocus();
    int hover = engine_.GetHoverRow();
    if (engine_.IsRow(hover) && PtInNodeToggle(hover, point)) {
        return FALSE;
    }
    return ReportPress(point, MSG_BUTTON_DOWN);
}

BOOL CDuiTreeCtrl::OnControlLButtonUp(UINT, CPoint point) {
    if (nodes_.empty()) {
        return FALSE;
    }
    LayOutIfChanged();
    int index = engine_.IsRow(engine_.GetHoverRow()) ? engine_.GetHoverRow() : engine_.GetPressedRow();
    if (!engine_.PtInRow(index, point)) {
        return FALSE;
    }
    if (ReportCheckRelease(point)) {
        return TRUE;
    }
    if (!PtInNodeToggle(index, point)) {
        return FALSE;
    }
    TreeNode& node = At(index)->node;
    node.collapsed = !node.collapsed;
    RefreshNodeRows();
    return TRUE;
}

BOOL CDuiTreeCtrl::OnControlLButtonDblClk(UINT, CPoint point) {
    if (nodes_.empty() || !rect_.PtInRect(point)) {
        return FALSE;
    }
    LayOutIfChanged();
    int index = engine_.RowUnder(point);
    if (index < 0 || engine_.PtInRowCheck(index, point) || PtInNodeToggle(index, point)) {
        return FALSE;
    }
    SendMessageToParent(MSG_BUTTON_DBLCLK, ReportedRow(index), LPARAM(HitTestSubItem(index, point)));
    return TRUE;
}

// A press reported on a cell with a link action queues the action; the panel then passes the
// message on to the tree's own action or handlers.
LRESULT CDuiTreeCtrl::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (id == VSCROLL_ID && msg == MSG_VALUE_CHANGED) {
        Repaint();
    }
    if (id == GetID() && msg == MSG_BUTTON_DOWN && lParam != -1) {
        TreeSubItem* item = FindSubItem(int(wParam), int(lParam));
        if (item != nullptr && !item->linkAction.IsEmpty()) {
            DuiSystem::QueueActionTask(GetID(), MSG_BUTTON_UP, wParam, lParam, name_, item->linkAction,
                                       GetParent(), this);
        }
    }
    return CDuiPanel::OnControlMessage(id, msg, wParam, lParam);
}

// The list: attributes, rows from XML and from code, layout, and the pointer over rows, links
// and check boxes. Its drawing is in DuiListCtrlDraw.cpp.
#include "compound/DuiListCtrl.h"

#include "compound/RowGeometry.h"
#include "control/DuiScroll.h"
#include "core/DuiSystem.h"

#include <utility>
#include <shlwapi.h>

CDuiListCtrl::CDuiListCtrl(HWND owner, CDuiObject* parent) : CRowCtrlBase(owner, parent) {}

CDuiListCtrl::~CDuiListCtrl() = default;

BOOL CDuiListCtrl::IsClass(LPCWSTR tag) {
    // The list answers to its own tag and to the base tag "div".
    return SameTagName(tag, L"listctrl") || SameTagName(tag, L"div");
}

// ---- attributes ----

const AttributeTable& CDuiListCtrl::Attributes() {
    using namespace Attr;
    typedef CDuiListCtrl C;
    // The table extends the base table, so all its attributes still apply; each number here is
    // read as a flag, with any value other than 0 meaning on.
    static const AttributeTable table(CRowCtrlBase::Attributes(), {
        {L"wrap",     Number, [](C& c, int n) { c.wrap_ = n != 0; }},
        {L"down-row", Number, [](C& c, int n) { c.engine_.SetDownRow(n != 0); }},
        {L"row-tip",  Number, [](C& c, int n) { c.rowTips_ = n != 0; }},
    });
    return table;
}

HRESULT CDuiListCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// ---- loading ----

BOOL CDuiListCtrl::Load(DuiXmlNode element, BOOL) {
    // The panel is always loaded with its sub controls, whatever the second argument asks.
    if (!CDuiPanel::Load(element, TRUE)) {
        return FALSE;
    }
    // Only "row" children are read, and reading stops as soon as MayMakeElement refuses another
    // row.
    for (DuiXmlNode row = element.Child(L"row"); row.IsValid() && MayMakeElement(L"row");
         row = row.NextSiblingByName(L"row")) {
        LoadRow(row);
    }
    // Each row was already laid out as it was added; this pass lays out the whole list once more.
    LayoutRows();
    return TRUE;
}

void CDuiListCtrl::LoadRow(DuiXmlNode row) {
    auto text = [&row](LPCWSTR name) { return CString(row.Attribute(name).Value()); };
    DuiSystem* system = DuiSystem::Instance();
    CString title = text(L"title");
    CString content = text(L"content");
    if (system != nullptr) {
        // Only the title and content have string references expanded, and only when the system
        // instance exists.
        system->ExpandStringRefs(title);
        system->ExpandStringRefs(content);
    }
    CString check = text(L"check");
    CString imageFile, rightFile;
    int image = -1, right = -1;
    // A picture value fills either a file or an index, the other keeping its -1 or empty default.
    ReadPictureValue(text(L"image"), imageFile, image);
    ReadPictureValue(text(L"right-img"), rightFile, right);
    // Index -1 appends. An empty check attribute gives -1, otherwise StrToIntW reads it; both
    // colours default to 0 when missing.
    int index = AddRow(-1, text(L"id"), title, content, text(L"time"), image, ParseColor(text(L"crtext"), 0),
                       imageFile, right, rightFile, text(L"link1"), text(L"linkaction1"), text(L"link2"),
                       text(L"linkaction2"), check.IsEmpty() ? -1 : StrToIntW(check), ParseColor(text(L"crback"), 0));
    if (RowRecord* made = RecordAt(index)) {
        // Only rows made from XML are counted here; rows added by code are not.
        made->counted.Count();
    }
}

// ---- rows ----

int CDuiListCtrl::AddRow(int index, const CString& id, const CString& title, const CString& content,
                         const CString& time, int imageIndex, DuiArgb textColour, const CString& imageFile,
                         int rightImageIndex, const CString& rightImageFile, const CString& link1,
                         const CString& linkAction1, const CString& link2, const CString& linkAction2,
                         int check, DuiArgb backColour) {
    ListRowRecord row;
    row.id = id;
    row.title = title;
    row.content = content;
    row.time = time;
    row.check = check;
    // Both pictures are set with the control's colour-management flag.
    row.picture.Set(*this, useColourManagement_, imageFile, imageIndex);
    row.rightPicture.Set(*this, useColourManagement_, rightImageFile, rightImageIndex);
    row.SetColours(textColour, backColour);
    row.link[0] = link1;
    row.linkAction[0] = linkAction1;
    row.link[1] = link2;
    row.linkAction[1] = linkAction2;
    return AddRowRecord(index, std::move(row));
}

int CDuiListCtrl::AddRowShort(int index, const CString& title, int check, DuiArgb textColour, int imageIndex,
                              const CString& link1, const CString& linkAction1, const CString& link2,
                              const CString& linkAction2, DuiArgb backColour) {
    // The short form leaves the id, content, time and both picture files empty and sets no right
    // picture.
    return AddRow(index, L"", title, L"", L"", imageIndex, textColour, L"", -1, L"", link1, linkAction1, link2,
                  linkAction2, check, backColour);
}

int CDuiListCtrl::AddRowRecord(int index, ListRowRecord&& row) {
    if (!row.content.IsEmpty()) {
        // Any row with content turns the list into two-line mode; removing that row does not turn
        // it back.
        singleLine_ = FALSE;
    }
    // A negative or too large index appends: with 5 rows, index 9 becomes 5.
    if (index < 0 || index >= int(rows_.size())) {
        index = int(rows_.size());
    }
    rows_.insert(rows_.begin() + index, std::move(row));
    // Only the new row and those after it are laid out, since their positions shifted; inserting
    // at 2 among 5 rows lays out rows 2 to 5.
    LayoutRowsFrom(size_t(index));
    Repaint();
    return index;
}

BOOL CDuiListCtrl::RemoveRow(int index) {
    if (!engine_.IsRow(index)) {
        return FALSE;
    }
    rows_.erase(rows_.begin() + index);
    LayoutRowsFrom(size_t(index));
    Repaint();
    return TRUE;
}

void CDuiListCtrl::RemoveAllRows() {
    // The bar is hidden directly, and no layout pass runs since no rows remain.
    rows_.clear();
    GetScrollVertical()->SetVisible(FALSE);
    Repaint();
}

ListRowRecord* CDuiListCtrl::GetRow(int index) {
    return engine_.IsRow(index) ? &rows_[size_t(index)] : nullptr;
}

// ---- layout ----

void CDuiListCtrl::LayoutRows() {
    LayoutRowsFrom(0);
}

void CDuiListCtrl::LayoutRowsFrom(size_t index) {
    int width = RowWidth();
    for (size_t i = index; i < rows_.size(); ++i) {
        ListRowRecord& row = rows_[i];
        // Each row's rectangle follows from its index, the row height and the width less the
        // vertical bar.
        row.rect = RowGeometry::RowRect(int(i), engine_.GetRowHeight(), width);
        // The check-box and link rectangles are emptied so hit tests miss them until the next
        // paint writes them again.
        row.checkRect.SetRectEmpty();
        row.linkRect[0].SetRectEmpty();
        row.linkRect[1].SetRectEmpty();
    }
    UpdateVerticalBar();
}

// Check-box and link rectangles keep what the last paint wrote.
void CDuiListCtrl::SetControlRect(CRect rect) {
    rect_ = rect;
    for (CControlBase* child : controls_) {
        // Only the vertical bar child is moved, to a strip of the scroll width along the right
        // edge.
        if (child->GetID() == VSCROLL_ID) {
            child->SetRect(CRect(rect.right - GetScrollWidth(), rect.top, rect.right, rect.bottom));
        }
    }
    int width = RowWidth();
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].rect = RowGeometry::RowRect(int(i), engine_.GetRowHeight(), width);
    }
    UpdateVerticalBar();
    // The view keeps the engine's current vertical offset; the horizontal offset is always 0 in
    // the list.
    engine_.SetView(rect.TopLeft(), engine_.GetOffset(), 0);
}

// ---- pointer ----

int CDuiListCtrl::GetLinkAtPoint(CPoint point, int row) {
    if (!engine_.IsRow(row)) {
        return -1;
    }
    for (int link = 0; link < 2; ++link) {
        // Link rectangles are kept in content coordinates and are turned into window coordinates
        // before the test.
        if (engine_.RowToWindow(rows_[size_t(row)].linkRect[link]).PtInRect(point)) {
            return link;
        }
    }
    return -1;
}

void CDuiListCtrl::TipFor(int index) {
    if (!rowTips_) {
        return;
    }
    const ListRowRecord& row = rows_[size_t(index)];
    // The title's overflow wins over the content's; when neither is cut, any open tip is hidden.
    if (row.titleCut) {
        ShowRowTip(index, row.title);
    } else if (row.contentCut) {
        ShowRowTip(index, row.content);
    } else {
        HideRowTip();
    }
}

void CDuiListCtrl::ShowRowTip(int index, const CString& text) {
    // The same row at the same scroll offset is not shown again, so moving within a row does not
    // reopen its tip.
    if (!engine_.IsRow(index) || (index == tipRow_ && engine_.GetOffset() == tipOffset_)) {
        return;
    }
    const ListRowRecord& row = rows_[size_t(index)];
    // The tooltip appears only when a text is cut, but the row and offset are recorded in either
    // case.
    if (row.titleCut || row.contentCut) {
        SetTooltip(this, text, engine_.RowToWindow(row.rect), TRUE, 0);
    }
    tipRow_ = index;
    tipOffset_ = engine_.GetOffset();
}

void CDuiListCtrl::HideRowTip() {
    // With no parent dialog and no host window, nothing is cleared and the tip state stays as it
    // was.
    if (GetParentDialog(TRUE) == nullptr && GetDuiHostWnd() == nullptr) {
        return;
    }
    ClearTooltip();
    tipRow_ = -1;
    tipOffset_ = 0;
}

BOOL CDuiListCtrl::OnControlMouseMove(UINT, CPoint point) {
    if (rows_.empty()) {
        return FALSE;
    }
    // The engine tracks hover and the pressed row; a repaint follows any change, and the move
    // counts as handled only when the pointer left its previous part.
    RowEngine::Moved moved = engine_.Track(point, rect_.PtInRect(point) != FALSE);
    if (moved.changed) {
        Repaint();
    }
    return moved.changed && !moved.stayed;
}

BOOL CDuiListCtrl::OnControlLButtonDown(UINT, CPoint point) {
    if (rows_.empty()) {
        return FALSE;
    }
    // The window takes focus before the press is reported.
    SetWindowFocus();
    return ReportPress(point, MSG_BUTTON_DOWN);
}

BOOL CDuiListCtrl::OnControlLButtonUp(UINT, CPoint point) {
    return !rows_.empty() && ReportCheckRelease(point);
}

// The check box is not left out: a double click on it reports the row too.
BOOL CDuiListCtrl::OnControlLButtonDblClk(UINT, CPoint point) {
    if (rows_.empty() || !rect_.PtInRect(point)) {
        return FALSE;
    }
    // A double click anywhere on a row, the check box included, reports that row with -1 as its
    // link.
    int row = engine_.RowUnder(point);
    if (row < 0) {
        return FALSE;
    }
    SendMessageToParent(MSG_BUTTON_DBLCLK, WPARAM(row), -1);
    return TRUE;
}

// A press reported on a link with an action queues the action; the panel then passes the
// message on to the list's own action or handlers.
LRESULT CDuiListCtrl::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A move of the vertical bar repaints the rows.
    if (id == VSCROLL_ID && msg == MSG_VALUE_CHANGED) {
        Repaint();
    }
    int row = int(wParam);
    // lParam carries the link under the press, so only 0 or 1 may index linkAction; the row is
    // checked before the lookup.
    if (id == GetID() && msg == MSG_BUTTON_DOWN && (lParam == 0 || lParam == 1) && engine_.IsRow(row)) {
        const CString& action = rows_[size_t(row)].linkAction[lParam];
        if (!action.IsEmpty()) {
            // The queued task is sent as a button-up message carrying the same row and link.
            DuiSystem::QueueActionTask(GetID(), MSG_BUTTON_UP, wParam, lParam,
                                       name_, action, GetParent(), this);
        }
    }
    // The message always goes on to the panel, queued action or not.
    return CDuiPanel::OnControlMessage(id, msg, wParam, lParam);
}

// The list: attributes, rows from XML and from code, layout, and the pointer over rows, links
// and check boxes. Its drawing is in DuiListCtrlDraw.cpp.
#include "compound/DuiListCtrl.h"

#include "compound/RowGeometry.h"
#include "control/DuiScroll.h"
#include "core/DuiSystem.h"

#include <utility>
#include <shlwapi.h>

// The title face starts as the system's default face, or stays empty when there is no system
// instance; the title size and style keep their initial values until a font-title attribute sets
// them.
CDuiListCtrl::CDuiListCtrl(HWND owner, CDuiObject* parent) : CDuiPanel(owner, parent) {
    DuiSystem* system = DuiSystem::Instance();
    titleFace_ = system != nullptr ? system->GetDefaultFontFace(L"") : CString();
    dblClk_ = 1;
}

CDuiListCtrl::~CDuiListCtrl() = default;

BOOL CDuiListCtrl::IsClass(LPCWSTR tag) {
    return lstrcmpW(tag, L"listctrl") == 0 || lstrcmpW(tag, L"div") == 0;
}

// ---- attributes ----

const AttributeTable& CDuiListCtrl::Attributes() {
    using namespace Attr;
    typedef CDuiListCtrl C;
    // The table is static, so it is built once from the panel's table plus these entries and
    // shared by every list. A colour left at 0 counts as unset for hover, pressed, row hover fill
    // and separator in PaintRow. Raw entries return their setter's HRESULT.
    static const AttributeTable table(CDuiPanel::Attributes(), {
        {L"img-sep",        Raw,    [](C& c, const CString& v, BOOL l) { return c.separator_.Set(v, c.useColourManagement_, l); }},
        {L"img-check",      Raw,    [](C& c, const CString& v, BOOL l) { return c.checkBox_.Set(v, c.useColourManagement_, l); }},
        {L"font-title",     Raw,    [](C& c, const CString& v, BOOL l) { return c.SetTitleFont(v, l); }},
        {L"crtext",         Color,  [](C& c, DuiArgb v) { c.textColour_ = v; }},
        {L"crhover",        Color,  [](C& c, DuiArgb v) { c.hoverColour_ = v; }},
        {L"crpush",         Color,  [](C& c, DuiArgb v) { c.pressedColour_ = v; }},
        {L"crtitle",        Color,  [](C& c, DuiArgb v) { c.titleColour_ = v; }},
        {L"crsep",          Color,  [](C& c, DuiArgb v) { c.separatorColour_ = v; }},
        {L"crrowhover",     Color,  [](C& c, DuiArgb v) { c.hoverFill_ = v; }},
        {L"row-height",     Number, [](C& c, int n) { return c.engine_.SetRowHeight(n); }},
        {L"wrap",           Number, [](C& c, int n) { c.wrap_ = n != 0; }},
        {L"down-row",       Number, [](C& c, int n) { c.engine_.SetDownRow(n != 0); }},
        {L"bk-transparent", Number, [](C& c, int n) { c.transparency_ = n; }},
        {L"row-tip",        Number, [](C& c, int n) { c.rowTips_ = n != 0; }},
    });
    return table;
}

HRESULT CDuiListCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// An empty name, a missing system instance or an unknown font returns E_FAIL and leaves the title
// font as it was. On success it returns 1 while loading and 0 otherwise, the same convention the
// rich edit's image attributes use.
HRESULT CDuiListCtrl::SetTitleFont(const CString& name, BOOL loading) {
    DuiSystem* system = DuiSystem::Instance();
    DuiFontInfo font;
    if (name.IsEmpty() || system == nullptr || !system->GetFont(name, font)) {
        return E_FAIL;
    }
    titleFace_ = font.strFont;
    titleSize_ = font.nFontSize;
    titleStyle_ = font.nFontStyle;
    return loading ? 1 : 0;
}

// ---- loading ----

BOOL CDuiListCtrl::Load(DuiXmlNode element, BOOL) {
    // The panel always loads with TRUE, whatever the second argument. Each row child goes through
    // AddRow, which lays out from its own index. The final LayoutRows then lays out every row once
    // more.
    if (!CDuiPanel::Load(element, TRUE)) {
        return FALSE;
    }
    for (DuiXmlNode row = element.Child(L"row"); row.IsValid(); row = row.NextSiblingByName(L"row")) {
        LoadRow(row);
    }
    LayoutRows();
    return TRUE;
}

void CDuiListCtrl::LoadRow(DuiXmlNode row) {
    // Only the title and content get string references expanded; the other attributes pass as
    // written. A missing check attribute gives -1, which draws no check box. A crtext or crback of
    // 0, or one that is absent, leaves the row on the list's colours.
    auto text = [&row](LPCWSTR name) { return CString(row.Attribute(name).Value()); };
    DuiSystem* system = DuiSystem::Instance();
    CString title = text(L"title");
    CString content = text(L"content");
    if (system != nullptr) {
        system->ExpandStringRefs(title);
        system->ExpandStringRefs(content);
    }
    CString check = text(L"check");
    CString imageFile, rightFile;
    int image = -1, right = -1;
    ReadPictureValue(text(L"image"), imageFile, image);
    ReadPictureValue(text(L"right-img"), rightFile, right);
    AddRow(-1, text(L"id"), title, content, text(L"time"), image, ParseColor(text(L"crtext"), 0), imageFile,
           right, rightFile, text(L"link1"), text(L"linkaction1"), text(L"link2"), text(L"linkaction2"),
           check.IsEmpty() ? -1 : StrToIntW(check), ParseColor(text(L"crback"), 0));
}

// ---- rows ----

int CDuiListCtrl::AddRow(int index, const CString& id, const CString& title, const CString& content,
                         const CString& time, int imageIndex, DuiArgb textColour, const CString& imageFile,
                         int rightImageIndex, const CString& rightImageFile, const CString& link1,
                         const CString& linkAction1, const CString& link2, const CString& linkAction2,
                         int check, DuiArgb backColour) {
    // A text or back colour of 0 means the row has none, so hasTextColour or hasBackColour stays
    // false. Link 0 and link 1 each pair a text with an action that OnControlMessage queues.
    ListRowRecord row;
    row.id = id;
    row.title = title;
    row.content = content;
    row.time = time;
    row.check = check;
    row.picture.Set(*this, useColourManagement_, imageFile, imageIndex);
    row.rightPicture.Set(*this, useColourManagement_, rightImageFile, rightImageIndex);
    row.hasTextColour = textColour != 0;
    if (row.hasTextColour) {
        row.textColour = textColour;
    }
    row.hasBackColour = backColour != 0;
    if (row.hasBackColour) {
        row.backColour = backColour;
    }
    row.link[0] = link1;
    row.linkAction[0] = linkAction1;
    row.link[1] = link2;
    row.linkAction[1] = linkAction2;
    return AddRowRecord(index, std::move(row));
}

int CDuiListCtrl::AddRowShort(int index, const CString& title, int check, DuiArgb textColour, int imageIndex,
                              const CString& link1, const CString& linkAction1, const CString& link2,
                              const CString& linkAction2, DuiArgb backColour) {
    // This adds a row with no id, content, time or right picture. Because the content is empty,
    // the row never turns the list into two-line rows.
    return AddRow(index, L"", title, L"", L"", imageIndex, textColour, L"", -1, L"", link1, linkAction1, link2,
                  linkAction2, check, backColour);
}

int CDuiListCtrl::AddRowRecord(int index, ListRowRecord&& row) {
    // Any row with content makes every row two-line, with the title in the top half and the
    // content below. Removing that row does not set singleLine_ back.
    if (!row.content.IsEmpty()) {
        singleLine_ = FALSE;
    }
    // An index that is negative or past the end appends. With 5 rows, both -1 and 9 become 5. The
    // returned value is the index the row really took.
    if (index < 0 || index >= int(rows_.size())) {
        index = int(rows_.size());
    }
    rows_.insert(rows_.begin() + index, std::move(row));
    // Rows from the insertion point on have moved down, so only those are laid out again.
    LayoutRowsFrom(size_t(index));
    Repaint();
    return index;
}

BOOL CDuiListCtrl::RemoveRow(int index) {
    if (!engine_.IsRow(index)) {
        return FALSE;
    }
    // The rows after the removed one shift up, so they are laid out again from the same index.
    rows_.erase(rows_.begin() + index);
    LayoutRowsFrom(size_t(index));
    Repaint();
    return TRUE;
}

void CDuiListCtrl::RemoveAllRows() {
    // The scroll bar is hidden directly instead of going through UpdateScrollBar, because there
    // are no rows left to lay out.
    rows_.clear();
    GetScrollVertical()->SetVisible(FALSE);
    Repaint();
}

ListRowRecord* CDuiListCtrl::GetRow(int index) {
    // The pointer points into rows_, so any later AddRow or RemoveRow insert or erase may leave it
    // dangling.
    return engine_.IsRow(index) ? &rows_[size_t(index)] : nullptr;
}

void CDuiListCtrl::SetRowTextColor(int index, DuiArgb colour) {
    if (ListRowRecord* row = GetRow(index)) {
        // Unlike AddRow, a colour of 0 here still sets the flag, so the text is drawn in colour 0.
        // No repaint happens; the change shows at the next paint. SetRowBackColor and
        // SetRowChecked behave the same way.
        row->textColour = colour;
        row->hasTextColour = TRUE;
    }
}

void CDuiListCtrl::SetRowBackColor(int index, DuiArgb colour) {
    if (ListRowRecord* row = GetRow(index)) {
        row->backColour = colour;
        row->hasBackColour = TRUE;
    }
}

void CDuiListCtrl::SetRowChecked(int index, int state) {
    if (ListRowRecord* row = GetRow(index)) {
        // A state of -1 hides the row's check box, because PaintRow draws the box only when check
        // is not -1.
        row->check = state;
    }
}

int CDuiListCtrl::GetRowCheck(int index) {
    ListRowRecord* row = GetRow(index);
    // An invalid index returns -1, the same value as a row without a check box.
    return row != nullptr ? row->check : -1;
}

BOOL CDuiListCtrl::ScrollRowIntoView(int index) {
    // PositionToShow gives a negative value when the row is already in view. Nothing scrolls in
    // that case, and the method returns TRUE either way.
    int position = RowGeometry::PositionToShow(index, engine_.GetFirstVisible(), engine_.GetLastVisible(),
                                               rect_.Height(), engine_.GetRowHeight());
    if (position >= 0) {
        GetScrollVertical()->SetScrollPosition(position);
        Repaint();
    }
    return TRUE;
}

// ---- layout ----

void CDuiListCtrl::LayoutRows() {
    LayoutRowsFrom(0);
}

void CDuiListCtrl::LayoutRowsFrom(size_t index) {
    int width = RowWidth();
    for (size_t i = index; i < rows_.size(); ++i) {
        ListRowRecord& row = rows_[i];
        // Check-box and link rectangles are emptied here because only PaintRow fills them. Until
        // the next paint, these rows have no hit areas for links or the check box. Rows before
        // index keep theirs.
        row.rect = RowGeometry::RowRect(int(i), engine_.GetRowHeight(), width);
        row.checkRect.SetRectEmpty();
        row.linkRect[0].SetRectEmpty();
        row.linkRect[1].SetRectEmpty();
    }
    UpdateScrollBar();
}

void CDuiListCtrl::UpdateScrollBar() {
    int content = RowGeometry::ContentHeight(int(rows_.size()), engine_.GetRowHeight());
    // The bar appears only when the rows' total height exceeds the view. Its range is always set
    // to that total.
    GetScrollVertical()->SetControlVisible(rect_.Height() < content);
    GetScrollVertical()->SetScrollRange(content);
}

// Check-box and link rectangles keep what the last paint wrote.
void CDuiListCtrl::SetControlRect(CRect rect) {
    // The base panel's SetControlRect is not called. The vertical scroll child is placed along the
    // right edge, GetScrollWidth wide, and every row rectangle is rebuilt for the new width. The
    // view keeps its current scroll offset.
    rect_ = rect;
    for (CControlBase* child : controls_) {
        if (child->GetID() == VSCROLL_ID) {
            child->SetRect(CRect(rect.right - GetScrollWidth(), rect.top, rect.right, rect.bottom));
        }
    }
    int width = RowWidth();
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].rect = RowGeometry::RowRect(int(i), engine_.GetRowHeight(), width);
    }
    UpdateScrollBar();
    engine_.SetView(rect.TopLeft(), engine_.GetOffset(), 0);
}

// ---- pointer ----

int CDuiListCtrl::GetLinkAtPoint(CPoint point, int row) {
    // Link rectangles are stored in content coordinates, and RowToWindow maps them to the window.
    // Link 0 is tested before link 1. The method returns -1 for an invalid row, or when the point
    // hits neither link; an empty rectangle from before the first paint never matches.
    if (!engine_.IsRow(row)) {
        return -1;
    }
    for (int link = 0; link < 2; ++link) {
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
    // The index must be a valid row, since rows_ is indexed without a check. A cut title takes
    // priority over cut content. The cut flags come from the last paint.
    const ListRowRecord& row = rows_[size_t(index)];
    if (row.titleCut) {
        ShowRowTip(index, row.title);
    } else if (row.contentCut) {
        ShowRowTip(index, row.content);
    } else {
        HideRowTip();
    }
}

void CDuiListCtrl::ShowRowTip(int index, const CString& text) {
    // When the same row is asked for again at the same scroll offset, nothing changes, so the
    // tooltip is not set again on every mouse move. The row and offset are recorded even when
    // nothing was cut and no tip was shown.
    if (!engine_.IsRow(index) || (index == tipRow_ && engine_.GetOffset() == tipOffset_)) {
        return;
    }
    const ListRowRecord& row = rows_[size_t(index)];
    if (row.titleCut || row.contentCut) {
        SetTooltip(this, text, engine_.RowToWindow(row.rect), TRUE, 0);
    }
    tipRow_ = index;
    tipOffset_ = engine_.GetOffset();
}

void CDuiListCtrl::HideRowTip() {
    // With neither a parent dialog nor a host window, the method returns before ClearTooltip and
    // leaves tipRow_ and tipOffset_ as they were.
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
    // Track also receives whether the point is inside the list. The list repaints on any change,
    // but reports the move as handled only when something changed and the engine's result is not
    // marked as stayed.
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
    // Focus is taken even when the press then misses every row. The part is sent as lParam, and
    // OnControlMessage reads parts 0 and 1 as link indexes.
    SetWindowFocus();
    RowEngine::Pressed pressed = engine_.Press(point);
    if (pressed.row < 0) {
        return FALSE;
    }
    SendMessageToParent(MSG_BUTTON_DOWN, WPARAM(pressed.row), LPARAM(pressed.part));
    if (pressed.repaint) {
        Repaint();
    }
    return TRUE;
}

BOOL CDuiListCtrl::OnControlLButtonUp(UINT, CPoint point) {
    if (rows_.empty()) {
        return FALSE;
    }
    int row = engine_.Release(point);
    if (row < 0) {
        return FALSE;
    }
    // The parent receives the row's check state as it stands after Release.
    SendMessageToParent(MSG_CHECK, WPARAM(row), LPARAM(rows_[size_t(row)].check));
    Repaint();
    return TRUE;
}

// The check box is not left out: a double click on it reports the row too.
BOOL CDuiListCtrl::OnControlLButtonDblClk(UINT, CPoint point) {
    // Unlike a press, this sends -1 as the part, so OnControlMessage never queues a link action
    // for it.
    if (rows_.empty() || !rect_.PtInRect(point)) {
        return FALSE;
    }
    int row = engine_.RowUnder(point);
    if (row < 0) {
        return FALSE;
    }
    SendMessageToParent(MSG_BUTTON_DBLCLK, WPARAM(row), -1);
    return TRUE;
}

BOOL CDuiListCtrl::OnControlScroll(BOOL, UINT down, CPoint) {
    // When the rows fit in the view there is nothing to scroll, and the wheel event is left
    // unhandled. Otherwise each notch moves one row, forward when down is non-zero.
    if (rect_.Height() >= RowGeometry::ContentHeight(int(rows_.size()), engine_.GetRowHeight())) {
        return FALSE;
    }
    if (GetScrollVertical()->ScrollByRows(down != 0 ? 1 : -1)) {
        Repaint();
    }
    return TRUE;
}

// A press reported on a link with an action queues the action; the panel then passes the
// message on to the list's own action or handlers.
LRESULT CDuiListCtrl::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Moving the scroll bar changes which rows are in view, so the list repaints.
    if (id == VSCROLL_ID && msg == MSG_VALUE_CHANGED) {
        Repaint();
    }
    int row = int(wParam);
    // Only the list's own button-down with part 0 or 1 on a valid row qualifies, which also keeps
    // the linkAction index in range. The action is queued as MSG_BUTTON_UP with the same wParam
    // and lParam. The message is passed on to the panel in every case.
    if (id == GetID() && msg == MSG_BUTTON_DOWN && (lParam == 0 || lParam == 1) && engine_.IsRow(row)) {
        const CString& action = rows_[size_t(row)].linkAction[lParam];
        if (!action.IsEmpty()) {
            DuiSystem::QueueActionTask(GetID(), MSG_BUTTON_UP, wParam, lParam, name_, action, GetParent());
        }
    }
    return CDuiPanel::OnControlMessage(id, msg, wParam, lParam);
}

// The row controls' shared attributes, row operations and reports.
#include "compound/RowCtrlBase.h"

#include "compound/RowGeometry.h"
#include "control/DuiScroll.h"
#include "control/PositionText.h"
#include "core/DuiSystem.h"

#include <algorithm>

// A zero colour clears its flag and leaves the stored colour as it was. For example,
// SetColours(0xFFFF0000, 0) sets the text colour with its flag, while backColour keeps its old
// value and hasBackColour becomes FALSE.
void RowRecord::SetColours(DuiArgb text, DuiArgb back) {
    hasTextColour = text != 0;
    if (hasTextColour) {
        textColour = text;
    }
    hasBackColour = back != 0;
    if (hasBackColour) {
        backColour = back;
    }
}

CRowCtrlBase::CRowCtrlBase(HWND owner, CDuiObject* parent) : CDuiPanel(owner, parent) {
    // Without a DuiSystem instance the title face starts empty until a "font-title" attribute sets
    // it.
    DuiSystem* system = DuiSystem::Instance();
    titleFace_ = system != nullptr ? system->GetDefaultFontFace(L"") : CString();
    dblClk_ = 1;
}

// ---- attributes ----

CString CRowCtrlBase::ExpandedText(DuiXmlNode node, LPCWSTR name) {
    CString text = node.Attribute(name).Value();
    // Without a DuiSystem instance the attribute's text comes back as written, with its string
    // references unexpanded.
    if (DuiSystem* system = DuiSystem::Instance()) {
        system->ExpandStringRefs(text);
    }
    return text;
}

const AttributeTable& CRowCtrlBase::Attributes() {
    using namespace Attr;
    typedef CRowCtrlBase C;
    // A function-local static: the table is built once, on the first call, from the panel's table
    // plus these entries. The Raw and row-height entries pass their setter's HRESULT back, while
    // the colour entries and bk-transparent only assign.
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
        {L"bk-transparent", Number, [](C& c, int n) { c.transparency_ = n; }},
    });
    return table;
}

HRESULT CRowCtrlBase::SetTitleFont(const CString& name, BOOL loading) {
    DuiSystem* system = DuiSystem::Instance();
    DuiFontInfo font;
    // The three fields change only after the lookup succeeds, so an empty or unknown name keeps
    // the previous face, size and style.
    if (name.IsEmpty() || system == nullptr || !system->GetFont(name, font)) {
        return E_FAIL;
    }
    titleFace_ = font.strFont;
    titleSize_ = font.nFontSize;
    titleStyle_ = font.nFontStyle;
    return loading ? 1 : 0;
}

// ---- rows ----

BOOL CRowCtrlBase::PtInRow(int index, CPoint point) {
    // The records' places are brought up to date first, so the engine tests against current rows;
    // a tree may not have laid its nodes out since its last change.
    PrepareRows();
    return engine_.PtInRow(index, point);
}

BOOL CRowCtrlBase::PtInRowCheck(int index, CPoint point) {
    PrepareRows();
    return engine_.PtInRowCheck(index, point);
}

void CRowCtrlBase::SetRowTextColor(int index, DuiArgb colour) {
    if (RowRecord* row = RecordAt(index)) {
        row->textColour = colour;
        row->hasTextColour = TRUE;
    }
}

void CRowCtrlBase::SetRowBackColor(int index, DuiArgb colour) {
    if (RowRecord* row = RecordAt(index)) {
        row->backColour = colour;
        row->hasBackColour = TRUE;
    }
}

void CRowCtrlBase::SetRowChecked(int index, int state) {
    if (RowRecord* row = RecordAt(index)) {
        row->check = state;
    }
}

int CRowCtrlBase::GetRowCheck(int index) {
    RowRecord* row = RecordAt(index);
    return row != nullptr ? row->check : -1;
}

BOOL CRowCtrlBase::ScrollRowIntoView(int index) {
    PrepareRows();
    // A negative position leaves both the bar and the paint alone; the method returns TRUE either
    // way.
    int position = RowGeometry::PositionToShow(ViewRowOf(index), engine_.GetFirstVisible(),
                                               engine_.GetLastVisible(), ViewHeight(), engine_.GetRowHeight());
    if (position >= 0) {
        GetScrollVertical()->SetScrollPosition(position);
        Repaint();
    }
    return TRUE;
}

void CRowCtrlBase::Repaint() {
    // A paint is already pending and the cache is not valid, so nothing more is asked for.
    if (repaintAsked_ && !cacheValid_) {
        return;
    }
    // The flag is set only when the control is visible and has a parent. Otherwise it stays FALSE,
    // and every later ask goes on to UpdateControl.
    repaintAsked_ = visible_ && GetParent() != nullptr;
    UpdateControl(TRUE, FALSE);
}

void CRowCtrlBase::UpdateVerticalBar() {
    // The bar is shown only when the view is shorter than the rows. It gets the full content
    // height as its range either way.
    int content = RowGeometry::ContentHeight(ViewRowCount(), engine_.GetRowHeight());
    GetScrollVertical()->SetControlVisible(ViewHeight() < content);
    GetScrollVertical()->SetScrollRange(content);
}

// ---- input ----

BOOL CRowCtrlBase::OnControlScroll(BOOL, UINT down, CPoint) {
    PrepareRows();
    // FALSE when every row fits the view, so the wheel is not taken here.
    if (ViewHeight() >= RowGeometry::ContentHeight(ViewRowCount(), engine_.GetRowHeight())) {
        return FALSE;
    }
    // One row per wheel notch in the notch's direction. The repaint happens only when ScrollByRows
    // reports a move, yet the wheel counts as handled even at either end.
    if (GetScrollVertical()->ScrollByRows(down != 0 ? 1 : -1)) {
        Repaint();
    }
    return TRUE;
}

void CRowCtrlBase::ForgetChild(CControlBase* child) {
    // The pointer leaves both lists and the subclass's cells before the base forgets the child, so
    // no list here still names it afterwards.
    DropFromCell(cellControls_, child);
    DropFromCell(shownCells_, child);
    DropFromCells(child);
    CDuiPanel::ForgetChild(child);
}

BOOL CRowCtrlBase::ReportPress(CPoint point, UINT msg) {
    RowEngine::Pressed pressed = engine_.Press(point);
    // A negative row means the press hit no row, or hit its check box, and nothing is sent.
    if (pressed.row < 0) {
        return FALSE;
    }
    // The row is named through ReportedRow (a tree sends its node's handle), and the part of the
    // row pressed goes as lParam.
    SendMessageToParent(msg, ReportedRow(pressed.row), LPARAM(pressed.part));
    if (pressed.repaint) {
        Repaint();
    }
    return TRUE;
}

BOOL CRowCtrlBase::ReportCheckRelease(CPoint point) {
    int row = engine_.Release(point);
    if (row < 0) {
        return FALSE;
    }
    // The check state is read after Release, so lParam carries the new state.
    SendMessageToParent(MSG_CHECK, ReportedRow(row), LPARAM(RowAt(row).check));
    Repaint();
    return TRUE;
}

// ---- cells ----

void CRowCtrlBase::SetCellTexts(RowCell& cell, const CString& title, const CString& content, DuiArgb colour,
                                int imageIndex, const CString& imageFile) {
    cell.title = title;
    cell.content = content;
    cell.textColour = colour;
    cell.picture.Set(*this, useColourManagement_, imageFile, imageIndex);
}

void CRowCtrlBase::SetCellLinkTexts(RowCell& cell, const CString& link, const CString& action, DuiArgb colour,
                                    int imageIndex, const CString& imageFile) {
    cell.link = link;
    cell.linkAction = action;
    cell.textColour = colour;
    cell.picture.Set(*this, useColourManagement_, imageFile, imageIndex);
}

void CRowCtrlBase::RemoveControls(const std::vector<CControlBase*>& controls) {
    for (CControlBase* control : controls) {
        RemoveControl(control);
    }
}

void CRowCtrlBase::AttachCellControl(RowCell& cell, CControlBase* control) {
    // The control is held in three lists: controls_, the cell's own list and cellControls_. It
    // stays hidden until PlaceCellControls finds it inside the area.
    control->SetParent(this);
    control->SetVisible(FALSE);
    controls_.push_back(control);
    cell.controls.push_back(control);
    cellControls_.push_back(control);
}

void CRowCtrlBase::LoadCellControls(RowCell& cell, DuiXmlNode item) {
    for (DuiXmlNode element = item.FirstChild(); element.IsValid(); element = element.NextSibling()) {
        CControlBase* control = CreateControlByName(element.Name());
        // Children whose element name makes no control are skipped without error.
        if (control == nullptr) {
            continue;
        }
        control->Load(element, TRUE);
        control->SetControlVisible(FALSE);
        controls_.push_back(control);
        cell.controls.push_back(control);
        cellControls_.push_back(control);
    }
}

DuiArgb CRowCtrlBase::CellTextColour(DuiArgb cellColour, BOOL hasOwn, DuiArgb own, bool hover,
                                     bool pressed) const {
    // Each override applies only when non-zero. For example, with hover TRUE, hoverColour_ 0,
    // pressed FALSE, a cell colour of 0 and no own colour, the result falls through to
    // textColour_.
    if (hover && hoverColour_ != 0) {
        return hoverColour_;
    }
    if (pressed && pressedColour_ != 0) {
        return pressedColour_;
    }
    if (cellColour != 0) {
        return cellColour;
    }
    return hasOwn ? own : textColour_;
}

DuiArgb CRowCtrlBase::LinkTextColour(DuiArgb cellColour, bool hot) const {
    // Unlike the cell text, a hot link takes hoverColour_ even when it is 0.
    if (hot) {
        return hoverColour_;
    }
    return cellColour != 0 ? cellColour : textColour_;
}

void CRowCtrlBase::PlaceCellControls(const std::vector<CControlBase*>& controls, CRect reference,
                                     const CellArea& area, std::vector<CControlBase*>& shown) {
    for (CControlBase* control : controls) {
        DuiPositionItem items[MAX_POSITION_ITEMS];
        int count = ParsePositionText(control->GetPosStr(), items);
        CRect placed = control->GetRect();
        // The control is moved only when its "pos" parses, evaluates and gives a different
        // rectangle. Otherwise it keeps its current rectangle, which the visibility test below
        // uses.
        if (count > 0 && EvaluatePositionText(items, count, reference, control->GetWidth(), control->GetHeight(),
                                              placed) &&
            placed != control->GetRect()) {
            control->SetControlRect(placed);
        }
        BOOL show = FALSE;
        if (area.verticalOnly) {
            // Only top and bottom are compared here, so a control wider than the area still shows.
            show = placed.top >= area.area.top && placed.bottom <= area.area.bottom;
        } else {
            CRect inside;
            inside.IntersectRect(&placed, &area.area);
            // The control shows only when its intersection with the area is the whole control. For
            // example, area (0,0,100,100) and placed (90,10,110,30) intersect in (90,10,100,30),
            // which differs from placed, so the control is hidden.
            show = !placed.IsRectEmpty() && inside == placed;
        }
        // Visibility is set only on a change, so an unchanged control gets no extra
        // SetControlVisible call.
        if (show != control->GetVisible()) {
            control->SetControlVisible(show);
        }
        if (show) {
            shown.push_back(control);
        }
    }
}

void CRowCtrlBase::KeepShownCellControls(std::vector<CControlBase*>&& shown) {
    // The list is replaced whole, not merged; controls from the previous paint that are not in it
    // lose their place.
    shownCells_ = std::move(shown);
}

void CRowCtrlBase::HideCellControlsOutOfView() {
    // By index: a control hidden here may take others out of the list.
    for (size_t i = 0; i < cellControls_.size(); ++i) {
        CControlBase* control = cellControls_[i];
        // Each visible cell control is looked up linearly in shownCells_, so the walk costs cell
        // controls times shown controls.
        if (control->GetVisible() &&
            std::find(shownCells_.begin(), shownCells_.end(), control) == shownCells_.end()) {
            control->SetControlVisible(FALSE);
        }
    }
}

void CRowCtrlBase::DropFromCell(std::vector<CControlBase*>& controls, CControlBase* control) {
    // Erase-remove takes out every occurrence of the control, not just the first.
    controls.erase(std::remove(controls.begin(), controls.end(), control), controls.end());
}

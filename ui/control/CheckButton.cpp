// The check box and the radio button: six looks in the paint cache, mouse and key toggles, and
// the radio groups.
#include "control/CheckButton.h"
#include "control/CacheCanvas.h"

#include "core/DuiDraw.h"
#include "core/TextExtent.h"
#include "control/ColorEntry.h"
#include "control/ImageStrip.h"
#include "control/LookCells.h"
#include "control/LookState.h"
#include "control/TextDrawing.h"

#include <algorithm>
#include <vector>

using namespace ControlLooks;

// ---- the shared toggle ----

CToggleButton::CToggleButton(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {
    tabStop_ = 1;
    vAlign_ = VALIGN_MIDDLE;
    SetImageCount(CELL_COUNT);
}

const AttributeTable& CToggleButton::Attributes() {
    using namespace Attr;
    typedef CToggleButton C;
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"check",     Text,           [](C& c, const CString& v) { c.SetCheck(v == L"true"); }, RefuseEmpty},
        ColorEntry(L"crtext", &C::textColour_),
        {L"showfocus", PositiveOrTrue, [](C& c, bool on) { c.showFocus_ = on; }},
    });
    return table;
}

HRESULT CToggleButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

BOOL CToggleButton::ShowState(int state) {
    return ChangeShownState(*this, state_, state);
}

void CToggleButton::DrawControl(CDC& dc, const CRect&) {
    if (!cacheValid_ && PrepareCells(*this, dc, rect_, CELL_COUNT)) {
        CacheCanvas canvas(*this);
        DrawCells(canvas, rect_.Width(), rect_.Height());
    }
    ShowCell(*this, dc, rect_, state_);
}

void CToggleButton::DrawCells(CacheCanvas& canvas, int cx, int cy) {
    CSize frame = GetFrameSize();
    if (image_ != nullptr && frame.cx > 0 && frame.cy > 0) {
        Gdiplus::Graphics& graphics = canvas.Graphics();
        for (int i = 0; i < CELL_COUNT; ++i) {
            CRect source = FrameRect(frame, std::min(i, frameCount_ - 1));
            graphics.DrawImage(image_, Gdiplus::Rect(i * cx, (cy - frame.cy) / 2, frame.cx, frame.cy),
                               source.left, source.top, frame.cx, frame.cy, Gdiplus::UnitPixel);
        }
    }
    TitleCells cells;
    cells.count = CELL_COUNT;
    cells.cx = cx;
    cells.cy = cy;
    cells.left = frame.cx + 3;
    cells.greyCells = 1u << 3 | 1u << 5;   // disabled, disabled and checked
    cells.colour = textColour_;
    CRect title = DrawTitleCells(canvas, *this, title_, cells);
    if (title_.IsEmpty() || !focus_ || !showFocus_) {
        return;
    }
    // The mark surrounds the box image and the title.
    for (int i = 0; i < CELL_COUNT; ++i) {
        DrawFocusRect(canvas.Graphics(), i * cx + title.left - cells.left, title.top, cells.left + title.Width() + 3,
                      title.Height());
    }
}

void CToggleButton::SetControlDisable(BOOL disable) {
    if (BOOL(disabled_) == disable) {
        return;
    }
    disabled_ = disable;
    state_ = disable ? (checked_ ? 5 : 3) : RestingState();
    UpdateControl(FALSE);
}

BOOL CToggleButton::SetControlFocus(BOOL focus) {
    CControlBaseFont::SetControlFocus(focus);
    return FollowFocus(*this, focus_, focus);
}

// ---- mouse and keys ----

BOOL CToggleButton::OnControlMouseMove(UINT, CPoint point) {
    if (disabled_ || pressed_) {
        return FALSE;
    }
    return ShowState(rect_.PtInRect(point) ? HoverState() : RestingState());
}

BOOL CToggleButton::OnControlLButtonDown(UINT, CPoint point) {
    if (disabled_ || !rect_.PtInRect(point)) {
        return FALSE;
    }
    pressed_ = 1;
    if (!focus_) {
        focus_ = 1;   // Space toggles the control pressed last
        UpdateControl(TRUE);
    }
    ShowState(HoverState());
    return TRUE;
}

// The new state is set and shown before message 2 goes: a handler reads the new check.
BOOL CToggleButton::OnControlLButtonUp(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    BOOL click = pressed_ && rect_.PtInRect(point);
    pressed_ = 0;
    if (!click) {
        return ShowState(rect_.PtInRect(point) ? HoverState() : RestingState());
    }
    Clicked();
    ShowState(HoverState());
    SendMessageToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}

// A toggle from the keyboard is reported like a click, so that a handler that keeps the state
// from message 2 sees what the screen shows.
BOOL CToggleButton::OnControlKeyDown(UINT key, UINT, UINT modifier) {
    BOOL shortcut = shortcutKey_ != 0 && key == shortcutKey_ && modifier == shortcutModifier_;
    BOOL space = focus_ && key == VK_SPACE && modifier == 0;
    if (!shortcut && !space) {
        return FALSE;
    }
    if (ToggledByKey()) {
        SendMessageToParent(MSG_BUTTON_UP, 0, 0);
    }
    return TRUE;
}

// ---- the check box ----

CCheckButton::CCheckButton(HWND owner, CDuiObject* parent) : CToggleButton(owner, parent) {}

BOOL CCheckButton::SetCheck(BOOL check) {
    if (disabled_) {
        return checked_;
    }
    BOOL changed = BOOL(checked_) != (check != FALSE);
    checked_ = check != FALSE;
    state_ = RestingState();
    if (changed) {
        UpdateControl(FALSE);
    }
    return checked_;
}

void CCheckButton::Clicked() {
    checked_ = !checked_;
}

BOOL CCheckButton::ToggledByKey() {
    BOOL before = checked_;
    return SetCheck(!checked_) != before;
}

// ---- the radio button ----

CDuiRadioButton::CDuiRadioButton(HWND owner, CDuiObject* parent) : CToggleButton(owner, parent) {}

CDuiRadioButton::~CDuiRadioButton() = default;

const AttributeTable& CDuiRadioButton::Attributes() {
    using namespace Attr;
    typedef CDuiRadioButton C;
    static const AttributeTable table(CToggleButton::Attributes(), {
        {L"group", StringRef, [](C& c, const CString& v) { c.group_ = v; }},
        {L"value", StringRef, [](C& c, const CString& v) { c.value_ = v; }},
    });
    return table;
}

HRESULT CDuiRadioButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// The group is the radio buttons of the same name in the list that holds this one: a dialog's
// frame and body, or a control's children and its background children, are different lists.
void CDuiRadioButton::UncheckGroup() {
    std::vector<CControlBase*>* list = GetSiblingList();
    if (list == nullptr) {
        return;
    }
    for (CControlBase* control : std::vector<CControlBase*>(*list)) {
        CDuiRadioButton* other = dynamic_cast<CDuiRadioButton*>(control);
        if (other == nullptr || other == this || other->group_ != group_) {
            continue;
        }
        if (other->IsControlVisible() && !other->disabled_ && (other->checked_ || other->state_ != 0)) {
            other->checked_ = 0;
            other->state_ = 0;
            other->UpdateControl(FALSE);
        }
    }
}

// A radio checked by its element could not reach its group while it was loaded (it was in no
// list yet): it does now, so of the members checked by their elements the last one loaded wins.
void CDuiRadioButton::OnPlacedInList() {
    if (checked_ && !disabled_) {
        UncheckGroup();
    }
}

BOOL CDuiRadioButton::SetCheck(BOOL check) {
    if (disabled_) {
        return checked_;
    }
    BOOL changed = BOOL(checked_) != (check != FALSE);
    if (changed) {
        UncheckGroup();
    }
    checked_ = check != FALSE;
    state_ = RestingState();
    if (changed) {
        UpdateControl(FALSE);
    }
    return checked_;
}

// A click on a checked radio button settles its group too: a member checked while this one was
// disabled or hidden goes back to unchecked.
void CDuiRadioButton::Clicked() {
    checked_ = 1;
    UncheckGroup();
}

BOOL CDuiRadioButton::ToggledByKey() {
    if (disabled_) {
        return FALSE;
    }
    BOOL before = checked_;
    checked_ = 1;
    state_ = RestingState();
    if (!before) {
        UncheckGroup();
        UpdateControl(FALSE);
    }
    return !before;
}

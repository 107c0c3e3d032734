// Menu entries: attributes, the cells of their looks, the mouse, check and radio state, and the
// sub-menu opened beside the entry.
#include "control/MenuItem.h"

#include "control/LookCells.h"
#include "control/LookState.h"
#include "control/MenuHost.h"
#include "control/TextDrawing.h"

namespace {

// The title colours that DrawCellTitle picks for each cell.
const DuiArgb kTitleGrey = 0xFE808080;
const DuiArgb kTitleWhite = 0xFEFFFFFF;
const DuiArgb kTitleDark = 0xFE383838;
// The gap, in pixels, between a sub-menu arrow and the right edge of its cell.
const int kArrowMargin = 6;

}  // namespace

CMenuItem::CMenuItem(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {
    // Titles default to the row's vertical middle, which DrawCellTitle reads back through
    // GetGDIVAlign.
    vAlign_ = VALIGN_MIDDLE;
}

CMenuItem::CMenuItem(HWND owner, CDuiObject* parent, UINT id, CRect rect, const CString& title,
                     int left, BOOL checkEntry, BOOL visible)
    : CControlBaseFont(owner, parent, id, rect, title, visible), checkEntry_(checkEntry), left_(left) {
    vAlign_ = VALIGN_MIDDLE;
}

BOOL CMenuItem::IsClass(LPCWSTR classTag) {
    return SameTagName(classTag, L"menuitem");
}

LPCWSTR CMenuItem::GetClassTag() {
    return L"menuitem";
}

LPCWSTR CMenuItem::GetBaseClassTag() {
    return nullptr;
}

// ---- attributes and loading ----

const AttributeTable& CMenuItem::Attributes() {
    using namespace Attr;
    typedef CMenuItem C;
    // Extends the font control's table. SetCheck ignores "check" on an entry that "select" has not
    // yet made a check entry.
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"select",    Number,    [](C& c, int n) { c.checkEntry_ = n != 0; }},
        {L"separator", Number,    [](C& c, int n) { c.separator_ = n != 0; }},
        {L"menu",      StringRef, [](C& c, const CString& v) { c.menuName_ = v; }},
        {L"check",     Text,      [](C& c, const CString& v) { c.SetCheckText(v); },
                                  AnswerLoading | RefuseEmpty},
        {L"group",     StringRef, [](C& c, const CString& v) { c.group_ = v; }},
        {L"value",     StringRef, [](C& c, const CString& v) { c.value_ = v; }},
        {L"crhover",   Color,     [](C& c, DuiArgb colour) { c.hoverColour_ = colour; }},
    });
    return table;
}

HRESULT CMenuItem::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

BOOL CMenuItem::SetCheckText(const CString& text) {
    // Only the exact text "true" checks; any other text unchecks. The answer is TRUE whatever
    // SetCheck did.
    SetCheck(text == L"true");
    return TRUE;
}

BOOL CMenuItem::Load(DuiXmlNode element, BOOL loadSubControl) {
    BOOL loaded = CControlBaseFont::Load(element, loadSubControl);
    // Any child node marks the entry as owning a sub-menu; the children themselves are not read
    // here.
    if (element.FirstChild().IsValid()) {
        hasSubMenu_ = TRUE;
    }
    CMenuHost* menu = GetParentMenu();
    // The base Load has already applied the entry's attributes when the other menu's entries are
    // appended.
    if (menu != nullptr && !menuName_.IsEmpty()) {
        // The entry stands for the entries of another menu XML; it does not show itself.
        menu->IncludeMenuXml(menuName_);
        return FALSE;
    }
    return loaded;
}

// ---- check and radio state ----

BOOL CMenuItem::SetCheck(BOOL check) {
    if (!checkEntry_) {
        return FALSE;
    }
    // While disabled, the flag cannot change and its current value is returned.
    if (disabled_) {
        return checked_;
    }
    // Both sides are reduced to 0 or 1 before comparing, so SetCheck(2) on a checked entry counts
    // as no change.
    BOOL changed = BOOL(checked_) != BOOL(check != FALSE);
    checked_ = check != FALSE;
    // The state drops any hover to the resting cell (2 when checked, 0 otherwise) even when the
    // flag did not change; a repaint is asked for only on a change.
    state_ = RestingState();
    if (changed) {
        if (!group_.IsEmpty()) {
            UncheckGroup();
        }
        // FALSE keeps the paint cache, since every cell is already in it, and only another cell is
        // shown.
        UpdateControl(FALSE);
    }
    return checked_;
}

void CMenuItem::UncheckGroup() {
    std::vector<CControlBase*>* siblings = GetSiblingList();
    if (siblings == nullptr) {
        return;
    }
    // The loop runs over a copy of the list, so the list may change during the repaints without
    // disturbing it.
    for (CControlBase* control : std::vector<CControlBase*>(*siblings)) {
        CMenuItem* item = dynamic_cast<CMenuItem*>(control);
        if (item != nullptr && item != this && item->GetVisible() && !item->GetDisable() &&
            item->group_ == group_ && (item->checked_ || item->state_ != NORMAL)) {
            item->checked_ = FALSE;
            item->state_ = NORMAL;
            item->UpdateControl(FALSE);
        }
    }
}

// An entry checked by its element could not reach its group while it was loaded (it was in no
// list yet): it does now, so of the entries checked by their elements the last one loaded wins.
void CMenuItem::OnPlacedInList() {
    if (checked_ && !disabled_ && !group_.IsEmpty()) {
        UncheckGroup();
    }
}

void CMenuItem::SetControlDisable(BOOL disable) {
    if (BOOL(disabled_) == disable) {
        return;
    }
    disabled_ = disable;
    // Disabling picks cell 5 when checked and 3 otherwise. Enabling returns to the resting cell,
    // so a hover shown before is lost.
    state_ = disable ? (checked_ ? DISABLED_CHECKED : DISABLED) : RestingState();
    // The disabled cells are already in the cache, so invalidating is enough for the next paint to
    // pick the new cell.
    InvalidateRect(&rect_);
}

// ---- the tree and the sub-menu ----

CMenuHost* CMenuItem::GetParentMenu() {
    // Starts above the entry and may cross popups and dialogs, unlike LayoutMenu, which looks only
    // at the direct parent.
    return CMenuHost::Above(GetParent());
}

void CMenuItem::GiveMenuAutoCloseBack() {
    if (CMenuHost* menu = GetParentMenu()) {
        menu->TakeBackActivation();
    }
}

// The menu opens it; the sub-menu is this entry's open popup while it lives (the control base
// posts it WM_CLOSE when the entry goes first).
void CMenuItem::ShowSubMenu() {
    CMenuHost* container = GetParentMenu();
    // Does nothing while a sub-menu is open, when the entry owns none, or when no menu holds the
    // entry.
    if (GetOpenPopup() != nullptr || !hasSubMenu_ || container == nullptr) {
        return;
    }
    container->OpenSubMenu(*this);
}

// ---- mouse ----

BOOL CMenuItem::ShowState(int state) {
    // redraw is left FALSE: each state is a cell already in the cache, so only the shown cell
    // changes.
    return ControlLooks::ChangeShownState(*this, state_, state);
}

BOOL CMenuItem::OnControlMouseMove(UINT, CPoint point) {
    // While the button is held, moves are ignored so the pressed cell stays until the release.
    if (disabled_ || pressed_) {
        return FALSE;
    }
    if (rect_.PtInRect(point)) {
        // Only plain entries open their sub-menu on hover; the answer tells whether the shown cell
        // changed, not whether a sub-menu opened.
        BOOL changed = ShowState(checkEntry_ ? HoverState() : HOVER);
        if (!checkEntry_) {
            ShowSubMenu();
        }
        return changed;
    }
    CMenuHost* container = GetParentMenu();
    // An open sub-menu closes only when the pointer reaches another entry of the same menu. Moving
    // into the sub-menu or off every entry (GetItemAt gives null) leaves it open.
    if (GetOpenPopup() != nullptr && container != nullptr) {
        CMenuItem* other = container->GetItemAt(point);
        if (other != nullptr && other != this) {
            ClosePopup();
            container->TakeBackActivation();
        }
    }
    return ShowState(RestingState());
}

BOOL CMenuItem::OnControlLButtonDown(UINT, CPoint point) {
    if (disabled_ || !rect_.PtInRect(point)) {
        return FALSE;
    }
    pressed_ = TRUE;
    if (checkEntry_) {
        ShowState(HoverState());
        // The flag is sent as it was before the click, because it changes only on the release.
        SendMessageToParent(MSG_CHECK, checked_, 1);
    } else {
        ShowState(PRESSED);
        SendMessageToParent(MSG_BUTTON_DOWN, 0, 0);
    }
    return TRUE;
}

BOOL CMenuItem::OnControlLButtonUp(UINT, CPoint point) {
    if (disabled_) {
        pressed_ = FALSE;
        return FALSE;
    }
    // Only a release that follows a press on this entry toggles it; a button pressed elsewhere and
    // released here changes nothing.
    BOOL wasPressed = pressed_;
    pressed_ = FALSE;
    if (!rect_.PtInRect(point)) {
        // Releasing outside an entry that owns a sub-menu hands auto-close back to its menu.
        if (hasSubMenu_) {
            GiveMenuAutoCloseBack();
        }
        return ShowState(RestingState());
    }
    if (checkEntry_) {
        if (wasPressed) {
            // A group entry is always checked by a click, never unchecked, and then clears the
            // rest of its group; an entry with no group toggles.
            if (!group_.IsEmpty()) {
                checked_ = TRUE;
                UncheckGroup();
            } else {
                checked_ = !checked_;
            }
        }
        ShowState(HoverState());
        return TRUE;
    }
    // MSG_BUTTON_UP goes out only when the entry still showed the pressed cell, and only after the
    // hover cell is shown.
    BOOL click = state_ == PRESSED;
    ShowState(HOVER);
    if (click) {
        SendMessageToParent(MSG_BUTTON_UP, 0, 0);
    }
    return TRUE;
}

// ---- drawing ----

CMenuHost* CMenuItem::LayoutMenu() {
    return dynamic_cast<CMenuHost*>(GetParent());
}

int CMenuItem::CellCount() const {
    // One cell per State value the entry can show: a separator has 1, a check entry 6 (0 .. 5), a
    // plain entry 4 (0 .. 3).
    return separator_ ? 1 : checkEntry_ ? 6 : 4;
}

void CMenuItem::DrawControl(CDC& dc, const CRect&) {
    int cx = rect_.Width();
    int cy = rect_.Height();
    if (cx <= 0 || cy <= 0) {
        return;
    }
    int cells = CellCount();
    // The cache is remade when marked stale or when its size no longer matches cells × width: a
    // plain 200 × 24 entry needs 800 × 24.
    if (!cacheValid_ || cacheWidth_ != cells * cx || cacheHeight_ != cy) {
        // The background under the entry is copied into every cell first, and RenderCells then
        // draws each look over it.
        if (!ControlLooks::PrepareCells(*this, dc, rect_, cells)) {
            return;
        }
        RenderCells(cx, cy);
    }
    // A separator has one look whatever the mouse did to it.
    ControlLooks::ShowCell(*this, dc, rect_, (separator_ || state_ >= cells) ? 0 : state_);
}

// The menu's pictures are asked for once per rendering and used only during it. A separator takes
// none.
void CMenuItem::RenderCells(int cx, int cy) {
    // The pictures are asked of the direct parent only, and only when the parent is a menu.
    CMenuHost* menu = separator_ ? nullptr : LayoutMenu();
    Gdiplus::Image* rowHover = menu != nullptr ? menu->GetRowHoverImage() : nullptr;
    Gdiplus::Image* arrow = menu != nullptr ? menu->GetPopupArrowImage() : nullptr;
    int cells = CellCount();
    Gdiplus::Graphics graphics(cacheDC_.GetSafeHdc());
    for (int i = 0; i < cells; ++i) {
        // The lit cells are 1 and 4 (hovered) and, on a plain entry only, 2 (pressed); on a check
        // entry cell 2 is checked but not hovered.
        BOOL highlight = !separator_ && (i == 1 || i == 4 || (i == 2 && !checkEntry_));
        if (highlight) {
            // The highlight spans the cell's full height, inset by frameWidth_ at each side.
            Gdiplus::Rect area(i * cx + frameWidth_, 0, cx - 2 * frameWidth_, cy);
            if (rowHover != nullptr) {
                // The whole hover picture is stretched to fill the inset area.
                graphics.DrawImage(rowHover, area, 0, 0, int(rowHover->GetWidth()),
                                   int(rowHover->GetHeight()), Gdiplus::UnitPixel);
            } else {
                Gdiplus::SolidBrush brush{Gdiplus::Color(hoverColour_)};
                graphics.FillRectangle(&brush, area);
            }
        }
        DrawCellImage(graphics, i, cx, cy, arrow);
        DrawCellTitle(graphics, i, cx, cy);
    }
}

// The strip is cut by the kind of entry, whatever order the attributes came in.
void CMenuItem::DrawCellImage(Gdiplus::Graphics& graphics, int cell, int cx, int cy, Gdiplus::Image* arrow) {
    if (image_ != nullptr) {
        int width = int(image_->GetWidth());
        int height = int(image_->GetHeight());
        if (separator_) {
            // The texture is shifted by the same amount as the line, so that the image's top row
            // lands on the line's top. For cy 9 and a 1-pixel image, both sit at y 4.
            Gdiplus::TextureBrush texture(image_);
            texture.TranslateTransform(0, Gdiplus::REAL((cy - height) / 2));
            graphics.FillRectangle(&texture, cell * cx, (cy - height) / 2, cx - 2 * frameWidth_, height);
        } else if (hasSubMenu_ && arrow == nullptr) {
            // With no arrow lent by the menu, image_ itself is cut into two arrow frames: even
            // cells take the first frame and odd cells the second, right-aligned kArrowMargin from
            // the cell's edge.
            int frameWidth = width / 2;
            graphics.DrawImage(image_, Gdiplus::Rect((cell + 1) * cx - frameWidth - kArrowMargin,
                                                     (cy - height) / 2, frameWidth, height),
                               (cell % 2) * frameWidth, 0, frameWidth, height, Gdiplus::UnitPixel);
        } else {
            // A check entry's strip has one frame per cell (6); other entries use frameCount_, at
            // least 1, and cells past the last frame show frame 0.
            int frames = checkEntry_ ? 6 : (frameCount_ < 1 ? 1 : frameCount_);
            int frameWidth = width / frames;
            int frame = cell < frames ? cell : 0;
            // The icon is centred in the left column: with left_ 30 and 16-pixel frames it starts
            // 7 pixels into the cell, and it is centred vertically the same way.
            graphics.DrawImage(image_, Gdiplus::Rect(cell * cx + (left_ - frameWidth) / 2,
                                                     (cy - height) / 2, frameWidth, height),
                               frame * frameWidth, 0, frameWidth, height, Gdiplus::UnitPixel);
        }
    }
    // The menu's arrow is drawn as well as any icon, on the same even and odd cell rule.
    if (hasSubMenu_ && arrow != nullptr) {
        int arrowWidth = int(arrow->GetWidth()) / 2;
        int arrowHeight = int(arrow->GetHeight());
        graphics.DrawImage(arrow, Gdiplus::Rect((cell + 1) * cx - arrowWidth - kArrowMargin,
                                                (cy - arrowHeight) / 2, arrowWidth, arrowHeight),
                           (cell % 2) * arrowWidth, 0, arrowWidth, arrowHeight, Gdiplus::UnitPixel);
    }
}

void CMenuItem::DrawCellTitle(Gdiplus::Graphics& graphics, int cell, int cx, int cy) {
    if (title_.IsEmpty()) {
        return;
    }
    // A font is made for each cell drawn.
    std::shared_ptr<Gdiplus::Font> font = ControlLooks::MakeFont(*this);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    static const Gdiplus::StringAlignment kAligns[] = {
        Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter, Gdiplus::StringAlignmentFar};
    int h = GetGDIHAlign();
    int v = GetGDIVAlign();
    // An alignment of 1 centres and 2 aligns far horizontally; 4 centres and 8 aligns far
    // vertically; any other value aligns near.
    format.SetAlignment(kAligns[h == 1 ? 1 : h == 2 ? 2 : 0]);
    format.SetLineAlignment(kAligns[v == 4 ? 1 : v == 8 ? 2 : 0]);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    // Cell 3 gets grey, the same cells that RenderCells lights get white, and every other cell
    // gets dark.
    DuiArgb colour = cell == DISABLED ? kTitleGrey
                     : (cell == 1 || cell == 4 || (cell == 2 && !checkEntry_)) ? kTitleWhite
                     : kTitleDark;
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
    // The title starts left_ pixels into its cell, past the icon column, and has the rest of the
    // cell's width.
    Gdiplus::RectF layout(Gdiplus::REAL(cell * cx + left_), 0, Gdiplus::REAL(cx - left_), Gdiplus::REAL(cy));
    graphics.DrawString(title_, -1, font.get(), layout, &format, &brush);
}

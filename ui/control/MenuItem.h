// One entry of a menu: a plain entry, a check entry (optionally one of a radio group) or a
// separator line, with an icon in the menu's left column, its title, a highlight while hovered and
// an arrow when it owns a sub-menu, which opens beside it when the pointer rests on it.
#pragma once

#include "control/ControlBaseFont.h"

#include <gdiplus.h>

#include <memory>

class CMenuHost;

class CMenuItem : public CControlBaseFont {
public:
    // Cell shown: plain entry 0 normal, 1 hover, 2 pressed, 3 disabled; check entry 0 not
    // checked, 1 hover, 2 checked, 3 disabled, 4 hover and checked, 5 disabled and checked.
    enum State { NORMAL = 0, HOVER = 1, PRESSED = 2, CHECKED = 2, DISABLED = 3,
                 HOVER_CHECKED = 4, DISABLED_CHECKED = 5 };

    CMenuItem(HWND owner, CDuiObject* parent);
    CMenuItem(HWND owner, CDuiObject* parent, UINT id, CRect rect, const CString& title,
              int left, BOOL checkEntry, BOOL visible = TRUE);

    // A check entry's flag (not while disabled); any change, checking or unchecking, unchecks the
    // other entries of its group. A plain entry answers FALSE.
    BOOL SetCheck(BOOL check);
    BOOL GetCheck() const { return checked_; }
    // Every other visible, enabled entry of the group in the same list goes back to unchecked and
    // not hovered.
    void UncheckGroup();
    CMenuHost* GetParentMenu();
    void ShowSubMenu();
    // The open sub-menu (the entry's open popup), or null; cleared whichever road closed it.
    CDlgPopup* GetSubMenu() const { return GetOpenPopup(); }

    int GetState() const { return state_; }
    BOOL IsSeparator() const { return separator_; }
    BOOL IsCheckEntry() const { return checkEntry_; }
    BOOL HasSubMenu() const { return hasSubMenu_; }
    const CString& GetMenuName() const { return menuName_; }
    void SetMenuName(const CString& name) { menuName_ = name; }
    const CString& GetGroup() const { return group_; }
    DuiArgb GetHoverColour() const { return hoverColour_; }

    // What the menu's layout gives every entry. Its pictures the entry asks for when it renders
    // (CMenuHost): the menu may replace them at any time.
    void SetLeft(int left) { left_ = left; }
    void SetFrameWidth(int width) { frameWidth_ = width; }
    void SetHoverColour(DuiArgb colour) { hoverColour_ = colour; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR classTag) override;
    LPCWSTR GetClassTag() override;
    LPCWSTR GetBaseClassTag() override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL Load(DuiXmlNode element, BOOL loadSubControl = TRUE) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    void SetControlDisable(BOOL disable) override;
    void OnPlacedInList() override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

protected:
    static const AttributeTable& Attributes();

private:
    int CellCount() const;
    int RestingState() const { return checked_ ? CHECKED : NORMAL; }
    int HoverState() const { return checked_ ? HOVER_CHECKED : HOVER; }
    BOOL ShowState(int state);
    // The menu that lays this entry out and lends it its pictures: the parent, when a menu.
    CMenuHost* LayoutMenu();
    void RenderCells(int cx, int cy);
    void DrawCellImage(Gdiplus::Graphics& graphics, int cell, int cx, int cy, Gdiplus::Image* arrow);
    void DrawCellTitle(Gdiplus::Graphics& graphics, int cell, int cx, int cy);
    void GiveMenuAutoCloseBack();
    BOOL SetCheckText(const CString& text);

    int state_ = NORMAL;
    BOOL checked_ = FALSE;
    BOOL pressed_ = FALSE;
    BOOL checkEntry_ = FALSE;       // "select"
    BOOL separator_ = FALSE;        // "separator"
    BOOL hasSubMenu_ = FALSE;       // the element has child nodes
    CString menuName_;              // "menu": a menu XML name
    int left_ = 30;
    int frameWidth_ = 0;
    CString group_;
    CString value_;
    DuiArgb hoverColour_ = 0xFE479CEB;
};

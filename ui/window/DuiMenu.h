// The toolkit's popup menu: a popup described by a "menu" XML whose entries stack vertically and
// size the window, with sub-menus beside their entries, the chosen entry handed to its action or
// to the handlers, and the menus of a chain closing together. Every menu window that closes sends
// WM_USER+20 (wParam 1, lParam 0) to its owner window.
#pragma once

#include "control/MenuHost.h"
#include "core/DuiValues.h"
#include "core/SkinIncludes.h"
#include "window/DlgPopup.h"

#include <vector>

class CMenuItem;

class CDuiMenu : public CDlgPopup, public CMenuHost {
public:
    enum { WM_MENU_CLOSED = WM_USER + 20 };
    // Entries made from "item" elements are numbered from here, clear of the reserved ids
    // (100, 800, 900-913) and of the ids of controls made from XML (1000-20000).
    enum { FIRST_ITEM_ID = 30000 };

    CDuiMenu(const CString& fontFace, int fontSize, int fontStyle);
    ~CDuiMenu() override;

    // Loads the menu XML (its root, or the element named itemName) and creates the window at
    // (x, y), owned by ownerWindow. FALSE when nothing was loaded or no window exists; the caller
    // then deletes the object (Discard).
    BOOL LoadXmlFile(const CString& xmlName, HWND ownerWindow, int x, int y, UINT notifyMessage,
                     const CString& itemName = L"");
    // Opens a menu as every opener does: default font, the opener as owner object, loaded at the
    // point (or left of / above it), moved back onto the screen when it would leave it, shown,
    // auto-close on. The menu while it lives, or null; keep it in a CPopupRef beyond the current
    // message.
    static CDuiMenu* Open(CDuiObject* opener, HWND ownerWindow, const CString& xmlName, CPoint point,
                          BOOL leftOfPoint = FALSE, BOOL abovePoint = FALSE);
    // Deletes a menu whose loading failed (one whose window exists closes instead).
    static void Discard(CDuiMenu* menu);
    // Moves a menu rectangle that passes the right or bottom edge of the primary screen to the
    // other side of its anchor (anchorWidth x anchorHeight at the rectangle's top-left corner).
    static void FlipIntoScreen(CRect& rect, int anchorWidth, int anchorHeight);
    // The first menu met going up from `object` (itself included) through parent controls and
    // the objects popups and dialogs belong to; null when there is none.
    static CDuiMenu* MenuAbove(CDuiObject* object);

    int AddMenuItem(const CString& title, UINT id, int iconResource, BOOL checkEntry, int position);
    int AddMenuItem(const CString& title, UINT id, const CString& iconFile, BOOL checkEntry, int position);
    int AddSeparator(int position);
    CDuiMenu* GetParentMenu();
    CMenuItem* GetHoverItem();
    void Relayout();
    void SetRowHoverColour(DuiArgb colour) { rowHoverColour_ = colour; }
    const CString& GetTitle() const { return title_; }
    int GetMenuWidth() const { return menuWidth_; }

    // CMenuHost:
    void IncludeMenuXml(const CString& xmlName) override;
    CMenuItem* GetItemAt(CPoint point) override;
    void TakeBackActivation() override;
    void OpenSubMenu(CMenuItem& entry) override;
    Gdiplus::Image* GetRowHoverImage() override { return rowHoverImage_; }
    Gdiplus::Image* GetPopupArrowImage() override { return arrowImage_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR classTag) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL Load(DuiXmlNode element, BOOL loadSubControl = TRUE) override;

    // CDlgPopup:
    void OnInitWindow(CRect client) override;
    void DrawWindowEx(CDC& dc, CRect client) override;
    LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL CloseWindow() override;
    BOOL OnWindowKeyDown(UINT key, UINT repeat, UINT flags) override;

protected:
    static const AttributeTable& Attributes();

private:
    CMenuItem* NewItem(const CString& title, UINT id, BOOL checkEntry);
    int InsertControl(CControlBase* control, int position);
    void ReadItemEntries(DuiXmlNode element);
    void CloseChain();
    // The menu and the object that opened it forget each other.
    void LeaveOpener();
    // Replaces one of the pictures lent to the entries; an open menu renders them again.
    BOOL SetImageRef(const CString& value, Gdiplus::Image*& image);
    // The menu XML files of one load, found and parsed through the system object.
    static SkinIncludes MenuIncludes();
    // One log line for each kind of refused include in a load.
    void LogRefusal(SkinIncludes::Answer answer, const CString& xmlName);

    CString title_;
    CString fontFace_;
    int fontSize_ = 12;
    int fontStyle_ = 0;
    int left_ = 30;
    int itemHeight_ = 30;
    int menuWidth_ = 113;
    int frameWidth_ = 0;
    int topHeight_ = 0;
    int bottomHeight_ = 0;
    int separatorHeight_ = 4;
    int x_ = 0;
    int y_ = 0;
    HWND menuOwner_ = nullptr;
    UINT menuNotify_ = 0;
    DuiArgb rowHoverColour_ = 0xFE479CEB;
    Gdiplus::Image* rowHoverImage_ = nullptr;   // owned; entries ask for it when they render
    Gdiplus::Image* arrowImage_ = nullptr;      // owned; entries ask for it when they render
    SkinIncludes includes_ = MenuIncludes();    // the menu XML files of the load, against loops
    BOOL readingEntries_ = FALSE;               // "item" entries being read; laid out after
};

// Menus opened from a toolkit dialog under Wine, driven by real mouse and key messages: where they
// open, hot entries and sub-menus, choosing an entry, check and radio entries, Esc, menus that
// include themselves, the owner's close notices, and the one menu a control's "menu:" action opens
// for each click or key, whatever kind of control it is.
#include "window/DuiMenu.h"
#include "control/MenuItem.h"
#include "MenuTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace zt::test;

namespace {

// Rows of menu_test: 2 above, 30 per entry, 4 per separator, 2 below.
const int kRowHeight = 30;
const int kTop = 2;
// The y of a row's middle in client pixels, counting entries only: row 4 gives 2 + 120 + 15 = 137.
// A separator above a row moves that row 4 pixels down, which still leaves the point inside the
// 30-pixel row.
int RowMiddle(int row) { return kTop + row * kRowHeight + kRowHeight / 2; }
// 2 + 210 + 4 + 2 = 218 pixels: seven entries, one separator and both edges. A menu squeezed or
// cut at a screen edge would fail this height.
const int kMenuHeight = 2 + 7 * 30 + 4 + 2;

// Members are built in the order declared and torn down in reverse, so the weak reference and the
// owner dialog go before the scope that collects handler messages.
class Menus : public ::testing::Test {
protected:
    // Opens a menu file at a screen point, owned by the test's owner dialog. On success the menu
    // is recorded in ref_ and messages are pumped for 50 ms so it is shown before the test probes
    // it; on failure null comes back for the caller to assert on.
    CDuiMenu* OpenAt(CPoint point, const wchar_t* xml = L"menu_test") {
        // The pointer waits away from the menu: an entry under it would turn hot as the menu opens.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) / 2);
        CDuiMenu* menu = CDuiMenu::Open(owner_.dialog, owner_.Window(), xml, point);
        if (menu != nullptr) {
            ref_.Set(menu);
            PumpFor(50);
        }
        return menu;
    }

    // Null when no control has the name or when the control found is not a CMenuItem.
    CMenuItem* Item(CDlgPopup* menu, const wchar_t* name) {
        return dynamic_cast<CMenuItem*>(menu->FindControl(CString(name)));
    }

    // Hovers the entry "More" and answers its sub-menu once it is open.
    CDuiMenu* OpenSubMenu(CDuiMenu* menu) {
        // Null when "m.more" is absent. Null too when the sub-menu never opens, because the
        // PumpUntil result is not checked and the cast of a null pointer stays null.
        CMenuItem* more = Item(menu, L"m.more");
        if (more == nullptr) {
            return nullptr;
        }
        // Row 4 is where "More" sits in menu_test.
        MoveMouse(menu->GetSafeHwnd(), 40, RowMiddle(4));
        PumpUntil([&] { return more->GetSubMenu() != nullptr; });
        return dynamic_cast<CDuiMenu*>(more->GetSubMenu());
    }

    WindowScope scope_;
    OwnerDialog owner_;
    CPopupRef ref_;
};

// Covers the four corners, the centre and a point 60 pixels in from the bottom-right. Each menu
// must lie wholly on screen at full height and touch its point.
TEST_F(Menus, OpensFullyOnScreenNearEveryEdge) {
    ASSERT_NE(owner_.dialog, nullptr);
    int cx = GetSystemMetrics(SM_CXSCREEN);
    int cy = GetSystemMetrics(SM_CYSCREEN);
    const CPoint points[] = {{0, 0}, {cx - 1, 0}, {0, cy - 1}, {cx - 1, cy - 1}, {cx / 2, cy / 2}, {cx - 60, cy - 60}};
    for (const CPoint& point : points) {
        CDuiMenu* menu = OpenAt(point);
        ASSERT_NE(menu, nullptr);
        CRect rect;
        menu->GetWindowRect(&rect);
        EXPECT_GE(rect.left, 0) << point.x << "," << point.y;
        EXPECT_GE(rect.top, 0) << point.x << "," << point.y;
        EXPECT_LE(rect.right, cx) << point.x << "," << point.y;
        EXPECT_LE(rect.bottom, cy) << point.x << "," << point.y;
        EXPECT_EQ(rect.Height(), kMenuHeight);
        // PtInRect excludes the right and bottom edges, so a menu flipped to end exactly at its
        // point does not contain it. The extra terms accept that case and a menu whose top-left is
        // the point.
        EXPECT_TRUE(rect.PtInRect(point) || rect.right == point.x || rect.bottom == point.y ||
                    (rect.left == point.x && rect.top == point.y))
            << "the menu stays beside its point";
        HWND window = menu->GetSafeHwnd();
        menu->PostCloseMessage();
        // Waiting for ref_ to clear as well keeps one menu's teardown out of the next iteration.
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window) && !ref_; }));
    }
}

// Unnamed "menuitem" controls are the ones collected. The order GetControls returns decides which
// of them must hold FIRST_ITEM_ID and which the next id.
TEST_F(Menus, ItemEntriesTakeIdsClearOfTheReservedOnes) {
    CDuiMenu* menu = OpenAt(CPoint(100, 100));
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> itemIds;
    for (CControlBase* control : menu->GetControls()) {
        if (control->IsClass(L"menuitem") && control->GetName().IsEmpty()) {
            itemIds.push_back(control->GetID());
        }
    }
    ASSERT_EQ(itemIds.size(), 2u) << "two entries; the separator takes no id";
    EXPECT_EQ(itemIds[0], UINT(CDuiMenu::FIRST_ITEM_ID));
    EXPECT_EQ(itemIds[1], UINT(CDuiMenu::FIRST_ITEM_ID + 1));
    for (UINT id : itemIds) {
        EXPECT_NE(id, 100u);
    }
}

TEST_F(Menus, HoveringMovesTheHotEntryAndOpensTheSubMenuBesideIt) {
    CDuiMenu* menu = OpenAt(CPoint(100, 100));
    ASSERT_NE(menu, nullptr);
    HWND window = menu->GetSafeHwnd();
    CMenuItem* open = Item(menu, L"m.open");
    CMenuItem* check = Item(menu, L"m.check");
    ASSERT_TRUE(open && check);

    // Moving from row 0 to row 1 must hand both the HOVER state and the hot control to the new
    // entry.
    MoveMouse(window, 40, RowMiddle(0));
    ASSERT_TRUE(PumpUntil([&] { return open->GetState() == CMenuItem::HOVER; }));
    EXPECT_EQ(menu->GetHotControl(), open);
    MoveMouse(window, 40, RowMiddle(1));
    ASSERT_TRUE(PumpUntil([&] { return check->GetState() == CMenuItem::HOVER; }));
    EXPECT_EQ(open->GetState(), CMenuItem::NORMAL);
    EXPECT_EQ(menu->GetHotControl(), check);

    CDuiMenu* sub = OpenSubMenu(menu);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(IsWindowVisible(sub->GetSafeHwnd()));
    CRect menuRect, subRect;
    menu->GetWindowRect(&menuRect);
    sub->GetWindowRect(&subRect);
    CRect moreRect = Item(menu, L"m.more")->GetRect();
    // The entry's rect is relative to the menu, so adding the menu's origin puts the sub-menu
    // flush with the right edge and the top of "More".
    EXPECT_EQ(subRect.left, menuRect.left + moreRect.right);
    EXPECT_EQ(subRect.top, menuRect.top + moreRect.top);
    EXPECT_NE(sub->FindControl(CString(L"m.sub1")), nullptr);

    // Another entry of the same menu closes the sub-menu, and the entry forgets it.
    HWND subWindow = sub->GetSafeHwnd();
    // Hovering another entry must close the sub-menu window and clear the entry's pointer to it,
    // while the menu above stays open.
    MoveMouse(window, 40, RowMiddle(0));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(subWindow); }));
    EXPECT_EQ(Item(menu, L"m.more")->GetSubMenu(), nullptr);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(Menus, AClickReachesTheHandlerClosesTheWholeChainAndNotifiesTheOwner) {
    CDuiMenu* menu = OpenAt(CPoint(100, 100));
    ASSERT_NE(menu, nullptr);
    HWND window = menu->GetSafeHwnd();
    CDuiMenu* sub = OpenSubMenu(menu);
    ASSERT_NE(sub, nullptr);
    HWND subWindow = sub->GetSafeHwnd();
    UINT sub1Id = sub->FindControl(CString(L"m.sub1"))->GetID();

    // RowMiddle(0) of the sub-menu's window reaches "m.sub1".
    ClickAt(subWindow, 40, RowMiddle(0));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(subWindow) && !IsWindow(window); }))
        << "both menus of the chain closed";
    // The message recorded from "m.sub1" with code 2 must carry that entry's own id.
    const ReceivedMessage* click = scope_.handler->Find(L"m.sub1", 2);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->id, sub1Id);
    EXPECT_FALSE(ref_) << "the weak reference was cleared";
    EXPECT_EQ(OwnerDialog::closedNotices, 2) << "one WM_USER+20 per menu window";
    EXPECT_EQ(OwnerDialog::otherNotices, 0);
}

// "m.r1" starts checked from the markup. Clicking row 1 toggles the check entry, and clicking row
// 3 moves the radio check to "m.r2" without touching the check entry. No click closes the menu.
TEST_F(Menus, CheckAndRadioEntriesChangeStateAndTheMenuStaysOpen) {
    CDuiMenu* menu = OpenAt(CPoint(100, 100));
    ASSERT_NE(menu, nullptr);
    HWND window = menu->GetSafeHwnd();
    CMenuItem* check = Item(menu, L"m.check");
    CMenuItem* first = Item(menu, L"m.r1");
    CMenuItem* second = Item(menu, L"m.r2");
    ASSERT_TRUE(check && first && second);
    EXPECT_TRUE(first->GetCheck()) << "\"check\" after \"select\" checks";
    EXPECT_FALSE(second->GetCheck());

    ClickAt(window, 40, RowMiddle(1));
    ASSERT_TRUE(PumpUntil([&] { return check->GetCheck() != FALSE; }));
    const ReceivedMessage* toggled = scope_.handler->Find(L"m.check", 4);
    ASSERT_NE(toggled, nullptr);
    // The code-4 message reports in wParam the state the entry had before the toggle: 0,
    // unchecked.
    EXPECT_EQ(toggled->wParam, 0u) << "the state before the click";
    EXPECT_TRUE(check->GetState() == CMenuItem::HOVER_CHECKED || check->GetState() == CMenuItem::CHECKED)
        << "the checked look, hovered while the pointer stays";

    ClickAt(window, 40, RowMiddle(3));
    ASSERT_TRUE(PumpUntil([&] { return second->GetCheck() != FALSE; }));
    EXPECT_FALSE(first->GetCheck()) << "the radio group has one checked entry";
    EXPECT_TRUE(check->GetCheck()) << "outside the group";
    // A pause long enough for a close, had one been posted, to take effect before the window is
    // tested.
    PumpFor(100);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(OwnerDialog::closedNotices, 0);
}

TEST_F(Menus, EscClosesOneLevel) {
    CDuiMenu* menu = OpenAt(CPoint(100, 100));
    ASSERT_NE(menu, nullptr);
    HWND window = menu->GetSafeHwnd();
    CDuiMenu* sub = OpenSubMenu(menu);
    ASSERT_NE(sub, nullptr);
    HWND subWindow = sub->GetSafeHwnd();

    // lParam 1 is a repeat count of one.
    PostMessageW(subWindow, WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(subWindow); }));
    // Gives a close that spread upward time to show before the parent is checked.
    PumpFor(200);
    EXPECT_TRUE(IsWindow(window)) << "the menu above stays";
    EXPECT_EQ(Item(menu, L"m.more")->GetSubMenu(), nullptr);
    EXPECT_EQ(OwnerDialog::closedNotices, 1);

    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
    EXPECT_EQ(OwnerDialog::closedNotices, 2);
}

// Reads the log as raw bytes, so the expected text below is matched byte for byte.
std::string ReadLog() {
    return ReadFileBytes(SkinDir() + L"window.log");
}

TEST_F(Menus, AMenuThatIncludesItselfIsRefusedWithALogLine) {
    struct Case {
        const wchar_t* xml;
        const char* refused;
        std::vector<const wchar_t*> entries;
    };
    const Case cases[] = {
        {L"menu_self", "Include menu menu_self refused", {L"self.one"}},
        {L"menu_a", "Include menu menu_a refused", {L"a.one", L"b.one"}},
    };
    // Each case's menu must keep exactly the listed top-level names, in order, and the log must
    // name the include it refused.
    for (const Case& c : cases) {
        CDuiMenu* menu = OpenAt(CPoint(100, 100), c.xml);
        ASSERT_NE(menu, nullptr);
        std::vector<CString> names;
        for (CControlBase* control : menu->GetControls()) {
            names.push_back(control->GetName());
        }
        // The size check comes first so the index loop below stays in range.
        ASSERT_EQ(names.size(), c.entries.size());
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(names[i], CString(c.entries[i]));
        }
        EXPECT_NE(ReadLog().find(c.refused), std::string::npos) << c.refused;
        HWND window = menu->GetSafeHwnd();
        menu->PostCloseMessage();
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
    }
}

}  // namespace

// A text button whose action is "menu:menu_test", clicked in its middle at (60, 35). The menu must
// open with its top-left at the button's bottom-middle. A click on its first entry must reach the
// handlers, close the menu and clear the button's pointer to it.
TEST_F(Menus, AMenuActionOpensBelowItsButtonAndTheChosenEntryReachesTheHandlers) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg crbk=\"#FFFFFF\"><body>"
        L"<textbtn name=\"btn.menu\" pos=\"20,20,100,50\" title=\"Menu\" action=\"menu:menu_test\"/>"
        L"</body></dlg>",
        nullptr, L"", FALSE);
    ASSERT_NE(dialog, nullptr);
    HWND window = dialog->GetSafeHwnd();
    dialog->SetWindowPos(nullptr, 300, 200, 200, 120, SWP_NOZORDER);
    dialog->ShowWindow(SW_SHOW);
    CControlBase* button = dialog->FindControl(CString(L"btn.menu"));
    ASSERT_NE(button, nullptr);

    ClickAt(window, 60, 35);
    ASSERT_TRUE(PumpUntil([&] { return button->GetOpenPopup() != nullptr; })) << "the press opened the menu";
    CDlgPopup* menu = button->GetOpenPopup();
    HWND menuWindow = menu->GetSafeHwnd();
    // Bottom-middle of pos 20,20,100,50: x = (20 + 100) / 2 = 60, y = 50, in client coordinates.
    POINT anchor = {60, 50};   // the middle of the button's bottom edge
    ClientToScreen(window, &anchor);
    CRect placed;
    GetWindowRect(menuWindow, &placed);
    EXPECT_EQ(placed.left, anchor.x);
    EXPECT_EQ(placed.top, anchor.y);

    ClickAt(menuWindow, 40, RowMiddle(0));
    ASSERT_TRUE(PumpUntil([&] { return scope_.handler->Find(L"m.open", 2) != nullptr; }))
        << "the entry's click travelled from the menu through its button to the handlers";
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(menuWindow); }));
    EXPECT_EQ(button->GetOpenPopup(), nullptr) << "the closed menu cleared its opener's pointer";
    DuiSystem::Instance()->RemoveDuiDialog(dialog);
}

// A "menu:" action opens its menu once for each thing the user does, whatever the control reports
// of it: a button reports a press and then a click, a check box and a radio button the click
// alone. Every menu window that closes tells the owner once, so the notices count the menus made.
TEST(MenuActions, OpenOneMenuPerClickOrKeyOnEveryKindOfControl) {
    WindowScope scope;
    // (70, 35) is the middle of the control at pos 20,20,120,50.
    auto click = [](CDlgBase* dialog, CControlBase*) { ClickAt(dialog->GetSafeHwnd(), 70, 35); };
    // Space is posted to the dialog after the control gets the focus, so the key reaches that
    // control.
    auto space = [](CDlgBase* dialog, CControlBase* control) {
        dialog->SetFocusControl(control);
        dialog->PostMessage(WM_KEYDOWN, VK_SPACE, 0);
    };
    const struct {
        const char* what;
        const wchar_t* kind;
        std::function<void(CDlgBase*, CControlBase*)> act;
    } cases[] = {
        {"button click", L"button", click},
        {"text button click", L"textbtn", click},
        {"check box click", L"chkbtn", click},
        {"radio button click", L"radiobtn", click},
        {"button Space", L"button", space},
        {"check box Space", L"chkbtn", space},
        {"radio button Space", L"radiobtn", space},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        CDlgBase* dialog = nullptr;
        {
            // Only the element name changes between cases; the markup is the same for every kind.
            OwnerDialog owner(std::wstring(L"<") + c.kind + L" name=\"ctl\" title=\"Menu\" group=\"g\""
                              L" pos=\"20,20,120,50\" action=\"menu:menu_test\"/>");
            dialog = owner.dialog;
            ASSERT_NE(dialog, nullptr);
            CControlBase* control = dialog->FindControl(CString(L"ctl"));
            ASSERT_NE(control, nullptr);
            c.act(dialog, control);
            // ADD_FAILURE does not return, so a missing menu still lets this case remove its
            // dialog and the loop go on.
            if (!PumpUntil([&] { return control->GetOpenPopup() != nullptr; })) {
                ADD_FAILURE() << "no menu opened";
            } else {
                CDlgPopup* menu = control->GetOpenPopup();
                HWND menuWindow = menu->GetSafeHwnd();
                PumpFor(200);   // what else the action would open comes meanwhile
                // A second open, from a press followed by a click for example, would replace the
                // popup the control holds.
                EXPECT_EQ(control->GetOpenPopup(), menu) << "no second menu replaced the first";
                EXPECT_TRUE(IsWindowVisible(menuWindow));
                menu->PostCloseMessage();
                ASSERT_TRUE(PumpUntil([&] { return !IsWindow(menuWindow); }));
                // Lets the close notice arrive before the notices are counted.
                PumpFor(100);
                EXPECT_EQ(OwnerDialog::closedNotices, 1) << "one menu was made";
            }
        }
        DuiSystem::Instance()->RemoveDuiDialog(dialog);
    }
}

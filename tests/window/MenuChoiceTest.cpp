// Menus written for the case at hand, opened from a toolkit dialog under Wine and driven by posted
// mouse messages: how wide a menu grows, where hidden entries go, when a chosen entry's handlers
// or action run against the menu's own close, what losing the activation closes, what disabled
// entries show on the screen, a press that ends on another entry, and pictures the menu replaces
// while it is open.
#include "window/DuiMenu.h"
#include "control/MenuItem.h"
#include "core/TextExtent.h"
#include "Canvas.h"
#include "MenuTestKit.h"
#include "window/PopupRef.h"
#include "core/DuiObjectRef.h"
#include "PoisonedHeap.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace zt::test;

namespace {

const int kRow = 30;   // the default entry height
const int kEdge = 2;   // the default space above the first and below the last entry
int RowMiddle(int row) { return kEdge + row * kRow + kRow / 2; }

// Calls back for every toolkit message that reaches the handlers.
class WitnessHandler : public CDuiHandler {
public:
    explicit WitnessHandler(std::function<void(UINT msg, const CString& name)> seen) : seen_(std::move(seen)) {}

    LRESULT OnDuiMessage(UINT, CString name, UINT msg, WPARAM, LPARAM) override {
        seen_(msg, name);
        return 0;
    }

private:
    std::function<void(UINT, const CString&)> seen_;
};

// Calls back when a window of one's own is about to be shown (WM_SHOWWINDOW with TRUE).
class ShowWatch {
public:
    ShowWatch(HWND window, std::function<void()> showing) : window_(window) {
        showing_ = std::move(showing);
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ShowWatch::Proc)));
    }
    ~ShowWatch() {
        if (IsWindow(window_)) {
            SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        }
        showing_ = nullptr;
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_SHOWWINDOW && wParam && showing_) {
            showing_();
        }
        return CallWindowProcW(previous_, window, msg, wParam, lParam);
    }

    HWND window_;
    static inline std::function<void()> showing_;
    static inline WNDPROC previous_ = nullptr;
};

// A 24-bit bottom-up bitmap file of square frames side by side, each filled with its colour
// (0x00RRGGBB).
std::string StripBitmap(const std::vector<uint32_t>& frames, int size) {
    int width = int(frames.size()) * size;
    int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + DWORD(stride * size);
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = size;
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    std::string row(size_t(stride), '\0');
    for (int x = 0; x < width; ++x) {
        uint32_t colour = frames[size_t(x / size)];
        row[size_t(x) * 3] = char(colour & 0xFF);
        row[size_t(x) * 3 + 1] = char((colour >> 8) & 0xFF);
        row[size_t(x) * 3 + 2] = char((colour >> 16) & 0xFF);
    }
    for (int y = 0; y < size; ++y) {
        bytes += row;
    }
    return bytes;
}

class MenuChoice : public ::testing::Test {
protected:
    // Writes the menu XML (UTF-8 text between the root's tags) and opens it at the point, the
    // pointer resting away from it.
    CDuiMenu* Open(const std::string& rootAttributes, const std::string& entries, CPoint point = CPoint(300, 100)) {
        scratch_.WriteFile(L"menu.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><menu " + rootAttributes + ">" +
                                            entries + "</menu>");
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        CDuiMenu* menu = CDuiMenu::Open(owner_.dialog, owner_.Window(), scratch_.Path(L"menu.xml").c_str(), point);
        if (menu != nullptr) {
            ref_.Set(menu);
            PumpFor(50);
        }
        return menu;
    }

    CMenuItem* Item(CDlgPopup* menu, const wchar_t* name) {
        return dynamic_cast<CMenuItem*>(menu->FindControl(CString(name)));
    }

    static CRect WindowRect(HWND window) {
        CRect rect;
        GetWindowRect(window, &rect);
        return rect;
    }

    // A face the test bed has, for menus whose titles are measured.
    static std::wstring Face() {
        Gdiplus::InstalledFontCollection installed;
        Gdiplus::FontFamily first;
        int found = 0;
        installed.GetFamilies(1, &first, &found);
        WCHAR name[LF_FACESIZE] = {};
        first.GetFamilyName(name);
        return name;
    }

    // The width of a title in that face at the default 12 pixels.
    static int TitleWidth(const wchar_t* title) {
        Gdiplus::FontFamily family(Face().c_str());
        Gdiplus::Font font(&family, 12, 0, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        return GetTextExtent(font, &format, title).cx;
    }

    WindowScope scope_;
    OwnerDialog owner_;
    CPopupRef ref_;
    ScratchDir scratch_;
};

// "item" titles widen a menu to the icon column, the widest of them and 4 pixels, never narrow it;
// the titles of "menuitem" elements do not count.
TEST_F(MenuChoice, TheWidthGrowsToTheWidestItemTitleOnly) {
    const std::string shortItem = "<item title=\"Open\"/>";
    const std::string longItem = "<item title=\"Open the settings window\"/>";
    const std::string longEntry = "<menuitem name=\"e.long\" title=\"An entry whose title is far wider than any item\"/>";
    struct Case {
        const char* what;
        std::string root, entries;
        int width;
    };
    const std::string face = ToUtf8(Face());
    int shortWidth = TitleWidth(L"Open");
    int longWidth = TitleWidth(L"Open the settings window");
    ASSERT_GT(shortWidth, 10);
    ASSERT_GT(longWidth, shortWidth + 50);
    const Case cases[] = {
        {"no width: the widest item", "width=\"0\" font=\"" + face + "\"", shortItem + longItem, 30 + longWidth + 4},
        {"a wider column", "width=\"0\" left=\"50\" font=\"" + face + "\"", shortItem + longItem, 50 + longWidth + 4},
        {"a width the titles fit in", "width=\"400\" font=\"" + face + "\"", shortItem + longItem, 400},
        {"a menuitem does not widen", "width=\"0\" font=\"" + face + "\"", longEntry + shortItem, 30 + shortWidth + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDuiMenu* menu = Open(c.root, c.entries);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetMenuWidth(), c.width);
        EXPECT_EQ(WindowRect(menu->GetSafeHwnd()).Width(), c.width);
        HWND window = menu->GetSafeHwnd();
        menu->PostCloseMessage();
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
    }
}

TEST_F(MenuChoice, AHiddenEntryTakesNoRoomUntilShownAndLaidOutAgain) {
    CDuiMenu* menu = Open("width=\"160\"",
                          "<menuitem name=\"e.one\" title=\"One\"/>"
                          "<menuitem name=\"e.hidden\" title=\"Hidden\" show=\"false\"/>"
                          "<menuitem name=\"e.three\" title=\"Three\"/>");
    ASSERT_NE(menu, nullptr);
    HWND window = menu->GetSafeHwnd();
    CMenuItem* hidden = Item(menu, L"e.hidden");
    CMenuItem* three = Item(menu, L"e.three");
    ASSERT_TRUE(hidden && three);
    EXPECT_EQ(WindowRect(window).Height(), kEdge + 2 * kRow + kEdge);
    EXPECT_TRUE(hidden->GetRect().IsRectEmpty());
    EXPECT_EQ(three->GetRect().top, kEdge + kRow) << "right below the first entry";

    // The pointer on the second row finds the third entry, not the hidden one.
    MoveMouse(window, 40, RowMiddle(1));
    ASSERT_TRUE(PumpUntil([&] { return three->GetState() == CMenuItem::HOVER; }));
    EXPECT_EQ(hidden->GetState(), CMenuItem::NORMAL);

    hidden->SetVisible(TRUE);
    menu->Relayout();
    PumpFor(50);
    EXPECT_EQ(WindowRect(window).Height(), kEdge + 3 * kRow + kEdge);
    EXPECT_EQ(hidden->GetRect().top, kEdge + kRow);
    EXPECT_EQ(three->GetRect().top, kEdge + 2 * kRow);
}

// An entry without an action reaches the handlers at once, while its menu is still open; an entry
// with one has its menu told to close first, and the action runs afterwards from the task queue.
TEST_F(MenuChoice, AnActionRunsAfterItsMenuClosesAndAHandlerBefore) {
    CDlgBase* target = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg><body/></dlg>", nullptr,
                                                  L"dlg_choice_target", FALSE);
    ASSERT_NE(target, nullptr);
    HWND targetWindow = target->GetSafeHwnd();
    target->ShowWindow(SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(targetWindow));

    CDuiMenu* menu = Open("width=\"160\"",
                          "<menuitem name=\"e.plain\" title=\"Plain\"/>"
                          "<menuitem name=\"e.act\" title=\"Act\" action=\"show-window:dlg_choice_target\"/>");
    ASSERT_NE(menu, nullptr);
    HWND window = menu->GetSafeHwnd();
    int plainCalls = 0;
    bool plainSawOpenMenu = false;
    scope_->AddHandler(new WitnessHandler([&](UINT msg, const CString& name) {
        if (msg == 2 && name == L"e.plain") {
            ++plainCalls;
            plainSawOpenMenu = IsWindow(window) && ref_ && ref_.Get()->IsOpen();
        }
    }));
    ClickAt(window, 40, RowMiddle(0));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
    EXPECT_EQ(plainCalls, 1);
    EXPECT_TRUE(plainSawOpenMenu) << "the handler ran inside the click, before the menu closed";

    menu = Open("width=\"160\"",
                "<menuitem name=\"e.plain\" title=\"Plain\"/>"
                "<menuitem name=\"e.act\" title=\"Act\" action=\"show-window:dlg_choice_target\"/>");
    ASSERT_NE(menu, nullptr);
    window = menu->GetSafeHwnd();
    int shows = 0;
    bool menuOpenWhenShown = true;
    ShowWatch watch(targetWindow, [&] {
        ++shows;
        menuOpenWhenShown = ref_ && ref_.Get()->IsOpen();
    });
    ClickAt(window, 40, RowMiddle(1));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(targetWindow) && !IsWindow(window); }))
        << "the action showed its dialog and the menu closed";
    EXPECT_GE(shows, 1);
    EXPECT_FALSE(menuOpenWhenShown) << "the menu had posted its close before the action ran";
    EXPECT_EQ(scope_.handler->Count(L"e.act", 2), 0) << "an action replaces the handlers";
    EXPECT_EQ(OwnerDialog::closedNotices, 2);
    DuiSystem::Instance()->RemoveDuiDialog(target);
}

// A menu that loses the activation closes. When it is a sub-menu and the pointer is no longer on
// an entry of the menu above, the user left the chain and that menu closes too; with the pointer
// back on it, it stays.
TEST_F(MenuChoice, LosingTheActivationClosesTheMenuAndTheChainTheUserLeft) {
    const std::string entries = "<menuitem name=\"e.one\" title=\"One\"/>"
                                "<menuitem name=\"e.more\" title=\"More\">"
                                "<menuitem name=\"e.sub\" title=\"Sub\"/></menuitem>";
    struct Case {
        const char* what;
        bool pointerBackOnTheMenu;
        bool parentStays;
    };
    const Case cases[] = {
        {"pointer away", false, false},
        {"pointer on the entry", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnerDialog::closedNotices = 0;
        CDuiMenu* menu = Open("width=\"160\"", entries);
        ASSERT_NE(menu, nullptr);
        HWND window = menu->GetSafeHwnd();
        CMenuItem* more = Item(menu, L"e.more");
        ASSERT_NE(more, nullptr);
        MoveMouse(window, 40, RowMiddle(1));
        ASSERT_TRUE(PumpUntil([&] { return more->GetSubMenu() != nullptr; }));
        HWND subWindow = more->GetSubMenu()->GetSafeHwnd();
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == subWindow; })) << "the sub-menu is active";
        if (!c.pointerBackOnTheMenu) {
            SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
            PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(400, 400));
            ASSERT_TRUE(PumpUntil([&] { return more->GetState() == CMenuItem::NORMAL; }));
        }
        ASSERT_EQ(more->GetSubMenu() != nullptr, true) << "leaving the menu keeps the sub-menu open";
        DuiObjectRef<CDlgPopup> subMenu(more->GetSubMenu());

        SetForegroundWindow(owner_.Window());
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(subWindow); })) << "the sub-menu lost the activation";
        // When the chain closes, the menu above (and the entry the sub-menu came from) goes
        // first: the sub-menu must not reach back to that entry on its way out.
        EXPECT_TRUE(PumpUntil([&] { return subMenu.Get() == nullptr; })) << "the sub-menu object is deleted";
        if (c.parentStays) {
            PumpFor(300);   // a pause, not a wait: the parent is to stay, and a late close only goes unseen
        } else {
            PumpUntil([&] { return !IsWindow(window) && OwnerDialog::closedNotices == 2; });
        }
        EXPECT_EQ(IsWindow(window) != FALSE, c.parentStays);
        if (c.parentStays) {
            EXPECT_EQ(more->GetSubMenu(), nullptr);   // (a menu that closed took its entries along)
        }
        EXPECT_EQ(OwnerDialog::closedNotices, c.parentStays ? 1 : 2);
        EXPECT_EQ(DamagedFreedBlocks(), 0u) << "a freed block was written to";
        if (IsWindow(window)) {
            menu->PostCloseMessage();
            ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
        }
    }

    // A menu alone closes as soon as another window takes the activation.
    OwnerDialog::closedNotices = 0;
    CDuiMenu* menu = Open("width=\"160\"", entries);
    ASSERT_NE(menu, nullptr);
    HWND window = menu->GetSafeHwnd();
    SetForegroundWindow(window);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == window; }));
    SetForegroundWindow(owner_.Window());
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
    EXPECT_EQ(OwnerDialog::closedNotices, 1);
}

// Icons whose frames are plain colours show the cell of each entry's state on the screen; a
// disabled entry keeps its disabled cell, without the highlight, under the pointer.
TEST_F(MenuChoice, DisabledEntriesShowTheirDisabledCellOnTheScreen) {
    const uint32_t kFrames[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xFFFF00, 0x00FFFF};
    const uint32_t kHighlight = 0x479CEB;
    scratch_.WriteFile(L"plain.bmp", StripBitmap({kFrames[0], kFrames[1], kFrames[2], kFrames[3]}, 16));
    scratch_.WriteFile(L"check.bmp", StripBitmap(std::vector<uint32_t>(std::begin(kFrames), std::end(kFrames)), 16));
    std::string plain = ToUtf8(scratch_.Path(L"plain.bmp"));
    std::string check = ToUtf8(scratch_.Path(L"check.bmp"));
    CDuiMenu* menu = Open(
        "width=\"160\"",
        "<menuitem name=\"e.on\" title=\"On\" image=\"" + plain + "\"/>"
        "<menuitem name=\"e.off\" title=\"Off\" image=\"" + plain + "\" disable=\"1\"/>"
        "<menuitem name=\"e.offcheck\" title=\"Off\" select=\"1\" image=\"" + check + "\" disable=\"1\"/>"
        "<menuitem name=\"e.offchecked\" title=\"Off\" select=\"1\" check=\"true\" image=\"" + check +
            "\" disable=\"1\"/>");
    ASSERT_NE(menu, nullptr);
    HWND window = menu->GetSafeHwnd();
    // The icon's middle: the entry's left edge, half the free column beside the 16-pixel frame, 8.
    const int iconX = 2 + (30 - 16) / 2 + 8;
    const int rowX = 150;   // right of every title: only the row's own look
    struct Spot {
        const char* what;
        int row;
        uint32_t icon;
    };
    const Spot resting[] = {
        {"enabled", 0, kFrames[0]},
        {"disabled", 1, kFrames[3]},
        {"disabled check entry", 2, kFrames[3]},
        {"disabled checked entry", 3, kFrames[5]},
    };
    for (const Spot& spot : resting) {
        EXPECT_TRUE(ColourNear(ClientPixel(window, iconX, RowMiddle(spot.row)), spot.icon, 8)) << spot.what;
    }
    uint32_t background = ClientPixel(window, rowX, RowMiddle(1));

    MoveMouse(window, rowX, RowMiddle(0));
    ASSERT_TRUE(PumpUntil([&] { return ColourNear(ClientPixel(window, rowX, RowMiddle(0)), kHighlight, 8); }))
        << "an enabled entry shows the highlight";
    EXPECT_TRUE(ColourNear(ClientPixel(window, iconX, RowMiddle(0)), kFrames[1], 8)) << "and its hover frame";
    for (int row : {1, 3}) {
        MoveMouse(window, rowX, RowMiddle(row));
        ASSERT_TRUE(PumpUntil([&] { return ColourNear(ClientPixel(window, rowX, RowMiddle(0)), background, 8); }))
            << "the enabled entry lost the highlight";
        PumpFor(100);
        EXPECT_TRUE(ColourNear(ClientPixel(window, rowX, RowMiddle(row)), background, 8)) << "row " << row;
        EXPECT_TRUE(ColourNear(ClientPixel(window, iconX, RowMiddle(row)), resting[row].icon, 8)) << "row " << row;
    }
    EXPECT_EQ(Item(menu, L"e.off")->GetState(), CMenuItem::DISABLED);
    EXPECT_EQ(Item(menu, L"e.offchecked")->GetState(), CMenuItem::DISABLED_CHECKED);
}

// A press on one entry and its release on another choose nothing; the menu stays open.
TEST_F(MenuChoice, APressOnOneEntryAndAReleaseOnAnotherChooseNothing) {
    CDuiMenu* menu = Open("width=\"160\"",
                          "<menuitem name=\"e.one\" title=\"One\"/>"
                          "<menuitem name=\"e.two\" title=\"Two\"/>"
                          "<menuitem name=\"e.check\" title=\"Check\" select=\"1\"/>");
    ASSERT_NE(menu, nullptr);
    HWND window = menu->GetSafeHwnd();
    CMenuItem* one = Item(menu, L"e.one");
    CMenuItem* two = Item(menu, L"e.two");
    CMenuItem* check = Item(menu, L"e.check");
    ASSERT_TRUE(one && two && check);

    struct Case {
        int pressRow, releaseRow;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{2, 0}}) {
        MoveMouse(window, 40, RowMiddle(c.pressRow));
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, RowMiddle(c.pressRow)));
        MoveMouse(window, 40, RowMiddle(c.releaseRow));
        PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, RowMiddle(c.releaseRow)));
        PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(40, RowMiddle(c.releaseRow)));
        PumpFor(150);
    }
    EXPECT_EQ(scope_.handler->Count(L"e.one", 2), 0);
    EXPECT_EQ(scope_.handler->Count(L"e.two", 2), 0);
    EXPECT_EQ(scope_.handler->Count(L"e.check", 4), 1) << "the press on the check entry did arrive";
    EXPECT_FALSE(check->GetCheck()) << "a check entry toggles on a release on itself only";
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(OwnerDialog::closedNotices, 0);

    // The same release on the pressed entry chooses it.
    ClickAt(window, 40, RowMiddle(1));
    ASSERT_TRUE(PumpUntil([&] { return scope_.handler->Got(L"e.two", 2); }));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
}

// The row-hover picture and the popup arrow a menu lends its entries can be replaced while the
// menu is open: the entries show the new pictures at once and whenever they render again, and
// never draw the ones the menu let go.
TEST_F(MenuChoice, EntriesDrawThePicturesTheMenuHasNowNotTheOnesItReplaced) {
    const uint32_t kOldHover = 0xFF0000, kNewHover = 0x00FF00;
    const uint32_t kOldArrow = 0xFF00FF, kNewArrow = 0x0000FF;   // the arrows' normal frames
    scratch_.WriteFile(L"hover1.bmp", StripBitmap({kOldHover}, 16));
    scratch_.WriteFile(L"hover2.bmp", StripBitmap({kNewHover}, 16));
    scratch_.WriteFile(L"arrow1.bmp", StripBitmap({kOldArrow, 0xFFFF00}, 8));
    scratch_.WriteFile(L"arrow2.bmp", StripBitmap({kNewArrow, 0x00FFFF}, 8));
    CDuiMenu* menu = Open("width=\"160\" img-rowhover=\"" + ToUtf8(scratch_.Path(L"hover1.bmp")) +
                              "\" img-popuparrow=\"" + ToUtf8(scratch_.Path(L"arrow1.bmp")) + "\"",
                          "<menuitem name=\"e.plain\" title=\"Plain\"/>"
                          "<menuitem name=\"e.more\" title=\"More\">"
                          "<menuitem name=\"e.sub\" title=\"Sub\"/></menuitem>");
    ASSERT_NE(menu, nullptr);
    HWND window = menu->GetSafeHwnd();
    const int rowX = 100;                 // right of the title, inside the stretched picture
    const int arrowX = 160 - 2 - 6 - 4;   // the middle of the 8-pixel arrow, 6 in from the entry's edge
    const int below = kEdge + 2 * kRow;   // under the entries
    auto shows = [&](int x, int y, uint32_t colour) {
        return PumpUntil([&] { return bool(ColourNear(ClientPixel(window, x, y), colour, 8)); });
    };
    EXPECT_TRUE(shows(arrowX, RowMiddle(1), kOldArrow)) << "the arrow, at rest";
    MoveMouse(window, rowX, RowMiddle(0));
    ASSERT_TRUE(shows(rowX, RowMiddle(0), kOldHover)) << "the row-hover picture";
    MoveMouse(window, rowX, below);
    ASSERT_TRUE(PumpUntil([&] { return Item(menu, L"e.plain")->GetState() == CMenuItem::NORMAL; }));

    EXPECT_NE(menu->SetAttribute(L"img-rowhover", scratch_.Path(L"hover2.bmp").c_str(), FALSE), E_FAIL);
    EXPECT_NE(menu->SetAttribute(L"img-popuparrow", scratch_.Path(L"arrow2.bmp").c_str(), FALSE), E_FAIL);
    EXPECT_TRUE(shows(arrowX, RowMiddle(1), kNewArrow)) << "the new arrow, at once";
    MoveMouse(window, rowX, RowMiddle(0));
    EXPECT_TRUE(shows(rowX, RowMiddle(0), kNewHover)) << "the new row-hover picture";

    // Everything rendered again, as a whole repaint does.
    menu->InvalidateAll();
    PumpFor(100);
    EXPECT_TRUE(ColourNear(SettledClientPixel(window, rowX, RowMiddle(0)), kNewHover, 8)) << "hover, again";
    EXPECT_TRUE(ColourNear(SettledClientPixel(window, arrowX, RowMiddle(1)), kNewArrow, 8)) << "arrow, again";
}

}  // namespace

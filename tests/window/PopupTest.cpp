// Popups under Wine: a background image with per-pixel alpha shows the window below through its
// transparent part and covers it with its opaque part (read back from the screen, since layered
// windows are not printed), "translucent" weakens only a popup with an image, a popup closes when
// it loses the activation unless "autoclose" is 0, its hooks see what no control takes, a
// double-click keeps the hot control only while the point lies in it, opening and closing many
// popups and menus gives everything back, and a popup closed on a thread that ends at once is
// deleted all the same.
#include "window/DlgPopup.h"
#include "window/DuiMenu.h"
#include "MenuTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace zt::test;

namespace {

const COLORREF kBelow = RGB(0, 200, 0);

LRESULT CALLBACK SolidWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ERASEBKGND) {
        RECT rect;
        GetClientRect(window, &rect);
        HBRUSH brush = CreateSolidBrush(kBelow);
        FillRect(reinterpret_cast<HDC>(wParam), &rect, brush);
        DeleteObject(brush);
        return 1;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

// A plain green window, for what lies below the popup.
HWND CreateSolidWindow(const CRect& rect) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = SolidWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PopupTestSolid";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"PopupTestSolid", L"", WS_POPUP | WS_VISIBLE, rect.left,
                                  rect.top, rect.Width(), rect.Height(), nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(window);
    return window;
}

// A 40 x 40 PNG: the left half fully transparent, the right half opaque red.
std::wstring WriteHalfTransparentPng() {
    std::wstring path = TestProgramDir() + L"half_alpha.png";
    Gdiplus::Bitmap bitmap(40, 40, PixelFormat32bppARGB);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            bitmap.SetPixel(x, y, x < 20 ? Gdiplus::Color(0, 0, 0, 0) : Gdiplus::Color(255, 255, 0, 0));
        }
    }
    const CLSID pngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    return bitmap.Save(path.c_str(), &pngEncoder, nullptr) == Gdiplus::Ok ? path : std::wstring();
}

COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, 1, 1, screen, x, y, SRCCOPY);
    COLORREF colour = GetPixel(memory, 0, 0);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return colour;
}

bool Near(COLORREF a, COLORREF b) {
    return abs(GetRValue(a) - GetRValue(b)) < 40 && abs(GetGValue(a) - GetGValue(b)) < 40 &&
           abs(GetBValue(a) - GetBValue(b)) < 40;
}

// The colour at a screen point once it passes `test`: the windows have painted and the display
// shows it (bounded); the last colour read when it never does.
COLORREF ScreenPixelWhen(int x, int y, const std::function<bool(COLORREF)>& test) {
    COLORREF colour = 0;
    PumpUntil([&] { return test(colour = ScreenPixel(x, y)); });
    return colour;
}

COLORREF ScreenPixelNear(int x, int y, COLORREF expected) {
    return ScreenPixelWhen(x, y, [&](COLORREF colour) { return Near(colour, expected); });
}

class Popups : public ::testing::Test {
protected:
    WindowScope scope_;
};

TEST_F(Popups, ATransparentAreaOfTheImageIsAHoleAndAnOpaqueAreaIsDrawn) {
    std::wstring png = WriteHalfTransparentPng();
    ASSERT_FALSE(png.empty());
    const CRect area(300, 300, 340, 340);
    HWND below = CreateSolidWindow(CRect(area.left - 20, area.top - 20, area.right + 20, area.bottom + 20));
    ASSERT_TRUE(Near(ScreenPixelNear(area.left + 5, area.top + 20, kBelow), kBelow)) << "the green window shows";

    CDlgPopup* popup = new CDlgPopup;
    CPopupRef ref;
    ref.Set(popup);
    std::wstring xml = L"<popup bkmode=\"image\" bkimg=\"" + png + L"\" autoclose=\"0\"/>";
    popup->LoadXmlContent(xml.c_str());
    ASSERT_TRUE(popup->Create(nullptr, area, 0));
    popup->ShowWindow(SW_SHOWNOACTIVATE);
    popup->DrawLayered();
    CRect rect;
    popup->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 40) << "an image-mode popup takes its image's size";

    COLORREF drawn = ScreenPixelNear(area.left + 30, area.top + 20, RGB(255, 0, 0));
    COLORREF hole = ScreenPixel(area.left + 5, area.top + 20);
    EXPECT_TRUE(Near(hole, kBelow)) << std::hex << hole;
    EXPECT_TRUE(Near(drawn, RGB(255, 0, 0))) << std::hex << drawn;

    HWND window = popup->GetSafeHwnd();
    popup->PostCloseMessage();
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(window) && !ref; }));
    DestroyWindow(below);
    DeleteFileW(png.c_str());
}

// Without a background image a popup is a one-pixel blue border on white, and black that its
// controls draw is a hole (a colour key); with "bkalpha" 0 it is opaque, black included.
TEST_F(Popups, TheDefaultLookIsABlueBorderOnWhiteWithBlackTransparentUnlessBkalphaIsZero) {
    const CRect area(300, 300, 340, 340);
    HWND below = CreateSolidWindow(CRect(area.left - 20, area.top - 20, area.right + 20, area.bottom + 20));
    ASSERT_TRUE(Near(ScreenPixelNear(area.left + 5, area.top + 20, kBelow), kBelow)) << "the green window shows";
    const struct {
        LPCWSTR bkalpha;
        COLORREF hole;
    } cases[] = {{L"1", kBelow}, {L"0", RGB(0, 0, 0)}};
    for (const auto& test : cases) {
        CDlgPopup* popup = new CDlgPopup;
        CPopupRef ref;
        ref.Set(popup);
        CString xml;
        xml.Format(L"<popup autoclose=\"0\" bkalpha=\"%s\"><rect color=\"000000\" pos=\"10,10,30,30\"/></popup>",
                   test.bkalpha);
        popup->LoadXmlContent(xml);
        ASSERT_TRUE(popup->Create(nullptr, area, 0));
        popup->ShowWindow(SW_SHOWNOACTIVATE);
        popup->DrawLayered();
        const struct {
            int x, y;
            COLORREF colour;
            const char* what;
        } spots[] = {
            {0, 20, RGB(0x00, 0x93, 0xD1), "border"},
            {5, 20, RGB(255, 255, 255), "inside"},
            {20, 20, test.hole, "the black rectangle"},
        };
        for (const auto& spot : spots) {
            COLORREF seen = ScreenPixelNear(area.left + spot.x, area.top + spot.y, spot.colour);
            EXPECT_TRUE(Near(seen, spot.colour)) << spot.what << " with bkalpha " << ToUtf8(test.bkalpha)
                                                 << ": " << std::hex << seen;
        }
        popup->PostCloseMessage();
        ASSERT_TRUE(PumpUntil([&] { return !ref; }));
    }
    DestroyWindow(below);
}

TEST_F(Popups, AnUnknownBackgroundModeIsRefused) {
    CDlgPopup popup;
    for (LPCWSTR mode : {L"", L"tile", L"Frame"}) {
        EXPECT_EQ(popup.SetAttribute(L"bkmode", mode, FALSE), E_FAIL) << ToUtf8(mode);
        EXPECT_EQ(popup.GetBkMode(), CDlgPopup::BKMODE_FRAME) << "the mode stays";
    }
    const struct {
        LPCWSTR name;
        int mode;
    } known[] = {{L"image", CDlgPopup::BKMODE_IMAGE}, {L"mid", CDlgPopup::BKMODE_MID},
                 {L"frame", CDlgPopup::BKMODE_FRAME}};
    for (const auto& k : known) {
        EXPECT_NE(popup.SetAttribute(L"bkmode", k.name, FALSE), E_FAIL) << ToUtf8(k.name);
        EXPECT_EQ(popup.GetBkMode(), k.mode) << ToUtf8(k.name);
        EXPECT_EQ(popup.SetAttribute(L"bkmode", L"tile", FALSE), E_FAIL);
        EXPECT_EQ(popup.GetBkMode(), k.mode) << "a refused word after " << ToUtf8(k.name);
    }
}

// Constant alpha takes effect with a background image only: the opaque red is drawn weaker (mixed
// with what lies below, or with black where the display does not blend windows), the white of
// the default look stays white.
TEST_F(Popups, TranslucentWeakensAPopupWithAnImageAndLeavesTheDefaultLookAlone) {
    std::wstring png = WriteHalfTransparentPng();
    ASSERT_FALSE(png.empty());
    const CRect area(300, 300, 340, 340);
    HWND below = CreateSolidWindow(CRect(area.left - 20, area.top - 20, area.right + 20, area.bottom + 20));
    ASSERT_TRUE(Near(ScreenPixelNear(area.left + 5, area.top + 20, kBelow), kBelow)) << "the green window shows";
    const struct {
        std::wstring xml;
        int x;
        bool weakened;
        COLORREF full;
    } cases[] = {
        {L"<popup bkmode=\"image\" bkimg=\"" + png + L"\" translucent=\"128\" autoclose=\"0\"/>", 30, true,
         RGB(255, 0, 0)},
        {L"<popup translucent=\"128\" autoclose=\"0\"/>", 20, false, RGB(255, 255, 255)},
    };
    for (const auto& test : cases) {
        CDlgPopup* popup = new CDlgPopup;
        CPopupRef ref;
        ref.Set(popup);
        popup->LoadXmlContent(test.xml.c_str());
        ASSERT_TRUE(popup->Create(nullptr, area, 0));
        popup->ShowWindow(SW_SHOWNOACTIVATE);
        popup->DrawLayered();
        auto weakened = [](COLORREF colour) { return Near(colour, RGB(128, 100, 0)) || Near(colour, RGB(128, 0, 0)); };
        COLORREF seen = test.weakened ? ScreenPixelWhen(area.left + test.x, area.top + 20, weakened)
                                      : ScreenPixelNear(area.left + test.x, area.top + 20, test.full);
        if (test.weakened) {
            EXPECT_FALSE(Near(seen, test.full)) << std::hex << seen;
            EXPECT_TRUE(weakened(seen)) << std::hex << seen;
        } else {
            EXPECT_TRUE(Near(seen, test.full)) << std::hex << seen;
        }
        popup->PostCloseMessage();
        ASSERT_TRUE(PumpUntil([&] { return !ref; }));
    }
    DestroyWindow(below);
    DeleteFileW(png.c_str());
}

TEST_F(Popups, LosingTheActivationClosesAPopupUnlessAutocloseIsZero) {
    OwnerDialog owner;
    ASSERT_NE(owner.dialog, nullptr);
    HWND other = CreateSolidWindow(CRect(500, 300, 540, 340));
    for (int autoclose : {1, 0}) {
        CDlgPopup* popup = new CDlgPopup;
        CPopupRef ref;
        ref.Set(popup);
        CString xml;
        xml.Format(L"<popup width=\"40\" height=\"30\" autoclose=\"%d\"/>", autoclose);
        popup->LoadXmlContent(xml);
        ASSERT_TRUE(popup->Create(owner.Window(), CRect(300, 300, 340, 330), WM_USER + 20));
        HWND window = popup->GetSafeHwnd();
        popup->ShowWindow(SW_SHOW);
        SetActiveWindow(window);
        ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == window; })) << autoclose;
        int notices = OwnerDialog::closedNotices;
        SetActiveWindow(other);
        if (autoclose) {
            EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window) && !ref; })) << "closed";
            EXPECT_EQ(OwnerDialog::closedNotices, notices + 1) << "and its owner was told";
        } else {
            PumpFor(300);
            EXPECT_TRUE(IsWindow(window)) << "stays open";
            ASSERT_TRUE(ref);
            popup->PostCloseMessage();
            ASSERT_TRUE(PumpUntil([&] { return !ref; }));
        }
    }
    DestroyWindow(other);
}

// Counts what reaches its hooks; the counts outlive the popup, which deletes itself.
struct HookCounts {
    int moves = 0;
    int presses = 0;
    CPoint lastPress;
    int keys = 0;
    UINT lastKey = 0;
};

class HookedPopup : public CDlgPopup {
public:
    explicit HookedPopup(HookCounts& counts) : counts_(counts) {}

protected:
    // CDlgPopup:
    BOOL OnWindowMouseMove(CPoint) override {
        ++counts_.moves;
        return FALSE;
    }
    BOOL OnWindowLButtonDown(CPoint point) override {
        ++counts_.presses;
        counts_.lastPress = point;
        return TRUE;
    }
    BOOL OnWindowKeyDown(UINT key, UINT, UINT) override {
        ++counts_.keys;
        counts_.lastKey = key;
        return TRUE;
    }

private:
    HookCounts& counts_;
};

// Keys go to the controls first (a shortcut takes its key) and reach the hook only when no
// control takes them; a press on a control captures the mouse and skips the hook.
TEST_F(Popups, HooksSeeOnlyWhatNoControlTakes) {
    HookCounts counts;
    HookedPopup* popup = new HookedPopup(counts);
    CPopupRef ref;
    ref.Set(popup);
    popup->LoadXmlContent(L"<popup width=\"120\" height=\"60\" autoclose=\"0\">"
                          L"<button name=\"button.hot\" shortcut=\"F5\" pos=\"10,10,50,40\"/></popup>");
    ASSERT_TRUE(popup->Create(nullptr, CRect(300, 300, 420, 360), 0));
    popup->ShowWindow(SW_SHOWNOACTIVATE);
    HWND window = popup->GetSafeHwnd();

    PostMessageW(window, WM_KEYDOWN, VK_F5, 1);
    ASSERT_TRUE(PumpUntil([&] { return scope_.handler->Got(L"button.hot", 2); }));
    EXPECT_TRUE(scope_.handler->Got(L"button.hot", 1));
    EXPECT_EQ(counts.keys, 0) << "the shortcut took its key";
    PostMessageW(window, WM_KEYDOWN, 'Q', 1);
    ASSERT_TRUE(PumpUntil([&] { return counts.keys == 1; }));
    EXPECT_EQ(counts.lastKey, UINT('Q'));

    MoveMouse(window, 90, 30);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(90, 30));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(90, 30));
    ASSERT_TRUE(PumpUntil([&] { return counts.presses == 1; }));
    EXPECT_EQ(counts.lastPress, CPoint(90, 30));
    EXPECT_GT(counts.moves, 0);

    MoveMouse(window, 20, 20);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    ASSERT_TRUE(PumpUntil([&] { return scope_.handler->Count(L"button.hot", 2) == 2; }))
        << "the button took the click";
    EXPECT_EQ(counts.presses, 1) << "a press that the control took skips the hook";

    popup->PostCloseMessage();
    ASSERT_TRUE(PumpUntil([&] { return !ref; }));
}

// A double-click of either button goes to the hot control, which stays hot only while the point
// lies in it, as in a dialog: one outside the control leaves no control hot.
TEST_F(Popups, ADoubleClickOutsideTheHotControlLeavesNoControlHot) {
    CDlgPopup* popup = new CDlgPopup;
    CPopupRef ref;
    ref.Set(popup);
    popup->LoadXmlContent(L"<popup width=\"120\" height=\"60\" autoclose=\"0\">"
                          L"<button name=\"button.hot\" pos=\"10,10,50,40\"/></popup>");
    ASSERT_TRUE(popup->Create(nullptr, CRect(300, 300, 420, 360), 0));
    popup->ShowWindow(SW_SHOWNOACTIVATE);
    HWND window = popup->GetSafeHwnd();
    CControlBase* button = popup->FindControl(L"button.hot");
    ASSERT_NE(button, nullptr);

    const struct {
        UINT msg;
        CPoint at;
        bool staysHot;
    } kCases[] = {
        {WM_LBUTTONDBLCLK, CPoint(20, 20), true},
        {WM_RBUTTONDBLCLK, CPoint(20, 20), true},
        {WM_LBUTTONDBLCLK, CPoint(90, 30), false},
        {WM_RBUTTONDBLCLK, CPoint(90, 30), false},
    };
    for (const auto& c : kCases) {
        MoveMouse(window, 20, 20);
        ASSERT_TRUE(PumpUntil([&] { return popup->GetHotControl() == button; }));
        SendMessageW(window, c.msg, 0, MAKELPARAM(c.at.x, c.at.y));
        EXPECT_EQ(popup->GetHotControl(), c.staysHot ? button : nullptr)
            << "message " << c.msg << " at " << c.at.x << "," << c.at.y;
    }

    popup->PostCloseMessage();
    ASSERT_TRUE(PumpUntil([&] { return !ref; }));
}

struct Resources {
    DWORD gdi;
    DWORD user;
    DWORD handles;
};

Resources Count() {
    Resources r = {GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
                   GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), 0};
    GetProcessHandleCount(GetCurrentProcess(), &r.handles);
    return r;
}

BOOL CALLBACK CountWindow(HWND, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

int CountThreadWindows() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Every round draws the popup into its layered window. Shown windows are fewer: without a window
// manager, Wine waits two seconds for the X server each time a framed window that was shown goes.
// Wine answers 0 for the GDI, user and handle counts, so there only the windows and the owner's
// notices tell; on Windows the counts are checked as well.
TEST_F(Popups, OpeningAndClosingManyPopupsAndMenusLeavesNothingBehind) {
    OwnerDialog owner;
    ASSERT_NE(owner.dialog, nullptr);
    auto open = [&](int i, bool show) -> CDlgPopup* {
        if (i % 2 == 0) {
            CDlgPopup* popup = new CDlgPopup;
            popup->LoadXmlContent(L"<popup width=\"60\" height=\"40\"/>");
            if (!popup->Create(owner.Window(), CRect(50, 50, 110, 90), WM_USER + 20)) {
                delete popup;
                return nullptr;
            }
            if (show) {
                popup->ShowWindow(SW_SHOW);
            }
            return popup;
        }
        if (show) {
            return CDuiMenu::Open(owner.dialog, owner.Window(), L"menu_test", CPoint(60, 60));
        }
        CDuiMenu* menu = new CDuiMenu(L"", 12, 0);
        menu->SetAutoCloseFlag(FALSE);
        menu->SetParentObject(owner.dialog);
        if (!menu->LoadXmlFile(L"menu_test", owner.Window(), 60, 60, WM_USER + 20)) {
            CDuiMenu::Discard(menu);
            return nullptr;
        }
        return menu;
    };
    auto cycle = [&](int rounds, bool show) {
        for (int i = 0; i < rounds; ++i) {
            CPopupRef ref;
            ref.Set(open(i, show));
            ASSERT_TRUE(ref) << i;
            ref.Get()->DrawLayered();
            PumpFor(2);
            ref.Get()->PostCloseMessage();
            ASSERT_TRUE(PumpUntil([&] { return !ref; }));
        }
        PumpFor(100);   // the last popups are deleted after their windows
    };
    cycle(4, true);   // warm-up: classes, fonts and caches made once
    int windowsBefore = CountThreadWindows();
    Resources before = Count();
    cycle(200, false);
    cycle(6, true);
    Resources after = Count();
    EXPECT_EQ(CountThreadWindows(), windowsBefore);
    EXPECT_LE(after.gdi, before.gdi + 2) << before.gdi << " -> " << after.gdi;
    EXPECT_LE(after.user, before.user + 2) << before.user << " -> " << after.user;
    EXPECT_LE(after.handles, before.handles + 2) << before.handles << " -> " << after.handles;
    EXPECT_EQ(OwnerDialog::closedNotices, 210) << "every popup and menu told its owner";
}

// A popup closed by its own message on a thread that ends right after, before that thread pumps
// again, is still deleted: nothing of it waits for a timer of a thread that is gone.
TEST_F(Popups, APopupClosedOnAThreadThatEndsRightAfterIsDeleted) {
    static std::atomic<int> deleted{0};
    struct CountedPopup : CDlgPopup {
        ~CountedPopup() override { ++deleted; }
    };
    bool closed = false;
    std::thread([&closed] {
        auto* popup = new CountedPopup;
        popup->LoadXmlContent(L"<popup width=\"60\" height=\"40\"/>");
        if (!popup->Create(nullptr, CRect(50, 50, 110, 90), 0)) {
            delete popup;
            return;
        }
        HWND window = popup->GetSafeHwnd();
        ::SendMessageW(window, WM_CLOSE, 0, 0);
        closed = !::IsWindow(window);
    }).join();
    EXPECT_TRUE(closed);
    EXPECT_EQ(deleted.load(), 1);
}

}  // namespace

// A toolkit dialog from the test skin as the user sees and drives it: its size, frame, body and
// background on the screen, dragging by the background, Tab moving the focus, the end message,
// the close button, and the skin chooser's result taken only from the dialog's own record.
#include "WindowTestKit.h"

#include "window/DlgBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace zt::test;

namespace {

const uint32_t kBackground = 0x3366CC;
const uint32_t kFrameStrip = 0x202020;
const uint32_t kField = 0x30C030;
const uint32_t kClose = 0xC03030;

const DWORD kBound = 10000;

// Whether the window's thread runs the system's move loop (a press on the background starts one).
bool InMoveLoop(HWND window) {
    GUITHREADINFO info = {sizeof(info)};
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && (info.flags & GUI_INMOVESIZE);
}

// What the window's thread tells the hand, and the hand the window's thread.
struct HandState {
    std::atomic<bool> hovered{false};  // the control to press is hot now (or none is to be pressed)
    std::atomic<bool> taken{false};    // the control to press took the press
    std::atomic<bool> done{false};     // the gesture is over
};

// A hand dragging from a screen point by (dx, dy) with real input, from a thread of its own (the
// system's move loop runs inside the window thread's pump). Each step waits for the state the
// next one needs: the pointer resting at the start over the control to press, which the window
// has seen, both held for a while (`hovered`: until then the pointer moves beside the point and
// back, as a hand settles; the system may still say the pointer left the control some time after
// a move, under load a hundred ms and more, and a press then lands on no control);
// the press taken (by the move loop, or by the control: `taken`); and, when the window is to
// follow, the window standing where the pointer puts it before the release. The move loop moves
// the window by the pointer as the system had it when a move arrived, under load a point passed
// before, so the pointer goes to the last point again (by a point beside it) while the window is
// not there. The window's thread sets `hovered` and `taken`.
void Drag(HWND window, POINT from, int dx, int dy, bool follows, HandState* hand) {
    const DWORD kSteadyMs = 250;
    const POINT to = {from.x + dx, from.y + dy};
    MoveMouse(from.x, from.y);
    DWORD settled = GetTickCount();
    WaitUntil([&] {
        POINT at = {};
        GetCursorPos(&at);
        if (at.x == from.x && at.y == from.y && hand->hovered) return GetTickCount() - settled >= kSteadyMs;
        MoveMouse(from.x - 1, from.y);
        MoveMouse(from.x, from.y);
        settled = GetTickCount();
        return false;
    }, kBound, 20);
    CRect start;
    GetWindowRect(window, &start);
    PressLeft(from.x, from.y);
    WaitUntil([&] { return InMoveLoop(window) || (!follows && hand->taken); }, kBound, 10);
    for (int step = 1; step <= 4; ++step) {
        MoveMouse(from.x + dx * step / 4, from.y + dy * step / 4);
    }
    if (follows) {
        WaitUntil([&] {
            CRect now;
            GetWindowRect(window, &now);
            if (now.TopLeft() == start.TopLeft() + CSize(dx, dy)) return true;
            MoveMouse(to.x - 1, to.y);   // a move to where the pointer is already makes no message
            MoveMouse(to.x, to.y);
            return false;
        }, kBound, 100);
    }
    ReleaseLeft(to.x, to.y);
    WaitUntil([&] { return !InMoveLoop(window); }, kBound, 10);
    hand->done = true;
}

class DialogWindow : public ::testing::Test {
protected:
    // The test dialog, shown topmost and painted at a place of its own (tests run side by side and
    // some read the screen).
    CDlgBase* Open(int x, int y, LPCWSTR skin = L"dlg_window") {
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(skin, nullptr, L"", FALSE);
        if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) {
            return nullptr;
        }
        dialog->SetWindowPos(HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        // The test dialog is on the display (where real input finds it) once its background
        // shows there.
        HWND window = dialog->GetSafeHwnd();
        bool testDialog = lstrcmpW(skin, L"dlg_window") == 0;
        PumpUntil([&] { return !testDialog || ClientPixel(window, 200, 140) == kBackground; }, 5000);
        PumpFor(300);
        return dialog;
    }

    SwatchControl* Swatch(CDlgBase* dialog, LPCWSTR name) {
        return dynamic_cast<SwatchControl*>(dialog->FindControl(name));
    }

    CRect WindowRect(CDlgBase* dialog) {
        CRect rect;
        dialog->GetWindowRect(&rect);
        return rect;
    }

    // Drags the dialog from its client point by (dx, dy) while this thread serves its messages;
    // the press is made once `taker` has been hot for a while (the hand is told whenever the hot
    // control changes) and counts as taken once it has the focus. Ends with every input of the
    // gesture handled.
    void DragDialog(CDlgBase* dialog, CPoint at, int dx, int dy, bool follows, CControlBase* taker) {
        CRect rect = WindowRect(dialog);
        HandState state;
        std::thread hand(Drag, dialog->GetSafeHwnd(), POINT{rect.left + at.x, rect.top + at.y}, dx, dy, follows,
                         &state);
        PumpUntil([&] {
            state.hovered = taker == nullptr || dialog->GetHotControl() == taker;
            if (taker != nullptr && dialog->GetFocusControl() == taker) state.taken = true;
            return state.done.load();
        }, 6 * kBound);
        hand.join();
        PumpUntil([] { return HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0; });
    }

    WindowSystem system_;
};

TEST_F(DialogWindow, ShowsWithItsFrameAndBodyOverItsBackground) {
    CDlgBase* dialog = Open(100, 100);
    ASSERT_NE(dialog, nullptr);
    HWND window = dialog->GetSafeHwnd();
    EXPECT_TRUE(IsWindowVisible(window));
    CRect rect = WindowRect(dialog);
    EXPECT_EQ(rect.Width(), 240);
    EXPECT_EQ(rect.Height(), 160);
    CRect client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.Width(), 240) << "the whole window is client area";
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0) << "no taskbar button";

    struct Spot {
        int x, y;
        uint32_t colour;
        const char* what;
    } spots[] = {
        {200, 140, kBackground, "background"},
        {5, 10, kFrameStrip, "frame strip"},
        {228, 10, kClose, "close button"},
        {30, 50, kField, "first body field"},
        {150, 60, kField, "second body field"},
        {120, 80, kBackground, "background between fields"},
    };
    for (const Spot& spot : spots) {
        EXPECT_EQ(ClientPixel(window, spot.x, spot.y), spot.colour) << spot.what;
    }
}

// Real mouse input, at a place of the screen no other test uses. The gesture comes from a thread
// of its own, as a hand would: the system's move loop runs inside this thread's pump.
TEST_F(DialogWindow, APressOnEmptyBackgroundDragsTheWindowAndAPressOnAControlDoesNot) {
    CDlgBase* dialog = Open(760, 520);
    ASSERT_NE(dialog, nullptr);
    CRect before = WindowRect(dialog);

    // On a field: it takes the press (and the focus); the window stays while the mouse moves.
    DragDialog(dialog, CPoint(30, 50), 40, 32, false, dialog->FindControl(L"field.one"));
    EXPECT_EQ(dialog->GetFocusControl(), dialog->FindControl(L"field.one"));
    EXPECT_EQ(WindowRect(dialog), before);

    // On the background: the window follows the mouse.
    DragDialog(dialog, CPoint(200, 140), 40, 32, true, nullptr);
    CRect after = WindowRect(dialog);
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 32);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(GetCapture(), nullptr) << "nothing keeps the mouse";
}

// A press a control took drags the window all the same when the control neither kept the mouse
// (it stopped answering the mouse once pressed, so no capture was taken) nor answered the press.
TEST_F(DialogWindow, APressAControlTookWithoutTheCaptureDragsUnlessItAnswered) {
    CDlgBase* dialog = Open(760, 100,
        L"<?xml version=\"1.0\"?><dlg name=\"dlg_press\" width=\"240\" height=\"160\" crbk=\"3366CC\"><body>"
        L"<swatch name=\"field.silent\" pos=\"20,40,80,70\" colour=\"30C030\" press-answer=\"0\" press-yields=\"1\"/>"
        L"<swatch name=\"field.answering\" pos=\"100,40,160,70\" colour=\"30C030\" press-answer=\"1\" press-yields=\"1\"/>"
        L"</body></dlg>");
    ASSERT_NE(dialog, nullptr);
    HWND window = dialog->GetSafeHwnd();
    ASSERT_TRUE(PumpUntil([&] { return ClientPixel(window, 200, 140) == kBackground; }, 5000));
    struct Case {
        CPoint at;
        int moved;
        const wchar_t* control;
        const char* what;
    };
    for (const Case& c : {Case{CPoint(130, 55), 0, L"field.answering", "answered: the window stays"},
                          Case{CPoint(50, 55), 36, L"field.silent", "not answered: the window is dragged"}}) {
        CRect before = WindowRect(dialog);
        DragDialog(dialog, c.at, 36, 28, c.moved != 0, dialog->FindControl(c.control));
        CRect after = WindowRect(dialog);
        EXPECT_EQ(after.left - before.left, c.moved) << c.what;
        EXPECT_EQ(after.top - before.top, c.moved * 28 / 36) << c.what;
        EXPECT_EQ(dialog->GetFocusControl(), dialog->FindControl(c.control)) << "the control took the press";
    }
    EXPECT_EQ(GetCapture(), nullptr) << "nothing keeps the mouse";
}

// Keys typed into a native child window of a dialog (an edit box's) take the dialog's road: Tab
// moves the toolkit focus, a shortcut fires, Esc and Enter are consumed; the child sees none of
// them, only the keys nobody takes.
WNDPROC g_editProc = nullptr;
std::vector<WPARAM> g_editKeys;

LRESULT CALLBACK RecordEditKeys(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN) {
        g_editKeys.push_back(wParam);
    }
    return CallWindowProcW(g_editProc, window, msg, wParam, lParam);
}

TEST_F(DialogWindow, KeysTypedIntoANativeChildTakeTheDialogsRoad) {
    KeepingHandler* handler = new KeepingHandler;
    system_->AddHandler(handler);
    CDlgBase* dialog = Open(400, 300,
        L"<?xml version=\"1.0\"?><dlg name=\"dlg_keys\" width=\"240\" height=\"160\" crbk=\"3366CC\"><body>"
        L"<swatch name=\"field.one\" pos=\"20,40,80,70\" colour=\"30C030\" tabstop=\"1\"/>"
        L"<swatch name=\"field.two\" pos=\"100,40,160,70\" colour=\"30C030\" tabstop=\"1\" shortcut=\"F5\"/>"
        L"</body></dlg>");
    ASSERT_NE(dialog, nullptr);
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 20, 90, 140,
                                40, dialog->GetSafeHwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    g_editKeys.clear();
    g_editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordEditKeys)));
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    auto type = [&](WPARAM key) {
        PostMessageW(edit, WM_KEYDOWN, key, 1);
        PumpFor(100);
    };

    type(VK_TAB);
    EXPECT_EQ(dialog->GetFocusControl(), dialog->FindControl(L"field.one")) << "Tab moves the focus";
    type(VK_F5);
    EXPECT_TRUE(std::any_of(handler->received.begin(), handler->received.end(), [](const KeepingHandler::Message& m) {
        return m.name == L"field.two" && m.msg == 2;
    })) << "the shortcut fires";
    type(VK_RETURN);
    type(VK_ESCAPE);
    EXPECT_TRUE(g_editKeys.empty()) << "the child saw " << g_editKeys.size() << " of the dialog's keys";
    EXPECT_EQ(GetWindowTextLengthW(edit), 0) << "Enter made no new line";
    EXPECT_TRUE(dialog->IsWindowVisible()) << "Esc ends nothing";

    type('Q');
    EXPECT_EQ(g_editKeys, std::vector<WPARAM>{'Q'}) << "a key nobody takes reaches the child";
    DestroyWindow(edit);
}

// A closing menu posts a press that no button made: it must not start a move loop.
TEST_F(DialogWindow, APostedPressWithTheButtonUpStartsNoDrag) {
    CDlgBase* dialog = Open(100, 720);
    ASSERT_NE(dialog, nullptr);
    CRect before = WindowRect(dialog);
    dialog->PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(0, 0));
    dialog->PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
    PumpFor(300);
    EXPECT_EQ(WindowRect(dialog), before);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DialogWindow, TabMovesTheFocusOverVisibleTabStopsAndWraps) {
    CDlgBase* dialog = Open(100, 720);
    ASSERT_NE(dialog, nullptr);
    SwatchControl* one = Swatch(dialog, L"field.one");
    SwatchControl* two = Swatch(dialog, L"field.two");
    SwatchControl* three = Swatch(dialog, L"field.three");
    ASSERT_TRUE(one && two && three);
    auto tab = [&] {
        dialog->PostMessage(WM_KEYDOWN, VK_TAB, 0);
        PumpFor(50);
    };
    tab();
    EXPECT_EQ(dialog->GetFocusControl(), one);
    EXPECT_TRUE(one->focused);
    tab();
    EXPECT_EQ(dialog->GetFocusControl(), two);
    EXPECT_FALSE(one->focused);
    EXPECT_TRUE(two->focused);
    tab();
    EXPECT_EQ(dialog->GetFocusControl(), three);
    tab();
    EXPECT_EQ(dialog->GetFocusControl(), one) << "from the last tab stop to the first";

    dialog->SetControlVisible(two, FALSE);
    tab();
    EXPECT_EQ(dialog->GetFocusControl(), three) << "a hidden control is skipped";
}

// The modal runs below are driven from a thread timer, which fires inside the dialog's own loop:
// it posts the end message with the result, or WM_CLOSE; a dialog that has not ended a second
// later is ended with 99, so that a wrong road fails instead of waiting for ever.
struct ModalDriver {
    WPARAM endWith = 0;
    int ticks = 0;
    bool close = false;
    void (*act)(CDlgBase* dialog) = nullptr;   // instead of the end message, when given
};
ModalDriver g_driver;

void CALLBACK DriveModal(HWND, UINT, UINT_PTR timer, DWORD) {
    DuiSystem* system = DuiSystem::Instance();
    CDlgBase* dialog = system != nullptr ? system->GetDuiDialog(L"dlg_window") : nullptr;
    if (dialog == nullptr || !dialog->IsInitialised()) {
        return;
    }
    ++g_driver.ticks;
    if (g_driver.ticks == 3 && g_driver.close) {
        dialog->PostMessage(WM_CLOSE);
    } else if (g_driver.ticks == 3 && g_driver.act != nullptr) {
        g_driver.act(dialog);
    } else if (g_driver.ticks == 3) {
        // Neither key ends a toolkit dialog; only the end message does.
        dialog->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        dialog->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
        dialog->PostMessage(CDlgBase::WM_DUI_ENDDIALOG, g_driver.endWith, 0);
    } else if (g_driver.ticks == 23) {
        KillTimer(nullptr, timer);
        dialog->PostMessage(CDlgBase::WM_DUI_ENDDIALOG, 99, 0);
    }
}

TEST_F(DialogWindow, TheEndMessageEndsAModalDialogWithItsResult) {
    for (WPARAM result : {WPARAM(1), WPARAM(2), WPARAM(6)}) {
        g_driver = ModalDriver{result, 0, false};
        UINT_PTR timer = SetTimer(nullptr, 0, 50, DriveModal);
        EXPECT_EQ(DuiSystem::ShowDuiDialog(L"dlg_window", nullptr), int(result));
        KillTimer(nullptr, timer);
        EXPECT_EQ(system_->GetDuiDialog(L"dlg_window"), nullptr) << "the dialog is gone";
    }
}

TEST_F(DialogWindow, CloseHidesWithTheHideActionAndOtherwiseCancels) {
    g_driver = ModalDriver{0, 0, true};
    UINT_PTR timer = SetTimer(nullptr, 0, 50, DriveModal);
    EXPECT_EQ(DuiSystem::ShowDuiDialog(L"dlg_window", nullptr), 2) << "no action: the dialog is cancelled";
    KillTimer(nullptr, timer);
    EXPECT_EQ(system_->GetDuiDialog(L"dlg_window"), nullptr) << "the cancelled dialog is gone";

    CDlgBase* dialog = Open(100, 720);
    ASSERT_NE(dialog, nullptr);
    CControlBase* close = dialog->FindFrameControl(L"button.close");
    ASSERT_NE(close, nullptr);
    close->SetAction(L"hide-window");
    dialog->PostMessage(WM_CLOSE);
    ASSERT_TRUE(PumpUntil([&] { return !dialog->IsWindowVisible(); }, 2000));
    EXPECT_TRUE(dialog->IsWindow()) << "hidden, not ended";
}

TEST_F(DialogWindow, TheEndOperationsEndAModalDialogWithTheirResults) {
    struct Case {
        void (*act)(CDlgBase* dialog);
        int result;
    } cases[] = {
        {[](CDlgBase* d) { d->DoOK(); }, IDOK},
        {[](CDlgBase* d) { d->DoCancel(); }, IDCANCEL},
        {[](CDlgBase* d) { d->DoYes(); }, IDYES},
        {[](CDlgBase* d) { d->DoNo(); }, IDNO},
    };
    for (const Case& c : cases) {
        g_driver = ModalDriver{0, 0, false, c.act};
        UINT_PTR timer = SetTimer(nullptr, 0, 50, DriveModal);
        EXPECT_EQ(DuiSystem::ShowDuiDialog(L"dlg_window", nullptr), c.result);
        KillTimer(nullptr, timer);
    }
}

// The close button is known by its id as well as by its name: a click on a frame control with id
// 902 under another name closes the dialog as "button.close" does.
const wchar_t kCloseById[] =
    L"<?xml version=\"1.0\"?><dlg width=\"240\" height=\"160\" crbk=\"3366CC\"><base>"
    L"<swatch name=\"frame.shut\" id=\"902\" pos=\"-20,2,-4,18\" colour=\"C03030\"%s/>"
    L"</base><body/></dlg>";

TEST_F(DialogWindow, AFrameControlWithTheCloseIdClosesOnItsClick) {
    CString hiding;
    hiding.Format(kCloseById, L" action=\"hide-window\"");
    CDlgBase* dialog = Open(100, 720, hiding);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(AwaitClientPixel(dialog->GetSafeHwnd(), 228, 10, kClose), kClose);
    ClickAt(dialog->GetSafeHwnd(), 228, 10);
    EXPECT_TRUE(PumpUntil([&] { return !dialog->IsWindowVisible(); }, kBound)) << "hidden by its action";
    EXPECT_TRUE(dialog->IsWindow());

    CString cancelling;
    cancelling.Format(kCloseById, L"");
    g_driver = ModalDriver{0, 0, false, [](CDlgBase* d) {
                               d->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                               ClickAt(d->GetSafeHwnd(), 228, 10);
                           }};
    UINT_PTR timer = SetTimer(nullptr, 0, 50, DriveModal);
    EXPECT_EQ(DuiSystem::ShowDuiDialog(cancelling, nullptr, L"dlg_window"), IDCANCEL) << "without it, cancelled";
    KillTimer(nullptr, timer);
}

// A dialog derived from the toolkit's gets the calls the toolkit makes through its own
// operations: each of them is virtual.
class RecordingDialog : public CDlgBase {
public:
    RecordingDialog() : CDlgBase(102) {}
    CDuiObject* GetParentObject() const override {
        const_cast<RecordingDialog*>(this)->calls.push_back("parent");
        return CDlgBase::GetParentObject();
    }
    CControlBase* SetControlRect(CControlBase* control, CRect rect) override {
        calls.push_back("rect by control");
        return CDlgBase::SetControlRect(control, rect);
    }
    CControlBase* SetControlRect(UINT id, CRect rect) override {
        calls.push_back("rect by id");
        return CDlgBase::SetControlRect(id, rect);
    }
    CControlBase* SetControlVisible(CControlBase* control, BOOL visible) override {
        calls.push_back("visible by control");
        return CDlgBase::SetControlVisible(control, visible);
    }
    CControlBase* SetControlVisible(UINT id, BOOL visible) override {
        calls.push_back("visible by id");
        return CDlgBase::SetControlVisible(id, visible);
    }
    CControlBase* SetControlDisable(CControlBase* control, BOOL disable) override {
        calls.push_back("disable by control");
        return CDlgBase::SetControlDisable(control, disable);
    }
    CControlBase* SetControlDisable(UINT id, BOOL disable) override {
        calls.push_back("disable by id");
        return CDlgBase::SetControlDisable(id, disable);
    }
    void InvalidateAll() override {
        calls.push_back("invalidate");
        CDlgBase::InvalidateAll();
    }
    std::vector<std::string> calls;
};

TEST_F(DialogWindow, ADerivedDialogsOverridesTakeTheToolkitsCalls) {
    RecordingDialog dialog;
    dialog.SetXmlContent(L"<dlg width=\"120\" height=\"80\" crbk=\"101010\"><body>"
                         L"<swatch name=\"field\" id=\"7\" pos=\"10,10,40,40\" colour=\"30C030\"/></body></dlg>");
    ASSERT_TRUE(dialog.Create(102));
    CDlgBase& base = dialog;
    struct Case {
        std::function<void()> call;
        std::vector<std::string> expected;
    } cases[] = {
        {[&] { base.SetControlRect(7, CRect(10, 10, 50, 50)); }, {"rect by id", "rect by control"}},
        {[&] { base.SetControlVisible(7, FALSE); }, {"visible by id", "visible by control"}},
        {[&] { base.SetControlDisable(7, TRUE); }, {"disable by id", "disable by control"}},
        {[&] { base.SetBkColor(RGB(1, 2, 3)); }, {"invalidate"}},
        {[&] { base.GetHostParent(); }, {"parent"}},
    };
    for (const Case& c : cases) {
        dialog.calls.clear();
        c.call();
        EXPECT_EQ(dialog.calls, c.expected) << (c.expected.empty() ? "" : c.expected.front());
    }
    dialog.DestroyWindow();
}

// The background picture stands at the window's origin (its first row and column are left to the
// fill colour), and a picture file chosen again by the same path after it changed shows as it is
// now.
TEST_F(DialogWindow, TheBackgroundPictureStandsAtTheOriginAndIsReadAgainOnceChanged) {
    const uint32_t kLeft = 0xC02020, kTop = 0x20C020, kRest = 0x2020C0;
    ScratchDir dir;
    const std::wstring file = dir.Path(L"back.bmp");
    // Columns before 50 are kLeft; the rest is kTop above row 40 and kRest below. The swapped
    // version exchanges kLeft and kRest.
    auto write = [&](bool swapped, int minute) {
        Pixels pixels;
        pixels.width = 240;
        pixels.height = 160;
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 240; ++x) {
                uint32_t colour = x < 50 ? kLeft : y < 40 ? kTop : kRest;
                if (swapped && colour != kTop) {
                    colour = colour == kLeft ? kRest : kLeft;
                }
                pixels.data.push_back(colour);
            }
        }
        ASSERT_TRUE(SavePixelsAsBmp(pixels, file));
        HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        ULONGLONG when = 130000000000000000ULL + ULONGLONG(minute) * 600000000ULL;
        FILETIME time = {DWORD(when), DWORD(when >> 32)};
        EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &time));
        CloseHandle(handle);
    };
    write(false, 0);
    CDlgBase* dialog = Open(400, 100, L"<?xml version=\"1.0\"?><dlg width=\"240\" height=\"160\" crbk=\"F0F0F0\"/>");
    ASSERT_NE(dialog, nullptr);
    HWND window = dialog->GetSafeHwnd();
    ASSERT_TRUE(dialog->LoadBackgroundFromFile(file.c_str()));
    EXPECT_EQ(dialog->GetBackgroundFade(), CSize(0, 0)) << "as large as the dialog";
    struct Spot {
        int x, y;
        uint32_t colour;
    } spots[] = {{49, 80, kLeft}, {50, 80, kRest}, {50, 39, kTop}, {50, 40, kRest}, {120, 39, kTop}};
    for (const Spot& spot : spots) {
        EXPECT_EQ(AwaitClientPixel(window, spot.x, spot.y, spot.colour), spot.colour) << spot.x << "," << spot.y;
    }

    write(true, 1);
    ASSERT_TRUE(dialog->LoadBackgroundFromFile(file.c_str()));
    EXPECT_EQ(AwaitClientPixel(window, 20, 80, kRest), kRest) << "the file as it is now";
    EXPECT_EQ(AwaitClientPixel(window, 120, 80, kLeft), kLeft);
}

// A dialog without a colour of its own keeps the colour the user chose.
TEST_F(DialogWindow, TheSkinChoiceIsReadOnlyFromTheDialogsOwnRecord) {
    CDlgBase* dialog = Open(400, 100, L"<?xml version=\"1.0\"?><dlg name=\"dlg_plain\" width=\"240\" height=\"160\"/>");
    ASSERT_NE(dialog, nullptr);
    COLORREF initial = dialog->GetBkColor();
    CDlgBase::SkinChoice forged = {1, 0x0000FF, 0};
    dialog->SendMessage(CDlgBase::WM_DUI_SKINCHOSEN, 1001, reinterpret_cast<LPARAM>(&forged));
    dialog->SendMessage(CDlgBase::WM_DUI_SKINCHOSEN, 1001, 0x1234);
    EXPECT_EQ(dialog->GetBkColor(), initial) << "a foreign record changes nothing";

    *dialog->GetSkinChoice() = CDlgBase::SkinChoice{1, 0x0000FF, 0};
    dialog->SendMessage(CDlgBase::WM_DUI_SKINCHOSEN, 1001,
                        reinterpret_cast<LPARAM>(dialog->GetSkinChoice()));
    EXPECT_EQ(dialog->GetBkColor(), RGB(0, 0, 0xFF)) << "the chooser's colour, bytes swapped";
    EXPECT_EQ(AwaitClientPixel(dialog->GetSafeHwnd(), 200, 140, 0x0000FFu), 0x0000FFu);
}

}  // namespace

namespace {

// Constant alpha wins over the colour key; neither leaves the window unlayered.
TEST_F(DialogWindow, TranslucencyAndColourKeyMakeTheWindowLayered) {
    struct Case {
        LPCWSTR attributes;
        bool layered;
        DWORD flags;
        BYTE alpha;
    } cases[] = {
        {L"", false, 0, 0},
        {L"translucent=\"200\"", true, LWA_ALPHA, 200},
        {L"crtransparent=\"FF00FF\"", true, LWA_COLORKEY, 0},
        {L"translucent=\"200\" crtransparent=\"FF00FF\"", true, LWA_ALPHA, 200},
    };
    for (const Case& c : cases) {
        std::wstring xml = std::wstring(L"<?xml version=\"1.0\"?><dlg width=\"80\" height=\"60\" crbk=\"F0F0F0\" ") +
                           c.attributes + L"/>";
        CDlgBase* dialog = Open(400, 720, xml.c_str());
        ASSERT_NE(dialog, nullptr);
        HWND window = dialog->GetSafeHwnd();
        EXPECT_EQ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0, c.layered) << c.attributes;
        if (c.layered) {
            COLORREF key = 0;
            BYTE alpha = 0;
            DWORD flags = 0;
            ASSERT_TRUE(GetLayeredWindowAttributes(window, &key, &alpha, &flags));
            EXPECT_EQ(flags, c.flags) << c.attributes;
            if (flags == LWA_ALPHA) {
                EXPECT_EQ(alpha, c.alpha) << c.attributes;
            } else {
                EXPECT_EQ(key, RGB(0xFF, 0x00, 0xFF)) << c.attributes;
            }
        }
        system_->RemoveDuiDialog(dialog);
    }
}

// A background picture narrower than the dialog fades out to the right over at most 100 pixels,
// never over a negative width; one that does not load leaves the background as it was.
TEST_F(DialogWindow, BackgroundPicturesFadeIntoTheirAverageColour) {
    CDlgBase* dialog = Open(400, 720);
    ASSERT_NE(dialog, nullptr);
    COLORREF before = dialog->GetBkColor();
    EXPECT_FALSE(dialog->LoadBackgroundFromFile(L"skins\\missing.png"));
    EXPECT_EQ(dialog->GetBkColor(), before);

    ASSERT_TRUE(dialog->LoadBackgroundFromFile(L"skins\\narrow.png"));
    EXPECT_EQ(dialog->GetBackgroundFade(), CSize(100, 0)) << "120 of 240 pixels wide, full height";
    EXPECT_EQ(dialog->GetBkColor(), RGB(40, 200, 40));

    ASSERT_TRUE(dialog->LoadBackgroundFromFile(L"skins\\dot.png"));
    EXPECT_EQ(dialog->GetBackgroundFade(), CSize(0, 0)) << "a one-pixel picture has nothing to fade";
    EXPECT_EQ(dialog->GetBkColor(), RGB(200, 40, 40));
    EXPECT_EQ(AwaitClientPixel(dialog->GetSafeHwnd(), 120, 80, 0xC82828u), 0xC82828u)
        << "the average colour fills the rest";
}

}  // namespace

namespace {

// A dialog of the test skin made with its window hidden, as the program makes the dialogs it
// shows later.
CDlgBase* MakeHidden(const std::wstring& xml) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(xml.c_str(), nullptr, L"", TRUE, 0, TRUE);
    if (dialog != nullptr) {
        dialog->CreateHidden();
    }
    return dialog;
}

}  // namespace

// A dialog made hidden prepares its picture when it first shows, or when its colour is asked for.
TEST_F(DialogWindow, AHiddenDialogsPictureShowsWhenItFirstShows) {
    const std::wstring narrow = L"<?xml version=\"1.0\"?><dlg width=\"240\" height=\"160\" bkimg=\"skins\\narrow.png\"><body/></dlg>";
    CDlgBase* asked = MakeHidden(narrow);
    ASSERT_NE(asked, nullptr);
    ASSERT_NE(asked->GetSafeHwnd(), nullptr);
    EXPECT_EQ(asked->GetBkColor(), RGB(40, 200, 40)) << "the picture's average colour, the window still hidden";

    CDlgBase* shown = MakeHidden(narrow);
    ASSERT_NE(shown, nullptr);
    shown->SetWindowPos(HWND_TOPMOST, 700, 100, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return ClientPixel(shown->GetSafeHwnd(), 220, 80) == 0x28C828u; }, 5000))
        << "the fill of the picture's average colour right of its fade";
}

namespace {

INT_PTR CALLBACK IgnoreMessages(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// The size in pixels the test template gives a window before any skin sizes it.
CSize TemplateSize(UINT templateId) {
    HWND probe = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), nullptr,
                                    IgnoreMessages, 0);
    CRect rect;
    GetWindowRect(probe, &rect);
    DestroyWindow(probe);
    return rect.Size();
}

// The window's region as a rectangle; empty when it has none or another shape.
CRect RegionBox(HWND window) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    CRect box;
    if (GetWindowRgn(window, region) == SIMPLEREGION) {
        GetRgnBox(region, &box);
    }
    DeleteObject(region);
    return box;
}

}  // namespace

// A dialog made hidden stands at the skin's size centred on the work area, with the whole window
// as its region, its styles and its translucency, and without having taken the activation; also
// when the skin's size is the one the template had made the window (no size change then).
TEST_F(DialogWindow, AHiddenDialogTakesItsSkinsSizeCentredWithItsRegionAndStyles) {
    const CSize templateSize = TemplateSize(DuiSystem::GetDefaultDialogTemplate());
    ASSERT_GT(templateSize.cx, 0);
    const CSize sizes[] = {templateSize, CSize(240, 160)};
    CRect area;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    for (const CSize& size : sizes) {
        std::wstring xml = L"<?xml version=\"1.0\"?><dlg width=\"" + std::to_wstring(size.cx) + L"\" height=\"" +
                           std::to_wstring(size.cy) + L"\" crbk=\"3366CC\" translucent=\"200\"><body>"
                           L"<swatch name=\"field.one\" pos=\"0,0,-0,-0\" colour=\"30C030\"/></body></dlg>";
        HWND activeBefore = GetActiveWindow();
        CDlgBase* dialog = MakeHidden(xml);
        ASSERT_NE(dialog, nullptr);
        HWND window = dialog->GetSafeHwnd();
        ASSERT_NE(window, nullptr);
        std::string what = std::to_string(size.cx) + " x " + std::to_string(size.cy);
        EXPECT_FALSE(IsWindowVisible(window)) << what;
        EXPECT_NE(GetActiveWindow(), window) << what;
        EXPECT_EQ(GetActiveWindow(), activeBefore) << what;
        CRect rect = WindowRect(dialog);
        EXPECT_EQ(rect.Size(), size) << what;
        EXPECT_EQ(rect.TopLeft(), CPoint(area.left + (area.Width() - size.cx) / 2,
                                         area.top + (area.Height() - size.cy) / 2)) << what;
        EXPECT_EQ(RegionBox(window), CRect(CPoint(0, 0), size)) << what;
        EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0) << what;
        EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW | WS_EX_LAYERED),
                  WS_EX_TOOLWINDOW | WS_EX_LAYERED) << what;
        BYTE alpha = 0;
        DWORD flags = 0;
        EXPECT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags)) << what;
        EXPECT_EQ(flags, DWORD(LWA_ALPHA)) << what;
        EXPECT_EQ(alpha, 200) << what;
        EXPECT_EQ(dialog->GetHotControl(), nullptr) << what;
        system_->RemoveDuiDialog(dialog);
    }
}

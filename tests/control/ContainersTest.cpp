// The containers in a toolkit dialog under Wine, driven by real window messages and read back
// from the screen: a panel that scrolls by wheel and by its bar and hands input only to children
// in its view, a splitter dragged by its bar, a hosted native window that follows its pane, a
// plug-in panel from the fixture module, sub-files and what they may make, and the host
// interface's roads.
#include "ControlTestKit.h"
#include "window/DlgBase.h"
#include "control/DuiLayout.h"
#include "control/DuiNativeWnd.h"
#include "control/DuiPanel.h"
#include "control/DuiScroll.h"
#include "TestKit.h"

#include "core/SkinBounds.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace zt::test;

namespace {

// Colours the pixel checks compare against; a rect's color attribute in the XML is the same
// triple, so color="255,0,0" draws what kRed expects.
const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
const COLORREF kCyan = RGB(0, 255, 255), kMagenta = RGB(255, 0, 255);

::testing::AssertionResult ColourIs(COLORREF actual, COLORREF expected) {
    // Each channel may differ by up to 12 on its own, so a screen value of 250,3,0 still counts as
    // kRed (5, 3 and 0 apart), while 230,0,0 does not (25 apart).
    int tolerance = 12;
    if (std::abs(int(GetRValue(actual)) - int(GetRValue(expected))) <= tolerance &&
        std::abs(int(GetGValue(actual)) - int(GetGValue(expected))) <= tolerance &&
        std::abs(int(GetBValue(actual)) - int(GetBValue(expected))) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    // The failure text prints both triples, such as "pixel 0,0,255 instead of 255,0,0", so a
    // failed pixel check shows what the screen held.
    return ::testing::AssertionFailure()
           << "pixel " << int(GetRValue(actual)) << "," << int(GetGValue(actual)) << ","
           << int(GetBValue(actual)) << " instead of " << int(GetRValue(expected)) << ","
           << int(GetGValue(expected)) << "," << int(GetBValue(expected));
}

// Matches the PanelPluginSeen export of the fixture plug-in: it fills five out-parameters with
// what the plug-in has recorded so far, so the test calls it again each time it wants fresh
// values.
typedef void(__cdecl* PanelPluginSeenFunc)(int* clicks, int* released, HWND* dialog,
                                           HWND* hostWindow, UINT* templateId);

// Each test gets its own ControlSystem and recording handler; Open builds one dialog from an XML
// body, and the helpers take client coordinates of that dialog.
class Containers : public ::testing::Test {
protected:
    void SetUp() override {
        handler_ = new RecordingHandler;
        // Ownership passes to system_, so handler_ is only a borrowed pointer and must not be
        // deleted here.
        system_->AddHandler(handler_);   // the system object deletes it
    }

    CDlgBase* Open(const std::wstring& body) {
        // The real cursor is parked in the screen's bottom-right corner first, away from the
        // dialog placed at 40,40 with size 480 by 400, so no control starts out hovered.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        // Test bodies are fragments; they are wrapped in a dlg and body element to make a whole
        // dialog file.
        std::wstring xml = L"<?xml version=\"1.0\"?><dlg><body>" + body + L"</body></dlg>";
        dialog_ = DuiSystem::CreateDuiDialog(xml.c_str(), nullptr, L"", FALSE);
        // A null dialog means creation failed; every test asserts on the return before touching
        // dialog_.
        if (dialog_ != nullptr) {
            // The fixed position and size are what the client coordinates and expected rects in
            // the tests rely on; the window is shown without being activated.
            dialog_->SetWindowPos(nullptr, 40, 40, 480, 400, SWP_NOZORDER | SWP_NOACTIVATE);
            dialog_->ShowWindow(SW_SHOWNOACTIVATE);
            // Lets the first layout and paint run before a test reads rects or pixels.
            Settle();
        }
        return dialog_;
    }

    template <class T>
    T* Find(const wchar_t* name) {
        // The cast yields null both for a missing name and for a control of another type, which
        // the tests assert against.
        return dynamic_cast<T*>(dialog_->FindControl(name));
    }

    HWND Window() const { return dialog_->GetSafeHwnd(); }
    // The message is only queued with the client point packed into lParam; it takes effect when
    // the queue is pumped, so checks after it wait with PumpUntil or Settle.
    void Post(UINT msg, WPARAM wParam, int x, int y) { dialog_->PostMessage(msg, wParam, MAKELPARAM(x, y)); }
    void MoveTo(int x, int y) { MoveMouse(Window(), x, y); }
    void Click(int x, int y) { ClickAt(Window(), x, y); }
    // WM_MOUSEWHEEL carries screen coordinates, so the client point is converted first; each notch
    // posts one message of -WHEEL_DELTA, a scroll downwards.
    void Wheel(int x, int y, int notches) {
        POINT screen = {x, y};
        ::ClientToScreen(Window(), &screen);
        for (int i = 0; i < notches; ++i) {
            dialog_->PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
        }
    }
    // The predicate never holds, so the pump runs for its whole 150 ms limit, draining posted
    // messages and paints.
    void Settle() { PumpUntil([] { return false; }, 150); }

    // The window's own pixel at a client point, as the screen shows it once the window has painted.
    COLORREF Pixel(int x, int y) {
        // Paint is forced before reading, because the pixel comes from the screen's device
        // context, not from the window's own drawing.
        RedrawWindow(Window(), nullptr, nullptr, RDW_UPDATENOW);
        Settle();
        POINT point = {x, y};
        ::ClientToScreen(Window(), &point);
        HDC screen = GetDC(nullptr);
        COLORREF colour = GetPixel(screen, point.x, point.y);
        ReleaseDC(nullptr, screen);
        return colour;
    }
    bool PixelBecomes(int x, int y, COLORREF colour) {
        // Polls for up to 3000 ms, repainting on each try, for changes that land only after queued
        // messages are handled.
        return PumpUntil([&] { return ColourIs(Pixel(x, y), colour); }, 3000);
    }

    // The window rect comes in screen coordinates; mapping both corners into the dialog's client
    // area gives the numbers the tests compare with layout rects.
    CRect ClientRectOf(HWND window) {
        CRect rect;
        ::GetWindowRect(window, &rect);
        ::MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    ControlSystem system_;
    RecordingHandler* handler_ = nullptr;
    CDlgBase* dialog_ = nullptr;
};

// ---- scrolling panel ----

TEST_F(Containers, APanelTallerThanItsBoxScrollsByWheelAndByItsBarAndOnlyChildrenInViewTakeInput) {
    // The panel spans 10,10 to 210,110, 100 pixels high, while ctl.low sits at 150 to 190 inside
    // it, below the view; scroll-width 12 sets the bar's width.
    ASSERT_NE(Open(L"<rect name=\"rect.back\" pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
                   L"<div name=\"div.scroll\" duimsg=\"mouseldown\" pos=\"10,10,210,110\" img-scroll=\"image\\scrollv.png\" scroll-width=\"12\">"
                   L"  <testctl name=\"ctl.top\" pos=\"0,0,150,40\"/>"
                   L"  <rect name=\"rect.low\" pos=\"0,150,150,190\" color=\"255,0,0\"/>"
                   L"  <testctl name=\"ctl.low\" pos=\"0,150,150,190\"/>"
                   L"</div>"),
              nullptr);
    CDuiPanel* panel = Find<CDuiPanel>(L"div.scroll");
    TestControl* low = Find<TestControl>(L"ctl.low");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(low, nullptr);
    CDuiScrollVertical* bar = panel->GetScrollVertical();
    // 190 is the bottom of the lowest child, counted from the panel's top rather than the
    // window's.
    EXPECT_EQ(panel->GetContentHeight(), 190) << "measured from the panel's top";
    EXPECT_TRUE(bar->GetVisible());
    EXPECT_FALSE(panel->GetScrollHorizontal()->GetVisible());
    // The bar sits against the panel's right edge: 210 - 12 = 198.
    EXPECT_EQ(bar->GetRect(), CRect(198, 10, 210, 110));
    EXPECT_EQ(bar->GetScrollRange(), 190);

    // The red child would be drawn at 160 to 200 in the window (10 + 150), so inside the panel at
    // y 105 only the blue back shows.
    EXPECT_TRUE(ColourIs(Pixel(50, 105), kBlue)) << "the low child is below the view";
    EXPECT_TRUE(ColourIs(Pixel(50, 170), kBlue)) << "nothing is drawn outside the panel";

    // Where the scrolled-out child would lie, outside the panel, the pointer reaches no child.
    MoveTo(50, 170);
    Settle();
    // Point 50,170 lies below the panel's bottom at 110, so neither the child nor the panel's hot
    // child is set.
    EXPECT_FALSE(low->hover);
    EXPECT_EQ(panel->GetHotChild(), nullptr);

    Wheel(50, 60, 1);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == 10; }));
    // The offset is the overflow scaled by the bar position: (190 - 100) * 10 / 190 = 900 / 190 =
    // 4 in integer division.
    EXPECT_EQ(panel->GetVerticalOffset(), (190 - 100) * 10 / 190);

    Wheel(50, 60, 25);
    // 25 notches would reach 250; the position stops at the range of 190.
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == 190; })) << "stops at the end";
    // At position 190 the offset is 90 * 190 / 190 = 90, so the red child now spans 10 + 150 - 90
    // = 70 to 110 in the window.
    EXPECT_EQ(panel->GetVerticalOffset(), 90);
    EXPECT_TRUE(PixelBecomes(50, 100, kRed)) << "the low child scrolled into the view";
    EXPECT_TRUE(ColourIs(Pixel(50, 170), kBlue)) << "and still nothing below the panel";

    // Point 50,100 falls inside the child's scrolled span of 70 to 110.
    Click(50, 100);
    ASSERT_TRUE(PumpUntil([&] { return low->downs == 1; })) << "the child in view takes the click";
    EXPECT_EQ(Find<TestControl>(L"ctl.top")->downs, 0);
    // The panel tests a press on itself with the point as it got it, not moved by its scroll
    // offset: beside its children, far down a scrolled panel, the press is still inside.
    Click(180, 100);
    // x 180 is past the child's right edge at 160 and left of the bar at 198; the panel's
    // duimsg="mouseldown" reports the press to the handler.
    EXPECT_TRUE(PumpUntil([&] { return handler_->Got(L"div.scroll", MSG_MOUSE_LDOWN); }));

    // Drag the thumb (at the end of the bar) back to the top.
    MoveTo(204, 85);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 204, 85);
    // The moves go upwards past the bar's top to y 5; the position stops at 0.
    for (int y : {70, 50, 30, 5}) {
        MoveTo(204, y);
    }
    Post(WM_LBUTTONUP, 0, 204, 5);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == 0; }));
    EXPECT_EQ(panel->GetVerticalOffset(), 0);
    EXPECT_TRUE(PixelBecomes(50, 100, kBlue)) << "the low child went below the view again";
    // Still one press: the drag's press went to the bar, not to the child beside it.
    EXPECT_EQ(low->downs, 1) << "the bar took the press, not the child beside it";
}

// A caller that empties a panel through the control base takes its scroll bars with the rest:
// the panel puts new bars in their place, which scroll what it is filled with next.
TEST_F(Containers, APanelEmptiedThroughTheControlBaseScrollsWhatFillsItNext) {
    // This panel has no img-scroll or scroll-width, so its bars use whatever the control gives
    // them by default.
    ASSERT_NE(Open(L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
                   L"<div name=\"div.scroll\" pos=\"10,10,210,110\">"
                   L"  <testctl name=\"ctl.low\" pos=\"0,150,150,190\"/></div>"),
              nullptr);
    CDuiPanel* panel = Find<CDuiPanel>(L"div.scroll");
    ASSERT_NE(panel, nullptr);
    CDuiScrollVertical* old = panel->GetScrollVertical();
    // Emptying through the base removes every child, the bars included; the checks that follow
    // expect new bar objects and no offset.
    panel->RemoveAllControls();
    EXPECT_TRUE(panel->GetControls().empty());
    ASSERT_NE(panel->GetScrollVertical(), nullptr);
    EXPECT_NE(panel->GetScrollVertical(), old);
    EXPECT_EQ(panel->GetVerticalOffset(), 0);
    // The emptied panel is painted with its new bars before it is filled again.
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

    ASSERT_TRUE(panel->LoadXmlFile(L"tall_panel.xml"));
    CDuiScrollVertical* bar = panel->GetScrollVertical();
    std::vector<CControlBase*>& children = panel->GetControls();
    // The new bar is found among the panel's own children, not kept apart from them.
    EXPECT_NE(std::find(children.begin(), children.end(), bar), children.end()) << "among the children";
    // With no scroll-width in this dialog's XML the bar is 8 wide, from 202 to 210.
    EXPECT_EQ(bar->GetRect(), CRect(202, 10, 210, 110)) << "placed beside the panel's right side";
    EXPECT_EQ(bar->GetScrollRange(), 190);
    Wheel(50, 60, 25);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == 190; }));
    EXPECT_TRUE(PixelBecomes(50, 100, kRed)) << "the new content scrolled into the view";
}

// The bar follows the pointer over its thumb even with the left button held, when the press
// was not made on the bar (the user dragged in from elsewhere); after a press on the bar it does
// not, until the release.
TEST_F(Containers, AScrollBarShowsTheThumbUnderThePointerUnlessItWasPressed) {
    ASSERT_NE(Open(L"<div name=\"div.scroll\" pos=\"10,10,210,110\" img-scroll=\"image\\scrollv.png\" scroll-width=\"12\">"
                   L"  <testctl name=\"ctl.low\" pos=\"0,150,150,190\"/></div>"),
              nullptr);
    CDuiPanel* panel = Find<CDuiPanel>(L"div.scroll");
    ASSERT_NE(panel, nullptr);
    CDuiScrollVertical* bar = panel->GetScrollVertical();
    ASSERT_TRUE(bar->GetVisible());
    // Thumb states as these checks use them: 0 when the pointer is not over the thumb, 1 when it
    // is.
    CPoint thumb = bar->GetThumbRect().CenterPoint();
    ASSERT_EQ(bar->GetThumbState(), 0);

    // MK_LBUTTON is held but no press was made on the bar, as when a drag comes in from elsewhere.
    Post(WM_MOUSEMOVE, MK_LBUTTON, thumb.x, thumb.y);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetThumbState() == 1; })) << "the thumb under the pointer";
    Post(WM_MOUSEMOVE, MK_LBUTTON, 100, 60);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetThumbState() == 0; })) << "and left again";

    // A press on the track below the thumb pages down; moves with the button still held do not
    // light the thumb up, even over it.
    CPoint track(thumb.x, bar->GetRect().bottom - 4);
    MoveTo(track.x, track.y);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, track.x, track.y);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() > 0; }));
    // The thumb moved with the page, so its new centre is read before moving over it.
    CPoint moved = bar->GetThumbRect().CenterPoint();
    Post(WM_MOUSEMOVE, MK_LBUTTON, moved.x, moved.y);
    Settle();
    EXPECT_EQ(bar->GetThumbState(), 0) << "pressed on the bar: no hover until the release";
    Post(WM_LBUTTONUP, 0, moved.x, moved.y);
    // After the release the pointer is still over the thumb, so it lights up.
    ASSERT_TRUE(PumpUntil([&] { return bar->GetThumbState() == 1; })) << "released over the thumb";
}

// div.fits is 300 high, with children ending at 200 and 150 from its top; div.equal is 100 high
// with content of exactly 100; div.empty has no content.
TEST_F(Containers, APanelConsumesTheWheelOnlyWhenItsContentReachesItsView) {
    ASSERT_NE(Open(L"<div name=\"div.fits\" pos=\"10,100,200,400\">"
                   L"  <testctl pos=\"0,100,50,200\"/><testctl pos=\"0,50,50,150\"/></div>"
                   L"<div name=\"div.equal\" pos=\"220,10,300,110\"><testctl pos=\"0,0,20,100\"/></div>"
                   L"<div name=\"div.empty\" pos=\"320,10,400,110\"/>"),
              nullptr);
    struct Case {
        const wchar_t* name;
        int contentHeight;
        BOOL consumes;
    } cases[] = {
        {L"div.fits", 200, FALSE},   // children end at y 300 and 250 in a panel at y 100
        {L"div.equal", 100, TRUE},
        {L"div.empty", 0, FALSE},
    };
    for (const Case& c : cases) {
        CDuiPanel* panel = Find<CDuiPanel>(c.name);
        ASSERT_NE(panel, nullptr) << c.name;
        EXPECT_EQ(panel->GetContentHeight(), c.contentHeight) << c.name;
        EXPECT_FALSE(panel->GetScrollVertical()->GetVisible()) << c.name;
        CRect rect = panel->GetRect();
        // The panel's answer is compared with whether its content reaches its view: 100 of 100
        // consumes, 200 of 300 and 0 do not.
        EXPECT_EQ(panel->OnControlScroll(TRUE, TRUE, rect.CenterPoint()), c.consumes) << c.name;
        // Even a panel that consumes the wheel has nothing to scroll here, so its offset stays 0.
        EXPECT_EQ(panel->GetVerticalOffset(), 0) << c.name << ": nothing moves";
        CRect thumb = panel->GetScrollVertical()->GetThumbRect();
        // With no scroll range the thumb rect must still be well formed: no negative height and
        // not above the panel.
        EXPECT_GE(thumb.Height(), 0) << c.name;
        EXPECT_GE(thumb.top, rect.top) << c.name;
    }
}

// ---- splitter and native window ----

TEST_F(Containers, ALayoutsSplitBarDraggedResizesBothPanesAndTheHostedWindowFollowsItsPane) {
    // The layout spans 10 to 390, 380 high; horizontal here means the panes are stacked by y, as
    // the expected rects show.
    ASSERT_NE(Open(L"<layout name=\"layout.split\" pos=\"220,10,470,390\" layout-type=\"horizontal\" "
                   L"img-split=\"image\\split.png\" split-width=\"10\">"
                   L"  <layout-div div-pos=\"%30\"><rect pos=\"0,0,-0,-0\" color=\"255,0,0\"/></layout-div>"
                   L"  <layout-div><rect pos=\"0,0,-0,-0\" color=\"0,255,0\"/>"
                   L"    <nativewnd name=\"native.host\" pos=\"10,10,60,40\"/></layout-div>"
                   L"</layout>"),
              nullptr);
    CDuiLayout* layout = Find<CDuiLayout>(L"layout.split");
    CDuiNativeWnd* host = Find<CDuiNativeWnd>(L"native.host");
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(layout->GetPaneCount(), 2);
    // 30 percent of 380 is 114: the first pane less one pixel, the bar, the second to the bottom.
    EXPECT_EQ(layout->GetPane(0)->GetRect(), CRect(220, 10, 470, 123));
    // The 10-pixel bar begins one pixel past the first pane's bottom of 123.
    EXPECT_EQ(layout->GetSplitRect(0), CRect(220, 124, 470, 134));
    EXPECT_EQ(layout->GetPane(1)->GetRect(), CRect(220, 134, 470, 390));

    HWND native = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, Window(),
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(native, nullptr);
    ASSERT_TRUE(host->AttachWindow(native));
    EXPECT_FALSE(IsWindowVisible(native)) << "hidden until its container shows it";
    // The host's pos of 10,10,60,40 counts from the second pane's corner at 220,134, which gives
    // 230,144 to 280,174.
    EXPECT_EQ(ClientRectOf(native), CRect(230, 144, 280, 174));
    // Making the layout visible reaches down to the hosted native window.
    layout->SetControlVisible(TRUE);
    EXPECT_TRUE(IsWindowVisible(native));

    // y 128 lies inside the bar at 124 to 134.
    EXPECT_TRUE(ColourIs(Pixel(300, 128), kCyan)) << "the split bar";
    EXPECT_TRUE(ColourIs(Pixel(300, 180), kGreen)) << "the second pane";

    MoveTo(300, 128);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 300, 128);
    for (int y : {150, 175, 200}) {
        MoveTo(300, y);
    }
    Post(WM_LBUTTONUP, 0, 300, 200);
    // The drag is over once no pane is being dragged and the second pane starts at 210.
    ASSERT_TRUE(PumpUntil([&] { return layout->GetDraggedPane() == -1 && layout->GetPane(1)->GetRect().top == 210; }));
    // The pointer's y of 200 less the layout's top of 10 gives 190; the first pane spans 10 to 10
    // + 190 - 1 = 199, the bar 200 to 210, and the second pane starts at 210.
    EXPECT_EQ(layout->GetPane(0)->GetRect(), CRect(220, 10, 470, 199));
    EXPECT_EQ(layout->GetSplitRect(0), CRect(220, 200, 470, 210));
    EXPECT_EQ(layout->GetPane(1)->GetRect(), CRect(220, 210, 470, 390));
    // The hosted window moved down by 76, as its pane did (144 to 220).
    EXPECT_EQ(ClientRectOf(native), CRect(230, 220, 280, 250)) << "the hosted window moved with its pane";

    // y 180 now lies inside the first pane, which ends at 199.
    EXPECT_TRUE(PixelBecomes(300, 180, kRed)) << "the first pane grew";
    EXPECT_TRUE(ColourIs(Pixel(300, 205), kCyan)) << "the bar moved";
    EXPECT_TRUE(ColourIs(Pixel(300, 300), kGreen)) << "the second pane shrank";
}

// One drag case: name becomes the test-name suffix, splitImmediately is the split-imm attribute's
// value, and bottomWhileHeld is the second pane's expected bottom mid-drag.
struct DragCase {
    const char* name;
    const wchar_t* splitImmediately;
    int bottomWhileHeld;   // of the second pane, with the button still down at y 200
};

class LayoutDrag : public Containers, public ::testing::WithParamInterface<DragCase> {};

// Three panes of 50 from y 10 with 5-pixel bars: the second pane's bar lies at 115 to 120.
TEST_P(LayoutDrag, TheSecondOfThreePanesTakesThePointersDistanceFromTheLayoutsTop) {
    // The first pane of 50 spans 10 to 59, the bar 60 to 65, the second pane 65 to 114 and its bar
    // 115 to 120.
    std::wstring body = L"<layout name=\"layout.three\" pos=\"10,10,210,310\" split-width=\"5\" split-imm=\"";
    body += GetParam().splitImmediately;
    body += L"\"><layout-div div-pos=\"50\"/><layout-div div-pos=\"50\"/><layout-div/></layout>";
    ASSERT_NE(Open(body), nullptr);
    CDuiLayout* layout = Find<CDuiLayout>(L"layout.three");
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->GetPane(1)->GetRect(), CRect(10, 65, 210, 114));

    // y 117 lies inside the second pane's bar.
    MoveTo(100, 117);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 100, 117);
    MoveTo(100, 160);
    MoveTo(100, 200);
    // Dragging must have begun before the mid-drag size is read; Settle then lets the queued moves
    // finish.
    ASSERT_TRUE(PumpUntil([&] { return layout->GetSplitState() == CDuiLayout::SPLIT_DRAGGING; }));
    Settle();
    // With split-imm 1 the pane follows y 200: 200 - 10 = 190, bottom 65 + 190 - 1 = 254; with 0
    // it holds the press: 117 - 10 = 107, bottom 65 + 107 - 1 = 171.
    EXPECT_EQ(layout->GetPane(1)->GetRect().bottom, GetParam().bottomWhileHeld);

    Post(WM_LBUTTONUP, 0, 100, 200);
    ASSERT_TRUE(PumpUntil([&] { return layout->GetDraggedPane() == -1; }));
    // 190 from the layout's top, counted from where the second pane begins.
    EXPECT_EQ(layout->GetPane(1)->GetRect(), CRect(10, 65, 210, 65 + 190 - 1));
    // The third pane starts after the 5-pixel bar, at 65 + 190 + 5 = 260, and runs to the layout's
    // bottom.
    EXPECT_EQ(layout->GetPane(2)->GetRect(), CRect(10, 65 + 190 + 5, 210, 310));
}

// Each instance is named from its DragCase, as
// SplitImmediately/LayoutDrag.TheSecond.../FollowsThePointer.
INSTANTIATE_TEST_SUITE_P(SplitImmediately, LayoutDrag,
                         ::testing::Values(DragCase{"FollowsThePointer", L"1", 65 + 190 - 1},
                                           // only the press (at 107 from the top) until the release
                                           DragCase{"WaitsForTheRelease", L"0", 65 + 107 - 1}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(Containers, APanesSizeIsLimitedByTheLayoutAndItsMinimumAndMaximum) {
    // The layout is 200 high; only the first pane has a minimum of 20 and a maximum of 150.
    ASSERT_NE(Open(L"<layout name=\"layout.limits\" pos=\"10,10,210,210\">"
                   L"<layout-div div-pos=\"50\" min-pos=\"20\" max-pos=\"150\"/>"
                   L"<layout-div div-pos=\"50\"/><layout-div/></layout>"),
              nullptr);
    CDuiLayout* layout = Find<CDuiLayout>(L"layout.limits");
    ASSERT_NE(layout, nullptr);
    // The first pane keeps 80, rises from 5 to its minimum of 20 and drops from 170 to its maximum
    // of 150; the second drops from 500 to the layout's 200 and rises from -3 to 0; pane 3, past
    // the last of three, gives back 40 as asked.
    struct Case {
        int pane, size, kept;
    } cases[] = {
        {0, 80, 80}, {0, 5, 20}, {0, 170, 150}, {1, 500, 200}, {1, -3, 0}, {3, 40, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout->SetDivPos(c.pane, c.size), c.kept) << c.pane << " " << c.size;
    }
    // Disabled, the layout still answers the bounded size but leaves the panes as laid out: the
    // first keeps 150, its last applied size, shown as a height of 149.
    layout->SetControlDisable(TRUE);
    EXPECT_EQ(layout->SetDivPos(0, 60), 60);
    EXPECT_EQ(layout->GetPane(0)->GetRect().Height(), 150 - 1) << "a disabled layout keeps its panes";
}

// ---- plug-in panel ----

TEST_F(Containers, APluginPanelFromTheFixtureModuleDrawsAndTakesAClick) {
    // The plug-in panel spans 10,200 to 110,260 over a blue back.
    ASSERT_NE(Open(L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
                   L"<div name=\"div.plugin\" pos=\"10,200,110,260\" plugin=\"plugin\\PanelPlugin.dll\"/>"),
              nullptr);
    CDuiPanel* panel = Find<CDuiPanel>(L"div.plugin");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetPlugin(), nullptr);
    // GetProcAddress gives a generic function pointer; it goes through void* to reach the export's
    // own type.
    auto seen = reinterpret_cast<PanelPluginSeenFunc>(
        reinterpret_cast<void*>(GetProcAddress(panel->GetPluginModule(), "PanelPluginSeen")));
    ASSERT_NE(seen, nullptr);
    int clicks = 0, released = 0;
    HWND dialog = nullptr, hostWindow = nullptr;
    UINT templateId = 0;
    // The first call reads what the plug-in recorded when loaded: the dialog's window and template
    // ID.
    seen(&clicks, &released, &dialog, &hostWindow, &templateId);
    EXPECT_EQ(templateId, dialog_->GetIDTemplate());
    EXPECT_EQ(dialog, Window());

    EXPECT_TRUE(ColourIs(Pixel(60, 230), kGreen)) << "the plug-in draws its panel";
    EXPECT_TRUE(ColourIs(Pixel(60, 270), kBlue)) << "and nothing outside it";

    Click(60, 230);
    ASSERT_TRUE(PumpUntil([&] {
        // Each poll calls the export again so the out-parameters hold the plug-in's current
        // counts.
        seen(&clicks, &released, &dialog, &hostWindow, &templateId);
        return clicks == 1;
    }));
    EXPECT_EQ(hostWindow, Window()) << "the host interface answers the panel's window";
    EXPECT_TRUE(PixelBecomes(60, 230, kMagenta)) << "the click changed the plug-in's look";
}

TEST_F(Containers, APanelLoadsNoModuleFromOutsideTheSkinFolderOrOneThatIsMissing) {
    // The copy is the fixture plug-in itself under another name, so only its location and name
    // differ from the module that loads above.
    ScratchDir outside;
    std::wstring copy = outside.Path(L"Elsewhere.dll");
    ASSERT_TRUE(CopyFileW((SkinDir() + L"plugin\\PanelPlugin.dll").c_str(), copy.c_str(), FALSE));
    // The copy's absolute path goes straight into the plugin attribute; the second panel names a
    // file that does not exist.
    ASSERT_NE(Open(L"<div name=\"div.outside\" pos=\"10,10,60,60\" plugin=\"" + copy + L"\"/>"
                   L"<div name=\"div.missing\" pos=\"10,10,60,60\" plugin=\"plugin\\Missing.dll\"/>"),
              nullptr);
    for (const wchar_t* name : {L"div.outside", L"div.missing"}) {
        CDuiPanel* panel = Find<CDuiPanel>(name);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetPlugin(), nullptr) << name;
        EXPECT_EQ(panel->GetPluginModule(), nullptr) << name;
    }
    // The copy was never loaded into the process, not even briefly.
    EXPECT_EQ(GetModuleHandleW(L"Elsewhere.dll"), nullptr);
}

// ---- host interface ----

TEST_F(Containers, TheHostInterfaceAnswersItsOwnInterfacesAndOnlyCountsItsReferences) {
    ASSERT_NE(Open(L"<div name=\"div.host\" pos=\"10,10,110,110\"/>"), nullptr);
    CDuiPanel* panel = Find<CDuiPanel>(L"div.host");
    ASSERT_NE(panel, nullptr);
    IDuiHostWnd* host = panel->GetHostInterface();

    void* object = nullptr;
    EXPECT_EQ(host->QueryInterface(IID_IUnknown, &object), S_OK);
    // A query for IUnknown answers the host pointer itself.
    EXPECT_EQ(object, static_cast<void*>(host));
    EXPECT_EQ(host->QueryInterface(IID_IDuiHostWnd, &object), S_OK);
    // An unsupported interface gives E_NOINTERFACE and sets the out-pointer to null.
    EXPECT_EQ(host->QueryInterface(IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // Release returns the count after the call, and the count stops at 0 however often Release is
    // called.
    EXPECT_EQ(host->Release(), 1u);
    EXPECT_EQ(host->Release(), 0u);
    EXPECT_EQ(host->Release(), 0u) << "never below 0";
    // A count of 0 destroys nothing: the panel is still found in its dialog and still hands out
    // the same host.
    EXPECT_EQ(Find<CDuiPanel>(L"div.host"), panel) << "the panel still belongs to its dialog";
    EXPECT_EQ(panel->QueryHostWnd(), host);
    EXPECT_EQ(host->Release(), 0u);

    EXPECT_EQ(host->GetHWND(), Window());
    EXPECT_EQ(host->GetAppID(), 11160u);
    POINT point = {5, 7};
    POINT expected = point;
    ::ClientToScreen(Window(), &expected);
    // The host's conversion must agree with the Win32 one for the dialog's window.
    EXPECT_TRUE(host->ClientToScreen(&point));
    EXPECT_EQ(point.x, expected.x);
    EXPECT_EQ(point.y, expected.y);
}

// A panel that lives in another window's host: its controls reach that window through it.
TEST_F(Containers, ControlsOutsideADialogReachTheWindowThroughTheirPanelsHost) {
    ASSERT_NE(Open(L"<div name=\"div.outer\" pos=\"10,10,110,110\"/>"), nullptr);
    CDuiPanel* outer = Find<CDuiPanel>(L"div.outer");
    ASSERT_NE(outer, nullptr);
    // This panel is made without being placed in the dialog, so it has no dialog of its own.
    CDuiPanel* orphan = dynamic_cast<CDuiPanel*>(DuiSystem::CreateControl(L"div", Window(), nullptr));
    ASSERT_NE(orphan, nullptr);
    TestControl* child = new TestControl(Window(), orphan, 42, CRect(0, 0, 30, 10));
    orphan->AddControl(child);
    // Before an outer host is set, the child finds no window through its panel.
    EXPECT_EQ(child->GetHWND(), nullptr) << "no dialog and no host";

    // Once the orphan has the outer panel's host, the child's window, coordinate conversion and
    // tooltip ID all go through it to the dialog.
    orphan->SetOuterHostWnd(outer->QueryHostWnd());
    EXPECT_EQ(child->GetHWND(), Window());
    CPoint point(3, 4);
    POINT expected = {3, 4};
    ::ClientToScreen(Window(), &expected);
    EXPECT_TRUE(child->ClientToScreen(point));
    EXPECT_EQ(point, CPoint(expected.x, expected.y));
    child->SetTooltipCtrlID(77);
    EXPECT_EQ(dialog_->GetTooltipCtrlID(), 77u);
    EXPECT_EQ(child->GetTooltipCtrlID(), 77u);
    // The orphan is not part of the dialog, so the test deletes it.
    delete orphan;
}

// ---- sub-files ----

TEST_F(Containers, ASubFilesPanelLoadsIntoThePanelAndAFileWithoutOneLoadsNothing) {
    ASSERT_NE(Open(L"<div name=\"div.host\" pos=\"10,10,110,110\" xml=\"sub_panel.xml\"/>"), nullptr);
    // The sub-file's root div renames the panel, so it is found as div.sub, not div.host.
    CDuiPanel* panel = Find<CDuiPanel>(L"div.sub");
    ASSERT_NE(panel, nullptr) << "the sub-file's attributes apply to the panel";
    EXPECT_EQ(panel->GetXmlFile(), CString(L"sub_panel.xml"));
    // The scroll width of 6 comes from the sub-file's attributes.
    EXPECT_EQ(panel->GetScrollWidth(), 6);
    EXPECT_NE(panel->FindControl(L"ctl.sub"), nullptr);
    // A file with no div node still makes SetAttribute return 1 but loads nothing into the panel;
    // an empty file name returns E_FAIL.
    EXPECT_EQ(panel->SetAttribute(L"xml", L"no_div.xml", TRUE), 1);
    EXPECT_EQ(panel->FindControl(L"ctl.nodiv"), nullptr);
    EXPECT_EQ(panel->SetAttribute(L"xml", L"", TRUE), E_FAIL);
    EXPECT_FALSE(panel->LoadXmlFile(L"no_div.xml"));
    EXPECT_TRUE(WaitForLine(SkinDir() + L"control.log", "no_div.xml failed, not found div node", 5000));
}

TEST_F(Containers, ASubFileThatIncludesItselfThroughAnotherIsRefusedWithALogLine) {
    // loop_a.xml includes loop_b.xml, which includes loop_a.xml again.
    ASSERT_NE(Open(L"<div name=\"div.loop\" pos=\"10,10,110,110\" xml=\"loop_a.xml\"/>"
                   L"<div name=\"div.plain\" pos=\"120,10,220,110\"/>"),
              nullptr);
    CDuiPanel* panel = Find<CDuiPanel>(L"div.loop_a");
    ASSERT_NE(panel, nullptr);
    CDuiPanel* second = dynamic_cast<CDuiPanel*>(panel->FindControl(L"div.loop_b"));
    ASSERT_NE(second, nullptr) << "the second file loads once";
    CDuiPanel* back = dynamic_cast<CDuiPanel*>(second->FindControl(L"div.from_b"));
    // div.from_b is the panel in loop_b.xml that would load loop_a.xml again; refused, it keeps no
    // file and no children.
    ASSERT_NE(back, nullptr) << "the way back into the first file stays an empty panel";
    EXPECT_TRUE(back->GetXmlFile().IsEmpty());
    EXPECT_EQ(back->FindControl(L"div.from_a"), nullptr);
    // The skin's log keeps its last lines only: the refusal is read right after a load.
    CDuiPanel* plain = Find<CDuiPanel>(L"div.plain");
    ASSERT_NE(plain, nullptr);
    // The load as a whole succeeds although its inner inclusion is refused.
    EXPECT_TRUE(plain->LoadXmlFile(L"loop_a.xml"));
    EXPECT_TRUE(WaitForLine(SkinDir() + L"control.log", "loop_a.xml failed, the file includes itself", 5000));
}


// Writes files <stem>0.xml to <stem><levels>.xml into the skin, each a panel whose children load
// the next file (`fan` of them); the last is empty.
void WriteIncludeLevels(const std::wstring& stem, int levels, int fan) {
    // Files run from level 0 to level `levels`, so 20 levels write 21 files; the wide stem is
    // narrowed character by character, which holds for the ASCII stems used here.
    for (int level = 0; level <= levels; ++level) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><div name=\"div.level\">";
        std::string next(stem.begin(), stem.end());
        next += std::to_string(level + 1) + ".xml";
        // The `level < levels` test makes the loop empty on the last level, so that file has no
        // children.
        for (int i = 0; level < levels && i < fan; ++i) {
            xml += "<div pos=\"0,0,10,10\" xml=\"" + next + "\"/>";
        }
        // Files go to the skin's xml folder under the bare names that the panels give in their xml
        // attribute.
        std::wstring file = SkinDir() + L"xml\\" + stem + std::to_wstring(level) + L".xml";
        // CREATE_ALWAYS replaces files left by an earlier run.
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        xml += "</div>";
        WriteFile(h, xml.data(), DWORD(xml.size()), &written, nullptr);
        CloseHandle(h);
    }
}

// The panels under a control whose sub-file loaded, and the deepest of them below it.
void CountLoaded(CControlBase* control, int depth, int* loaded, int* deepest) {
    // Depth grows only through panels whose file loaded: from a host at depth 1, a loaded child
    // raises deepest to 2, and an unloaded panel passes its parent's depth down.
    for (CControlBase* child : control->GetControls()) {
        CDuiPanel* panel = dynamic_cast<CDuiPanel*>(child);
        // A panel counts as loaded when it keeps a file name, as a refused inclusion does not.
        bool has = panel != nullptr && !panel->GetXmlFile().IsEmpty();
        *loaded += has ? 1 : 0;
        *deepest = has ? std::max(*deepest, depth + 1) : *deepest;
        CountLoaded(child, has ? depth + 1 : depth, loaded, deepest);
    }
}

// A chain of files each loading the next once stops at a depth; files each loading the next twice,
// level after level, would load 2^21 panels: one outermost file brings in a bounded number.
TEST_F(Containers, SubFilesIncludedTooDeeplyOrTooOftenAreRefusedWithALogLine) {
    // maxLoaded and deepest are the bounds each kind of nesting is expected to hit; refusal is the
    // log text it must leave.
    struct Case {
        const wchar_t* stem;
        int fan;
        const char* refusal;
        int maxLoaded;
        int deepest;
    };
    // The chain is cut at chain17.xml: the host loads chain0 at depth 1, chain16 loads at depth
    // 17, so 17 panels in all; the fan hits the same depth and stops at 4096 panels.
    const Case cases[] = {{L"chain", 1, "chain17.xml failed, includes nested too deeply", 17, 17},
                          {L"fan", 2, "failed, too many includes", 4096, 17}};
    ASSERT_NE(Open(L"<div name=\"div.chain\" pos=\"10,10,110,110\"/><div name=\"div.fan\" pos=\"120,10,220,110\"/>"
                   L"<div name=\"div.plain\" pos=\"230,10,330,110\"/>"),
              nullptr);
    for (const Case& c : cases) {
        WriteIncludeLevels(c.stem, 20, c.fan);
        CDuiPanel* host = Find<CDuiPanel>((L"div." + std::wstring(c.stem)).c_str());
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->LoadXmlFile((std::wstring(c.stem) + L"0.xml").c_str()));
        // The host counts as one loaded panel at depth 1 itself, since CountLoaded walks only
        // children.
        int loaded = 1, deepest = 1;
        CountLoaded(host, 1, &loaded, &deepest);
        EXPECT_LE(loaded, c.maxLoaded) << c.refusal;
        // The count must land in the upper half of the bound: the chain between 9 and 17 panels,
        // the fan between 2049 and 4096.
        EXPECT_GT(loaded, c.maxLoaded / 2) << c.refusal;
        EXPECT_EQ(deepest, c.deepest) << c.refusal;
        EXPECT_TRUE(WaitForLine(SkinDir() + L"control.log", c.refusal, 5000));
    }
    CDuiPanel* plain = Find<CDuiPanel>(L"div.plain");
    ASSERT_NE(plain, nullptr);
    // Loading sub_panel.xml succeeds right after the limits were hit.
    EXPECT_TRUE(plain->LoadXmlFile(L"sub_panel.xml")) << "the next load starts counting again";
}

// The test controls under a control, at any depth.
int CountTestControls(CControlBase* control) {
    int count = 0;
    for (CControlBase* child : control->GetControls()) {
        // Counts test controls at every depth, not only direct children.
        count += (dynamic_cast<TestControl*>(child) != nullptr ? 1 : 0) + CountTestControls(child);
    }
    return count;
}

// A file of 300 controls loaded by 4,095 panels of one file: made include by include, 1,228,500
// controls. What the files of one outermost file make is bounded, in time and in memory, with one
// log line; the first inclusions are whole, and the next load starts counting again.
TEST_F(Containers, WhatSubFilesMakeIsBoundedWithOneLogLine) {
    const int kLeafControls = 300;
    const int kIncludes = 4095;
    std::string leaf = "<?xml version=\"1.0\" encoding=\"utf-8\"?><div name=\"div.leaf\">";
    for (int i = 0; i < kLeafControls; ++i) {
        leaf += "<testctl pos=\"0,0,5,5\"/>";
    }
    std::string top = "<?xml version=\"1.0\" encoding=\"utf-8\"?><div name=\"div.top\">";
    for (int i = 0; i < kIncludes; ++i) {
        top += "<div pos=\"0,0,10,10\" xml=\"bound_leaf.xml\"/>";
    }
    // The two files are written before the dialog opens: the leaf with its 300 controls and the
    // top file whose 4,095 panels each load the leaf.
    const struct {
        const wchar_t* file;
        const std::string* xml;
    } kFiles[] = {{L"bound_leaf.xml", &leaf}, {L"bound_top.xml", &top}};
    for (const auto& f : kFiles) {
        std::wstring path = SkinDir() + L"xml\\" + f.file;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        std::string xml = *f.xml + "</div>";
        DWORD written = 0;
        WriteFile(h, xml.data(), DWORD(xml.size()), &written, nullptr);
        CloseHandle(h);
    }
    ASSERT_NE(Open(L"<div name=\"div.bound\" pos=\"10,10,110,110\"/><div name=\"div.plain\" pos=\"120,10,220,110\"/>"),
              nullptr);
    CDuiPanel* host = Find<CDuiPanel>(L"div.bound");
    ASSERT_NE(host, nullptr);
    // The skin's log is kept across runs: only what this load writes counts.
    const size_t logBefore = ReadFileBytes(SkinDir() + L"control.log").size();
    // Private memory and this thread's CPU time are measured around the single load, bounding it
    // at 256 MiB and 60 seconds.
    long long before = zt::test::PrivateBytes();
    DWORD start = ThreadCpuMs();
    EXPECT_TRUE(host->LoadXmlFile(L"bound_top.xml"));
    EXPECT_LT(ThreadCpuMs() - start, 60000u);
    EXPECT_LT(zt::test::PrivateBytes() - before, 256LL * 1024 * 1024);
    int made = CountTestControls(host);
    // At least one leaf of 300 arrives whole before the bound stops the rest.
    EXPECT_GE(made, kLeafControls) << "the first inclusions are whole";
    EXPECT_LE(made, SkinBounds::kMaxIncludedElements);
    const char kRefusal[] = "failed, the files included make too many controls";
    EXPECT_TRUE(WaitForLine(SkinDir() + L"control.log", kRefusal, 5000));
    std::string log = ReadFileBytes(SkinDir() + L"control.log");
    // If the log came back shorter than before, as when its older lines were dropped, all of it is
    // searched.
    log = log.size() >= logBefore ? log.substr(logBefore) : log;
    size_t first = log.find(kRefusal);
    ASSERT_NE(first, std::string::npos);
    // The search for a second refusal starts past the end of the first, since sizeof counts the
    // text plus its terminator.
    EXPECT_EQ(log.find("make too many controls", first + sizeof(kRefusal)), std::string::npos)
        << "one line for the load";

    CDuiPanel* plain = Find<CDuiPanel>(L"div.plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->LoadXmlFile(L"bound_leaf.xml")) << "the next load starts counting again";
    // A fresh load of the leaf alone brings all 300 controls.
    EXPECT_EQ(kLeafControls, CountTestControls(plain));
}

}  // namespace

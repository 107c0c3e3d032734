// The tab control in a dialog under Wine, driven by posted window messages: the strip's layout,
// separator slots as tabs come and go, a click that switches pages with the slide (its offset and both pages read from the window
// mid-slide), an "outlink" tab that only reports, a tab button that reports 6, a tab file that
// names itself or does not load, the normal, hot and selected looks read from the window's own
// pixels, moves inside the hot tab, and a tab control built in code that loads without taking
// the focus.
#include "CompoundTestKit.h"

#include "Canvas.h"
#include "TestClock.h"
#include "compound/DuiTabCtrl.h"
#include "core/DuiXml.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zt::test;

namespace {

// Three 80 × 30 tabs at (10, 10) whose picture shows red, green and blue in its normal, hot and
// selected frames; each page fills the control below the strip with a colour of its own. The
// slide takes 100 steps of 4 pixels. Tab buttons (12 × 12: grey, yellow, magenta) stand 60
// pixels into a tab and 7 below its top.
const wchar_t kTabs[] =
    L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
    L"<tabctrl name=\"tab.pages\" pos=\"10,10,410,310\" tab-height=\"30\" item-width=\"80\" animate=\"1\""
    L" animate-count=\"100\" img-tabbtn=\"image\\tabbtn.png\" tabbtnpos=\"60,4\">"
    L"<tab name=\"page.0\" title=\"一\" image=\"image\\tab3.png\" pos=\"0,30,-0,-0\">"
    L"  <rect pos=\"0,0,-0,-0\" color=\"255,128,0\" response=\"0\"/></tab>"
    L"<tab name=\"page.1\" title=\"二\" image=\"image\\tab3.png\" pos=\"0,30,-0,-0\">"
    L"  <rect pos=\"0,0,-0,-0\" color=\"0,255,255\" response=\"0\"/></tab>"
    L"<tab name=\"page.2\" title=\"三\" image=\"image\\tab3.png\" outlink=\"true\" pos=\"0,30,-0,-0\"/>"
    L"</tabctrl>";

const COLORREF kNormal = RGB(200, 0, 0), kHot = RGB(0, 160, 0), kSelected = RGB(0, 0, 200);
const COLORREF kPage0 = RGB(255, 128, 0), kPage1 = RGB(0, 255, 255);

// A point of tab k's picture clear of its text and button.
CPoint TabCorner(int k) {
    return CPoint(10 + k * 80 + 6, 10 + 5);
}

class TabCtrl : public CompoundDialogTest {
protected:
    CDuiTabCtrl* OpenTabs(const wchar_t* body = kTabs) {
        return Open(body) != nullptr ? Find<CDuiTabCtrl>(L"tab.pages") : nullptr;
    }

    bool Got(UINT msg, WPARAM index) {
        for (const ReceivedMessage& m : handler_->received) {
            if (m.name == L"tab.pages" && m.msg == msg && m.wParam == index && m.lParam == 0) {
                return true;
            }
        }
        return false;
    }

    bool Near(const Pixels& pixels, CPoint point, COLORREF colour) {
        return ColourNear(pixels.At(point.x, point.y), Rgb(colour));
    }
};

TEST_F(TabCtrl, TabsAreLaidOutAlongTheStripAndFitTheirMinimum) {
    CDuiTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetItemCount(), 3);
    EXPECT_EQ(tabs->GetItemInfo(0)->rect, CRect(10, 10, 90, 40));
    EXPECT_EQ(tabs->GetItemInfo(1)->rect, CRect(90, 10, 170, 40));
    EXPECT_EQ(tabs->GetItemInfo(2)->rect, CRect(170, 10, 250, 40));
    EXPECT_EQ(tabs->GetItemInfo(1)->buttonRect, CRect(140, 7, 152, 19));
    EXPECT_EQ(tabs->GetItemInfo(1)->text, CString(L"二"));

    struct Case {
        int width, tab;
    };
    for (const Case& c : {Case{240, 80}, Case{150, 60}, Case{400, 100}}) {
        tabs->SetRect(CRect(10, 10, 10 + c.width, 310));
        tabs->FitItemWidth(100, 60, TRUE);
        EXPECT_EQ(tabs->GetItemInfo(2)->rect, CRect(10 + 2 * c.tab, 10, 10 + 3 * c.tab, 40)) << c.width;
    }
}

// With a separator picture (32 × 16) a slot follows every tab but the last, and a deleted tab
// takes a slot along: no slot is left past the tab before the last, however many tabs come and go.
TEST_F(TabCtrl, SeparatorsFollowEveryTabButTheLastAsTabsComeAndGo) {
    CDuiTabCtrl* tabs = OpenTabs(
        L"<tabctrl name=\"tab.pages\" pos=\"10,10,410,310\" tab-height=\"30\" item-width=\"80\""
        L" img-sep=\"image\\square2.png\">"
        L"<tab name=\"page.0\" title=\"一\" pos=\"0,30,-0,-0\"/><tab name=\"page.1\" title=\"二\" pos=\"0,30,-0,-0\"/>"
        L"<tab name=\"page.2\" title=\"三\" pos=\"0,30,-0,-0\"/></tabctrl>");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetItemCount(), 3);
    EXPECT_EQ(tabs->GetItemInfo(1)->rect, CRect(122, 10, 202, 40));
    ASSERT_NE(tabs->GetSeparatorRect(1), nullptr);
    EXPECT_EQ(*tabs->GetSeparatorRect(1), CRect(202, 10, 234, 26));
    EXPECT_EQ(tabs->GetSeparatorRect(2), nullptr);

    tabs->DeleteItem(1);
    ASSERT_EQ(tabs->GetItemCount(), 2);
    EXPECT_EQ(tabs->GetItemInfo(1)->rect, CRect(122, 10, 202, 40)) << "the third tab moves up";
    ASSERT_NE(tabs->GetSeparatorRect(0), nullptr);
    EXPECT_EQ(*tabs->GetSeparatorRect(0), CRect(90, 10, 122, 26));
    EXPECT_EQ(tabs->GetSeparatorRect(1), nullptr) << "no slot after the last tab";

    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(tabs->InsertItem(0, 10 + round, L"", L"新", L"", L"", nullptr));
        tabs->DeleteItem(tabs->GetItemCount() - 1);
        EXPECT_NE(tabs->GetSeparatorRect(0), nullptr) << round;
        EXPECT_EQ(tabs->GetSeparatorRect(1), nullptr) << round;
    }
    tabs->DeleteItem(1);
    tabs->DeleteItem(0);
    EXPECT_EQ(tabs->GetSeparatorRect(0), nullptr) << "none without tabs";
    Capture();
}

TEST_F(TabCtrl, NormalHotAndSelectedTabsShowTheirOwnFrames) {
    CDuiTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    MoveTo(440, 380);
    Pixels start = Capture();
    EXPECT_TRUE(Near(start, TabCorner(0), kSelected)) << "the current tab";
    EXPECT_TRUE(Near(start, TabCorner(1), kNormal));
    EXPECT_TRUE(Near(start, TabCorner(2), kNormal));
    EXPECT_TRUE(Near(start, CPoint(156, 23), RGB(128, 128, 128))) << "tab 1's button";
    EXPECT_TRUE(Near(start, CPoint(200, 200), kPage0)) << "page 0 shows";

    MoveTo(120, 30);
    ASSERT_TRUE(PumpUntil([&] { return tabs->GetHotItem() == 1; }));
    Pixels hot = Capture();
    EXPECT_TRUE(Near(hot, TabCorner(1), kHot));
    EXPECT_TRUE(Near(hot, TabCorner(0), kSelected));
    EXPECT_TRUE(Near(hot, TabCorner(2), kNormal));

    MoveTo(40, 30);   // over the current tab: nothing is hot
    ASSERT_TRUE(PumpUntil([&] { return tabs->GetHotItem() == -1; }));
    Pixels back = Capture();
    EXPECT_TRUE(Near(back, TabCorner(1), kNormal));
    EXPECT_TRUE(Near(back, TabCorner(0), kSelected));

    MoveTo(156, 23);  // tab 1's button under the pointer, then pressed
    ASSERT_TRUE(PumpUntil([&] { return tabs->GetItemInfo(1)->buttonState == 1; }));
    EXPECT_TRUE(Near(Capture(), CPoint(156, 23), RGB(255, 255, 0)));
    Press(156, 23);
    ASSERT_TRUE(PumpUntil([&] { return Got(MSG_SUBPART_CLICK, 1); })) << "the button reports 6";
    EXPECT_TRUE(Near(Capture(), CPoint(156, 23), RGB(255, 0, 255)));
    Release(156, 23);
    Settle();
    EXPECT_EQ(tabs->GetSelectItem(), 0) << "a button press does not switch";
    EXPECT_FALSE(handler_->Got(L"tab.pages", MSG_BUTTON_DOWN));
}

// While the pages slide the old page leaves to the left and the new one comes in from the
// right; the window shows both, split where the offset says. The slide moves on the test clock,
// one step of the window's 30 ms tick at a time, and stays where it is while the window is read.
TEST_F(TabCtrl, AClickSwitchesPagesWithTheSlide) {
    TestClock clock;
    CDuiTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    Capture();
    Click(120, 30);
    ASSERT_TRUE(PumpUntil([&] { return Got(MSG_BUTTON_DOWN, 1); }));
    EXPECT_EQ(tabs->GetSelectItem(), 1);
    EXPECT_EQ(tabs->GetPreviousItem(), 0);
    EXPECT_TRUE(tabs->IsAnimating());
    EXPECT_EQ(tabs->GetSlideOffset(), 0);
    for (int step = 1; step <= 10; ++step) {
        ASSERT_TRUE(clock.Step(30));
        ASSERT_EQ(tabs->GetSlideOffset(), 4 * step) << "400 pixels in 100 steps";
    }
    Pixels mid = Capture();
    EXPECT_EQ(tabs->GetSlideOffset(), 40) << "the slide moved while the window was read";
    EXPECT_TRUE(Near(mid, CPoint(150, 200), kPage0)) << "the old page, moved left";
    EXPECT_TRUE(Near(mid, CPoint(365, 200), kPage0)) << "the old page, up to the offset";
    EXPECT_TRUE(Near(mid, CPoint(375, 200), kPage1)) << "the new page, coming in";
    EXPECT_TRUE(Near(mid, CPoint(400, 200), kPage1)) << "the new page, coming in";

    int steps = 10;
    while (tabs->IsAnimating() && steps < 200) {
        ASSERT_TRUE(clock.Step(30));
        ++steps;
    }
    EXPECT_EQ(steps, 100) << "the slide ends after its hundredth step";
    EXPECT_EQ(tabs->GetSlideOffset(), 400);
    Pixels after = Capture();
    EXPECT_TRUE(Near(after, CPoint(150, 200), kPage1));
    EXPECT_TRUE(Near(after, CPoint(400, 200), kPage1));
    EXPECT_TRUE(Near(after, TabCorner(1), kSelected));
    EXPECT_FALSE(tabs->GetItemInfo(0)->page->GetVisible());
    EXPECT_TRUE(tabs->GetItemInfo(1)->page->GetVisible());

    // Back to tab 0: the offset runs the other way, the old page leaving to the right.
    Click(40, 30);
    ASSERT_TRUE(PumpUntil([&] { return Got(MSG_BUTTON_DOWN, 0); }));
    for (int step = 1; step <= 25; ++step) {
        ASSERT_TRUE(clock.Step(30));
    }
    EXPECT_EQ(tabs->GetSlideOffset(), -100);
    Pixels back = Capture();
    EXPECT_TRUE(Near(back, CPoint(105, 200), kPage0)) << "the new page, coming in from the left";
    EXPECT_TRUE(Near(back, CPoint(115, 200), kPage1)) << "the old page, moved right";
    steps = 25;
    while (tabs->IsAnimating() && steps < 200) {
        ASSERT_TRUE(clock.Step(30));
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    EXPECT_LT(tabs->GetSlideOffset() + 400, 1);
    EXPECT_TRUE(Near(Capture(), CPoint(150, 200), kPage0));
}

TEST_F(TabCtrl, AnOutlinkTabReportsWithoutSwitching) {
    CDuiTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    Capture();
    Click(200, 30);
    ASSERT_TRUE(PumpUntil([&] { return Got(MSG_BUTTON_DOWN, 2); }));
    Settle();
    EXPECT_EQ(tabs->GetSelectItem(), 0);
    EXPECT_FALSE(tabs->IsAnimating());
    EXPECT_TRUE(tabs->GetItemInfo(0)->page->GetVisible());
    EXPECT_TRUE(Near(Capture(), CPoint(150, 200), kPage0));
}

TEST_F(TabCtrl, ATabFileThatLoadsItselfIsRefused) {
    CDuiTabCtrl* tabs = OpenTabs(
        L"<tabctrl name=\"tab.pages\" pos=\"10,10,410,310\" tab-height=\"30\" item-width=\"80\">"
        L"<tab tabxml=\"tabs_self.xml\"/></tabctrl>");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetItemCount(), 1) << "the file's own tab, once";
    EXPECT_EQ(tabs->GetItemInfo(0)->text, CString(L"外页"));
    EXPECT_FALSE(tabs->LoadTabXml(L"no_such_tabs.xml"));
}

// A tab file that does not load leaves the tabs as they were, the current page showing.
TEST_F(TabCtrl, ATabFileThatDoesNotLoadLeavesTheCurrentPageShowing) {
    CDuiTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(Near(Capture(), CPoint(150, 200), kPage0));
    EXPECT_FALSE(tabs->LoadTabXml(L"no_such_tabs.xml"));
    EXPECT_EQ(tabs->GetItemCount(), 3);
    EXPECT_TRUE(tabs->GetItemInfo(0)->page->GetVisible());
    EXPECT_FALSE(tabs->GetItemInfo(1)->page->GetVisible());
    EXPECT_TRUE(Near(Capture(), CPoint(150, 200), kPage0));
}

// The hot tab keeps a move that stays inside it: its button does not light up under the pointer
// and the move asks for no repaint.
TEST_F(TabCtrl, AMoveInsideTheHotTabLeavesItsButtonAsItIs) {
    CDuiTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    MoveTo(440, 380);
    MoveTo(120, 30);
    ASSERT_TRUE(PumpUntil([&] { return tabs->GetHotItem() == 1; }));
    MoveTo(156, 23);   // tab 1's button, reached from inside tab 1
    Settle();
    EXPECT_EQ(tabs->GetHotItem(), 1);
    EXPECT_EQ(tabs->GetItemInfo(1)->buttonState, 0);
    EXPECT_TRUE(Near(Capture(), CPoint(156, 23), RGB(128, 128, 128))) << "the button keeps its normal look";

    struct Step {
        CPoint point;
        BOOL answer;
        int hot, button;
    };
    const Step steps[] = {
        {CPoint(150, 35), FALSE, 1, 0},   // still inside the hot tab
        {CPoint(220, 35), TRUE, 2, 0},    // a new hot tab
        {CPoint(100, 23), TRUE, 1, 0},    // back to tab 1, away from its button
        {CPoint(300, 200), TRUE, -1, 0},  // on the page: no hot tab
        {CPoint(156, 23), TRUE, 1, 1},    // into tab 1 right at its button
        {CPoint(100, 23), FALSE, 1, 1},   // inside the hot tab again: the button stays lit
    };
    for (const Step& step : steps) {
        EXPECT_EQ(tabs->OnControlMouseMove(0, step.point), step.answer) << step.point.x << "," << step.point.y;
        EXPECT_EQ(tabs->GetHotItem(), step.hot) << step.point.x << "," << step.point.y;
        EXPECT_EQ(tabs->GetItemInfo(1)->buttonState, step.button) << step.point.x << "," << step.point.y;
    }
}

// A tab control made in code takes its id, place and state from its constructor; loading its
// tabs shows the first page but leaves the keyboard focus where it was, and choosing a tab
// brings the focus to the dialog's window.
TEST_F(TabCtrl, BuiltInCodeItLoadsWithoutTakingTheFocusAndAChoiceTakesIt) {
    ASSERT_NE(Open(L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"), nullptr);
    // The focus starts in a window of its own (a dialog hands its focus on to its last child).
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 600, 500, 120, 24, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);

    CDuiTabCtrl tabs(Window(), dialog_, 77, CRect(10, 10, 410, 310), TRUE, FALSE, TRUE);
    EXPECT_EQ(tabs.GetID(), 77u);
    EXPECT_EQ(tabs.GetRect(), CRect(10, 10, 410, 310));
    EXPECT_TRUE(tabs.GetVisible());
    EXPECT_EQ(tabs.GetGDIHAlign(), 1) << "centred";
    EXPECT_EQ(tabs.GetGDIVAlign(), 4) << "middle";
    EXPECT_EQ(tabs.GetFrameCount(), 3);
    CDuiTabCtrl hidden(Window(), dialog_, 78, CRect(0, 0, 10, 10), FALSE, TRUE, FALSE);
    EXPECT_FALSE(hidden.GetVisible());
    EXPECT_TRUE(hidden.GetDisable());
    EXPECT_FALSE(hidden.GetResponse());

    DuiXmlDocument document;
    ASSERT_TRUE(document.LoadFromString(
        L"<tabctrl tab-height=\"30\" item-width=\"80\">"
        L"<tab name=\"code.0\" title=\"A\" pos=\"0,30,-0,-0\"/>"
        L"<tab name=\"code.1\" title=\"B\" pos=\"0,30,-0,-0\"/></tabctrl>"));
    ASSERT_TRUE(tabs.Load(document.Child(L"tabctrl"), TRUE));
    ASSERT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.GetItemInfo(1)->rect, CRect(90, 10, 170, 40));
    EXPECT_TRUE(tabs.GetItemInfo(0)->page->GetVisible());
    EXPECT_FALSE(tabs.GetItemInfo(1)->page->GetVisible());
    EXPECT_EQ(GetFocus(), edit) << "loading leaves the focus alone";

    EXPECT_EQ(tabs.SetSelectItem(1), 0);
    EXPECT_TRUE(tabs.GetItemInfo(1)->page->GetVisible());
    EXPECT_EQ(GetFocus(), Window()) << "a choice takes the focus to the dialog's window";
    DestroyWindow(edit);
}

// The factory's constructor and the one for code give the same control: loaded from one element
// at one place, both lay out, choose and draw alike.
TEST_F(TabCtrl, BothConstructorsGiveTheSameDefaults) {
    ASSERT_NE(Open(L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"), nullptr);
    const CRect place(10, 10, 410, 310);
    CDuiTabCtrl factoryMade(Window(), dialog_);
    factoryMade.SetRect(place);
    CDuiTabCtrl codeMade(Window(), dialog_, 0, place);
    DuiXmlDocument document;
    ASSERT_TRUE(document.LoadFromString(
        L"<tabctrl tab-height=\"30\" item-width=\"80\" img-hover=\"image\\tab3.png\">"
        L"<tab name=\"a\" title=\"Alpha\" pos=\"0,30,-0,-0\"/><tab name=\"b\" title=\"Beta\" pos=\"0,30,-0,-0\"/>"
        L"</tabctrl>"));
    struct Look {
        int current, hot, frames, hAlign, vAlign;
        CRect second;
        std::vector<uint32_t> pixels;
        bool operator==(const Look& o) const {
            return current == o.current && hot == o.hot && frames == o.frames && hAlign == o.hAlign &&
                   vAlign == o.vAlign && second == o.second && pixels == o.pixels;
        }
    };
    auto look = [&](CDuiTabCtrl& tabs) {
        EXPECT_TRUE(tabs.Load(document.Child(L"tabctrl"), TRUE));
        Canvas canvas(480, 400, RGB(0, 0, 255));
        CDC dc;
        dc.Attach(canvas.Dc());
        tabs.Draw(dc, CRect(0, 0, 480, 400));
        dc.Detach();
        Look seen{tabs.GetSelectItem(), tabs.GetHotItem(), tabs.GetFrameCount(), tabs.GetGDIHAlign(),
                  tabs.GetGDIVAlign(), tabs.GetItemCount() > 1 ? tabs.GetItemInfo(1)->rect : CRect(), {}};
        for (int y = 10; y < 40; ++y) {
            for (int x = 10; x < 410; ++x) {
                seen.pixels.push_back(canvas.At(x, y));
            }
        }
        return seen;
    };
    Look factory = look(factoryMade), code = look(codeMade);
    EXPECT_EQ(factory.current, 0);
    EXPECT_EQ(factory.hot, -1);
    EXPECT_EQ(factory.second, CRect(90, 10, 170, 40));
    EXPECT_TRUE(factory == code) << "the code-made control differs from the factory's";
}

// The tab control's state stays sound where tabs run out or hide: without tabs the current index
// is kept (a tab added later is current) and the focus is not taken; a hidden tab's button takes
// no press.
TEST_F(TabCtrl, WithoutTabsOrWithAHiddenOneTheStateStaysSound) {
    CDuiTabCtrl* tabs = OpenTabs();
    ASSERT_NE(tabs, nullptr);
    tabs->SetItemVisible(2, FALSE);
    EXPECT_FALSE(tabs->OnControlLButtonDown(0, CPoint(236, 23))) << "where the hidden tab's button stood";
    Settle();
    EXPECT_FALSE(Got(MSG_SUBPART_CLICK, 2));

    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 600, 500, 120, 24, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    tabs->DeleteItem(2);
    tabs->DeleteItem(1);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    tabs->DeleteItem(0);
    EXPECT_EQ(tabs->GetItemCount(), 0);
    EXPECT_EQ(GetFocus(), edit) << "no current tab takes no focus";
    EXPECT_EQ(tabs->GetSelectItem(), 0) << "the current index is kept";
    ASSERT_TRUE(tabs->InsertItem(-1, 5, L"again", L"又", L"", L"", nullptr));
    tabs->RefreshItems();
    EXPECT_EQ(tabs->GetSelectItem(), 0) << "a tab added later is the current one";
    DestroyWindow(edit);
}

}  // namespace

// How a control passes input on and reports it, in a toolkit dialog under Wine driven by real
// window messages: a second click read as a press, one leave message per exit, every key reported
// by a control made in code, a control dragged by the pointer, moves kept by the pressed child;
// and what the action texts "dlg:", "close-window:" and "link:" do from a control.
#include "ControlTestKit.h"
#include "window/DlgBase.h"
#include "TestFactory.h"
#include "TestKit.h"

#include <gtest/gtest.h>

using namespace zt::test;

namespace {

// Packs client coordinates into the LPARAM that mouse messages carry, x in the low word and y in
// the high word, so At(20, 20) matches what a real press at (20, 20) would bring.
LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

// Fixture that opens one dialog per test. Open sets dialog_, and Find, Post and MoveTo all
// dereference it, so Open must run first in every test.
class ControlDispatch : public ControlDialogTest {
protected:
    // Opens the body in a 320 by 240 rectangle and keeps the result, so a test can assert it
    // against nullptr before using the other helpers.
    CDlgBase* Open(const std::wstring& body) {
        dialog_ = OpenDialog(body, CRect(0, 0, 320, 240));
        return dialog_;
    }
    // The dynamic_cast gives nullptr both when no control has the name and when the control found
    // is not a TestControl, which is why tests assert the results before using them.
    TestControl* Find(const wchar_t* name) {
        return dynamic_cast<TestControl*>(dialog_->FindControl(name));
    }
    // The message is posted, not sent, so it is handled only once a pump runs; that is why batches
    // of posts are followed by PumpUntil or PumpFor.
    void Post(UINT msg, WPARAM wParam, int x, int y) {
        dialog_->PostMessage(msg, wParam, At(x, y));
    }
    // Moves the real pointer over the dialog, then pumps for 30 ms so the moves it causes are
    // handled before the next step.
    void MoveTo(int x, int y) {
        MoveMouse(dialog_->GetSafeHwnd(), x, y);
        PumpFor(30);
    }
    // Matches recorded messages by numeric id rather than by name, for controls built in code that
    // have no name; e.g. two records with id 4200 and msg 13 give 2.
    int CountById(UINT id, UINT msg) const {
        int count = 0;
        for (const ReceivedMessage& message : handler_->received) {
            count += message.id == id && message.msg == msg ? 1 : 0;
        }
        return count;
    }

    CDlgBase* dialog_ = nullptr;
};

TEST_F(ControlDispatch, WithoutTheDoubleClickFlagTheSecondClickIsASilentPress) {
    ASSERT_NE(Open(L"<testctl name=\"ctl.plain\" duimsg=\"mouseldown|mouseldblclk\" pos=\"10,10,60,40\"/>"
                   L"<testctl name=\"ctl.double\" duimsg=\"mouseldown|mouseldblclk\" pos=\"70,10,120,40\"/>"),
              nullptr);
    TestControl* plain = Find(L"ctl.plain");
    TestControl* twice = Find(L"ctl.double");
    ASSERT_TRUE(plain && twice);
    // Only ctl.double is told to tell double clicks apart; ctl.plain keeps the default behaviour
    // that the test compares against.
    twice->TellDoubleClicks();
    // x 20 falls inside ctl.plain (10 to 60) and x 80 inside ctl.double (70 to 120), so each batch
    // of four messages hits one control.
    for (int x : {20, 80}) {
        MoveTo(x, 20);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, x, 20);
        Post(WM_LBUTTONUP, 0, x, 20);
        Post(WM_LBUTTONDBLCLK, MK_LBUTTON, x, 20);
        Post(WM_LBUTTONUP, 0, x, 20);
    }
    // ctl.double's batch was posted after ctl.plain's, so its second release being counted means
    // both batches have been handled.
    ASSERT_TRUE(PumpUntil([&] { return twice->ups == 2; }));
    EXPECT_EQ(plain->downs, 2) << "the second click reached it as a press";
    EXPECT_EQ(handler_->Count(L"ctl.plain", 9), 1) << "with no second press message";
    EXPECT_EQ(handler_->Count(L"ctl.plain", 3), 0) << "and no double-click message";
    // ctl.double counts only the first press; its second click is counted as message 3 instead.
    EXPECT_EQ(twice->downs, 1);
    EXPECT_EQ(handler_->Count(L"ctl.double", 3), 1) << "a control that tells double clicks apart";
}

// The current control is found among the visible, enabled tab stops of a control's children and,
// down the hot children, of theirs; not in a child that is not hot.
TEST_F(ControlDispatch, TheCurrentTabStopIsFoundAlongTheHotChildren) {
    // ctl.deep sits in div.inner and ctl.aside in div.aside, both under div.outer, while ctl.stop
    // and ctl.nostop are its direct children; ctl.nostop has no tabstop attribute.
    ASSERT_NE(Open(L"<div name=\"div.outer\" pos=\"10,10,300,200\">"
                   L"<div name=\"div.inner\" pos=\"0,0,100,50\">"
                   L"<testctl name=\"ctl.deep\" tabstop=\"1\" pos=\"0,0,40,40\"/></div>"
                   L"<testctl name=\"ctl.stop\" tabstop=\"1\" pos=\"110,0,150,40\"/>"
                   L"<testctl name=\"ctl.nostop\" pos=\"160,0,200,40\"/>"
                   L"<div name=\"div.aside\" pos=\"0,60,100,110\">"
                   L"<testctl name=\"ctl.aside\" tabstop=\"1\" pos=\"0,0,40,40\"/></div>"
                   L"</div>"),
              nullptr);
    CControlBase* outer = dialog_->FindControl(L"div.outer");
    CControlBase* deep = Find(L"ctl.deep");
    CControlBase* stop = Find(L"ctl.stop");
    CControlBase* nostop = Find(L"ctl.nostop");
    CControlBase* aside = Find(L"ctl.aside");
    ASSERT_TRUE(outer && deep && stop && nostop && aside);
    // A click on the deep control makes the path to it hot.
    ClickAt(dialog_->GetSafeHwnd(), 30, 30);
    // The hot path is set while messages are handled, so the test pumps until div.inner is outer's
    // hot child and ctl.deep is inner's.
    ASSERT_TRUE(PumpUntil([&] {
        CControlBase* inner = outer->GetHotChild();
        return inner == dialog_->FindControl(L"div.inner") && inner->GetHotChild() == deep;
    }));

    // Each case pairs the control passed to GetCurrentTabControl on div.outer with the expected
    // answer, where nullptr means not found.
    const struct {
        const char* what;
        CControlBase* current;
        CControlBase* expected;
    } cases[] = {
        {"a tab stop among the children", stop, stop},
        {"a tab stop below the hot child", deep, deep},
        {"no tab stop", nostop, nullptr},
        {"below a child that is not hot", aside, nullptr},
        {"none", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outer->GetCurrentTabControl(c.current), c.expected) << c.what;
    }
    // Hiding and disabling come after the table, because they change the controls that the table's
    // cases rely on.
    stop->SetVisible(FALSE);
    EXPECT_EQ(outer->GetCurrentTabControl(stop), nullptr) << "hidden";
    deep->SetDisable(TRUE);
    EXPECT_EQ(outer->GetCurrentTabControl(deep), nullptr) << "disabled";
    // The pointer leaves the dialog's place for the next case.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

TEST_F(ControlDispatch, TheLeaveMessageIsSentOncePerExit) {
    // The element asks for mouse-move reports; the control covers 10,10 to 60,40, so (200, 150) is
    // outside it and (20, 20) inside.
    ASSERT_NE(Open(L"<testctl name=\"ctl.watched\" duimsg=\"mousemove\" pos=\"10,10,60,40\"/>"), nullptr);
    MoveTo(200, 150);
    MoveTo(210, 150);
    EXPECT_EQ(handler_->Count(L"ctl.watched", 8), 0) << "never inside yet";
    MoveTo(20, 20);
    MoveTo(25, 20);
    MoveTo(200, 150);
    MoveTo(210, 150);
    MoveTo(220, 150);
    // One stay inside is followed by three moves outside, and exactly one message 8 must result;
    // PumpUntil waits for it because each MoveTo pumps for only 30 ms.
    ASSERT_TRUE(PumpUntil([&] { return handler_->Count(L"ctl.watched", 8) == 1; }));
    EXPECT_GE(handler_->Count(L"ctl.watched", 7), 2) << "the moves inside";
    MoveTo(20, 20);
    MoveTo(200, 150);
    MoveTo(210, 150);
    EXPECT_EQ(handler_->Count(L"ctl.watched", 8), 2) << "one more exit, one more message";
}

TEST_F(ControlDispatch, AControlMadeInCodeReportsEveryKeyAndOneFromXmlOnlyWhenAsked) {
    ASSERT_NE(Open(L"<div name=\"div.box\" pos=\"10,10,200,200\">"
                   L"<testctl name=\"ctl.quiet\" pos=\"100,100,150,150\"/></div>"
                   L"<testctl name=\"ctl.asked\" duimsg=\"keydown\" pos=\"210,10,260,40\"/>"),
              nullptr);
    // ctl.quiet sits in div.box; a TestControl with id 4200 is built in code and added to the same
    // box, so it has no element and no duimsg attribute.
    CControlBase* box = dialog_->FindControl(L"div.box");
    ASSERT_NE(box, nullptr);
    const UINT madeId = 4200;
    box->AddControl(new TestControl(*dialog_, box, madeId, CRect(20, 20, 60, 60)));
    for (UINT key : {UINT('A'), UINT(VK_F7)}) {
        // The keys are posted to the dialog itself, not to any control; which controls report them
        // is what the test checks.
        dialog_->PostMessage(WM_KEYDOWN, key, 0);
    }
    // Two keys were posted, so two message-13 records from id 4200 mean the control built in code
    // reported each key.
    ASSERT_TRUE(PumpUntil([&] { return CountById(madeId, 13) == 2; }));
    EXPECT_EQ(handler_->Count(L"ctl.asked", 13), 2);
    EXPECT_EQ(handler_->Count(L"ctl.quiet", 13), 0) << "no \"keydown\" in its element";
    // Keeps the first record from id 4200; its wParam must be the first key posted, 'A'.
    const ReceivedMessage* first = nullptr;
    for (const ReceivedMessage& message : handler_->received) {
        if (message.id == madeId && first == nullptr) {
            first = &message;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->wParam, WPARAM('A'));
}

TEST_F(ControlDispatch, ADragControlFollowsThePointerWhileItStaysInsideTheParent) {
    ASSERT_NE(Open(L"<testctl name=\"ctl.drag\" drag=\"1\" pos=\"10,10,40,40\"/>"
                   L"<testctl name=\"ctl.still\" pos=\"100,100,130,130\"/>"),
              nullptr);
    TestControl* dragged = Find(L"ctl.drag");
    TestControl* still = Find(L"ctl.still");
    ASSERT_TRUE(dragged && still);
    // The press at (20, 20) lands on ctl.drag, which covers 10,10 to 40,40.
    MoveTo(20, 20);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    // The pointer goes from (20, 20) to (60, 50), a step of (40, 30), so the rectangle 10,10,40,40
    // is expected at 50,40,80,70.
    Post(WM_MOUSEMOVE, MK_LBUTTON, 60, 50);
    ASSERT_TRUE(PumpUntil([&] { return dragged->GetRect() == CRect(50, 40, 80, 70); }))
        << "moved by the pointer's way";
    // x 400 lies beyond the dialog's 320-pixel width; after a fixed 100 ms pump the rectangle must
    // be unchanged.
    Post(WM_MOUSEMOVE, MK_LBUTTON, 400, 50);
    PumpFor(100);
    EXPECT_EQ(dragged->GetRect(), CRect(50, 40, 80, 70)) << "the pointer left the parent";
    // The step is measured from (60, 50), the last point that moved it, not from (400, 50): 10
    // more each way gives 60,50,90,80.
    Post(WM_MOUSEMOVE, MK_LBUTTON, 70, 60);
    ASSERT_TRUE(PumpUntil([&] { return dragged->GetRect() == CRect(60, 50, 90, 80); }));
    Post(WM_LBUTTONUP, 0, 70, 60);
    // A move with no button held after the release must leave the control in place, and ctl.still
    // must never have moved.
    Post(WM_MOUSEMOVE, 0, 90, 60);
    PumpFor(100);
    EXPECT_EQ(dragged->GetRect(), CRect(60, 50, 90, 80)) << "released: it stays";
    EXPECT_EQ(still->GetRect(), CRect(100, 100, 130, 130));
}

TEST_F(ControlDispatch, MovesStayWithThePressedChildUntilTheButtonIsReleased) {
    ASSERT_NE(Open(L"<testctl name=\"ctl.box\" pos=\"10,10,200,200\"/>"), nullptr);
    TestControl* box = Find(L"ctl.box");
    ASSERT_NE(box, nullptr);
    // Two children built in code in ctl.box: pressed spans x 20 to 80 and other x 100 to 160, both
    // from y 20 to 80.
    TestControl* pressed = new TestControl(*dialog_, box, 4300, CRect(20, 20, 80, 80));
    TestControl* other = new TestControl(*dialog_, box, 4301, CRect(100, 20, 160, 80));
    box->AddControl(pressed);
    box->AddControl(other);
    MoveTo(40, 40);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 40, 40);
    ASSERT_TRUE(PumpUntil([&] { return pressed->downs == 1; }));
    // The counts are taken after the press so that only the two moves below are compared.
    int otherMoves = other->moves;
    int pressedMoves = pressed->moves;
    // Both moves land over other, at x 120 and 130, with the button still down.
    Post(WM_MOUSEMOVE, MK_LBUTTON, 120, 40);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 130, 40);
    ASSERT_TRUE(PumpUntil([&] { return pressed->moves == pressedMoves + 2; }));
    EXPECT_EQ(other->moves, otherMoves) << "the child under the pointer is not told";
    EXPECT_FALSE(pressed->hover);
    EXPECT_EQ(box->GetHotChild(), pressed);

    // After the release, a move with no button should reach the child under the pointer, which
    // then becomes the box's hot child.
    Post(WM_LBUTTONUP, 0, 130, 40);
    Post(WM_MOUSEMOVE, 0, 135, 40);
    ASSERT_TRUE(PumpUntil([&] { return other->hover; })) << "released: the moves go where the pointer is";
    EXPECT_EQ(box->GetHotChild(), other);
}

// A container that shows its children 100 pixels further down its content, as a scrolled panel
// does: its children with ids 1 and 2 stand where its own scroll bars would.
class ShiftedBox : public TestControl {
public:
    using TestControl::TestControl;
    BOOL IsClass(LPCWSTR tag) override { return lstrcmpW(tag, L"shiftedbox") == 0; }
    LPCWSTR GetClassTag() override { return L"shiftedbox"; }
    // Moves every adjusted point 100 down and answers TRUE; e.g. (40, 40) becomes (40, 140), the
    // point expected for each right press below.
    BOOL AdjustPoint(CPoint& point) override {
        point.y += 100;
        return TRUE;
    }
};

// Passed to NewFactory as a template argument beside ShiftedBox, giving the factory the same tag
// the class reports.
LPCWSTR ShiftedBoxTag() {
    return L"shiftedbox";
}

// Right presses reach every hot child with the container's adjusted point; right releases give
// the point as it came only to the child with id 1.
TEST_F(ControlDispatch, RightButtonsReachChildrenWithTheContainersAdjustedPoint) {
    // Registered before Open, so the "shiftedbox" element in the body can be built as a
    // ShiftedBox.
    system_->RegisterControlFactory(NewFactory<ShiftedBox, ShiftedBoxTag>());
    ASSERT_NE(Open(L"<shiftedbox name=\"box.shifted\" pos=\"10,10,300,200\"/>"), nullptr);
    ShiftedBox* box = dynamic_cast<ShiftedBox*>(dialog_->FindControl(L"box.shifted"));
    ASSERT_NE(box, nullptr);
    // Ids 1 and 2 are the ids the container's comment names; 4401 is an ordinary id used for
    // comparison.
    TestControl* one = new TestControl(*dialog_, box, 1, CRect(20, 20, 80, 80));
    TestControl* two = new TestControl(*dialog_, box, 2, CRect(100, 20, 160, 80));
    TestControl* other = new TestControl(*dialog_, box, 4401, CRect(200, 120, 260, 180));
    for (TestControl* child : {one, two, other}) {
        box->AddControl(child);
    }
    // Each case gives the client point clicked, then the points the child should record for the
    // press and the release. Id 1 records (40, 140) for the press but (40, 40) for the release;
    // the others record y 140 both times.
    const struct {
        TestControl* child;
        CPoint at;
        CPoint down, up;
        const char* what;
    } cases[] = {
        {one, CPoint(40, 40), CPoint(40, 140), CPoint(40, 40), "id 1"},
        {two, CPoint(120, 40), CPoint(120, 140), CPoint(120, 140), "id 2"},
        {other, CPoint(220, 40), CPoint(220, 140), CPoint(220, 140), "another id"},
    };
    for (const auto& c : cases) {
        // MoveTo makes the child under the pointer hot, which the assertion checks before any
        // right-button message is posted.
        MoveTo(c.at.x, c.at.y);
        ASSERT_EQ(box->GetHotChild(), c.child) << c.what;
        Post(WM_RBUTTONDOWN, MK_RBUTTON, c.at.x, c.at.y);
        Post(WM_RBUTTONUP, 0, c.at.x, c.at.y);
        // The test waits for the release, which was posted after the press, so both recorded
        // points are set when compared.
        ASSERT_TRUE(PumpUntil([&] { return c.child->rightUps == 1; })) << c.what;
        EXPECT_EQ(c.child->rightDownAt, c.down) << c.what << ": the press";
        EXPECT_EQ(c.child->rightUpAt, c.up) << c.what << ": the release";
    }
}

// The modal child dialog that a "dlg:" action opens runs its own loop inside the click; a thread
// timer firing in that loop notes that it is shown and ends it, so the click returns.
bool g_childShown = false;

// Does nothing until a visible dlg_child window exists, so the timer keeps firing until the child
// shows. It then sets the flag and posts WM_USER + 5 with wParam 2 to that window.
VOID CALLBACK EndChildDialog(HWND, UINT, UINT_PTR, DWORD) {
    HWND child = DuiSystem::Instance()->GetDuiDialogWindow(L"dlg_child");
    if (child != nullptr && IsWindowVisible(child)) {
        g_childShown = true;
        PostMessageW(child, WM_USER + 5, 2, 0);
    }
}

// On construction it clears g_childShown and starts a 30 ms thread timer; on destruction it kills
// the timer, so the timer lives only for one test body.
class ChildWatch {
public:
    ChildWatch() : timer_(SetTimer(nullptr, 0, 30, EndChildDialog)) { g_childShown = false; }
    ~ChildWatch() { KillTimer(nullptr, timer_); }

private:
    UINT_PTR timer_;
};

TEST_F(ControlDispatch, ADlgActionOpensItsDialogOnTheReleaseNotThePress) {
    ASSERT_NE(Open(L"<testctl name=\"ctl.open\" action=\"dlg:dlg_child\" pos=\"10,10,60,40\"/>"), nullptr);
    ChildWatch watch;
    MoveTo(20, 20);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    // A 300 ms pump after the press alone gives the timer several ticks in which to see a shown
    // child.
    PumpFor(300);
    EXPECT_FALSE(g_childShown) << "not on the press";
    Post(WM_LBUTTONUP, 0, 20, 20);
    EXPECT_TRUE(PumpUntil([] { return g_childShown; })) << "on the release";
    // After the child ends, the test waits until the system no longer returns a dialog by that
    // name.
    EXPECT_TRUE(PumpUntil([] { return DuiSystem::Instance()->GetDuiDialog(L"dlg_child") == nullptr; }))
        << "removed once it ended";
}

TEST_F(ControlDispatch, AnOkButtonWithADlgActionOpensThatDialogAndDoesNotEndItsOwn) {
    ASSERT_NE(Open(L"<testctl name=\"button.ok\" action=\"dlg:dlg_child\" pos=\"10,10,60,40\"/>"), nullptr);
    ChildWatch watch;
    ClickAt(dialog_->GetSafeHwnd(), 20, 20);
    ASSERT_TRUE(PumpUntil([] { return g_childShown; }));
    PumpFor(200);
    EXPECT_TRUE(dialog_->IsWindowVisible()) << "its own dialog goes on";
    // The dialog's own end is also checked through the handler: button.ok must have reported no
    // message 2.
    EXPECT_FALSE(handler_->Got(L"button.ok", 2));
}

// Serves this thread's messages until a WM_QUIT comes; answers the window it was posted to.
HWND PumpUntilQuit(DWORD timeoutMs) {
    // The tick difference is an unsigned DWORD subtraction, so the elapsed time stays right when
    // the counter wraps.
    DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // A quit with a null hwnd gives HWND(-1), so any non-null answer means a quit
                // arrived, while nullptr means time ran out.
                return msg.hwnd != nullptr ? msg.hwnd : HWND(-1);
            }
            // A message taken by the pretranslate walk is not translated or dispatched again.
            if (!CWnd::WalkPreTranslateTree(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        Sleep(10);
    }
    return nullptr;
}

TEST_F(ControlDispatch, ACloseWindowActionEndsTheLoopOfTheNamedDialogOnly) {
    // A second dialog, dlg_target, is created with no parent; the close-window action on ctl.close
    // names it.
    CDlgBase* target = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg name=\"dlg_target\" width=\"80\" height=\"60\"/>", nullptr, L"", FALSE);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(Open(L"<testctl name=\"ctl.none\" action=\"close-window:dlg_nowhere\" pos=\"10,10,60,40\"/>"
                   L"<testctl name=\"ctl.close\" action=\"close-window:dlg_target\" pos=\"70,10,120,40\"/>"),
              nullptr);
    ClickAt(dialog_->GetSafeHwnd(), 20, 20);
    // ctl.none names a dialog that does not exist, so no quit may arrive within 400 ms.
    EXPECT_EQ(PumpUntilQuit(400), nullptr) << "no dialog of that name: nothing";
    EXPECT_FALSE(handler_->Got(L"ctl.none", 1) || handler_->Got(L"ctl.none", 2))
        << "an action never reaches the handlers";
    ClickAt(dialog_->GetSafeHwnd(), 80, 20);
    // The quit caused by ctl.close must carry dlg_target's window, which PumpUntilQuit returns.
    EXPECT_EQ(PumpUntilQuit(3000), target->GetSafeHwnd());
}

TEST_F(ControlDispatch, ALinkActionOpensItsTargetOnTheClick) {
    InstallCopy install;
    // The link target is Zantar.exe in the InstallCopy; the test counts the entries StubRecord
    // returns for it.
    std::wstring action = L"link:" + install.Path(L"Zantar.exe");
    ASSERT_NE(Open(L"<testctl name=\"ctl.link\" action=\"" + action + L"\" pos=\"10,10,60,40\"/>"
                   L"<testctl name=\"ctl.empty\" action=\"link:\" pos=\"70,10,120,40\"/>"),
              nullptr);
    MoveTo(20, 20);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    PumpFor(300);
    EXPECT_TRUE(StubRecord(install, L"Zantar.exe").empty()) << "not on the press";
    Post(WM_LBUTTONUP, 0, 20, 20);
    // ctl.empty's action is "link:" with nothing after it; the count staying at exactly 1 below
    // shows it started nothing.
    ClickAt(dialog_->GetSafeHwnd(), 80, 20);
    // Waits up to 10 seconds, a much longer wait than the message pumps elsewhere.
    ASSERT_TRUE(WaitUntil([&] { return StubRecord(install, L"Zantar.exe").size() == 1; }, 10000));
    PumpFor(300);
    EXPECT_EQ(StubRecord(install, L"Zantar.exe").size(), 1u) << "started once, with nothing more";
    EXPECT_FALSE(handler_->Got(L"ctl.link", 2));
    EXPECT_FALSE(handler_->Got(L"ctl.empty", 2));
}

}  // namespace

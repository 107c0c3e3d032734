// A toolkit dialog built from XML under Wine, driven by real window messages: mouse and keys reach
// the right control, a click runs the control's "run:" action, unclaimed messages travel up the
// handler chain into the toolkit log, and removing a control leaves no pointer behind.
#include "ControlTestKit.h"
#include "window/DlgBase.h"
#include "TestKit.h"

#include <gtest/gtest.h>

using namespace zt::test;

namespace {

LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

class DialogInput : public ControlDialogTest {
protected:
    CDlgBase* Open(const std::wstring& body) {
        return OpenDialog(body, CRect(0, 0, 320, 240));
    }

    TestControl* Find(CDlgBase* dialog, const wchar_t* name) {
        return dynamic_cast<TestControl*>(dialog->FindControl(name));
    }

    // A click as the system sends it: the pointer moves there, then the button goes down and up.
    // The real pointer goes there too, so that moves the system makes up (on capture) agree.
    void Click(CDlgBase* dialog, int x, int y) {
        ClickAt(dialog->GetSafeHwnd(), x, y);
    }
};

TEST_F(DialogInput, MouseAndKeysReachTheRightControl) {
    CDlgBase* dialog = Open(
        L"<testctl name=\"ctl.left\" pos=\"10,10,60,40\"/>"
        L"<testctl name=\"ctl.right\" pos=\"70,10,120,40\" shortcut=\"F5\"/>");
    ASSERT_NE(dialog, nullptr);
    TestControl* left = Find(dialog, L"ctl.left");
    TestControl* right = Find(dialog, L"ctl.right");
    ASSERT_TRUE(left && right);

    Click(dialog, 20, 20);
    ASSERT_TRUE(PumpUntil([&] { return left->ups == 1; }));
    EXPECT_EQ(left->downs, 1);
    EXPECT_EQ(right->downs + right->ups, 0);
    EXPECT_EQ(dialog->GetHotControl(), left);
    EXPECT_EQ(dialog->GetFocusControl(), left);
    // Nobody claims the press and the click: both reach the registered handler.
    EXPECT_TRUE(handler_->Got(L"ctl.left", 1));
    EXPECT_TRUE(handler_->Got(L"ctl.left", 2));

    // F5 is offered to the hot control first, then to the others until one takes it as its shortcut.
    dialog->PostMessage(WM_KEYDOWN, VK_F5, 0);
    ASSERT_TRUE(PumpUntil([&] { return handler_->Got(L"ctl.right", 2); }));
    EXPECT_TRUE(handler_->Got(L"ctl.right", 1));
    EXPECT_EQ(left->keys, 2) << "as the hot control, then again in the list";
    EXPECT_EQ(right->keys, 1);

    // A press outside both controls leaves them alone.
    dialog->PostMessage(WM_MOUSEMOVE, 0, At(200, 150));
    dialog->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(200, 150));
    dialog->PostMessage(WM_LBUTTONUP, 0, At(200, 150));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(left->downs, 1);
    EXPECT_EQ(right->downs, 0);
    EXPECT_EQ(dialog->GetHotControl(), nullptr);
}

TEST_F(DialogInput, AClickRunsTheControlsActionAndTheRestReachesTheHandlerAndTheLog) {
    InstallCopy install;
    std::wstring action = L"run:" + install.Path(L"Zantar.exe") + L"|5";
    CDlgBase* dialog = Open(
        L"<testctl name=\"ctl.run\" pos=\"10,10,60,40\" action=\"" + action + L"\"/>"
        L"<testctl name=\"ctl.plain\" pos=\"70,10,120,40\"/>");
    ASSERT_NE(dialog, nullptr);

    Click(dialog, 20, 20);
    ASSERT_TRUE(WaitUntil([&] {
        PumpUntil([] { return false; }, 20);
        return StubRecord(install, L"Zantar.exe").size() == 1;
    }, 10000)) << "the click started the program once";
    EXPECT_EQ(StubRecord(install, L"Zantar.exe"), std::vector<std::string>{"5"})
        << "the program sees its parameters after its own name";
    EXPECT_FALSE(handler_->Got(L"ctl.run", 1)) << "an action consumes every message";
    EXPECT_FALSE(handler_->Got(L"ctl.run", 2));

    Click(dialog, 80, 20);
    ASSERT_TRUE(PumpUntil([&] { return handler_->Got(L"ctl.plain", 2); }));
    UINT plainId = dialog->FindControl(L"ctl.plain")->GetID();
    std::string line = "RecordingHandler::OnDuiMessage:uID=" + std::to_string(plainId) +
                       ", name=ctl.plain, msg=2, wParam=0, lParam=0";
    EXPECT_TRUE(WaitForLine(SkinDir() + L"control.log", line, 5000)) << line;
}

TEST_F(DialogInput, TheDialogsOwnHandlerComesBeforeTheRegisteredOnes) {
    CDlgBase* dialog = Open(L"<testctl name=\"ctl.one\" pos=\"10,10,60,40\"/>");
    ASSERT_NE(dialog, nullptr);
    RecordingHandler* own = new RecordingHandler;
    ASSERT_TRUE(DuiSystem::RegisterHandler(dialog, own));
    Click(dialog, 20, 20);
    ASSERT_TRUE(PumpUntil([&] { return own->Got(L"ctl.one", 2); }));
    EXPECT_EQ(own->received.back().id, dialog->FindControl(L"ctl.one")->GetID());
    EXPECT_FALSE(handler_->Got(L"ctl.one", 2));
}

TEST_F(DialogInput, AQueuedFilterMessageCarriesACopyOfItsPoint) {
    CDlgBase* dialog = Open(
        L"<testctl name=\"ctl.queued\" pos=\"10,10,60,40\" taskmsg=\"1\" duimsg=\"mouseldown\"/>");
    ASSERT_NE(dialog, nullptr);
    Click(dialog, 23, 17);
    ASSERT_TRUE(PumpUntil([&] { return handler_->Got(L"ctl.queued", 9); }));
    for (const ReceivedMessage& message : handler_->received) {
        if (message.msg == 9) {
            EXPECT_EQ(message.point, CPoint(23, 17));
        }
    }
    EXPECT_TRUE(PumpUntil([&] { return handler_->Got(L"ctl.queued", 2); }))
        << "the click is queued too and reaches the handler later";
}

TEST_F(DialogInput, RemovingTheHotAndFocusChildClearsEveryPointerToIt) {
    CDlgBase* dialog = Open(L"<testctl name=\"ctl.box\" pos=\"10,10,200,200\"/>");
    ASSERT_NE(dialog, nullptr);
    TestControl* box = Find(dialog, L"ctl.box");
    ASSERT_NE(box, nullptr);
    TestControl* child = new TestControl(*dialog, box, 4100, CRect(20, 20, 80, 80));
    TestControl* grandchild = new TestControl(*dialog, child, 4101, CRect(30, 30, 50, 50));
    child->AddControl(grandchild);
    box->AddControl(child);

    Click(dialog, 40, 40);
    ASSERT_TRUE(PumpUntil([&] { return grandchild->ups == 1; }));
    EXPECT_EQ(box->GetHotChild(), child);
    EXPECT_EQ(dialog->GetFocusControl(), grandchild);

    EXPECT_TRUE(box->RemoveControl(child));
    EXPECT_EQ(box->GetHotChild(), nullptr);
    EXPECT_EQ(dialog->GetFocusControl(), nullptr);
    EXPECT_EQ(dialog->GetHotControl(), box) << "the box itself stays";
    EXPECT_FALSE(box->RemoveControl(child)) << "no longer a child";

    // The next input finds nothing stale.
    Click(dialog, 40, 40);
    dialog->PostMessage(WM_KEYDOWN, VK_F5, 0);
    ASSERT_TRUE(PumpUntil([&] { return box->ups == 1; }));
    EXPECT_EQ(dialog->GetFocusControl(), box);
}

}  // namespace

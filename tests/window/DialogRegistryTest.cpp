// The system object's dialogs as the application reaches them: a name the skin does not know, the
// template a child dialog is made from, a message box the skin cannot show, a notification box
// made twice, and a handler attached to a dialog started once its controls exist.
#include "control/ControlBase.h"
#include "window/DlgBase.h"
#include "MenuTestKit.h"

#include <gtest/gtest.h>

using namespace zt::test;

namespace {

const wchar_t kBareDialog[] = L"<?xml version=\"1.0\"?><dlg><body/></dlg>";

class DialogRegistry : public ::testing::Test {
protected:
    WindowScope scope_;
};

TEST_F(DialogRegistry, ANameTheSkinDoesNotKnowMakesNoDialog) {
    int before = scope_->GetDuiDialogCount();
    EXPECT_EQ(DuiSystem::CreateDuiDialog(L"dlg_nowhere", nullptr, L"", FALSE), nullptr);
    EXPECT_EQ(scope_->GetDuiDialogCount(), before);
    EXPECT_EQ(DuiSystem::DuiMessageBox(nullptr, L"text"), 0) << "this skin has no \"dlg_msgbox\"";
    EXPECT_EQ(scope_->GetDuiDialogCount(), before);
}

TEST_F(DialogRegistry, AChildDialogIsMadeFromItsParentDialogsTemplate) {
    CDlgBase* parent = DuiSystem::CreateDuiDialog(kBareDialog, nullptr, L"", TRUE, 150);
    ASSERT_NE(parent, nullptr);
    CDlgBase* child = DuiSystem::CreateDuiDialog(kBareDialog, parent, L"", TRUE, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetIDTemplate(), 150u);
    CDlgBase* own = DuiSystem::CreateDuiDialog(kBareDialog, parent, L"", TRUE, 160);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetIDTemplate(), 160u) << "an id of its own wins";
}

TEST_F(DialogRegistry, ASecondNotificationBoxReplacesTheFirst) {
    scope_->CreateNotifyBox(kBareDialog, L"box.one");
    CDlgBase* first = scope_->GetNotifyBox();
    ASSERT_NE(first, nullptr);
    HWND firstWindow = first->GetSafeHwnd();
    EXPECT_TRUE(::IsWindow(firstWindow));
    EXPECT_FALSE(::IsWindowVisible(firstWindow)) << "made hidden";
    int count = scope_->GetDuiDialogCount();

    scope_->CreateNotifyBox(kBareDialog, L"box.two");
    ASSERT_NE(scope_->GetNotifyBox(), nullptr);
    EXPECT_EQ(scope_->GetNotifyBox()->GetName(), CString(L"box.two"));
    EXPECT_FALSE(::IsWindow(firstWindow)) << "the first box is gone";
    EXPECT_EQ(scope_->GetDuiDialogCount(), count) << "and no longer listed";
    EXPECT_EQ(scope_->GetDuiDialog(L"box.one"), nullptr);
}

// Counts its OnInit and looks, from there, for a control of the dialog it is attached to.
class StartedHandler : public CDuiHandler {
public:
    void OnInit() override {
        ++inits;
        found = GetControl(L"d.text");
    }
    int inits = 0;
    CControlBase* found = nullptr;
};

TEST_F(DialogRegistry, AHandlerOnADialogStartsOnceWhenTheWindowHasItsControls) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg><body><text name=\"d.text\" pos=\"0,0,10,10\"/></body></dlg>",
        nullptr, L"", TRUE);   // no window yet
    ASSERT_NE(dialog, nullptr);
    StartedHandler* handler = new StartedHandler;   // the system object owns it
    ASSERT_TRUE(DuiSystem::RegisterHandler(dialog, handler));
    EXPECT_EQ(handler->inits, 0) << "registered without the start";
    ASSERT_TRUE(dialog->Create(dialog->GetIDTemplate(), nullptr));
    EXPECT_EQ(handler->inits, 1);
    EXPECT_NE(handler->found, nullptr) << "the controls were built before the start";
    EXPECT_EQ(handler->found, DuiSystem::GetControl(dialog, L"d.text"));
    dialog->DestroyWindow();
}

}  // namespace

// The notification box as the user sees it: a queued notification fills it, it pops up topmost
// with its bottom-right corner at the full-screen client area's corner, and hides after its delay.
#include "WindowTestKit.h"

#include "window/DlgBase.h"

#include <gtest/gtest.h>

using namespace zt::test;

namespace {

TEST(NotifyBox, AQueuedNotificationPopsUpAtTheBottomRightAndHidesAfterItsDelay) {
    WindowSystem system;
    MoveMouse(1270, 10);   // the pointer stays off the box (and off other tests' windows)
    // A first dialog exists, so the box is listed at index 1. It is hidden so it does not lie
    // under the box.
    CDlgBase* first = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg name=\"dlg_main\" width=\"1\" height=\"1\" crbk=\"F0F0F0\"/>",
        nullptr, L"", FALSE);
    ASSERT_NE(first, nullptr);
    first->ShowWindow(SW_HIDE);

    // Width and height 0 keep the skin's size. Type 0x43 should leave group 3 as the only visible
    // group, as checked below.
    DuiSystem::QueueNotifyTask(L"Scan finished", 0x43, L"Notice", 800, 0, 0);
    // Queuing does not show the box at once, so messages are pumped until it is visible.
    ASSERT_TRUE(PumpUntil([&] {
        CDlgBase* box = system->GetNotifyBox();
        return box != nullptr && box->IsWindowVisible();
    }));
    CDlgBase* box = system->GetNotifyBox();
    HWND window = box->GetSafeHwnd();
    CRect rect;
    GetWindowRect(window, &rect);
    // The right and bottom edges match the full-screen client area's size, which puts the box's
    // corner at that area's corner.
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXFULLSCREEN));
    EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYFULLSCREEN));
    EXPECT_EQ(rect.Width(), 300) << "the skin's size";
    EXPECT_EQ(rect.Height(), 120);
    EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(system->GetDuiDialogAt(1), box) << "listed after the first dialog";

    for (int i = 0; i < 10; ++i) {
        CControlBase* group = box->FindControl(CString(FormatWide(L"notify.type.%d", i).c_str()));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->IsControlVisible(), i == 3) << i;
    }
    // Names not found among the box's controls are looked up among its frame controls. "(none)"
    // gives a readable value when neither lookup finds the control.
    auto title = [&](LPCWSTR name) {
        CControlBaseFont* control = dynamic_cast<CControlBaseFont*>(box->FindControl(name));
        if (control == nullptr) {
            control = dynamic_cast<CControlBaseFont*>(box->FindFrameControl(name));
        }
        return control != nullptr ? control->GetTitle() : CString(L"(none)");
    };
    EXPECT_EQ(title(L"notify.text"), L"Scan finished");
    EXPECT_EQ(title(L"notify.title"), L"Notice");

    // The 5000 bound lies well above the delay of 800 given when the task was queued.
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(window); }, 5000)) << "hidden after the delay";
    // Hiding the box does not destroy it.
    EXPECT_EQ(system->GetNotifyBox(), box) << "kept for the next notification";
}

TEST(NotifyBox, AGivenSizeReplacesTheSkinsSize) {
    WindowSystem system;
    CDlgBase* first = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg width=\"1\" height=\"1\" crbk=\"F0F0F0\"/>", nullptr, L"", FALSE);
    ASSERT_NE(first, nullptr);
    // A non-zero 320 × 150 replaces the skin's 300 × 120. The long delay keeps the box up while it
    // is measured.
    DuiSystem::QueueNotifyTask(L"Sized", 0, L"", 5000, 320, 150);
    ASSERT_TRUE(PumpUntil([&] {
        CDlgBase* box = system->GetNotifyBox();
        return box != nullptr && box->IsWindowVisible();
    }));
    CRect rect;
    system->GetNotifyBox()->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 320);
    EXPECT_EQ(rect.Height(), 150);
    // The corner stays put with the other size, so the position comes from the size that was
    // given.
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXFULLSCREEN));
    EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYFULLSCREEN));
}

}  // namespace

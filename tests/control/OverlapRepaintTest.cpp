// Controls stacked on one spot in a dialog under Wine, driven by real window messages: 2,500
// buttons shown, clicked, one of them disabled and the dialog resized. Each change renders again
// the controls it lies under, once, with one walk over the controls for a paint rather than one
// for every change, and the window keeps showing the lowest button's look through the
// transparent ones above it. A control that changes and goes before the paint still has the
// controls over it rendered again.
#include "ControlTestKit.h"
#include "control/DuiButton.h"
#include "control/DuiPanel.h"
#include "Canvas.h"
#include "TestFactory.h"
#include "TestKit.h"
#include "window/DlgBase.h"

#include <gtest/gtest.h>

#include <string>

using namespace zt::test;

namespace {

const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kGrey = 0x808080, kYellow = 0xFFFF00;
const DWORD kHangGuardMs = 60000;   // of this thread's own time, and the longest wait

// A push button that counts how often anyone asks for its rectangle and how often it renders its
// looks into its paint cache.
class CountingButton : public CDuiButton {
public:
    using CDuiButton::CDuiButton;

    // CDuiObject:
    CRect GetRect() override {
        ++rectsAsked;
        return CDuiButton::GetRect();
    }

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override {
        renders += IsCacheValid() ? 0 : 1;
        CDuiButton::DrawControl(dc, update);
    }

    static inline long long rectsAsked = 0;
    static inline long long renders = 0;
};

LPCWSTR CountingTag() {
    return L"countbutton";
}

class OverlapRepaint : public ControlDialogTest {
protected:
    void SetUp() override {
        ControlDialogTest::SetUp();
        system_->RegisterControlFactory(NewFactory<CountingButton, CountingTag>());
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    }

    HWND Window() const { return dialog_->GetSafeHwnd(); }
    // The paints the last change asked for are done (bounded).
    bool Painted() {
        return PumpUntil([&] { return !GetUpdateRect(Window(), nullptr, FALSE); }, kHangGuardMs);
    }
    static void StartCounting() {
        CountingButton::rectsAsked = 0;
        CountingButton::renders = 0;
    }

    CDlgBase* dialog_ = nullptr;
};

std::wstring Stack(int count, const wchar_t* pos) {
    std::wstring body = std::wstring(L"<countbutton name=\"bottom\" image=\"image\\button4.png\" pos=\"") + pos +
                        L"\"/>";
    for (int i = 1; i < count; ++i) {
        body += L"<countbutton name=\"s." + std::to_wstring(i) + L"\" pos=\"" + pos + L"\"/>";
    }
    return body;
}

TEST_F(OverlapRepaint, TwoThousandFiveHundredStackedButtonsAreShownClickedAndResizedInLinearWork) {
    const int kButtons = 2500;
    const long long kLinear = 20LL * kButtons;   // a few walks over the controls, not one per change
    DWORD start = ThreadCpuMs();
    dialog_ = OpenDialog(Stack(kButtons, L"10,10,70,40"), CRect(40, 40, 340, 240));
    ASSERT_NE(dialog_, nullptr);
    ASSERT_TRUE(Painted());
    EXPECT_TRUE(ColourNear(ClientPixel(Window(), 40, 25), kRed)) << "the lowest button, normal, through the others";

    // Every button under the pointer turns hot; the top one takes the click.
    StartCounting();
    ClickAt(Window(), 40, 25);
    std::wstring top = L"s." + std::to_wstring(kButtons - 1);
    ASSERT_TRUE(PumpUntil([&] { return handler_->Got(top.c_str(), 2); }, kHangGuardMs));
    ASSERT_TRUE(Painted());
    EXPECT_TRUE(ColourNear(ClientPixel(Window(), 40, 25), kGreen)) << "the lowest button's hover look";
    EXPECT_LE(CountingButton::rectsAsked, kLinear);
    EXPECT_LE(CountingButton::renders, 3LL * kButtons) << "each button rendered once for each change of its own";

    // Only the lowest button changes: the transparent ones over it are rendered again, once.
    StartCounting();
    dialog_->SetControlDisable(dialog_->FindControl(L"bottom"), TRUE);
    ASSERT_TRUE(Painted());
    EXPECT_TRUE(ColourNear(ClientPixel(Window(), 40, 25), kGrey)) << "the lowest button's disabled look";
    EXPECT_GE(CountingButton::renders, kButtons - 1);
    EXPECT_LE(CountingButton::renders, kButtons);
    EXPECT_LE(CountingButton::rectsAsked, kLinear);

    StartCounting();
    dialog_->SetWindowPos(nullptr, 0, 0, 360, 280, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(Painted());
    EXPECT_TRUE(ColourNear(ClientPixel(Window(), 40, 25), kGrey)) << "after the resize";
    EXPECT_LE(CountingButton::rectsAsked, kLinear);
    EXPECT_LT(ThreadCpuMs() - start, kHangGuardMs);
}

TEST_F(OverlapRepaint, AButtonThatChangesAndIsRemovedBeforeThePaintLeavesTheOnesOverItRenderedAgain) {
    dialog_ = OpenDialog(L"<div name=\"panel\" pos=\"0,0,-0,-0\">"
                         L"<rect name=\"ground\" color=\"FFFF00\" pos=\"0,0,200,100\"/>" +
                             Stack(2, L"10,10,70,40") + L"</div>",
                         CRect(40, 40, 340, 240));
    ASSERT_NE(dialog_, nullptr);
    ASSERT_TRUE(Painted());
    EXPECT_TRUE(ColourNear(ClientPixel(Window(), 40, 25), kRed));
    auto* panel = dynamic_cast<CDuiPanel*>(dialog_->FindControl(L"panel"));
    CControlBase* bottom = dialog_->FindControl(L"bottom");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(bottom, nullptr);

    bottom->SetDisable(TRUE);
    ASSERT_TRUE(panel->RemoveControl(bottom));
    ASSERT_TRUE(Painted());
    EXPECT_TRUE(ColourNear(ClientPixel(Window(), 40, 25), kYellow)) << "the ground, where the button was";
}

}  // namespace

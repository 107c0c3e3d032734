// The host part dialogs and popups share, on a host without a window: wheel notches, the search
// by name and id over control trees, and the hot control a move over a list finds.
#include "ControlTestKit.h"

#include "control/ControlHostBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zt::test::TestControl;

namespace {

// A host that records the notches the hot control leaves to it.
class RecordingHost : public CControlHostBase {
public:
    // CControlHost:
    HWND GetHostWindow() override { return nullptr; }
    // Every host accessor answers null, so these tests run the base's own routing and search with
    // no window or object tree behind it.
    CDuiObject* GetHostObject() override { return nullptr; }
    CDuiObject* GetHostParent() override { return nullptr; }

    using CControlHostBase::FindInTrees;
    using CControlHostBase::MoveOver;
    using CControlHostBase::RouteWheel;
    using CControlHostBase::LeaveHotControl;

    // Writes the base's hot control and left-press flag directly, so LeaveHotControl can be tried
    // with and without a press in progress.
    void SetHot(CControlBase* control, BOOL pressed) {
        hotControl_ = control;
        leftDownOnControl_ = pressed;
    }

    std::vector<BOOL> notches;   // the direction of each notch offered, TRUE for down
    // The answer every offered notch gets; RouteWheel's result is compared against the case's
    // expected answer.
    BOOL takes = FALSE;

protected:
    // CControlHostBase:
    BOOL OfferWheelNotch(BOOL down, CPoint) override {
        // Each notch is recorded before it is answered, so the recorded list also holds notches
        // the host refuses.
        notches.push_back(down);
        return takes;
    }
};

// One wheel turn: the delta sent, whether the host takes notches, the notch directions expected in
// order, and RouteWheel's expected answer.
struct WheelCase {
    const char* name;
    short delta;
    BOOL takes;
    std::vector<BOOL> notches;
    BOOL answer;
};

// Traced: -3 * WHEEL_DELTA gives three down notches, and 2 * WHEEL_DELTA two up ones. WHEEL_DELTA
// / 2 is less than a notch, so nothing is offered and the answer is FALSE. -WHEEL_DELTA - 10
// offers one down notch and drops the remaining 10; that notch is refused, so the answer is FALSE.
const WheelCase kWheelCases[] = {
    {"ThreeDown", -3 * WHEEL_DELTA, TRUE, {TRUE, TRUE, TRUE}, TRUE},
    {"TwoUp", 2 * WHEEL_DELTA, TRUE, {FALSE, FALSE}, TRUE},
    {"LessThanANotch", WHEEL_DELTA / 2, TRUE, {}, FALSE},
    {"RestOfANotchDropped", -WHEEL_DELTA - 10, FALSE, {TRUE}, FALSE},
};

class HostWheelTest : public ::testing::TestWithParam<WheelCase> {};

// The expected answers are TRUE only when at least one notch was offered and taken; an offered but
// refused notch still leaves FALSE.
TEST_P(HostWheelTest, EachWholeNotchIsOfferedOnce) {
    const WheelCase& c = GetParam();
    RecordingHost host;
    host.takes = c.takes;
    EXPECT_EQ(host.RouteWheel(c.delta, CPoint(5, 5)), c.answer);
    EXPECT_EQ(host.notches, c.notches);
}

// Each instance is named after its case, so a failure names the turn that broke.
INSTANTIATE_TEST_SUITE_P(Table, HostWheelTest, ::testing::ValuesIn(kWheelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Inner shares both its name and its id 11 with the second root, so every search must go into the
// first tree before it reaches the second root.
TEST(ControlHostBase, FindsDescendantsOfAnEarlierTreeFirst) {
    TestControl first(nullptr, nullptr, 10, CRect(0, 0, 50, 50));
    // Inner is created with new and joins first's tree through AddControl.
    TestControl* inner = new TestControl(nullptr, &first, 11, CRect(0, 0, 10, 10));
    first.AddControl(inner);
    TestControl second(nullptr, nullptr, 11, CRect(0, 0, 50, 50));
    first.SetName(L"first");
    inner->SetName(L"shared");
    second.SetName(L"shared");
    std::vector<CControlBase*> list = {&first, &second};

    EXPECT_EQ(RecordingHost::FindInTrees(list, CString(L"shared")), inner);
    EXPECT_EQ(RecordingHost::FindInTrees(list, UINT(11)), inner);
    EXPECT_EQ(RecordingHost::FindInTrees(list, CString(L"first")), &first);
    // A name or id that matches nothing in any tree gives null.
    EXPECT_EQ(RecordingHost::FindInTrees(list, CString(L"none")), nullptr);
    EXPECT_EQ(RecordingHost::FindInTrees(list, UINT(99)), nullptr);
}

// Lower and upper both cover (30, 30); upper comes later in the list and is the one returned. Away
// starts with hover set, so it only loses hover if the move reaches it too.
TEST(ControlHostBase, MoveOverTellsEveryControlAndHitsTheLastUnderThePoint) {
    TestControl lower(nullptr, nullptr, 1, CRect(0, 0, 100, 100));
    TestControl upper(nullptr, nullptr, 2, CRect(20, 20, 60, 60));
    TestControl away(nullptr, nullptr, 3, CRect(200, 200, 220, 220));
    away.hover = TRUE;
    std::vector<CControlBase*> list = {&lower, &upper, &away};

    EXPECT_EQ(RecordingHost::MoveOver(list, 0, CPoint(30, 30)), &upper);
    EXPECT_TRUE(lower.hover);
    EXPECT_TRUE(upper.hover);
    EXPECT_FALSE(away.hover) << "a control away from the point sees the move too";
    // (150, 150) lies outside all three rectangles, so no control is hit.
    EXPECT_EQ(RecordingHost::MoveOver(list, 0, CPoint(150, 150)), nullptr);
}

// With a left press in progress, leaving refuses (FALSE) and keeps the hot control. Without a
// press, it succeeds, clears the hot control and ends the control's hover.
TEST(ControlHostBase, LeavingKeepsAPressedHotControl) {
    TestControl control(nullptr, nullptr, 1, CRect(0, 0, 100, 100));
    control.hover = TRUE;
    RecordingHost host;
    host.SetHot(&control, TRUE);
    EXPECT_FALSE(host.LeaveHotControl());
    EXPECT_EQ(host.GetHotControl(), &control);

    host.SetHot(&control, FALSE);
    EXPECT_TRUE(host.LeaveHotControl());
    EXPECT_EQ(host.GetHotControl(), nullptr);
    EXPECT_FALSE(control.hover) << "the control is told the mouse left";
}

}  // namespace

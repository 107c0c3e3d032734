// "pos" texts evaluated against the parent's rectangle, through the control's attribute.
#include "ControlTestKit.h"
#include "control/PositionText.h"

#include <gtest/gtest.h>

#include <cwchar>

using zt::test::TestControl;
using zt::test::ToUtf8;

namespace {

struct PosCase {
    const wchar_t* pos;
    int width;    // "width" given before "pos", 0 for none
    int height;
    CRect expected;
};

// Parent 100,50 - 300,250 (200 x 200); the child starts at 1,2,3,4.
const PosCase kPosCases[] = {
    {L"10,20,30,40", 0, 0, CRect(110, 70, 130, 90)},                 // from the start edges
    {L"0,0,-0,-0", 0, 0, CRect(100, 50, 300, 250)},                  // fills the parent
    {L"-50,-60,-10,-20", 0, 0, CRect(250, 190, 290, 230)},           // from the end edges
    {L"|-50,|-20,|50,|20", 0, 0, CRect(150, 130, 250, 170)},         // centred 100 x 40
    {L"|0,|0,|0,|0", 0, 0, CRect(200, 150, 200, 150)},               // the centre
    {L"%50,0,-0,-0", 0, 0, CRect(200, 50, 300, 250)},                // the right half
    {L"%150,%-25,%100,%0", 0, 0, CRect(300, 100, 300, 50)},          // limited to the end; minus ignored
    {L" 10.9, 20.2, -5.7, -0", 0, 0, CRect(110, 70, 295, 250)},      // blanks skipped, truncated
    {L"10,20", 30, 40, CRect(110, 70, 140, 110)},                    // corner with width and height
    {L"10,20", 0, 0, CRect(110, 70, 110, 70)},                       // corner, empty size
    {L"10", 0, 0, CRect(1, 2, 3, 4)},                                // one item: unchanged
    {L"10,20,30", 0, 0, CRect(1, 2, 3, 4)},                          // three items: unchanged
    {L"10,20,", 0, 0, CRect(1, 2, 3, 4)},                            // trailing comma: three items
    {L"10,,30,40", 0, 0, CRect(110, 50, 130, 90)},                   // empty item reads as 0
    {L"1,2,3,4,5", 0, 0, CRect(101, 52, 103, 54)},                   // a fifth item is ignored
};

class PositionTest : public ::testing::TestWithParam<PosCase> {};

TEST_P(PositionTest, PosAgainstParentRectangle) {
    const PosCase& c = GetParam();
    TestControl parent(nullptr, nullptr, 500, CRect(100, 50, 300, 250));
    TestControl child(nullptr, &parent, 501, CRect(1, 2, 3, 4));
    if (c.width != 0) {
        child.SetAttribute(L"width", std::to_wstring(c.width).c_str(), TRUE);
        child.SetRect(CRect(1, 2, 3, 4));
    }
    if (c.height != 0) {
        child.SetAttribute(L"height", std::to_wstring(c.height).c_str(), TRUE);
        child.SetRect(CRect(1, 2, 3, 4));
    }
    EXPECT_EQ(child.SetAttribute(L"pos", c.pos, TRUE), 1) << "answers 1 while loading";
    EXPECT_EQ(child.GetRect(), c.expected);
    EXPECT_EQ(child.SetAttribute(L"pos", c.pos, FALSE), 0) << "answers 0 at run time";
}

INSTANTIATE_TEST_SUITE_P(Table, PositionTest, ::testing::ValuesIn(kPosCases));

TEST(Position, EmptyPosIsRefusedAndChangesNothing) {
    TestControl parent(nullptr, nullptr, 500, CRect(0, 0, 100, 100));
    TestControl child(nullptr, &parent, 501, CRect(1, 2, 3, 4));
    EXPECT_EQ(child.SetAttribute(L"pos", L"", TRUE), E_FAIL);
    EXPECT_EQ(child.GetRect(), CRect(1, 2, 3, 4));
}

TEST(Position, LoadAppliesPosAfterWidthAndHeightWhateverTheirOrder) {
    TestControl parent(nullptr, nullptr, 500, CRect(0, 0, 200, 200));
    TestControl child(nullptr, &parent);
    DuiXmlDocument document;
    ASSERT_TRUE(document.LoadFromString(L"<testctl pos=\"10,20\" width=\"30\" height=\"40\"/>"));
    child.Load(document.Child(L"testctl"));
    EXPECT_EQ(child.GetRect(), CRect(10, 20, 40, 60));
}

TEST(Position, UpdatePositionFollowsTheParentsNewRectangle) {
    TestControl parent(nullptr, nullptr, 500, CRect(0, 0, 100, 100));
    TestControl* child = new TestControl(nullptr, &parent, 501, CRect());
    parent.AddControl(child);
    child->SetAttribute(L"pos", L"10,10,-10,-10", TRUE);
    parent.SetRect(CRect(0, 0, 300, 200));
    parent.UpdatePosition();
    EXPECT_EQ(child->GetRect(), CRect(10, 10, 290, 190));
}

TEST(Position, MenuPosItemsAreParsedNotEvaluated) {
    TestControl control(nullptr, nullptr, 500, CRect(10, 10, 50, 30));
    EXPECT_EQ(control.SetAttribute(L"menupos", L"|0,-0,-0,0", TRUE), 1);
    ASSERT_EQ(control.GetMenuPosCount(), 4);
    EXPECT_EQ(control.GetMenuPosItem(0).nType, POSITION_CENTER);
    EXPECT_TRUE(control.GetMenuPosItem(2).bFromEnd);
    EXPECT_FALSE(control.GetMenuPosItem(3).bFromEnd);
    EXPECT_EQ(control.GetRect(), CRect(10, 10, 50, 30));
    EXPECT_EQ(control.SetAttribute(L"menupos", L"", TRUE), E_FAIL);
}

// An item's number reads exactly as the C runtime's wcstod reads it, whatever follows the digits.
TEST(Position, ItemNumbersReadAsTheRuntimeReadsThem) {
    const wchar_t* const kNumbers[] = {
        L"0", L"7", L"007", L"20,16", L"123456789", L"1234567890", L"99999999999", L"16777217", L"10.9",
        L"10.", L"1e2", L"1E+2", L"0x1A", L"0X10", L"12 ,3", L"12abc", L"+5", L"\t7", L"", L"abc", L".5",
    };
    for (const wchar_t* number : kNumbers) {
        DuiPositionItem item;
        ParsePositionItem(number, item);
        EXPECT_EQ(item.fValue, float(wcstod(number, nullptr))) << ToUtf8(number);
    }
}

}  // namespace

// The base attributes: how each switch reads its value, what SetAttribute answers, and the values
// it refuses.
#include "ControlTestKit.h"

#include <gtest/gtest.h>

using zt::test::TestControl;

namespace {

struct SwitchCase {
    const wchar_t* attribute;
    const wchar_t* value;
    BOOL on;
};

// Any other name answers -1, which is neither TRUE nor FALSE, so a table row naming an unread
// attribute fails its check.
BOOL ReadSwitch(TestControl& c, const CString& attribute) {
    if (attribute == L"show") return c.GetVisible();
    if (attribute == L"disable") return c.GetDisable();
    if (attribute == L"response") return c.GetResponse();
    if (attribute == L"tabstop") return c.IsTabStop();
    return -1;
}

// "show", "response" and "tabstop" take a number above 0 or exactly "true"; "disable" takes a
// number only.
const SwitchCase kSwitches[] = {
    {L"show", L"1", TRUE},      {L"show", L"true", TRUE},    {L"show", L"0", FALSE},
    {L"show", L"-1", FALSE},    {L"show", L"TRUE", FALSE},   {L"show", L"2x", TRUE},
    {L"response", L"true", TRUE}, {L"response", L"0", FALSE}, {L"response", L"yes", FALSE},
    {L"tabstop", L"true", TRUE}, {L"tabstop", L"5", TRUE},   {L"tabstop", L"0", FALSE},
    {L"disable", L"1", TRUE},   {L"disable", L"true", FALSE}, {L"disable", L"0", FALSE},
    {L"disable", L"-3", FALSE},
};

class SwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTest, ReadsAsItsAttributeSays) {
    const SwitchCase& c = GetParam();
    // Id 500 and an empty rectangle; this test builds no ControlSystem, unlike AnswerTest.
    TestControl control(nullptr, nullptr, 500, CRect());
    // Start from the opposite state so that a switch that is not read shows.
    control.SetAttribute(c.attribute, c.on ? L"0" : L"1", TRUE);
    control.SetAttribute(c.attribute, c.value, TRUE);
    EXPECT_EQ(ReadSwitch(control, c.attribute), c.on);
}

INSTANTIATE_TEST_SUITE_P(Table, SwitchTest, ::testing::ValuesIn(kSwitches));

struct AnswerCase {
    const wchar_t* attribute;
    const wchar_t* value;
    HRESULT loading;   // answer while loading
    HRESULT running;   // answer at run time
};

// As the table expects, names are matched case-sensitively ("Show" fails), an empty value fails
// for every attribute tried with one, and some attributes ("disable", "width", "shortcut",
// "cursor") answer 1 while loading but 0 at run time.
const AnswerCase kAnswers[] = {
    {L"show", L"1", 0, 0},           {L"disable", L"1", 1, 0},      {L"disable", L"", E_FAIL, E_FAIL},
    {L"width", L"20", 1, 0},         {L"width", L"", E_FAIL, E_FAIL}, {L"height", L"", E_FAIL, E_FAIL},
    {L"action", L"run:x.exe", 1, 1}, {L"taskmsg", L"0", 0, 0},      {L"tip", L"hi", 1, 1},
    {L"tip-width", L"100", 0, 0},    {L"shortcut", L"ctrl+s", 1, 0}, {L"shortcut", L"", E_FAIL, E_FAIL},
    {L"cursor", L"hand", 1, 0},      {L"cursor", L"nosuch", 1, 0},  {L"cursor", L"", E_FAIL, E_FAIL},
    {L"duimsg", L"mousemove", 1, 0}, {L"duimsg", L"", E_FAIL, E_FAIL}, {L"Show", L"1", E_FAIL, E_FAIL},
    {L"title", L"t", 1, 1},          {L"align", L"center", 0, 0},   {L"align", L"middle", E_FAIL, E_FAIL},
    {L"valign", L"bottom", 0, 0},    {L"img-count", L"3", 1, 1},    {L"image", L"", E_FAIL, E_FAIL},
    {L"image", L"missing.png", E_FAIL, E_FAIL}, {L"font", L"nosuch", E_FAIL, E_FAIL},
};

class AnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTest, AnswersAsTheConventionSays) {
    zt::test::ControlSystem system;
    const AnswerCase& c = GetParam();
    TestControl control(nullptr, nullptr, 500, CRect());
    // The same control answers both calls, so the run-time answer comes after the value was
    // already set once while loading.
    EXPECT_EQ(control.SetAttribute(c.attribute, c.value, TRUE), c.loading);
    EXPECT_EQ(control.SetAttribute(c.attribute, c.value, FALSE), c.running);
}

INSTANTIATE_TEST_SUITE_P(Table, AnswerTest, ::testing::ValuesIn(kAnswers));

TEST(Attributes, ShortcutCursorFiltersAndStringReferences) {
    zt::test::ControlSystem system;
    TestControl control(nullptr, nullptr, 500, CRect());
    // Spaces and mixed case are accepted: "Ctrl + S" gives key 'S' and modifier VK_CONTROL.
    control.SetAttribute(L"shortcut", L"Ctrl + S", TRUE);
    EXPECT_EQ(control.GetShortcutKey(), UINT('S'));
    EXPECT_EQ(control.GetShortcutModifier(), UINT(VK_CONTROL));
    control.SetAttribute(L"cursor", L"hand", TRUE);
    EXPECT_EQ(control.GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    control.SetAttribute(L"cursor", L"nosuch", TRUE);
    EXPECT_EQ(control.GetCursor(), LoadCursorW(nullptr, IDC_HAND)) << "an unknown word keeps the cursor";
    // A bracketed reference is replaced by its string, while one that names nothing stays as
    // written, as the tip below shows.
    control.SetAttribute(L"action", L"link:[greeting]", TRUE);
    EXPECT_EQ(control.GetAction(), CString(L"link:hello"));
    control.SetAttribute(L"tip", L"[greeting] [missing]", TRUE);
    EXPECT_EQ(control.GetTip(), CString(L"hello [missing]"));
    // Filter names are case-sensitive: "keydown" is taken, "KeyDown" refused.
    EXPECT_TRUE(control.SetMessageFilter(L"keydown"));
    EXPECT_FALSE(control.SetMessageFilter(L"KeyDown"));
}

TEST(Attributes, ImageCountBelowOneCountsAsOne) {
    TestControl control(nullptr, nullptr, 500, CRect());
    // Any count below one, here 0 and -2, reads back as 1; 5 is kept as given.
    control.SetAttribute(L"img-count", L"0", TRUE);
    EXPECT_EQ(control.GetFrameCount(), 1);
    control.SetAttribute(L"img-count", L"-2", TRUE);
    EXPECT_EQ(control.GetFrameCount(), 1);
    control.SetAttribute(L"img-count", L"5", TRUE);
    EXPECT_EQ(control.GetFrameCount(), 5);
}

TEST(Attributes, FactoryIdsComeFromTheControlCounter) {
    // The two-argument constructor draws its id from the shared counter, expected within
    // 1000..20000 and different for each control; the four-argument one keeps the id passed, here
    // 7.
    TestControl first(nullptr, nullptr);
    TestControl second(nullptr, nullptr);
    EXPECT_GE(first.GetID(), 1000u);
    EXPECT_LE(first.GetID(), 20000u);
    EXPECT_NE(first.GetID(), second.GetID());
    TestControl coded(nullptr, nullptr, 7, CRect());
    EXPECT_EQ(coded.GetID(), 7u);
}

}  // namespace

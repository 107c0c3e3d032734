// The "run:" syntax: elevation, waiting, string-table names, the root folder, parameters, and
// where a relative program is looked for.
#include "core/ActionCommand.h"
#include "ControlTestKit.h"
#include "TestKit.h"

#include <gtest/gtest.h>

namespace {

struct RunCase {
    const wchar_t* command;
    bool parsed;
    const wchar_t* program;      // after the prefix: "@exe\" the test program's folder, "@root\" the skin root
    const wchar_t* parameters;
    BOOL elevated;
    BOOL wait;
};

const RunCase kRunCases[] = {
    {L"Zantar.exe", true, L"@exe\\zantar.exe", L"", FALSE, FALSE},
    {L"admin@Zantar.exe|-Start", true, L"@exe\\zantar.exe", L"-start", TRUE, FALSE},
    {L"Zantar.exe|ONE TWO&", true, L"@exe\\zantar.exe", L"one two", FALSE, TRUE},
    {L"a&b.exe|x&", true, L"@exe\\a&b.exe", L"x&", FALSE, FALSE},          // first "&" is not last
    {L"sub\\..\\tool.exe", true, L"@exe\\tool.exe", L"", FALSE, FALSE},    // made canonical
    {L"{platpath}bin\\x.exe|p", true, L"@root\\bin\\x.exe", L"p", FALSE, FALSE},
    {L"c:\\apps\\y.exe|q", true, L"c:\\apps\\y.exe", L"q", FALSE, FALSE},
    {L"tool", true, L"@root\\bin\\Tool.exe", L"-A", FALSE, FALSE},        // looked up, value unchanged
    {L"TOOL&", true, L"@root\\bin\\Tool.exe", L"-A", FALSE, TRUE},        // looked up in lower case
    {L"Mixed", false, L"", L"", FALSE, FALSE},                            // the key "mixed" is missing
    {L"nothing", false, L"", L"", FALSE, FALSE},                          // no entry: nothing starts
    {L"", false, L"", L"", FALSE, FALSE},
    {L"|x", false, L"", L"", FALSE, FALSE},                               // no program before "|"
};

std::wstring Expand(const std::wstring& path) {
    std::wstring exe = zt::test::TestProgramDir();
    std::wstring root = zt::test::SkinDir();
    if (path.rfind(L"@exe\\", 0) == 0) return exe + path.substr(5);
    if (path.rfind(L"@root\\", 0) == 0) return root + path.substr(6);
    return path;
}

class RunCommandTest : public ::testing::TestWithParam<RunCase> {
protected:
    static void SetUpTestSuite() { system_ = new zt::test::ControlSystem; }
    static void TearDownTestSuite() { delete system_; }
    static zt::test::ControlSystem* system_;
};

zt::test::ControlSystem* RunCommandTest::system_ = nullptr;

TEST_P(RunCommandTest, TakesTheCommandApart) {
    const RunCase& c = GetParam();
    RunCommand run;
    ASSERT_EQ(ParseRunCommand(c.command, run) != FALSE, c.parsed);
    if (!c.parsed) {
        EXPECT_FALSE(RunActionCommand(c.command));
        return;
    }
    EXPECT_EQ(CString(run.program).CompareNoCase(Expand(c.program).c_str()), 0)
        << zt::test::ToUtf8(run.program.Str()) << " vs " << zt::test::ToUtf8(Expand(c.program));
    EXPECT_EQ(run.parameters, CString(c.parameters));
    EXPECT_EQ(run.elevated, c.elevated);
    EXPECT_EQ(run.wait, c.wait);
}

INSTANTIATE_TEST_SUITE_P(Table, RunCommandTest, ::testing::ValuesIn(kRunCases));

}  // namespace

// A copy of the program runs only from a path it knows and that fits in MAX_PATH characters:
// anywhere else its folder would come out empty, and the suite's programs and libraries would be
// taken from the current folder. (Under Wine no program can be started from such a path at all,
// so this is the decision alone, with the program's own path as the running system gives it.)
#include <gtest/gtest.h>

#include <string>

#include "SuiteProgram.h"
#include "ZTTray.h"

TEST(ProgramPath, OnlyAKnownPathOfFewerThanMaxPathCharactersRuns)
{
    const std::wstring name = L"\\ZTTray.exe";
    auto pathOf = [&](size_t length) {
        return CString(std::wstring(L"C:\\") + std::wstring(length - 3 - name.size(), L'd') + name);
    };
    const struct {
        size_t length;
        BOOL runs;
    } kCases[] = {{MAX_PATH - 1, TRUE}, {MAX_PATH, FALSE}, {MAX_PATH + 1, FALSE}, {1000, FALSE}};
    for (const auto& c : kCases) {
        CString path = pathOf(c.length);
        ASSERT_EQ(size_t(path.GetLength()), c.length);
        EXPECT_EQ(c.runs, CZTTrayApp::ProgramPathFits(path)) << c.length;
    }
    EXPECT_FALSE(CZTTrayApp::ProgramPathFits(CString()));
}

TEST(ProgramPath, TheRunningProgramsPathAndFolder)
{
    wchar_t path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, DWORD(MAX_PATH));
    EXPECT_EQ(CSuiteProgram::ProgramPath(), CString(path));
    CString folder = CSuiteProgram::ProgramFolder();
    EXPECT_EQ(folder, CString(path).Left(CString(path).ReverseFind(L'\\') + 1));
    EXPECT_EQ(folder.Right(1), CString(L"\\"));
    EXPECT_TRUE(CZTTrayApp::ProgramPathFits(CSuiteProgram::ProgramPath()));
}

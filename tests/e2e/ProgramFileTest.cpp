// The installed program file starts and ends cleanly on the quit message, and the suite's stand-in programs record
// how they were started.
#include <gtest/gtest.h>

#include "TestKit.h"

using namespace zt::test;

TEST(ProgramFile, InstalledProgramStartsAndEndsWithCodeZero)
{
    InstallCopy install;
    ASSERT_TRUE(FileExists(install.Path(L"ZTTray.exe")));
    ASSERT_TRUE(FileExists(install.Path(L"ZTTray\\xml\\resource.xml")));
    Process program = StartProgram(install.Path(L"ZTTray.exe"), L"show");
    ASSERT_TRUE(program.Started());
    // It runs its main loop until the quit message.
    HWND window = WaitForWindow(WindowQuery{L"", L"", program.Pid(), false}, 30000);
    ASSERT_TRUE(window);
    PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0);
    EXPECT_EQ(0u, program.Wait(30000));
}

TEST(ProgramFile, StubProgramsRecordTheirArguments)
{
    InstallCopy install;
    const wchar_t* stubs[] = {L"Zantar.exe", L"VARivazaz.exe", L"REVaroZur\\REVaroZur.exe",
                              L"REDaroraDur\\REDaroraDur.exe"};
    for (const wchar_t* stub : stubs) {
        Process first = StartProgram(install.Path(stub), L"-start");
        ASSERT_EQ(0u, first.Wait(30000)) << ToUtf8(stub);
        Process second = StartProgram(install.Path(stub), L"5 \"two words\"");
        ASSERT_EQ(0u, second.Wait(30000)) << ToUtf8(stub);
        EXPECT_EQ((std::vector<std::string>{"-start", "5 \"two words\""}), StubRecord(install, stub))
            << ToUtf8(stub);
    }
}

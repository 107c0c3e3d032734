// The installed program as a user meets it: the tray icon's right click opens the tray menu with
// its bottom edge at the cursor, each entry starts its suite program with its argument, the menu's
// switch and a second copy's "-ball" show and hide the memory ball, "-upgrade" reaches the update
// checker, and exit asks first, then ends the program and its libraries in order. The tray icon is
// driven by its callback message to the main dialog's window (the display has no tray).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TestKit.h"

using namespace zt::test;

namespace {

const DWORD kBound = 30000;
const UINT kTrayCallback = WM_USER + 4;
const wchar_t kDialogClass[] = L"#32770";
const wchar_t kPopupClass[] = L"RadIrurarPopup";
const int kMenuWidth = 220;
const int kMenuTop = 70;
const int kMenuRow = 34;

std::vector<HWND> WindowsOf(DWORD pid, LPCWSTR className, bool visibleOnly)
{
    return FindWindows(WindowQuery{className, L"", pid, visibleOnly});
}

HWND OpenMenu(DWORD pid)
{
    for (HWND window : WindowsOf(pid, kPopupClass, true)) {
        if (RectOf(window).Width() == kMenuWidth) return window;
    }
    return nullptr;
}

bool BallShown(DWORD pid)
{
    return WindowSized(pid, kPopupClass, 122, 60, true) != nullptr;
}

void WriteSettings(const InstallCopy& install, const std::string& text)
{
    std::ofstream(ToUtf8(install.Path(L"Settings.ini")).c_str(), std::ios::binary | std::ios::trunc) << text;
}

// A value of the [BOOT] section, read from the file's text as it is now.
std::string BootSetting(const InstallCopy& install, const std::string& key)
{
    std::istringstream text(ReadFileBytes(install.Path(L"Settings.ini")));
    bool inBoot = false;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') inBoot = line == "[BOOT]";
        else if (inBoot && line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    }
    return "<none>";
}

// The calls of the suite's stand-in libraries in the order they were made ("<call> <arguments>").
std::vector<std::string> SuiteCalls(const InstallCopy& install)
{
    std::vector<std::pair<unsigned long long, std::string>> calls;
    for (const wchar_t* record : {L"ZeDuv.calls.txt", L"ZTBrowerLock.calls.txt", L"ZTUpdate.calls.txt"}) {
        for (const std::string& line : ReadLines(install.Path(record))) {
            size_t blank = line.find(' ');
            if (blank != std::string::npos) {
                calls.emplace_back(std::strtoull(line.c_str(), nullptr, 10), line.substr(blank + 1));
            }
        }
    }
    std::stable_sort(calls.begin(), calls.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& call : calls) out.push_back(call.second);
    return out;
}

// How many times the program's set-up got as far as the defence library: the boot-time
// measurement, made just before on the same thread, has decided by then.
size_t SetUpsDone(const InstallCopy& install)
{
    size_t count = 0;
    for (const std::string& line : ReadLines(install.Path(L"VAZuduzazEva_x64.calls.txt"))) {
        count += line.find("fnShowCapturedData") != std::string::npos ? 1 : 0;
    }
    return count;
}

// The installed program, started with "show", up with its main dialog and memory ball. The test
// harness tells it the system started 95 seconds ago (unless a test says otherwise), so it
// behaves the same on every machine whatever the machine's own uptime.
class TrayProgram : public testing::Test {
protected:
    void SetUp() override
    {
        EXPECT_TRUE(UseOwnAppMutex(install_, "ZTTrayTray-"));
        Start();
    }

    void Start(DWORD uptimeMs = 95000)
    {
        size_t setUps = SetUpsDone(install_);
        SetEnvironmentVariableW(L"ZTTRAY_TEST_UPTIME_MS", std::to_wstring(uptimeMs).c_str());
        program_ = StartProgram(install_.Path(L"ZTTray.exe"), L"show");
        SetEnvironmentVariableW(L"ZTTRAY_TEST_UPTIME_MS", nullptr);
        ASSERT_TRUE(program_.Started());
        ASSERT_TRUE(WaitUntil([&] { return (main_ = MainWindow(program_.Pid())) != nullptr; }, kBound));
        ASSERT_TRUE(WaitUntil([&] { return BallShown(program_.Pid()); }, kBound)) << "the memory ball did not open";
        ASSERT_TRUE(WaitUntil([&] { return SetUpsDone(install_) > setUps; }, kBound)) << "the set-up did not end";
    }

    void TearDown() override
    {
        if (program_.Started() && program_.Wait(0) == STILL_ACTIVE) program_.Kill();
    }

    // The tray icon's right click with the pointer at (x, y), which the program reads to place the
    // menu; the menu window or null. With `placed` false the pointer is only moved there: where
    // the menu opens does not matter then.
    HWND RightClickTray(int x, int y, bool placed = true)
    {
        if (placed && !PointerAt(x, y)) {
            POINT cursor = {};
            GetCursorPos(&cursor);
            ADD_FAILURE() << "the pointer did not stay at " << x << "," << y << ": " << cursor.x << "," << cursor.y;
            return nullptr;
        }
        if (!placed) SetCursorPos(x, y);
        PostMessageW(main_, kTrayCallback, 0, WM_RBUTTONUP);
        HWND menu = nullptr;
        if (!WaitUntil([&] { return (menu = OpenMenu(program_.Pid())) != nullptr; }, kBound)) {
            ADD_FAILURE() << "the tray menu did not open" << LastLines(install_.Path(L"ZTTray\\RadIrurar.log"), 8);
        }
        return menu;
    }

    // Opens the menu and clicks at a client point of it; TRUE when the menu then closed.
    bool ClickInMenu(int x, int yFromTop, int yFromBottom = -1)
    {
        HWND menu = RightClickTray(600, 600, false);
        if (!menu) return false;
        Box rect = RectOf(menu);
        ClickAt(menu, x, yFromBottom >= 0 ? rect.Height() - yFromBottom : yFromTop);
        if (!WaitUntil([&] { return !IsWindowVisible(menu) || !IsWindow(menu); }, kBound)) {
            ADD_FAILURE() << "the menu stayed open after the click" << LastLines(install_.Path(L"ZTTray\\RadIrurar.log"), 8);
            return false;
        }
        return true;
    }

    bool ClickMenuEntry(int row) { return ClickInMenu(100, kMenuTop + row * kMenuRow + kMenuRow / 2); }

    bool WaitForRecord(LPCWSTR program, size_t lines)
    {
        return WaitUntil([&] { return StubRecord(install_, program).size() >= lines; }, kBound);
    }

    InstallCopy install_;
    Process program_;
    HWND main_ = nullptr;
};

}  // namespace

TEST_F(TrayProgram, TrayMenu_OpensWithItsBottomEdgeAtTheCursor)
{
    struct Placement {
        int x, y;
        int left, top;   // where the menu's window must stand (its height from its window)
    };
    HWND menu = RightClickTray(600, 600);
    ASSERT_NE(nullptr, menu);
    int height = RectOf(menu).Height();
    PostMessageW(menu, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return OpenMenu(program_.Pid()) == nullptr; }, kBound));
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const Placement kPlacements[] = {
        {600, 600, 600, 600 - height},
        {screenWidth - 5, 600, screenWidth - 5 - kMenuWidth, 600 - height},   // near the right edge: left of the cursor
        {300, 40, 300, 10},                                                  // near the top: 10 pixels below it
    };
    for (const Placement& placement : kPlacements) {
        SCOPED_TRACE(std::to_string(placement.x) + "," + std::to_string(placement.y));
        menu = RightClickTray(placement.x, placement.y);
        ASSERT_NE(nullptr, menu);
        // The menu's window is made at the cursor and then moved into place: wait for the move.
        Box rect = RectOf(menu);
        WaitUntil([&] {
            rect = RectOf(menu);
            return rect.left == placement.left && rect.top == placement.top;
        }, kBound);
        EXPECT_EQ(placement.left, rect.left);
        EXPECT_EQ(placement.top, rect.top);
        EXPECT_EQ(height, rect.Height());
        PostMessageW(menu, WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitUntil([&] { return OpenMenu(program_.Pid()) == nullptr; }, kBound));
    }
}

TEST_F(TrayProgram, TrayMenu_EachEntryStartsItsProgramFromTheInstallFolder)
{
    const char* kZantar[] = {"5", "0", "2", "3", nullptr, "6"};
    std::vector<std::string> expected;
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row + 1);
        ASSERT_TRUE(ClickMenuEntry(row));
        if (kZantar[row]) {
            expected.push_back(kZantar[row]);
            ASSERT_TRUE(WaitForRecord(L"Zantar.exe", expected.size()));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return StubRecord(install_, L"REVaroZur\\REVaroZur.exe").size() == 1; }, kBound));
        }
    }
    EXPECT_EQ(expected, StubRecord(install_, L"Zantar.exe"));
    EXPECT_EQ(std::vector<std::string>{""}, StubRecord(install_, L"REVaroZur\\REVaroZur.exe"));

    ASSERT_TRUE(ClickInMenu(kMenuWidth - 58, 0, 25));   // the settings button in the menu's foot
    ASSERT_TRUE(WaitUntil([&] { return StubRecord(install_, L"REDaroraDur\\REDaroraDur.exe").size() == 1; }, kBound));
    EXPECT_EQ(std::vector<std::string>{""}, StubRecord(install_, L"REDaroraDur\\REDaroraDur.exe"));

    PostMessageW(main_, kTrayCallback, 0, WM_LBUTTONDOWN);   // the icon's left click
    expected.push_back("5");
    ASSERT_TRUE(WaitForRecord(L"Zantar.exe", expected.size()));
    EXPECT_EQ(expected, StubRecord(install_, L"Zantar.exe"));
}

TEST_F(TrayProgram, MemoryBall_FollowsTheMenuSwitchAndSecondCopies)
{
    DWORD pid = program_.Pid();
    ASSERT_TRUE(ClickInMenu(40, 0, 25));   // the memory ball switch
    EXPECT_TRUE(WaitUntil([&] { return !BallShown(pid); }, kBound)) << "the switch did not hide the ball";
    ASSERT_TRUE(ClickInMenu(40, 0, 25));
    EXPECT_TRUE(WaitUntil([&] { return BallShown(pid); }, kBound)) << "the switch did not show the ball again";

    struct Command {
        const wchar_t* args;
        bool shown;
    };
    const Command kCommands[] = {{L"-ball 0", false}, {L"-ball no", true}, {L"-ball 0 -ball 1", true},
                                 {L"-ball 0", false}, {L"-ball", false}};
    for (const Command& command : kCommands) {
        SCOPED_TRACE(ToUtf8(command.args));
        Process second = StartProgram(install_.Path(L"ZTTray.exe"), command.args);
        EXPECT_EQ(0u, second.Wait(kBound));
        EXPECT_TRUE(WaitUntil([&] { return BallShown(pid) == command.shown; }, kBound));
        Sleep(300);   // nothing changes afterwards
        EXPECT_EQ(command.shown, BallShown(pid));
    }

    Process upgrade = StartProgram(install_.Path(L"ZTTray.exe"), L"-upgrade");
    EXPECT_EQ(0u, upgrade.Wait(kBound));
    EXPECT_TRUE(WaitForLine(install_.Path(L"ZTTray\\RadIrurar.log"), "CCheckUpdate::ShowAndCheck", kBound));
    EXPECT_EQ(STILL_ACTIVE, program_.Wait(0));
}

TEST_F(TrayProgram, Exit_AsksFirstThenEndsTheProgramAndItsLibrariesInOrder)
{
    DWORD pid = program_.Pid();
    ASSERT_EQ(nullptr, WindowSized(pid, kDialogClass, 380, 190, true)) << "the exit dialog shows too early";
    ASSERT_TRUE(ClickInMenu(kMenuWidth - 26, 0, 25));   // the exit button in the menu's foot
    HWND exitDialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (exitDialog = WindowSized(pid, kDialogClass, 380, 190, true)) != nullptr; }, kBound));

    ClickAt(exitDialog, 326, 159);   // "取消"
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(exitDialog); }, kBound));
    EXPECT_EQ(STILL_ACTIVE, program_.Wait(500));

    ASSERT_TRUE(ClickInMenu(kMenuWidth - 26, 0, 25));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(exitDialog) != FALSE; }, kBound));
    ClickAt(exitDialog, 228, 159);   // "退出"
    EXPECT_EQ(0u, program_.Wait(kBound));

    std::vector<std::string> calls = SuiteCalls(install_);
    auto cleared = std::find(calls.begin(), calls.end(), "BrLibClear");
    auto destroyed = std::find(calls.begin(), calls.end(), "DozDestroyUpdater");
    ASSERT_NE(calls.end(), cleared);
    ASSERT_NE(calls.end(), destroyed);
    EXPECT_LT(cleared - calls.begin(), destroyed - calls.begin()) << "the browser lock is cleared before the toolkit ends";
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "DozDestroyUpdater"));
}

TEST_F(TrayProgram, BootTime_ShownOncePerBootAndNeverOnTheFirstRunAfterInstall)
{
    auto scoreShown = [&] { return WindowSized(program_.Pid(), kDialogClass, 380, 280, true) != nullptr; };
    // The install folder's settings name a boot that is not this one, 95 seconds ago: the score
    // shows, and the boot's stamp is kept.
    std::string stamp = BootSetting(install_, "TIME");
    EXPECT_NE("0", stamp);
    EXPECT_FALSE(stamp.empty());
    EXPECT_TRUE(scoreShown());
    program_.Kill();

    struct Run {
        const char* name;
        const char* settings;   // null: as the last run left them
        DWORD uptimeMs;
    };
    const Run kRuns[] = {
        {"the same boot again", nullptr, 95000},
        {"a boot more than an hour ago", "[BOOT]\r\nTIME=1\r\nINSTALL=0\r\n", 3600000},
        {"the first run after the installer", "[BOOT]\r\nTIME=0\r\n", 95000},
    };
    for (const Run& run : kRuns) {
        SCOPED_TRACE(run.name);
        if (run.settings) WriteSettings(install_, run.settings);
        Start(run.uptimeMs);
        EXPECT_FALSE(scoreShown());
        EXPECT_EQ(stamp, BootSetting(install_, "TIME"));
        EXPECT_EQ("0", BootSetting(install_, "INSTALL"));
        program_.Kill();
    }
}

// The update dialog as a user meets it: a second copy's "-upgrade" shows it checking, then the
// new version; "升级" downloads with a growing progress bar and installs; a failed install (or a
// download that fails) shows the warning state, and "重试" asks again; closing the dialog during
// a download asks first; exit during a download ends the program within seconds, after the
// checker's threads and the library's download.
// The stand-in update library is scripted through "ZTUpdate.script.ini" beside it; the states
// are read from the dialog's pixels (icon, header, button, progress bar) and from the state log
// lines, the library's side from its call record.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TestKit.h"

using namespace zt::test;

namespace {

const DWORD kBound = 30000;
const UINT kTrayCallback = WM_USER + 4;
const int kDialogWidth = 420;
const int kDialogHeight = 260;

// Client points of "dlg_upgrade" (dlg_upgrade.xml).
const POINT kIconPoint = {48, 84};          // "img.icon", beside its mark
const POINT kHeaderPoint = {330, 30};       // the head, right of the title
const POINT kButtonFace = {298, 229};       // "button.upgrade", left of its sign
const POINT kButtonCentre = {342, 229};
const POINT kRetryCentre = {150, 154};      // "button.retry"
const int kBarLeft = 110, kBarRight = 392, kBarY = 173;   // "progress.upgrading"
const POINT kSpinnerCentre = {64, 102};     // "ani.scanning"
const POINT kCloseCentre = {398, 18};       // "button.exit_upgrade"
// The message box (dlg_msgbox.xml) with OK and Cancel.
const int kBoxWidth = 360, kBoxHeight = 170;
const POINT kBoxOk = {228, 146};
const POINT kBoxCancel = {308, 146};

bool Bluish(uint32_t c) { return int(c & 0xFF) > int((c >> 16) & 0xFF) + 60; }
bool Greenish(uint32_t c) {
    int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > r + 40 && g > b + 20;
}
bool Orangish(uint32_t c) { return int((c >> 16) & 0xFF) > int(c & 0xFF) + 60; }
bool Whitish(uint32_t c) { return ((c >> 16) & 0xFF) > 225 && ((c >> 8) & 0xFF) > 225 && (c & 0xFF) > 225; }

uint32_t At(HWND window, POINT point) { return ClientPixel(window, point.x, point.y); }

std::vector<HWND> DialogsOf(DWORD pid, bool visibleOnly)
{
    return FindWindows(WindowQuery{L"#32770", L"", pid, visibleOnly});
}

SIZE SizeOf(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

HWND DialogSized(DWORD pid, int width, int height, bool visibleOnly)
{
    for (HWND window : DialogsOf(pid, visibleOnly)) {
        SIZE size = SizeOf(window);
        if (size.cx == width && size.cy == height) return window;
    }
    return nullptr;
}

// The lines of the stand-in's call record without their ticks ("<call> <arguments>").
std::vector<std::string> UpdateCalls(const InstallCopy& install)
{
    std::vector<std::string> calls;
    for (const std::string& line : ReadLines(install.Path(L"ZTUpdate.calls.txt"))) {
        size_t blank = line.find(' ');
        if (blank != std::string::npos) calls.push_back(line.substr(blank + 1));
    }
    return calls;
}

size_t CountStarting(const std::vector<std::string>& lines, const std::string& start)
{
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.compare(0, start.size(), start) == 0; }));
}

// The position of the last line that starts with `start`, or -1.
long LastStarting(const std::vector<std::string>& lines, const std::string& start)
{
    for (size_t i = lines.size(); i-- > 0;) {
        if (lines[i].compare(0, start.size(), start) == 0) return long(i);
    }
    return -1;
}

struct StateLine {
    int state;
    int percent;
};

// The dialog states in the order the program applied them, from the toolkit log.
std::vector<StateLine> AppliedStates(const InstallCopy& install)
{
    const std::string marker = "CUpdateDialog::SetState state=";
    std::vector<StateLine> states;
    for (const std::string& line : ReadLines(install.Path(L"ZTTray\\RadIrurar.log"))) {
        size_t at = line.find(marker);
        if (at == std::string::npos) continue;
        const char* text = line.c_str() + at + marker.size();
        const char* percent = strstr(text, "percent=");
        states.push_back(StateLine{atoi(text), percent ? atoi(percent + 8) : 0});
    }
    return states;
}

std::vector<int> StatesOnly(const std::vector<StateLine>& lines)
{
    std::vector<int> states;
    for (const StateLine& line : lines) {
        if (states.empty() || states.back() != line.state) states.push_back(line.state);
    }
    return states;
}

class UpdateDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(UseOwnAppMutex(install_, "ZTTrayUpdate-"));
        program_ = StartProgram(install_.Path(L"ZTTray.exe"), L"show");
        ASSERT_TRUE(program_.Started());
        ASSERT_TRUE(WaitUntil([&] { return (main_ = MainWindow(program_.Pid())) != nullptr; }, kBound));
        ASSERT_TRUE(WaitUntil([&] { return DialogSized(program_.Pid(), kDialogWidth, kDialogHeight, false); }, kBound))
            << "the update dialog was not created";
    }

    void TearDown() override
    {
        if (program_.Started() && program_.Wait(0) == STILL_ACTIVE) program_.Kill();
    }

    void Script(const std::string& lines)
    {
        std::ofstream(ToUtf8(install_.Path(L"ZTUpdate.script.ini")).c_str(), std::ios::binary | std::ios::trunc)
            << "[script]\r\n" << lines;
    }

    // A second copy with "-upgrade"; the shown update dialog.
    HWND RequestUpgrade()
    {
        Process second = StartProgram(install_.Path(L"ZTTray.exe"), L"-upgrade");
        EXPECT_EQ(0u, second.Wait(kBound)) << "the second copy did not end"
                                           << LastLines(install_.Path(L"ZTTray\\RadIrurar.log"), 12)
                                           << LastLines(install_.Path(L"log\\ZTTray.log"), 6);
        HWND dialog = nullptr;
        WaitUntil([&] { return (dialog = DialogSized(program_.Pid(), kDialogWidth, kDialogHeight, true)) != nullptr; },
                  kBound);
        return dialog;
    }

    bool WaitForState(int state)
    {
        return WaitUntil([&] {
            std::vector<StateLine> states = AppliedStates(install_);
            return !states.empty() && states.back().state == state;
        }, kBound);
    }

    // The good news look, of the new version and of an up-to-date or installed program alike: the
    // green icon beside the blue button under the blue head.
    bool LooksGood(HWND dialog)
    {
        return WaitUntil([&] {
            return Greenish(At(dialog, kIconPoint)) && Bluish(At(dialog, kButtonFace)) && Bluish(At(dialog, kHeaderPoint));
        }, kBound);
    }

    // The new version offered: the state the program applied last, shown.
    bool ShowsNewVersion(HWND dialog) { return WaitForState(1) && LooksGood(dialog); }

    // The failed look: the orange head and icon beside the white cancel button.
    bool ShowsFailure(HWND dialog)
    {
        return WaitUntil([&] {
            return Orangish(At(dialog, kHeaderPoint)) && Orangish(At(dialog, kIconPoint)) &&
                   Whitish(At(dialog, kButtonFace));
        }, kBound);
    }

    // Answers the message box with its button at that client point as a user does: the box shows
    // it uncovered, the pointer rests on it (so that the pointer's own events come from there
    // too), then the press and the release.
    void Answer(HWND box, POINT button)
    {
        POINT screen = button;
        ClientToScreen(box, &screen);
        ASSERT_EQ(box, WindowFromPoint(screen)) << "another window covers the box's button";
        ASSERT_TRUE(PointerAt(screen.x, screen.y));
        ClickAt(box, button.x, button.y);
    }

    // Opens the tray menu, presses its exit button and confirms in the exit dialog.
    void ExitThroughTheMenu()
    {
        SetCursorPos(600, 600);
        PostMessageW(main_, kTrayCallback, 0, WM_RBUTTONUP);
        HWND menu = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            for (HWND window : FindWindows(WindowQuery{L"RadIrurarPopup", L"", program_.Pid(), true})) {
                if (SizeOf(window).cx == 220) menu = window;
            }
            return menu != nullptr;
        }, kBound));
        SIZE size = SizeOf(menu);
        ClickAt(menu, size.cx - 26, size.cy - 25);   // the exit button in the menu's foot
        HWND exitDialog = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (exitDialog = DialogSized(program_.Pid(), 380, 190, true)) != nullptr; }, kBound));
        ClickAt(exitDialog, 228, 159);   // "退出"
    }

    InstallCopy install_;
    Process program_;
    HWND main_ = nullptr;
};

}  // namespace

TEST_F(UpdateDialog, Upgrade_GoesFromCheckingThroughProgressToInstalled)
{
    Script("query=0\r\nqueryDelayMs=3000\r\ntotal=200\r\nstep=40\r\ntickMs=700\r\napply=0\r\n");
    HWND dialog = RequestUpgrade();
    ASSERT_NE(nullptr, dialog);

    // Checking: the spinner turns where the icon will be; the button cancels.
    EXPECT_TRUE(WaitUntil([&] {
        for (int i = 0; i < 12; ++i) {
            double angle = 2 * 3.14159265 * i / 12 - 3.14159265 / 2;
            POINT dot = {LONG(kSpinnerCentre.x + 19 * cos(angle)), LONG(kSpinnerCentre.y + 19 * sin(angle))};
            if (Bluish(At(dialog, dot))) return Whitish(At(dialog, kButtonFace));
        }
        return false;
    }, kBound)) << "no spinner while checking";

    ASSERT_TRUE(ShowsNewVersion(dialog)) << "the new version is not offered";
    std::vector<std::string> calls = UpdateCalls(install_);
    ASSERT_EQ(1u, CountStarting(calls, "DozQueryUpdate"));
    EXPECT_EQ("DozQueryUpdate https://update.ztsafe.com/ztsafe/ 1.0.0.1", calls[size_t(LastStarting(calls, "DozQueryUpdate"))]);

    ClickAt(dialog, kButtonCentre.x, kButtonCentre.y);   // "升级"
    ClickAt(dialog, kButtonCentre.x, kButtonCentre.y);   // a second click before the progress shows
    // The bar fills from its left end while the rest stays grey.
    EXPECT_TRUE(WaitUntil([&] {
        return Bluish(At(dialog, POINT{kBarLeft + 6, kBarY})) && !Bluish(At(dialog, POINT{kBarRight - 6, kBarY}));
    }, kBound)) << "no partial progress bar";
    ASSERT_TRUE(WaitForState(5)) << "not installed";

    // Green icon, blue confirm button, blue head again.
    EXPECT_TRUE(LooksGood(dialog));
    std::vector<int> expected = {0, 1, 2, 3, 5};
    std::vector<StateLine> states = AppliedStates(install_);
    EXPECT_EQ(expected, StatesOnly(states));
    for (const StateLine& line : states) {
        if (line.state == 2) {
            EXPECT_TRUE(line.percent % 20 == 0 && line.percent > 0) << line.percent;   // 40 of 200 a tick
        }
    }
    EXPECT_EQ(100, std::find_if(states.rbegin(), states.rend(), [](const StateLine& l) { return l.state == 2; })->percent);

    calls = UpdateCalls(install_);
    EXPECT_EQ(1u, CountStarting(calls, "DozDownloadUpdate")) << "the second click started a second download";
    EXPECT_EQ(1u, CountStarting(calls, "DozApplyUpdate"));
    EXPECT_EQ("DozApplyUpdate 0", calls[size_t(LastStarting(calls, "DozApplyUpdate"))]);
    EXPECT_LT(LastStarting(calls, "GetTasksState 200/200"), LastStarting(calls, "DozApplyUpdate"))
        << "installed before the download was seen complete";

    ClickAt(dialog, kButtonCentre.x, kButtonCentre.y);   // "确定"
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }, kBound));
}

TEST_F(UpdateDialog, FailedDownloadOrInstall_ShowsTheWarning_AndRetryAsksAgain)
{
    struct Case {
        const char* name;
        const char* script;
        size_t applies;   // DozApplyUpdate calls the case adds
    };
    const Case kCases[] = {
        {"install fails", "apply=1\r\n", 1},
        {"package fails its check", "verified=0\r\n", 0},
        {"download does not start", "download=refuse\r\n", 0},
        {"end signalled unfinished", "download=unfinished\r\n", 0},
        {"no total known", "total=0\r\napply=1\r\n", 1},
    };
    const std::string common = "query=0\r\ntotal=100\r\nstep=50\r\ntickMs=300\r\n";
    Script(common + kCases[0].script);
    HWND dialog = RequestUpgrade();
    ASSERT_NE(nullptr, dialog);
    size_t queries = 1, applies = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The library has read the script of the last query once the new version shows; only then
        // is the script rewritten, so that the library never reads a half-written one.
        ASSERT_TRUE(ShowsNewVersion(dialog));
        Script(common + c.script);
        ClickAt(dialog, kButtonCentre.x, kButtonCentre.y);   // "升级"
        ASSERT_TRUE(ShowsFailure(dialog)) << "the failure is not shown";
        EXPECT_TRUE(WaitForState(4));
        applies += c.applies;
        std::vector<std::string> calls = UpdateCalls(install_);
        EXPECT_EQ(applies, CountStarting(calls, "DozApplyUpdate"));
        EXPECT_EQ(queries, CountStarting(calls, "DozQueryUpdate"));

        Script("query=0\r\n");
        ClickAt(dialog, kRetryCentre.x, kRetryCentre.y);   // "重试"
        ++queries;
        ASSERT_TRUE(WaitUntil([&] { return CountStarting(UpdateCalls(install_), "DozQueryUpdate") == queries; }, kBound))
            << "retry did not ask again";
    }
    ASSERT_TRUE(ShowsNewVersion(dialog));
    // The percentage stays within 0..100 whatever the library reports.
    for (const StateLine& line : AppliedStates(install_)) {
        if (line.state == 2) {
            EXPECT_TRUE(line.percent >= 0 && line.percent <= 100) << line.percent;
        }
    }
}

TEST_F(UpdateDialog, ExitDuringADownload_EndsWithinSecondsAfterTheThreads)
{
    Script("query=0\r\ntotal=1000\r\nstep=1\r\ntickMs=1000\r\n");   // a download of many minutes
    HWND dialog = RequestUpgrade();
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(ShowsNewVersion(dialog));
    ClickAt(dialog, kButtonCentre.x, kButtonCentre.y);   // "升级"
    ASSERT_TRUE(WaitUntil([&] { return CountStarting(UpdateCalls(install_), "GetTasksState") >= 2; }, kBound));

    ExitThroughTheMenu();
    DWORD started = GetTickCount();
    EXPECT_EQ(0u, program_.Wait(kBound));
    // Far below the download's many minutes, and far above an exit on a loaded machine.
    EXPECT_LT(GetTickCount() - started, 60000u) << "the exit waited for the download";

    std::vector<std::string> calls = UpdateCalls(install_);
    long cancelled = LastStarting(calls, "DozUpdateCancel");
    long ended = LastStarting(calls, "download-thread-ended");
    long destroyed = LastStarting(calls, "DozDestroyUpdater");
    ASSERT_GE(cancelled, 0) << "the download was not cancelled";
    ASSERT_GE(ended, 0);
    ASSERT_GE(destroyed, 0);
    EXPECT_LT(cancelled, destroyed);
    EXPECT_LT(ended, destroyed) << "the updater was destroyed while the library's download ran";
    EXPECT_EQ(long(calls.size()) - 1, destroyed) << "a call reached the library after its updater was destroyed";
    EXPECT_EQ(1u, CountStarting(calls, "DozDestroyUpdater"));
    EXPECT_EQ(0u, CountStarting(calls, "DozApplyUpdate"));
}

// "关闭" ("button.exit_upgrade") during a download asks first: cancelling the question keeps the
// dialog and the download going, confirming it cancels the download and hides the dialog. Once
// the suite is up to date it hides the dialog without asking.
TEST_F(UpdateDialog, CloseDuringADownload_AsksFirst_AndUpToDateClosesAtOnce)
{
    Script("query=0\r\ntotal=1000\r\nstep=1\r\ntickMs=300\r\n");   // a download of minutes
    HWND dialog = RequestUpgrade();
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(ShowsNewVersion(dialog));
    ClickAt(dialog, kButtonCentre.x, kButtonCentre.y);   // "升级"
    ASSERT_TRUE(WaitForState(2));

    auto question = [&] {
        HWND box = nullptr;
        WaitUntil([&] { return (box = DialogSized(program_.Pid(), kBoxWidth, kBoxHeight, true)) != nullptr; }, kBound);
        return box;
    };
    ClickAt(dialog, kCloseCentre.x, kCloseCentre.y);
    HWND box = question();
    ASSERT_NE(nullptr, box) << "closing during the download did not ask";
    ASSERT_NO_FATAL_FAILURE(Answer(box, kBoxCancel));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(box); }, kBound));
    size_t ticks = CountStarting(UpdateCalls(install_), "GetTasksState");
    EXPECT_TRUE(WaitUntil([&] { return CountStarting(UpdateCalls(install_), "GetTasksState") >= ticks + 2; }, kBound))
        << "the download stopped";
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(0u, CountStarting(UpdateCalls(install_), "DozUpdateCancel"));

    ClickAt(dialog, kCloseCentre.x, kCloseCentre.y);
    box = question();
    ASSERT_NE(nullptr, box);
    ASSERT_NO_FATAL_FAILURE(Answer(box, kBoxOk));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }, kBound));
    EXPECT_EQ(1u, CountStarting(UpdateCalls(install_), "DozUpdateCancel"));
    EXPECT_EQ(0u, CountStarting(UpdateCalls(install_), "DozApplyUpdate"));

    Script("query=5\r\n");
    dialog = RequestUpgrade();
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(WaitForState(5));
    ClickAt(dialog, kCloseCentre.x, kCloseCentre.y);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }, kBound)) << "up to date, closing asked";
    EXPECT_EQ(nullptr, DialogSized(program_.Pid(), kBoxWidth, kBoxHeight, true));
}

// The vulnerability scan as a user meets it, with the stand-in leak-repair library scripted
// through the task file the program hands it: the result window appears at the bottom right
// three seconds after start with the number of vulnerabilities found (and not at all when none
// were), its repair buttons open the main program's repair page, and exit ends a scan that is
// still waiting, or a result window that is still open, within seconds.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>

#include "TestKit.h"

using namespace zt::test;

namespace {

const DWORD kBound = 30000;
const DWORD kExitBound = 10000;
const UINT kTrayCallback = WM_USER + 4;
const wchar_t kDialogClass[] = L"#32770";
const int kResultWidth = 380;
const int kResultHeight = 232;
const int kMenuWidth = 220;

struct Call {
    unsigned long long tick;   // the performance counter when it was made
    std::string text;          // "<call> <arguments>"
};

// The calls the stand-in library recorded, in order.
std::vector<Call> RecordedCalls(const InstallCopy& install)
{
    std::vector<Call> calls;
    for (const std::string& line : ReadLines(install.Path(L"ZTLeak.calls.txt"))) {
        size_t blank = line.find(' ');
        if (blank != std::string::npos) calls.push_back(Call{std::stoull(line.substr(0, blank)), line.substr(blank + 1)});
    }
    return calls;
}

std::vector<std::string> LeakCalls(const InstallCopy& install)
{
    std::vector<std::string> texts;
    for (const Call& call : RecordedCalls(install)) texts.push_back(call.text);
    return texts;
}

// Milliseconds between the first calls named so.
double MsBetween(const InstallCopy& install, const std::string& first, const std::string& second)
{
    unsigned long long a = 0, b = 0;
    for (const Call& call : RecordedCalls(install)) {
        if (!a && call.text.compare(0, first.size(), first) == 0) a = call.tick;
        if (!b && call.text.compare(0, second.size(), second) == 0) b = call.tick;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (double(b) - double(a)) * 1000.0 / double(frequency.QuadPart);
}

bool HasCall(const InstallCopy& install, const std::string& call)
{
    std::vector<std::string> calls = LeakCalls(install);
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

bool Reddish(uint32_t pixel)
{
    int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    return r > 150 && r - g > 70 && r - b > 70;
}

// The installed program with the scan scripted (how long the stand-in's scan takes, and what it
// finds), started with "show".
class ScanResult : public testing::Test {
protected:
    void SetUp() override { EXPECT_TRUE(UseOwnAppMutex(install_, "ZTTrayScan-")); }

    void TearDown() override
    {
        if (program_.Started() && program_.Wait(0) == STILL_ACTIVE) program_.Kill();
    }

    // The 64-bit system's task file: the one the program must name.
    void Script(int delayMs, int found)
    {
        std::ofstream(ToUtf8(install_.Path(L"ZTLeak_X64.xml")).c_str(), std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<leakrepair><scan delay=\"" << delayMs
            << "\" found=\"" << found << "\"/></leakrepair>\r\n";
        // The other file says nothing would be found: naming it shows no window.
        std::ofstream(ToUtf8(install_.Path(L"ZTLeak_X86.xml")).c_str(), std::ios::binary | std::ios::trunc)
            << "<leakrepair><scan delay=\"100\" found=\"0\"/></leakrepair>\r\n";
    }

    void Start()
    {
        program_ = StartProgram(install_.Path(L"ZTTray.exe"), L"show");
        ASSERT_TRUE(program_.Started());
        ASSERT_TRUE(WaitUntil([&] { return (main_ = MainWindow(program_.Pid())) != nullptr; }, kBound));
    }

    HWND WaitForResultWindow()
    {
        HWND window = nullptr;
        WaitUntil([&] {
            return (window = WindowSized(program_.Pid(), kDialogClass, kResultWidth, kResultHeight, true)) != nullptr;
        }, kBound);
        return window;
    }

    // Exit as the user asks for it: the tray menu's exit button, then "退出" in the question. Both
    // ways of ending are taken once nothing else opens: during a scan that reports only after ten
    // minutes, or with the result window already open.
    void ConfirmExit()
    {
        SetCursorPos(300, 420);
        PostMessageW(main_, kTrayCallback, 0, WM_RBUTTONUP);
        HWND menu = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (menu = WindowSized(program_.Pid(), L"RadIrurarPopup", kMenuWidth, 0, true)) != nullptr; }, kBound))
            << "the tray menu did not open";
        ClickAt(menu, kMenuWidth - 26, RectOf(menu).Height() - 25);
        HWND question = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (question = WindowSized(program_.Pid(), kDialogClass, 380, 190, true)) != nullptr; }, kBound))
            << "the exit question did not open";
        ClickAt(question, 228, 159);   // "退出"
    }

    // The main loop ends without the exit question, as when a skin's "close-window:" action or
    // the session's end posts the quit message.
    void QuitMainLoop() { PostThreadMessageW(GetWindowThreadProcessId(main_, nullptr), WM_QUIT, 0, 0); }

    // Each way the program can end.
    struct Exit {
        const char* name;
        void (ScanResult::*run)();
    };
    static const Exit kExits[];

    InstallCopy install_;
    Process program_;
    HWND main_ = nullptr;
};

const ScanResult::Exit ScanResult::kExits[] = {
    {"confirmed exit", &ScanResult::ConfirmExit},
    {"quit message", &ScanResult::QuitMainLoop},
};

}  // namespace

TEST_F(ScanResult, ResultWindow_AppearsThreeSecondsAfterStartWithTheCount)
{
    const int kDelay = 300;
    Script(kDelay, 3);
    Start();
    HWND window = WaitForResultWindow();
    ASSERT_NE(nullptr, window) << "no result window";
    // The library is given its task when the scan is scheduled.
    EXPECT_GE(MsBetween(install_, "Initialise", "Start 3"), 2950.0) << "the scan ran before its first three seconds";

    // The dialog shows where it was made and its handler's set-up then moves it.
    const int right = GetSystemMetrics(SM_CXSCREEN) - 10, bottom = GetSystemMetrics(SM_CYSCREEN) - 50;
    Box rect = {};
    WaitUntil([&] {
        rect = RectOf(window);
        return rect.right == right && rect.bottom == bottom;
    }, kBound);
    EXPECT_EQ(right, rect.right);
    EXPECT_EQ(bottom, rect.bottom);
    // The count is the only red text of the window; the skin leaves its place empty.
    Pixels pixels;
    int red = 0;
    WaitUntil([&] {
        pixels = CaptureScreenOf(window);   // topmost: nothing covers it
        red = 0;
        for (int y = 78; y < 112 && pixels.height >= kResultHeight; ++y) {
            for (int x = 88; x < 136; ++x) red += Reddish(pixels.At(x, y));
        }
        return red > 20;
    }, kBound);
    EXPECT_GT(red, 20) << "no count shown";

    std::wstring taskFile = install_.Path(L"ZTLeak_X64.xml");
    std::vector<std::string> expected = {"GetLeakRepairTask", "Initialise " + ToUtf8(taskFile), "Start 3", "Report 3",
                                         "Finish"};
    EXPECT_EQ(expected, LeakCalls(install_));
}

TEST_F(ScanResult, ResultWindow_NotOpenedWhenNothingWasFound)
{
    Script(100, 0);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return HasCall(install_, "Finish"); }, kBound));
    Sleep(1000);   // a pause, not a wait: no window is to open, and a late one only goes unseen
    EXPECT_EQ(nullptr, WindowSized(program_.Pid(), kDialogClass, kResultWidth, kResultHeight, false));
    EXPECT_EQ(STILL_ACTIVE, program_.Wait(0));
}

TEST_F(ScanResult, RepairButtons_OpenTheRepairPageAndSettingStartsNothing)
{
    Script(100, 2);
    Start();
    HWND window = WaitForResultWindow();
    ASSERT_NE(nullptr, window);

    ClickAt(window, 326, 201);   // "立即修复"
    ASSERT_TRUE(WaitUntil([&] { return StubRecord(install_, L"Zantar.exe").size() == 1; }, kBound));
    ClickAt(window, 228, 201);   // "查看详情"
    ASSERT_TRUE(WaitUntil([&] { return StubRecord(install_, L"Zantar.exe").size() == 2; }, kBound));
    EXPECT_EQ((std::vector<std::string>{"1", "1"}), StubRecord(install_, L"Zantar.exe"));

    ClickAt(window, kResultWidth - 52, 18);   // the settings button in the head
    Sleep(1500);   // a pause, not a wait: nothing is to start, and a late start only goes unseen
    EXPECT_EQ(2u, StubRecord(install_, L"Zantar.exe").size());
    EXPECT_TRUE(StubRecord(install_, L"REDaroraDur\\REDaroraDur.exe").empty());
    EXPECT_TRUE(IsWindowVisible(window)) << "a button closed the window";

    ClickAt(window, kResultWidth - 22, 18);   // the close button ends it; the program goes on
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(window); }, kBound));
    EXPECT_EQ(STILL_ACTIVE, program_.Wait(0));
}

TEST_F(ScanResult, Exit_DuringARunningScanEndsWithinSeconds)
{
    Script(600000, 3);   // the scan would report after ten minutes
    for (const Exit& exit : kExits) {
        SCOPED_TRACE(exit.name);
        DeleteFileW(install_.Path(L"ZTLeak.calls.txt").c_str());
        Start();
        ASSERT_TRUE(WaitUntil([&] { return HasCall(install_, "Start 3"); }, kBound));
        (this->*exit.run)();
        EXPECT_EQ(0u, program_.Wait(kExitBound)) << "the program did not end";

        // The scan's thread was told and waited for: it reported nothing.
        std::vector<std::string> calls = LeakCalls(install_);
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ((std::vector<std::string>{"Cancelled", "Finish"}), std::vector<std::string>(calls.end() - 2, calls.end()));
        EXPECT_EQ(0, std::count(calls.begin(), calls.end(), "Report 3"));
    }
}

TEST_F(ScanResult, Exit_EndsAnOpenResultWindowFirst)
{
    Script(100, 4);
    for (const Exit& exit : kExits) {
        SCOPED_TRACE(exit.name);
        Start();
        HWND window = WaitForResultWindow();
        ASSERT_NE(nullptr, window);
        (this->*exit.run)();
        EXPECT_EQ(0u, program_.Wait(kExitBound)) << "the program did not end cleanly";
        std::string log = ReadFileBytes(install_.Path(L"ZTTray\\RadIrurar.log"));
        EXPECT_EQ(std::string::npos, log.find("End scan result windows failed"));
    }
}

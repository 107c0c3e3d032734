// The active-defence alert of the installed program, driven by the stand-in defence library: the
// library reports the events of its script from its own threads and writes each answer to its
// result file. The alert is clicked and typed at as a user would (messages posted to its window);
// the verdict is what its radio pair and check box hold when it ends, and an alert left alone
// blocks when its countdown (shortened by the test harness) runs out. The set-up's failures are
// read from the suite log library's record.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestKit.h"

using namespace zt::test;

namespace {

const DWORD kBound = 30000;
const int kAlertWidth = 400;
const int kAlertHeight = 420;

// Client points of the alert's controls (dlg_defence.xml).
const POINT kRadioAllow = {228, 278};
const POINT kRemember = {28, 384};
const POINT kAllowButton = {kAlertWidth - 152, kAlertHeight - 33};
const POINT kPreventButton = {kAlertWidth - 54, kAlertHeight - 33};
const POINT kHeader = {200, 18};
const POINT kPage = {40, 240};

const char kOneEvent[] =
    "event 1 2 101 202 1 C:\\Program Files\\Tools\\homepage.exe|HKCU\\Software\\Microsoft\\Internet "
    "Explorer\\Main|Start Page|http://example.com/\r\n";

HWND Alert(DWORD pid)
{
    for (HWND window : FindWindows(WindowQuery{L"#32770", L"", pid, true})) {
        RECT rect = {};
        GetWindowRect(window, &rect);
        if (rect.right - rect.left == kAlertWidth && rect.bottom - rect.top == kAlertHeight) return window;
    }
    return nullptr;
}

bool Near(uint32_t colour, uint32_t expected)
{
    for (int shift : {0, 8, 16}) {
        int a = int((colour >> shift) & 0xFF), b = int((expected >> shift) & 0xFF);
        if (a - b > 24 || b - a > 24) return false;
    }
    return true;
}

class DefenceAlert : public testing::Test {
protected:
    void SetUp() override { EXPECT_TRUE(UseOwnAppMutex(install_, "ZTTrayDefence-")); }

    void TearDown() override
    {
        if (program_.Started() && program_.Wait(0) == STILL_ACTIVE) program_.Kill();
    }

    void Write(LPCWSTR file, const std::string& text)
    {
        std::ofstream(ToUtf8(install_.Path(file)).c_str(), std::ios::binary | std::ios::trunc) << text;
    }

    // The program with the library's script, the countdown stepping every tickMs as the test
    // harness sets it (the program reads it from the environment it is started with).
    void Start(const std::string& script, int tickMs = 1000)
    {
        Write(L"VAZuduzazEva.script.txt", script);
        Write(L"Settings.ini", "[BOOT]\r\nTIME=0\r\nINSTALL=1\r\n[RULES]\r\nPASSWORD=QW.TalSem518\r\n");
        SetEnvironmentVariableW(L"ZTTRAY_TEST_COUNTDOWN_TICK_MS", std::to_wstring(tickMs).c_str());
        program_ = StartProgram(install_.Path(L"ZTTray.exe"), L"show");
        SetEnvironmentVariableW(L"ZTTRAY_TEST_COUNTDOWN_TICK_MS", nullptr);
        ASSERT_TRUE(program_.Started());
    }

    // The alert, once it has been up long enough to take clicks.
    HWND WaitForAlert()
    {
        HWND alert = nullptr;
        WaitUntil([&] { return (alert = Alert(program_.Pid())) != nullptr; }, kBound);
        if (alert) Sleep(500);   // clicks in the alert's first 300 ms are not taken
        return alert;
    }

    std::vector<std::string> Results() { return ReadLines(install_.Path(L"VAZuduzazEva.results.txt")); }

    bool WaitForResults(size_t count)
    {
        return WaitUntil([&] { return Results().size() >= count; }, kBound);
    }

    void Click(HWND alert, POINT at) { ClickAt(alert, at.x, at.y); }

    void Key(HWND alert, UINT key)
    {
        PostMessageW(alert, WM_KEYDOWN, key, 1);
        PostMessageW(alert, WM_KEYUP, key, 0xC0000001);
    }

    // What the suite log library was asked to write ("Error ZTTray|[...] ...").
    std::vector<std::string> SuiteLog() { return ReadLines(install_.Path(L"ZeDuv.calls.txt")); }

    bool Logged(const std::string& text)
    {
        for (const std::string& line : SuiteLog()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // The defence library's calls in order, without their ticks.
    std::vector<std::string> LibraryCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& line : ReadLines(install_.Path(L"VAZuduzazEva_x64.calls.txt"))) {
            calls.push_back(line.substr(line.find(' ') + 1));
        }
        return calls;
    }

    InstallCopy install_;
    Process program_;
};

}  // namespace

TEST_F(DefenceAlert, ShowsTopmostAtTheBottomRightAndAnswersAllowRememberedAfterTheirClicks)
{
    Start(kOneEvent);
    HWND alert = WaitForAlert();
    ASSERT_NE(nullptr, alert);
    RECT rect = {};
    GetWindowRect(alert, &rect);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) - kAlertWidth - 10, rect.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN) - kAlertHeight - 50, rect.top);
    EXPECT_TRUE(GetWindowLongW(alert, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The alert's pixels reach the screen some time after it shows (under load, hundreds of ms).
    uint32_t header = 0, page = 0;
    WaitUntil([&] {
        Pixels shown = CaptureScreenOf(alert);   // topmost: nothing covers it
        if (shown.width != kAlertWidth || shown.height != kAlertHeight) return false;
        header = shown.At(kHeader.x, kHeader.y);
        page = shown.At(kPage.x, kPage.y);
        return (Near(header, 0x2D7DF6) || Near(header, 0x1557C8)) && Near(page, 0xF6F9FE);
    }, kBound);
    EXPECT_TRUE(Near(header, 0x2D7DF6) || Near(header, 0x1557C8)) << std::hex << header;
    EXPECT_TRUE(Near(page, 0xF6F9FE)) << std::hex << page;

    Click(alert, kRadioAllow);
    Click(alert, kRemember);
    Click(alert, kAllowButton);
    ASSERT_TRUE(WaitForResults(1));
    EXPECT_EQ(std::vector<std::string>{"1 0 1"}, Results());
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(alert); }, kBound));
    EXPECT_EQ((std::vector<std::string>{"fnOpenDevice", "fnTransmitRuleList", "fnShowCapturedData"}), LibraryCalls());
}

TEST_F(DefenceAlert, KeyboardTogglesCountAndThePreventButtonEndsWithTheChoiceShown)
{
    Start(kOneEvent);
    HWND alert = WaitForAlert();
    ASSERT_NE(nullptr, alert);
    Key(alert, VK_TAB);    // "radio.prevent"
    Key(alert, VK_TAB);    // "radio.allow"
    Key(alert, VK_SPACE);
    Key(alert, VK_TAB);    // "chkbtn.remember"
    Key(alert, VK_SPACE);
    Click(alert, kPreventButton);
    ASSERT_TRUE(WaitForResults(1));
    EXPECT_EQ(std::vector<std::string>{"1 0 1"}, Results());
}

TEST_F(DefenceAlert, LeftAloneItBlocksWithoutRememberingWhenTheCountRunsOut)
{
    Start(std::string(kOneEvent) + kOneEvent, 20);
    ASSERT_TRUE(WaitForResults(2));
    EXPECT_EQ((std::vector<std::string>{"1 1 0", "2 1 0"}), Results());
    EXPECT_TRUE(WaitUntil([&] { return Alert(program_.Pid()) == nullptr; }, kBound));
}

TEST_F(DefenceAlert, SetUpFailuresAreLoggedAndOnlyAnAcceptedDeviceReportsEvents)
{
    struct Case {
        const char* name;
        std::string script;
        bool removeLibrary;
        std::string logged;
        std::vector<std::string> calls;
        size_t answered;
    };
    std::string library = ToUtf8(install_.Path(L"VAZuduzazEva_x64.dll"));
    const Case kCases[] = {
        {"device closed", std::string("open 0\r\n") + kOneEvent, false, "[DuiHandlerMain(292)] 打开主动防御设备失败",
         {"fnOpenDevice"}, 0},
        {"rules refused", std::string("rules 0\r\n") + kOneEvent, false,
         "[DuiHandlerMain(298)] 提交策略到主动防御设备失败", {"fnOpenDevice", "fnTransmitRuleList", "fnShowCapturedData"}, 1},
        // Last: the library stays removed.
        {"no library", kOneEvent, true, "[DuiHandlerMain(254)] 加载【" + library + "】失败, Error[7e]", {}, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (LPCWSTR file : {L"VAZuduzazEva.results.txt", L"VAZuduzazEva_x64.calls.txt", L"ZeDuv.calls.txt"}) {
            DeleteFileW(install_.Path(file).c_str());
        }
        if (c.removeLibrary) {
            ASSERT_TRUE(DeleteFileW(install_.Path(L"VAZuduzazEva_x64.dll").c_str()));
        }
        Start(c.script, 20);
        ASSERT_TRUE(WaitUntil([&] { return Logged(c.logged); }, kBound)) << c.logged;
        if (c.answered) {
            ASSERT_TRUE(WaitForResults(c.answered));
            EXPECT_EQ(std::vector<std::string>{"1 1 0"}, Results());
        }
        EXPECT_EQ(c.calls, LibraryCalls());
        program_.Kill();
    }
}

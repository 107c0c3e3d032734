// The defence bridge in the test's own process, beside the tray program's main dialog and handler
// over the installed skin: the stand-in defence library (from a copy of the install folder) reports
// the events of its script from its own threads; the alerts' texts are read back from their
// controls, and a storm of events, several at once, must all be answered while the main dialog's
// timers run, leaving no handler, dialog or countdown timer behind. Beside it, what the callback
// answers when the rules database or the alert is missing.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "BootClock.h"
#include "CppSQLite3Exception.h"
#include "DefenceBridge.h"
#include "DuiHandlerMain.h"
#include "HarnessSetting.h"
#include "RulesData.h"
#include "TestClock.h"
#include "TestKit.h"
#include "control/ControlBaseFont.h"
#include "core/DuiSystem.h"
#include "window/DlgBase.h"

using namespace zt::test;

namespace {

const DWORD kTestAppId = 51161;
const DWORD kBound = 30000;

class FixedBootClock : public IBootClock {
public:
    DWORD MillisecondsSinceStart() override { return 9500; }
    CString BootStamp() override { return L"1D9A2B3C4D5E6F7"; }
};

void WriteText(const std::wstring& file, const std::string& text)
{
    std::ofstream(ToUtf8(file).c_str(), std::ios::binary | std::ios::trunc) << text;
}

// Counts the ticks of one named timer; it hears every named timer, as the alerts' handlers do.
class TickCounter : public CDuiHandler {
public:
    void OnTimer(UINT id, CString) override
    {
        if (id == watched) ++ticks;
    }
    UINT watched = 0;
    std::atomic<int> ticks{0};
};

// The tray program's main dialog and handler on this thread, and the bridge loaded from a copy
// of the install folder with the stand-in library's script.
class DefenceBridgeTest : public testing::Test {
protected:
    void SetUp() override
    {
        WriteText(TestProgramDir() + L"Settings.ini", "[BOOT]\r\nTIME=1D9A2B3C4D5E6F7\r\nINSTALL=0\r\n");
        SetBootClock(&clock_);
        DuiSystem::SetRootPath(SharedInstallCopy().Path(L"ZTTray\\").c_str());
        new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", kTestAppId, 102);
        main_ = DuiSystem::CreateDuiDialog(L"dlg_main", nullptr, L"", TRUE, 0, TRUE);
        ASSERT_NE(nullptr, main_);
        auto* handler = new CDuiHandlerMain();
        handler->SetDialog(main_);
        DuiSystem::RegisterHandler(main_, handler, L"", FALSE);
        ASSERT_TRUE(main_->Create(main_->GetIDTemplate(), nullptr));
        main_->ShowWindow(SW_HIDE);
        // The handler's set-up loads the program folder's library once the main loop runs: it
        // is over before a test loads its own.
        ASSERT_TRUE(PumpUntil([&] { return handler->IsSetUp() != FALSE; }));
    }

    void TearDown() override
    {
        DuiSystem::Release();
        DuiSystem::SetRootPath(L"");
        SetEnvironmentVariableW(kHarnessCountdownTick, nullptr);
        SetBootClock(nullptr);
        DeleteFileW((TestProgramDir() + L"Settings.ini").c_str());
    }

    // The bridge over the script, its countdown stepping every tickMs as a test harness sets it
    // (0: as the program runs for a user). `settings` goes on the end of the settings file.
    void LoadBridge(const std::string& script, int tickMs, const std::string& settings = "")
    {
        WriteText(install_.Path(L"VAZuduzazEva.script.txt"), script);
        WriteText(install_.Path(L"Settings.ini"), "[RULES]\r\nPASSWORD=QW.TalSem518\r\n" + settings);
        SetEnvironmentVariableW(kHarnessCountdownTick, tickMs ? std::to_wstring(tickMs).c_str() : nullptr);
        ASSERT_NE(nullptr, CDefenceBridge::Load(install_.Dir() + L"\\"));
    }

    std::vector<std::string> Results() { return ReadLines(install_.Path(L"VAZuduzazEva.results.txt")); }

    // The alert of the event that shows now, once its set-up is done: its thread has come back
    // to its message loop.
    CDlgBase* WaitForAlert()
    {
        CDlgBase* alert = nullptr;
        PumpUntil([&] {
            alert = DuiSystem::Instance()->GetDuiDialog(L"dlg_defence");
            return alert && alert->IsInitialised() && IsWindowVisible(alert->GetSafeHwnd());
        }, kBound);
        DWORD_PTR answer = 0;
        if (alert && !SendMessageTimeoutW(alert->GetSafeHwnd(), WM_NULL, 0, 0, SMTO_NORMAL, kBound, &answer)) {
            return nullptr;
        }
        return alert;
    }

    // This thread's messages are handled all the while, each as soon as it comes: the countdowns
    // tick on this thread, and a pump that slept between its rounds would stretch every one of
    // them. The condition is asked every 25 ms, often enough to meet most alerts before their
    // short countdown ends. Answers the condition.
    static bool ServeUntil(const std::function<bool()>& condition, DWORD timeoutMs)
    {
        DWORD start = GetTickCount();
        DWORD asked = 0;
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (!CWnd::WalkPreTranslateTree(&msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
            if (GetTickCount() - asked >= 25) {
                asked = GetTickCount();
                if (condition()) return true;
            }
            if (GetTickCount() - start > timeoutMs) return condition();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 25, QS_ALLINPUT);
        }
    }

    static std::wstring GetTitle(CDlgBase* alert, LPCWSTR name)
    {
        auto* control = dynamic_cast<CControlBaseFont*>(alert->FindControl(CString(name)));
        return control ? std::wstring(control->GetTitle().GetString()) : L"<missing>";
    }

    static bool Shown(CDlgBase* alert, LPCWSTR name)
    {
        CControlBase* control = alert->FindControl(CString(name));
        return control && control->GetVisible();
    }

    FixedBootClock clock_;
    CDlgBase* main_ = nullptr;
    InstallCopy install_;
    std::unique_ptr<HangGuard> hangGuard_;   // goes after TearDown
};

}  // namespace

TEST_F(DefenceBridgeTest, AlertShowsTheRuleTextsThePathAndThePayloadOfEachEvent)
{
    struct Expected {
        std::wstring notice, operation, path, softName, shownName, content, regKey, regValue;
    };
    const Expected kEvents[] = {
        {L"程序试图修改系统 hosts 文件，可能导致网址被劫持", L"写入文件", L"C:\\Tools\\hostsfix.exe", L"hostsfix.exe",
         L"软件名称：hostsfix.exe", L"C:\\Windows\\System32\\drivers\\etc\\hosts", L"HKLM\\Software\\Tools", L"enabled"},
        {L"程序试图向其他进程注入代码", L"创建远程线程", L"injector.exe", L"injector.exe", L"软件名称：injector.exe",
         L"explorer.exe", L"", L""},
    };
    LoadBridge("event 1 5 105 204 1 C:\\Tools\\hostsfix.exe|C:\\Windows\\System32\\drivers\\etc\\hosts|"
               "HKLM\\Software\\Tools|enabled\r\n"
               "event 1 3 103 203 255 injector.exe|explorer.exe\r\n",
               0);
    for (const Expected& event : kEvents) {
        SCOPED_TRACE(ToUtf8(event.softName));
        CDlgBase* alert = WaitForAlert();
        ASSERT_NE(nullptr, alert);
        EXPECT_EQ(event.notice, GetTitle(alert, L"text.notice"));
        EXPECT_EQ(event.notice, GetTitle(alert, L"text.detail_notice"));
        EXPECT_EQ(event.operation, GetTitle(alert, L"text.opt_type"));
        EXPECT_EQ(event.path, GetTitle(alert, L"text.proc_path"));
        EXPECT_EQ(event.shownName, GetTitle(alert, L"text.softname"));
        EXPECT_EQ(event.softName, GetTitle(alert, L"text.detail_softname"));
        EXPECT_EQ(event.content, GetTitle(alert, L"text.content"));
        bool registry = !event.regKey.empty();
        for (LPCWSTR row : {L"text.reg_key", L"text.reg_value", L"text.reg_key_title", L"text.reg_value_title"}) {
            EXPECT_EQ(registry, Shown(alert, row)) << ToUtf8(row);
        }
        if (registry) {
            EXPECT_EQ(event.regKey, GetTitle(alert, L"text.reg_key"));
            EXPECT_EQ(event.regValue, GetTitle(alert, L"text.reg_value"));
        }
        EXPECT_FALSE(Shown(alert, L"div.detail"));
        // The details open from the link beside the name.
        CRect link = alert->FindControl(CString(L"button.detail"))->GetRect();
        PumpFor(CDuiHandlerDefence::kInputGuardMs + 100);
        ClickAt(alert->GetSafeHwnd(), link.CenterPoint().x, link.CenterPoint().y);
        EXPECT_TRUE(PumpUntil([&] { return Shown(alert, L"div.detail"); }, kBound));
        PostMessageW(alert->GetSafeHwnd(), WM_USER + 5, 2, 0);
        PumpUntil([&] { return DuiSystem::Instance()->GetDuiDialog(L"dlg_defence") != alert; }, kBound);
    }
    ASSERT_TRUE(PumpUntil([&] { return Results().size() == 2; }, kBound));
    EXPECT_EQ((std::vector<std::string>{"1 1 0", "2 1 0"}), Results());
}

TEST_F(DefenceBridgeTest, ALongSoftwareNameIsCutWithItsWholeNameInTheDetails)
{
    std::string name = "an_installer_with_a_very_long_name_that_does_not_fit_the_line.exe";
    LoadBridge("event 1 1 101 201 255 C:\\Downloads\\" + name + "|x\r\n", 0);
    CDlgBase* alert = WaitForAlert();
    ASSERT_NE(nullptr, alert);
    std::wstring shown = GetTitle(alert, L"text.softname");
    std::wstring prefix = L"软件名称：";
    ASSERT_EQ(0u, shown.find(prefix));
    std::wstring cut = shown.substr(prefix.size());
    ASSERT_GT(cut.size(), 3u);
    EXPECT_EQ(L"...", cut.substr(cut.size() - 3));
    EXPECT_EQ(0u, FromUtf8(name).find(cut.substr(0, cut.size() - 3)));
    EXPECT_LT(cut.size(), name.size());
    EXPECT_EQ(FromUtf8(name), GetTitle(alert, L"text.detail_softname"));
    PostMessageW(alert->GetSafeHwnd(), WM_USER + 5, 2, 0);
    ASSERT_TRUE(PumpUntil([&] { return Results().size() == 1; }, kBound));
}

// The countdown steps once a second whatever the installation's settings say: a settings file
// cannot shorten the user's time to decide. Only a test harness's figure of 1 to 1000 ms can.
TEST_F(DefenceBridgeTest, TheCountdownStepsOnceASecondWhateverTheSettingsSay)
{
    TestClock clock;   // the countdown's timer, started by the alert, ticks when the test says
    LoadBridge("event 1 1 101 201 255 C:\\a.exe|x\r\n", 0, "[DEFENCE]\r\nCOUNTDOWN_TICK=20\r\n");
    CDlgBase* alert = WaitForAlert();
    ASSERT_NE(nullptr, alert);
    EXPECT_EQ(L"确定(30)", GetTitle(alert, L"button.prevent"));
    ASSERT_TRUE(clock.Step(999));
    PumpFor(100);
    EXPECT_EQ(L"确定(30)", GetTitle(alert, L"button.prevent")) << "a step before its second";
    ASSERT_TRUE(clock.Step(1));
    EXPECT_TRUE(PumpUntil([&] { return GetTitle(alert, L"button.prevent") == L"确定(29)"; }, kBound))
        << ToUtf8(GetTitle(alert, L"button.prevent"));
    PostMessageW(alert->GetSafeHwnd(), WM_USER + 5, 2, 0);
    ASSERT_TRUE(PumpUntil([&] { return Results().size() == 1; }, kBound));

    struct Case {
        const wchar_t* harness;
        UINT step;
    };
    const Case kCases[] = {{nullptr, 1000}, {L"20", 20}, {L"1", 1}, {L"1000", 1000}, {L"0", 1000},
                           {L"5000", 1000}, {L"20ms", 1000}, {L"-20", 1000}, {L"99999999999", 1000}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.harness ? ToUtf8(c.harness) : "none");
        SetEnvironmentVariableW(kHarnessCountdownTick, c.harness);
        ASSERT_NE(nullptr, CDefenceBridge::Load(install_.Dir() + L"\\"));
        EXPECT_EQ(c.step, CDuiHandlerDefence::GetTickPeriod());
    }
}

namespace {

// The storm's events: ZT_STRESS_ALERTS (1,000 in the robustness run), else 200.
size_t StormEvents()
{
    const char* text = std::getenv("ZT_STRESS_ALERTS");
    int count = text && *text ? std::atoi(text) : 0;
    return count > 0 ? size_t(count) : 200;
}

}  // namespace

TEST_F(DefenceBridgeTest, AStormOfEventsSeveralAtOnceAreAllAnsweredAndLeaveNothingBehind)
{
    const size_t kEvents = StormEvents();
    const DWORD stormBound = DWORD(60000 + 270 * kEvents);
    // Under Wine the system's window code has stopped for good once, holding its window lock
    // (glibc found its heap damaged while eight threads made and ended windows): every thread of
    // the process then waits for that lock, this one too, and no bound below can fire. The guard
    // then ends the process, well after all of them.
    hangGuard_.reset(new HangGuard(stormBound + 4 * kBound + 60000, "the storm of defence events"));
    auto* counter = new TickCounter();
    DuiSystem::RegisterHandler(main_, counter, L"", FALSE);
    counter->watched = DuiSystem::AddDuiTimer(500, L"", TRUE);
    int handlers = DuiSystem::Instance()->GetHandlerCount();
    int dialogs = DuiSystem::Instance()->GetDuiDialogCount();
    UINT firstProbe = DuiSystem::AddDuiTimer(1000, L"probe", TRUE);
    DuiSystem::RemoveDuiTimer(firstProbe);

    LoadBridge("threads 8\r\nevent " + std::to_string(kEvents) + " 2 101 202 4 C:\\a.exe|HKCU\\Run|b|7\r\n", 1);
    // Of the alerts seen, one in three is switched to allow from the keyboard and left to its
    // countdown, one is ended at once as its allow button ends it, and one is left alone.
    std::set<HWND> seen;
    ASSERT_TRUE(ServeUntil([&] {
        for (HWND alert : FindWindows(WindowQuery{L"#32770", L"", GetCurrentProcessId(), true})) {
            RECT rect = {};
            GetWindowRect(alert, &rect);
            if (rect.right - rect.left != 400 || !seen.insert(alert).second) continue;
            if (seen.size() % 3 == 0) {
                for (UINT key : {VK_TAB, VK_TAB, VK_SPACE}) PostMessageW(alert, WM_KEYDOWN, key, 1);
            } else if (seen.size() % 3 == 1) {
                PostMessageW(alert, WM_USER + 5, 1, 0);
            }
        }
        return Results().size() >= kEvents;
    }, stormBound)) << Results().size() << " answered";
    std::printf("[robust] alerts: %u events from 8 threads, %u answered, %u alerts seen\n", unsigned(kEvents),
                unsigned(Results().size()), unsigned(seen.size()));
    std::set<int> numbers;
    std::set<std::string> verdicts;
    for (const std::string& line : Results()) {
        numbers.insert(std::stoi(line));
        verdicts.insert(line.substr(line.find(' ') + 1));
    }
    EXPECT_EQ(kEvents, numbers.size());
    EXPECT_EQ(1, *numbers.begin());
    EXPECT_EQ(int(kEvents), *numbers.rbegin());
    // Every answer is block or allow (the keys), never remembered.
    EXPECT_TRUE(verdicts.count("1 0"));
    EXPECT_TRUE(verdicts.count("0 0"));
    verdicts.erase("0 0");
    verdicts.erase("1 0");
    EXPECT_TRUE(verdicts.empty());

    EXPECT_TRUE(PumpUntil([&] { return DuiSystem::Instance()->GetHandlerCount() == handlers; }, kBound));
    EXPECT_EQ(dialogs, DuiSystem::Instance()->GetDuiDialogCount());
    UINT lastProbe = DuiSystem::AddDuiTimer(1000, L"probe", TRUE);
    DuiSystem::RemoveDuiTimer(lastProbe);
    ASSERT_GT(lastProbe, firstProbe + kEvents);   // every countdown had an id between the probes
    for (UINT id = firstProbe + 1; id < lastProbe; ++id) {
        ASSERT_FALSE(main_->HasTimer(id)) << "countdown timer " << id << " left running";
    }
    ASSERT_TRUE(main_->HasTimer(counter->watched));
    int ticks = counter->ticks;
    EXPECT_TRUE(PumpUntil([&] { return counter->ticks > ticks; }, kBound)) << "the 500 ms timer stopped";
}

TEST(DefenceCallback, WithoutTheAlertInTheSkinAnswersBlockNotRemembered)
{
    ScratchDir skin;
    skin.WriteFile(L"xml\\resource.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n");
    DuiSystem::SetRootPath(skin.Path().c_str());
    new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", kTestAppId, 102);
    const wchar_t path[] = L"C:\\a.exe";
    const uint8_t payload[] = {255, 'x', 0, 0, 0};
    int remember = -1;
    EXPECT_EQ(1, CDefenceBridge::OnCapturedEvent(1, 101, 201, sizeof(path) - 2, path, sizeof(payload), payload,
                                                 &remember));
    EXPECT_EQ(0, remember);
    EXPECT_EQ(1, CDefenceBridge::OnCapturedEvent(1, 101, 201, sizeof(path) - 2, path, sizeof(payload), payload,
                                                 nullptr));
    DuiSystem::Release();
    DuiSystem::SetRootPath(L"");
}

TEST(DefenceCallback, ADamagedRulesDatabaseLeavesTheRuleTextsEmptyAndTheRestDecoded)
{
    ScratchDir folder;
    folder.WriteFile(L"notifyc.bin", std::string(4096, '\x5A'));
    RulesData rules(folder.Path(L"notifyc.bin"), "QW.TalSem518");
    EXPECT_THROW(rules.GetRuleDesc(1), CppSQLite3Exception);
    const wchar_t path[] = L"C:\\Tools\\setup.exe";
    const uint8_t payload[] = {4, 'k', 0, 0, 0, 'v', 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    DefenceEventInfo info = CDefenceBridge::ReadEvent(rules, 1, 101, 201, sizeof(path) - 2, path, sizeof(payload),
                                                      payload);
    EXPECT_EQ(L"", info.description);
    EXPECT_EQ(L"", info.operation);
    EXPECT_EQ(L"C:\\Tools\\setup.exe", info.processPath);
    EXPECT_EQ(L"setup.exe", info.softName);
    EXPECT_EQ(L"k", info.firstString);
    EXPECT_EQ(L"v", info.secondString);
    EXPECT_EQ(L"-1", info.valueText);
}

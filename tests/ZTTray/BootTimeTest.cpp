// The boot-time score as the main handler shows it with the bundled skin: which digits and units
// stand where, the bands, the ranking text, and when the dialog stays hidden; driven by a boot
// clock of the test's own and "Settings.ini" beside the test program, read back from the controls.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

#include "BootClock.h"
#include "control/ControlBaseFont.h"
#include "window/DlgBase.h"
#include "window/DlgPopup.h"
#include "DuiHandlerMain.h"
#include "core/DuiSystem.h"
#include "ShownWindows.h"
#include "TestKit.h"

using namespace zt::test;

namespace {

const LPCWSTR kPlaceNames[6] = {L"img_minute_high", L"img_minute_low", L"text_minute",
                                L"img_second_high", L"img_second_low", L"text_second"};

const DWORD kTestAppId = 51160;

class FixedBootClock : public IBootClock {
public:
    DWORD ms = 0;
    CString stamp = L"1D9A2B3C4D5E6F7";
    DWORD MillisecondsSinceStart() override { return ms; }
    CString BootStamp() override { return stamp; }
};

std::wstring SettingsFile()
{
    return TestProgramDir() + L"Settings.ini";
}

void WriteSettings(const std::string& text)
{
    std::ofstream(ToUtf8(SettingsFile()).c_str(), std::ios::binary | std::ios::trunc) << text;
}

std::wstring Setting(LPCWSTR key)
{
    wchar_t value[MAX_PATH] = L"";
    GetPrivateProfileStringW(L"BOOT", key, L"<none>", value, MAX_PATH, SettingsFile().c_str());
    return value;
}

// The tray program's main dialog with its handler over the installed skin, made on this thread
// (the tray icon comes inside the window's creation, the rest of the handler's set-up once this
// thread takes its messages, as the main loop does). The windows shown meanwhile are recorded.
class MainHandlerTest : public testing::Test {
protected:
    // Whether SetUp takes the thread's messages until the handler's set-up is done.
    virtual bool WaitsForSetUp() const { return true; }

    void SetUp() override
    {
        shown_.reset(new ShownWindows);
        ASSERT_TRUE(shown_->Hooked());
        // This boot is known already: the set-up shows no score and moves no digit.
        WriteSettings("[BOOT]\r\nTIME=1D9A2B3C4D5E6F7\r\nINSTALL=0\r\n");
        clock_.ms = 9500;
        SetBootClock(&clock_);
        DuiSystem::SetRootPath(SharedInstallCopy().Path(L"ZTTray\\").c_str());
        new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", kTestAppId, 102);
        main_ = DuiSystem::CreateDuiDialog(L"dlg_main", nullptr, L"", TRUE, 0, TRUE);
        ASSERT_NE(nullptr, main_);
        handler_ = new CDuiHandlerMain();
        handler_->SetDialog(main_);
        DuiSystem::RegisterHandler(main_, handler_, L"", FALSE);
        ASSERT_TRUE(main_->Create(main_->GetIDTemplate(), nullptr));
        main_->ShowWindow(SW_HIDE);
        if (!WaitsForSetUp()) return;
        ASSERT_TRUE(PumpUntil([&] { return handler_->IsSetUp() != FALSE; }));
        boot_ = handler_->GetBootTimeDialog();
        ASSERT_NE(nullptr, boot_);
        PumpFor(200);
    }

    void TearDown() override
    {
        shown_.reset();
        DuiSystem::Release();
        DuiSystem::SetRootPath(L"");
        SetBootClock(nullptr);
        DeleteFileW(SettingsFile().c_str());
    }

    // A new boot of minutes:seconds, measured as at start-up.
    void MeasureNewBoot(int minutes, int seconds)
    {
        WriteSettings("[BOOT]\r\nTIME=0\r\nINSTALL=0\r\n");
        clock_.ms = DWORD(minutes * 60 + seconds) * 1000 + 700;
        handler_->MeasureBootTime();
    }

    template <class Case>
    void ExpectScore(const Case& score)
    {
        SCOPED_TRACE(std::to_string(score.minutes) + " min " + std::to_string(score.seconds) + " s");
        MeasureNewBoot(score.minutes, score.seconds);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(score.places[i], Place(kPlaceNames[i])) << ToUtf8(kPlaceNames[i]);
        EXPECT_EQ(score.tips, Tips());
        EXPECT_EQ(std::wstring::npos, Tips().find(L"-0.0"));
        EXPECT_EQ(score.green, bool(Control(L"area.green")->IsControlVisible()));
        EXPECT_EQ(score.yellow, bool(Control(L"area.yellow")->IsControlVisible()));
        EXPECT_TRUE(boot_->IsWindowVisible());
    }

    CControlBase* Control(LPCWSTR name) { return boot_->FindControl(CString(name)); }

    std::wstring Tips()
    {
        auto* tips = dynamic_cast<CControlBaseFont*>(Control(L"text_optimize_tips"));
        return tips ? std::wstring(tips->GetTitle().GetString()) : L"<missing>";
    }

    // "hidden" or "left,top" of a control.
    std::string Place(LPCWSTR name)
    {
        CControlBase* control = Control(name);
        if (!control) return "missing";
        if (!control->IsControlVisible()) return "hidden";
        CRect rect = control->GetRect();
        return std::to_string(rect.left) + "," + std::to_string(rect.top);
    }

    FixedBootClock clock_;
    bool WasShown(CDlgBase* dialog) const { return shown_->WasShown(dialog->GetSafeHwnd()); }

    std::unique_ptr<ShownWindows> shown_;
    CDlgBase* main_ = nullptr;
    CDuiHandlerMain* handler_ = nullptr;   // owned by the system object
    CDlgBase* boot_ = nullptr;
};

// The same, with no message taken after the main dialog's window was made.
class MainHandlerBeforeLoopTest : public MainHandlerTest {
protected:
    bool WaitsForSetUp() const override { return false; }
};

struct ScoreCase {
    int minutes;
    int seconds;
    const char* places[6];   // minute high, minute low, minute unit, second high, second low, second unit
    const wchar_t* tips;
    bool green;
    bool yellow;
};

const ScoreCase kScores[] = {
    {0, 9, {"hidden", "hidden", "hidden", "hidden", "145,100", "205,100"},
     L"击败全国99.9%的电脑，请继续保持哦！", true, true},
    {0, 10, {"hidden", "hidden", "hidden", "115,100", "175,100", "235,100"},
     L"击败全国99.9%的电脑，请继续保持哦！", true, true},
    {0, 15, {"hidden", "hidden", "hidden", "115,100", "175,100", "235,100"},
     L"击败全国97.5%的电脑，请继续保持哦！", true, true},
    {0, 20, {"hidden", "hidden", "hidden", "115,100", "175,100", "235,100"},
     L"击败全国95.0%的电脑，请继续保持哦！", true, true},
    {1, 5, {"hidden", "100,100", "160,100", "hidden", "190,100", "250,100"},
     L"击败全国57.7%的电脑，清理垃圾可提速～", false, true},
    {1, 40, {"hidden", "70,100", "130,100", "160,100", "220,100", "280,100"},
     L"击败全国28.6%的电脑，清理垃圾可提速～", false, true},
    {2, 1, {"hidden", "100,100", "160,100", "hidden", "190,100", "250,100"},
     L"击败全国11.9%的电脑，清理垃圾可提速～", false, false},
    {3, 59, {"hidden", "70,100", "130,100", "160,100", "220,100", "280,100"},
     L"击败全国0.1%的电脑，清理垃圾可提速～", false, false},
    {4, 0, {"hidden", "100,100", "160,100", "hidden", "190,100", "250,100"},
     L"击败全国0.1%的电脑，清理垃圾可提速～", false, false},
    {12, 5, {"70,100", "130,100", "190,100", "hidden", "220,100", "280,100"},
     L"击败全国0.1%的电脑，清理垃圾可提速～", false, false},
};

// Ten minutes or more with two digits of seconds keep the skin's own positions: measured in a
// dialog whose controls no other case has moved.
const ScoreCase kSkinPlaces[] = {
    {10, 30, {"40,100", "100,100", "160,100", "190,100", "250,100", "310,100"},
     L"击败全国0.1%的电脑，清理垃圾可提速～", false, false},
    {59, 59, {"40,100", "100,100", "160,100", "190,100", "250,100", "310,100"},
     L"击败全国0.1%的电脑，清理垃圾可提速～", false, false},
};

}  // namespace

// A known boot at start: neither the exit nor the boot-time dialog flashes up while being made,
// and each still shows when its time comes.
TEST_F(MainHandlerTest, ExitAndBootDialogsAreMadeHiddenNeverShownFirst)
{
    CDlgBase* exit = handler_->GetExitDialog();
    ASSERT_NE(nullptr, exit);
    ASSERT_NE(nullptr, exit->GetSafeHwnd());
    ASSERT_NE(nullptr, boot_->GetSafeHwnd());
    EXPECT_FALSE(WasShown(exit)) << "the exit dialog was shown while it was made";
    EXPECT_FALSE(WasShown(boot_)) << "the boot-time dialog was shown while it was made";
    EXPECT_FALSE(exit->IsWindowVisible());
    EXPECT_FALSE(boot_->IsWindowVisible());

    MeasureNewBoot(0, 9);
    EXPECT_TRUE(boot_->IsWindowVisible());
    EXPECT_TRUE(WasShown(boot_));
}

// Before the main loop runs, the handler holds only the tray icon; the first message it is given
// meanwhile finds the whole set-up done, and so does the loop's first look at the queue.
TEST_F(MainHandlerBeforeLoopTest, AMessageBeforeTheLoopFindsTheSetUpDone)
{
    EXPECT_FALSE(handler_->IsSetUp());
    EXPECT_EQ(nullptr, handler_->GetExitDialog());
    EXPECT_EQ(nullptr, handler_->GetBall());
    EXPECT_EQ(1, handler_->OnDuiMessage(0, L"button.exit", 2, 0, 0));
    EXPECT_TRUE(handler_->IsSetUp());
    CDlgBase* exit = handler_->GetExitDialog();
    ASSERT_NE(nullptr, exit);
    EXPECT_TRUE(exit->IsWindowVisible());
    EXPECT_NE(nullptr, handler_->GetBootTimeDialog());
    EXPECT_NE(nullptr, handler_->GetBall());
}

TEST_F(MainHandlerBeforeLoopTest, TheLoopFinishesTheSetUpByItself)
{
    EXPECT_FALSE(handler_->IsSetUp());
    EXPECT_TRUE(PumpUntil([&] { return handler_->IsSetUp() != FALSE; }));
    EXPECT_NE(nullptr, handler_->GetExitDialog());
    EXPECT_NE(nullptr, handler_->GetBootTimeDialog());
    CDlgPopup* ball = handler_->GetBall();
    ASSERT_NE(nullptr, ball);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(ball->GetSafeHwnd()) != FALSE; }));
}

// Neither the update dialog nor the memory ball's tip flashes up while the set-up makes them.
TEST_F(MainHandlerTest, UpdateDialogAndBallTipAreMadeHidden)
{
    for (LPCWSTR name : {L"dlg_upgrade", L"dlg_ball_tips"}) {
        CDlgBase* dialog = DuiSystem::Instance()->GetDuiDialog(name);
        ASSERT_NE(nullptr, dialog) << ToUtf8(name);
        ASSERT_NE(nullptr, dialog->GetSafeHwnd()) << ToUtf8(name);
        EXPECT_FALSE(WasShown(dialog)) << ToUtf8(name) << " was shown while it was made";
        EXPECT_FALSE(dialog->IsWindowVisible()) << ToUtf8(name);
    }
}

TEST_F(MainHandlerTest, NewBootShowsTheScoreAtTheBottomRight)
{
    MeasureNewBoot(0, 9);
    EXPECT_TRUE(boot_->IsWindowVisible());
    CRect window;
    boot_->GetWindowRect(&window);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) - window.Width() - 10, window.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN) - window.Height() - 50, window.top);
    EXPECT_EQ(L"1D9A2B3C4D5E6F7", Setting(L"TIME"));
}

TEST_F(MainHandlerTest, DigitsUnitsBandsAndTextFollowTheBootLength)
{
    for (const ScoreCase& score : kScores) ExpectScore(score);
}

TEST_F(MainHandlerTest, TenMinutesAndTwoDigitSecondsKeepTheSkinPositions)
{
    for (const ScoreCase& score : kSkinPlaces) ExpectScore(score);
}

TEST_F(MainHandlerTest, EveryTotalUpToAnHourGivesAShareOfAtLeastOneTenth)
{
    for (int total = 0; total < 3600; total += 7) {
        MeasureNewBoot(total / 60, total % 60);
        std::wstring tips = Tips();
        ASSERT_EQ(0u, tips.find(L"击败全国")) << total;
        ASSERT_EQ(std::wstring::npos, tips.find(L"-")) << total;
        ASSERT_EQ(std::wstring::npos, tips.find(L"全国0.0%")) << total;
    }
}

TEST_F(MainHandlerTest, SameBootShowsNothing)
{
    WriteSettings("[BOOT]\r\nTIME=1D9A2B3C4D5E6F7\r\nINSTALL=0\r\n");
    boot_->ShowWindow(SW_SHOW);
    clock_.ms = 15000;
    handler_->MeasureBootTime();
    EXPECT_FALSE(boot_->IsWindowVisible());
    EXPECT_EQ(L"1D9A2B3C4D5E6F7", Setting(L"TIME"));
}

TEST_F(MainHandlerTest, FirstRunAfterInstallShowsNothingAndMarksTheInstallDone)
{
    for (const char* settings : {"[BOOT]\r\nTIME=0\r\n", "[BOOT]\r\nTIME=0\r\nINSTALL=1\r\n"}) {
        SCOPED_TRACE(settings);
        WriteSettings(settings);
        boot_->ShowWindow(SW_SHOW);
        clock_.ms = 15000;
        handler_->MeasureBootTime();
        EXPECT_FALSE(boot_->IsWindowVisible());
        EXPECT_EQ(L"0", Setting(L"INSTALL"));
        EXPECT_EQ(L"1D9A2B3C4D5E6F7", Setting(L"TIME"));
    }
}

TEST_F(MainHandlerTest, AnHourOrLongerHidesTheDialog)
{
    MeasureNewBoot(60, 0);
    EXPECT_FALSE(boot_->IsWindowVisible());
    MeasureNewBoot(0, 9);
    EXPECT_TRUE(boot_->IsWindowVisible());
    boot_->ShowWindow(SW_SHOW);
    handler_->ShowBootTime(75, 3, TRUE);
    EXPECT_FALSE(boot_->IsWindowVisible());
}

// The update checker in the test's own process, beside a main dialog over the installed skin and
// the stand-in update library in the test program's folder (scripted by "ZTUpdate.script.ini",
// its calls read from "ZTUpdate.calls.txt"): the periodic check's timer as "Version.ini" sets it,
// the periodic check driven by calling the timer's callback as its time comes (no real minutes
// are waited), a silent download for answer 8, and a "-upgrade" during a periodic check. Beside
// it, the download percentage the update dialog shows.
// Poco's headers bring in winsock2.h, which must come before windows.h.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <Poco/Timer.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <memory>
#include <vector>

#include "CheckUpdate.h"
#include "ShownWindows.h"
#include "TestKit.h"
#include "UpdateDialog.h"
#include "UpdateLibrary.h"
#include "core/DuiSystem.h"
#include "window/DlgBase.h"

using namespace zt::test;

TEST(UpdateLibrary, DownloadPercent_RoundsUpAndStaysWithinBounds)
{
    struct Case {
        int done, total, percent;
    };
    const Case kCases[] = {
        {37, 200, 19}, {0, 200, 0},     {1, 1000, 1},   {200, 200, 100}, {199, 200, 100},
        {5, 0, 0},     {5, -10, 0},     {-5, 100, 0},   {300, 200, 100}, {2147483647, 1, 100},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.percent, CUpdateLibrary::DownloadPercent(c.done, c.total)) << c.done << " of " << c.total;
    }
}

namespace {

const DWORD kTestAppId = 51162;
const DWORD kBound = 30000;

void WriteText(const std::wstring& file, const std::string& text)
{
    std::ofstream(ToUtf8(file).c_str(), std::ios::binary | std::ios::trunc) << text;
}

// A main dialog (the first dialog, which runs the checker's UI tasks) over the installed skin on
// this thread, "Version.ini" and the library's script beside the test program.
class UpdateChecker : public testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileW(Beside(L"ZTUpdate.calls.txt").c_str());
        WriteVersion("[ROOT]\r\nVERSION=2.0.0.7\r\n");
        Script("query=5\r\n");
        DuiSystem::SetRootPath(SharedInstallCopy().Path(L"ZTTray\\").c_str());
        new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", kTestAppId, 102);
        main_ = DuiSystem::CreateDuiDialog(L"dlg_main", nullptr, L"", TRUE, 0, TRUE);
        ASSERT_NE(nullptr, main_);
        ASSERT_TRUE(main_->Create(main_->GetIDTemplate(), nullptr));
        main_->ShowWindow(SW_HIDE);
        shown_.reset(new ShownWindows);
        ASSERT_TRUE(shown_->Hooked());
    }

    void TearDown() override
    {
        shown_.reset();
        if (checker_) checker_->End();
        checker_.reset();
        DuiSystem::Release();
        DuiSystem::SetRootPath(L"");
        DeleteFileW(Beside(L"Version.ini").c_str());
        DeleteFileW(Beside(L"ZTUpdate.script.ini").c_str());
    }

    static std::wstring Beside(LPCWSTR name) { return TestProgramDir() + name; }
    static void WriteVersion(const std::string& text) { WriteText(Beside(L"Version.ini"), text); }
    static void Script(const std::string& lines) { WriteText(Beside(L"ZTUpdate.script.ini"), "[script]\r\n" + lines); }

    CCheckUpdate& StartChecker()
    {
        checker_.reset(new CCheckUpdate());
        checker_->Init(main_);
        return *checker_;
    }

    // The library's calls so far, without their ticks.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (const std::string& line : ReadLines(Beside(L"ZTUpdate.calls.txt"))) {
            size_t blank = line.find(' ');
            if (blank != std::string::npos) calls.push_back(line.substr(blank + 1));
        }
        return calls;
    }

    static size_t Count(const std::string& call)
    {
        std::vector<std::string> calls = Calls();
        return size_t(std::count_if(calls.begin(), calls.end(), [&](const std::string& line) {
            return line.compare(0, call.size(), call) == 0;
        }));
    }

    // The periodic check as the timer's thread runs it when the timer's time comes.
    void TimerFires()
    {
        Poco::Timer timer;
        std::thread tick([&] { checker_->OnTimer(timer); });
        // The check hands its states to this thread, which must serve them meanwhile.
        PumpUntil([&] { return Count("DozQueryUpdate") > queries_; }, kBound);
        tick.join();
        ++queries_;
    }

    HWND UpdateWindow() const
    {
        CDlgBase* dialog = DuiSystem::Instance()->GetDuiDialog(L"dlg_upgrade");
        return dialog ? dialog->GetSafeHwnd() : nullptr;
    }

    bool WasShown(HWND window) const { return shown_->WasShown(window); }

    CDlgBase* main_ = nullptr;
    std::unique_ptr<CCheckUpdate> checker_;
    std::unique_ptr<ShownWindows> shown_;
    size_t queries_ = 0;
};

} // namespace

// Without "AUTOUPDATE", or with any value but 0, the check runs 3 minutes after start and then
// every 4 hours; with 0 there is no timer, and "-upgrade" still checks.
TEST_F(UpdateChecker, PeriodicTimer_FollowsAutoUpdateInVersionIni)
{
    const struct {
        const char* line;
        bool periodic;
    } kCases[] = {{"", true}, {"AUTOUPDATE=1\r\n", true}, {"AUTOUPDATE=7\r\n", true}, {"AUTOUPDATE=0\r\n", false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        WriteVersion(std::string("[ROOT]\r\nVERSION=2.0.0.7\r\n") + c.line);
        CCheckUpdate& checker = StartChecker();
        long first = 0, period = 0;
        ASSERT_EQ(c.periodic ? TRUE : FALSE, checker.GetPeriodicCheck(first, period));
        if (c.periodic) {
            EXPECT_EQ(180000, first);
            EXPECT_EQ(14400000, period);
        }
    }
    // The last checker has no timer.
    ASSERT_EQ(0u, Count("DozQueryUpdate"));
    checker_->ShowAndCheck();
    EXPECT_TRUE(PumpUntil([&] { return checker_->GetDialog().GetState() == CUpdateDialog::UP_TO_DATE; }, kBound));
    EXPECT_EQ(1u, Count("DozQueryUpdate"));
    EXPECT_EQ(1u, Count("DozQueryUpdate https://update.ztsafe.com/ztsafe/ 2.0.0.7"));
}

// A periodic check answered 8 downloads and installs the new version without asking: the update
// dialog never shows.
TEST_F(UpdateChecker, PeriodicCheckAnswered8_DownloadsAndInstallsSilently)
{
    Script("query=8\r\ntotal=100\r\nstep=50\r\ntickMs=100\r\napply=0\r\n");
    StartChecker();
    shown_->Clear();  // the dialog is made hidden
    TimerFires();
    ASSERT_TRUE(PumpUntil([&] { return Count("DozApplyUpdate") == 1 &&
                                       checker_->GetDialog().GetState() == CUpdateDialog::UP_TO_DATE; },
                          kBound))
        << "not installed";
    EXPECT_EQ(1u, Count("DozDownloadUpdate"));
    EXPECT_FALSE(WasShown(UpdateWindow()));
    EXPECT_FALSE(IsWindowVisible(UpdateWindow()));

    // The next period's answer 0 (a new version to offer) shows the dialog.
    Script("query=0\r\n");
    TimerFires();
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(UpdateWindow()) != FALSE; }, kBound));
    EXPECT_EQ(CUpdateDialog::NEW_VERSION, checker_->GetDialog().GetState());
}

// "-upgrade" while a periodic check waits for its answer: that answer is the one the user asked
// for, so an 8 offers the new version in the shown dialog instead of downloading it unseen.
TEST_F(UpdateChecker, UpgradeRequestDuringAPeriodicCheck_OffersTheNewVersion)
{
    Script("query=8\r\nqueryDelayMs=1500\r\ndescription=Version 3\r\n");
    StartChecker();
    Poco::Timer timer;
    std::thread tick([&] { checker_->OnTimer(timer); });
    PumpUntil([&] { return Count("DozQueryUpdate") == 1; }, kBound);
    checker_->ShowAndCheck();
    EXPECT_TRUE(IsWindowVisible(UpdateWindow()));
    bool offered = PumpUntil([&] { return checker_->GetDialog().GetState() == CUpdateDialog::NEW_VERSION; }, kBound);
    tick.join();
    EXPECT_TRUE(offered) << "the new version was not offered";
    EXPECT_EQ(0u, Count("DozDownloadUpdate"));
    EXPECT_EQ(1u, Count("DozQueryUpdate")) << "the request waits for the running check's answer";
    EXPECT_TRUE(IsWindowVisible(UpdateWindow()));
}

// "-upgrade" while a download runs asks again: the dialog shows the check and the library is
// queried once more.
TEST_F(UpdateChecker, UpgradeRequestDuringADownload_ChecksAgain)
{
    Script("query=0\r\ntotal=1000\r\nstep=10\r\ntickMs=200\r\n");
    StartChecker();
    checker_->ShowAndCheck();
    ASSERT_TRUE(PumpUntil([&] { return checker_->GetDialog().GetState() == CUpdateDialog::NEW_VERSION; }, kBound));
    checker_->OnUpgradeButton();
    ASSERT_TRUE(PumpUntil([&] { return checker_->GetDialog().GetState() == CUpdateDialog::DOWNLOADING; }, kBound));
    ASSERT_EQ(1u, Count("DozQueryUpdate"));

    checker_->ShowAndCheck();
    EXPECT_EQ(CUpdateDialog::CHECKING, checker_->GetDialog().GetState());
    EXPECT_TRUE(IsWindowVisible(UpdateWindow()));
    EXPECT_TRUE(PumpUntil([&] { return Count("DozQueryUpdate") == 2; }, kBound)) << "no second query";
    EXPECT_EQ(1u, Count("DozDownloadUpdate")) << "the download goes on";
}

// A check still running when the checker ends, past the end's bound of a few seconds, outlives
// the toolkit: the library's updater is destroyed when that thread ends, not before, and once.
TEST_F(UpdateChecker, AThreadOutlivingTheEnd_DestroysTheUpdaterWhenItEnds)
{
    Script("query=5\r\nqueryDelayMs=9000\r\n");
    StartChecker();
    checker_->ShowAndCheck();
    ASSERT_TRUE(PumpUntil([&] { return Count("DozQueryUpdate") == 1; }, kBound));
    checker_->End();
    EXPECT_EQ(0u, Count("DozDestroyUpdater")) << "destroyed while the query runs";
    checker_.reset();
    shown_.reset();
    DuiSystem::Release();
    EXPECT_TRUE(WaitUntil([&] { return Count("DozDestroyUpdater") == 1; }, kBound)) << "the updater is never destroyed";
    PumpFor(300);
    EXPECT_EQ(1u, Count("DozDestroyUpdater"));
}

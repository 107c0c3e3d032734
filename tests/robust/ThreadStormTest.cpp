// Dialogs built and deleted on several threads at once while this thread, the UI thread, answers
// tray clicks (control 800, which no dialog of its own has), looks controls up by id and by dialog
// name, changes the saved background of every dialog and opens and closes popups; the other
// threads open and close popups over their dialogs too. Nothing may crash, and no thread may ever
// reach into another thread's dialog, control, popup or sub-file loading: every control and popup
// here notes a call from a thread other than the one that built it. Beside it, the toolkit's end
// while another thread's dialog still runs and another thread's dispatch still goes on.
// Dialogs per thread: ZT_STORM_DIALOGS (scripts/robust runs 2,000).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "SystemScope.h"
#include "TestFactory.h"
#include "TestKit.h"
#include "compound/CompoundLayer.h"
#include "compound/DuiTabCtrl.h"
#include "control/ControlBase.h"
#include "core/DispatchScope.h"
#include "core/DuiObjectRef.h"
#include "core/DuiHandler.h"
#include "core/DuiSystem.h"
#include "window/DlgBase.h"
#include "window/DlgPopup.h"

using namespace zt::test;

namespace {

const UINT kTrayId = 800;
const UINT kWorkerOnlyId = 4242;
const int kWorkers = 3;
const DWORD kBound = 30000;

int DialogsPerWorker() {
    const char* text = std::getenv("ZT_STORM_DIALOGS");
    return text && *text ? std::atoi(text) : 60;
}

// Calls that came from a thread other than the one that built the object.
std::atomic<int> g_foreignCalls{0};

void NoteThread(DWORD builder) {
    if (GetCurrentThreadId() != builder) {
        ++g_foreignCalls;
    }
}

// The probes built on one watched thread and not yet deleted.
std::atomic<DWORD> g_watchedThread{0};
std::atomic<int> g_watchedProbes{0};

// A control that notes a repaint request or a message from a foreign thread.
class ProbeControl : public CControlBase {
public:
    ProbeControl(HWND owner, CDuiObject* parent) : CControlBase(owner, parent), builder_(GetCurrentThreadId()) {
        g_watchedProbes += builder_ == g_watchedThread ? 1 : 0;
    }
    ~ProbeControl() override {
        NoteThread(builder_);
        g_watchedProbes -= builder_ == g_watchedThread ? 1 : 0;
    }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return lstrcmpW(tag, L"probe") == 0; }

    // CControlBase:
    void DrawControl(CDC&, const CRect&) override { NoteThread(builder_); }
    void SetUpdate(BOOL update, COLORREF colour) override {
        NoteThread(builder_);
        CControlBase::SetUpdate(update, colour);
    }
    LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override {
        NoteThread(builder_);
        return CControlBase::OnControlMessage(id, msg, wParam, lParam);
    }

private:
    DWORD builder_;
};

LPCWSTR ProbeTag() {
    return L"probe";
}

void ServeMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A popup that counts itself on the thread that made it (and on the thread that deletes it, so a
// popup deleted elsewhere is still counted here) and notes a deletion on a foreign thread.
thread_local int t_livePopups = 0;

class StormPopup : public CDlgPopup {
public:
    StormPopup() : builder_(GetCurrentThreadId()) { ++t_livePopups; }
    ~StormPopup() override {
        NoteThread(builder_);
        --t_livePopups;
    }

private:
    DWORD builder_;
};

// Serves this thread's messages until every popup it closed is deleted; FALSE when one was not
// within the time.
BOOL WaitForOwnPopups(DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        ServeMessages();
        if (t_livePopups <= 0) {
            return TRUE;
        }
        if (GetTickCount() - start >= timeoutMs) {
            return FALSE;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

const wchar_t kPopupXml[] =
    L"<?xml version=\"1.0\"?><popup width=\"40\" height=\"30\" autoclose=\"0\" topmost=\"0\">"
    L"<probe name=\"p.probe\" pos=\"0,0,20,20\"/></popup>";

// Opens a popup over the window and asks it to close; it deletes itself on this thread later.
void OpenAndClosePopup(HWND owner) {
    StormPopup* popup = new StormPopup;
    popup->LoadXmlContent(kPopupXml);
    if (!popup->Create(owner, CRect(0, 0, 40, 30), 0)) {
        delete popup;
        return;
    }
    popup->PostCloseMessage();
}

// The other threads' alert: a control 800, an id the UI thread's dialogs lack, a panel that loads
// a sub-file and tabs from a file of their own, all built and deleted on that thread.
const wchar_t kAlertXml[] =
    L"<?xml version=\"1.0\"?><dlg width=\"160\" height=\"120\" crbk=\"203040\"><body>"
    L"<probe id=\"800\" name=\"storm.tray\" pos=\"0,0,10,10\"/>"
    L"<probe id=\"4242\" name=\"storm.text\" pos=\"10,0,20,10\"/>"
    L"<div name=\"storm.part\" xml=\"storm_part\" pos=\"0,10,80,60\"/>"
    L"<tabctrl name=\"storm.tabs\" pos=\"80,10,-0,60\"><tab tabxml=\"storm_tabs\"/></tabctrl>"
    L"</body></dlg>";

const wchar_t kMainXml[] =
    L"<?xml version=\"1.0\"?><dlg width=\"60\" height=\"40\"><body>"
    L"<probe id=\"7\" name=\"ui.probe\" pos=\"0,0,10,10\"/></body></dlg>";

// The UI thread's first handler: counts the tray clicks that reach it and keeps the saved
// background (a colour) that every dialog asks for.
class MainHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (id == kTrayId && name == L"tray.icon" && msg == 2) {
            ++trayClicks;
        }
        if (id == 905 && msg == 1) {
            *reinterpret_cast<int*>(wParam) = 1;
            return 1;
        }
        if (id == 905 && msg == 2 && wParam == 1) {
            *reinterpret_cast<COLORREF*>(lParam) = colour;
            return 1;
        }
        return 0;
    }
    std::atomic<int> trayClicks{0};
    std::atomic<COLORREF> colour{0x405060};
};

// An alert's own handler: hears everything the system object dispatches (on the UI thread), and
// notes the messages of its own controls that arrive on a foreign thread.
class AlertHandler : public CDuiHandler {
public:
    AlertHandler() : builder_(GetCurrentThreadId()) {}
    LRESULT OnDuiMessage(UINT, CString name, UINT, WPARAM, LPARAM) override {
        if (name.Left(6) == L"storm.") {
            NoteThread(builder_);
        }
        return 0;
    }

private:
    DWORD builder_;
};

struct StormCounts {
    std::atomic<int> dialogs{0};
    std::atomic<int> partsMissing{0};   // a sub-file refused as including itself
    std::atomic<int> tabsMissing{0};
    std::atomic<int> popupsStuck{0};
};

// One thread's share of the storm: alerts made, shown to nobody, given a popup and deleted.
void RunAlerts(int count, StormCounts& counts) {
    for (int i = 0; i < count; ++i) {
        CDlgBase* alert = DuiSystem::CreateDuiDialog(kAlertXml, nullptr, L"dlg_storm", TRUE);
        if (alert == nullptr) {
            continue;
        }
        AlertHandler* handler = new AlertHandler;
        DuiSystem::RegisterHandler(alert, handler);
        alert->CreateHidden();
        ++counts.dialogs;
        if (alert->FindControl(L"part.probe") == nullptr) {
            ++counts.partsMissing;
        }
        auto* tabs = dynamic_cast<CDuiTabCtrl*>(alert->FindControl(L"storm.tabs"));
        if (tabs == nullptr || tabs->GetItemIndex(L"t.one") < 0) {
            ++counts.tabsMissing;
        }
        OpenAndClosePopup(alert->GetSafeHwnd());
        if (!WaitForOwnPopups(kBound)) {
            ++counts.popupsStuck;
        }
        DuiSystem::Instance()->RemoveHandler(handler);
        DuiSystem::Instance()->RemoveDuiDialog(alert);
    }
}

class ThreadStorm : public testing::Test {
protected:
    void SetUp() override {
        AttachCompoundLayer();
        skin_.WriteFile(L"xml\\resource.xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                        "<res type=\"xml\" name=\"storm_part\" file=\"xml\\storm_part.xml\"/>"
                        "<res type=\"xml\" name=\"storm_tabs\" file=\"xml\\storm_tabs.xml\"/></root>");
        // Files that take a while to load: another thread is likely to load the same file meanwhile.
        std::string part = "<?xml version=\"1.0\"?><div><probe name=\"part.probe\" pos=\"0,0,10,10\"/>";
        std::string tabs = "<?xml version=\"1.0\"?><tabctrl>";
        for (int i = 0; i < 24; ++i) {
            part += "<probe pos=\"0,0,5,5\"/>";
            tabs += "<tab title=\"" + std::to_string(i) + "\"/>";
        }
        skin_.WriteFile(L"xml\\storm_part.xml", part + "</div>");
        skin_.WriteFile(L"xml\\storm_tabs.xml", tabs + "<tab name=\"t.one\" title=\"one\"/></tabctrl>");
        scope_.reset(new SystemScope(skin_.Path()));
        (**scope_).RegisterControlFactory(NewFactory<ProbeControl, ProbeTag>());
        main_ = DuiSystem::CreateDuiDialog(kMainXml, nullptr, L"dlg_main", TRUE);
        ASSERT_NE(main_, nullptr);
        handler_ = new MainHandler;
        DuiSystem::RegisterHandler(main_, handler_);
        ASSERT_TRUE(main_->CreateHidden());
        g_foreignCalls = 0;
    }

    void TearDown() override { scope_.reset(); }

    ScratchDir skin_;
    std::unique_ptr<SystemScope> scope_;
    CDlgBase* main_ = nullptr;
    MainHandler* handler_ = nullptr;   // the system object owns it
};

TEST_F(ThreadStorm, AlertsOnOtherThreadsWhileTheUiThreadClicksLooksUpRepaintsAndOpensPopups) {
    const int perWorker = DialogsPerWorker();
    StormCounts counts;
    std::atomic<int> running{kWorkers};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            RunAlerts(perWorker, counts);
            --running;
        });
    }
    int clicks = 0, rounds = 0, overlaps = 0, foundElsewhere = 0, ownMissed = 0;
    const DWORD start = GetTickCount();
    const DWORD watchdog = kBound + DWORD(perWorker) * 500;   // far beyond any healthy run
    while (running > 0) {
        ASSERT_LT(GetTickCount() - start, watchdog) << "the other threads' alerts never ended";
        ++rounds;
        if ((*scope_)->GetDuiDialogCount() > 1) {
            ++overlaps;   // another thread's alert was listed meanwhile
        }
        main_->SendMessage(CDlgBase::WM_DUI_TRAYICON, 0, WM_LBUTTONDOWN);
        ++clicks;
        foundElsewhere += DuiSystem::GetControl(L"dlg_storm", L"storm.text") != nullptr;
        foundElsewhere += handler_->GetControl(kWorkerOnlyId) != nullptr;
        foundElsewhere += DuiSystem::GetControl(main_, kTrayId) != nullptr;
        ownMissed += DuiSystem::GetControl(L"dlg_main", L"ui.probe") == nullptr;
        if (rounds % 4 == 0) {
            handler_->colour = rounds % 8 == 0 ? 0x405060 : 0x605040;
            DuiSystem::ResetAllWindowsBkSkin();
        }
        OpenAndClosePopup(main_->GetSafeHwnd());
        ServeMessages();
        Sleep(0);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_TRUE(PumpUntil([&] { return handler_->trayClicks == clicks; }, kBound))
        << handler_->trayClicks << " of " << clicks << " tray clicks reached the handler";
    EXPECT_TRUE(WaitForOwnPopups(kBound)) << t_livePopups << " popups of this thread left";
    EXPECT_EQ(counts.popupsStuck, 0) << "another thread's closed popup was not deleted on its thread";
    std::printf("[robust] thread storm: alerts %d, UI rounds %d (%d beside an alert), tray clicks %d\n",
                int(counts.dialogs), rounds, overlaps, clicks);
    EXPECT_EQ(counts.dialogs, kWorkers * perWorker);
    EXPECT_GT(overlaps, 0) << "the UI thread never worked beside another thread's alert";
    EXPECT_EQ(g_foreignCalls, 0) << "a control, popup or handler was reached from a foreign thread";
    EXPECT_EQ(foundElsewhere, 0) << "a lookup found another thread's control";
    EXPECT_EQ(ownMissed, 0) << "a lookup by dialog name missed this thread's own dialog";
    EXPECT_EQ(counts.partsMissing, 0) << "a sub-file was refused as including itself";
    EXPECT_EQ(counts.tabsMissing, 0) << "a tab file was refused as including itself";
    EXPECT_EQ((*scope_)->GetDuiDialogCount(), 1);
}

}  // namespace

// A handler that hears one slow message: it is still running through it when the end comes.
class SlowHandler : public CDuiHandler {
public:
    ~SlowHandler() override {
        if (running) {
            ++deletedWhileRunning;
        }
    }
    LRESULT OnDuiMessage(UINT, CString name, UINT, WPARAM, LPARAM) override {
        if (name == L"slow") {
            running = true;
            Sleep(2500);   // longer than any fixed wait of the end would be
            running = false;
        }
        return 0;
    }
    std::atomic<bool> running{false};
    static std::atomic<int> deletedWhileRunning;
};
std::atomic<int> SlowHandler::deletedWhileRunning{0};

// Tells when its alert is up.
class StartedHandler : public CDuiHandler {
public:
    void OnInit() override { started = true; }
    std::atomic<bool> started{false};
};

// The toolkit is released while another thread's alert runs modally (its thread then takes its
// time to remove it) and while another thread's dispatch still runs through a handler: the end
// asks the alert to end, waits until its own thread deleted it, waits for the dispatch, and only
// then deletes handlers and dialogs.
TEST_F(ThreadStorm, TheEndWaitsForAnotherThreadsAlertAndDispatch) {
    SlowHandler* slow = new SlowHandler;   // the system object owns it
    (*scope_)->AddHandler(slow);
    std::atomic<int> ended{-1};
    std::atomic<bool> removed{false};
    StartedHandler* alertHandler = new StartedHandler;
    std::thread alertThread([&] {
        CDlgBase* alert = DuiSystem::CreateDuiDialog(kAlertXml, nullptr, L"dlg_storm", TRUE);
        if (alert == nullptr) {
            delete alertHandler;
            return;
        }
        DuiSystem::RegisterHandler(alert, alertHandler);
        ended = int(alert->DoModal());
        Sleep(300);   // a thread that is slow to come back after its alert
        DuiSystem* system = DuiSystem::Instance();
        system->RemoveHandler(alertHandler);
        system->RemoveDuiDialog(alert);
        removed = true;
    });
    std::thread dispatchThread([&] { (*scope_)->DispatchToHandlers(1, L"slow", 0, 0, 0); });
    ASSERT_TRUE(PumpUntil([&] { return alertHandler->started && slow->running; }, kBound));

    scope_.reset();
    EXPECT_TRUE(removed) << "the end went on before the alert's thread removed it";
    EXPECT_EQ(ended, IDCANCEL) << "the alert was asked to end as its cancel does";
    EXPECT_EQ(SlowHandler::deletedWhileRunning, 0) << "a handler was deleted while a dispatch ran through it";
    EXPECT_EQ(g_foreignCalls, 0) << "the alert's controls were deleted on a foreign thread";
    alertThread.join();
    dispatchThread.join();
}

// Another thread removes its alert while a dispatch of that thread runs (as the alert's own handler
// would, inside one of its window messages), and that dispatch takes its time to return: the alert
// is deleted only then, and the end waits for that deletion, not only for the alert's leaving the
// list.
TEST_F(ThreadStorm, TheEndWaitsForAnAlertDeletedWhenItsThreadsDispatchReturns) {
    std::atomic<bool> removed{false};
    std::thread alertThread([&] {
        g_watchedThread = GetCurrentThreadId();
        CDlgBase* alert = DuiSystem::CreateDuiDialog(kAlertXml, nullptr, L"dlg_storm", TRUE);
        if (alert == nullptr) {
            removed = true;
            return;
        }
        alert->CreateHidden();
        DispatchScope dispatch;
        DuiSystem::Instance()->RemoveDuiDialog(alert);
        removed = true;
        Sleep(300);   // longer than the end would take without waiting
    });
    EXPECT_TRUE(PumpUntil([&] { return removed.load(); }, kBound));
    EXPECT_GT(g_watchedProbes, 0) << "the alert waits for its thread's dispatch to return";

    scope_.reset();
    EXPECT_EQ(g_watchedProbes, 0) << "the end went on before the alert's thread deleted it";
    EXPECT_EQ(g_foreignCalls, 0) << "the alert's controls were deleted on a foreign thread";
    alertThread.join();
    g_watchedThread = 0;
}

// The end called from a handler on this thread (inside one of its window messages) after that
// handler removed one of this thread's dialogs: that dialog can only be deleted once the handler
// returns, after the end, so the end goes on without it, and it is deleted when the handler
// returns.
TEST_F(ThreadStorm, TheEndFromAHandlerGoesOnPastADialogThatHandlerRemoved) {
    CDlgBase* own = DuiSystem::CreateDuiDialog(kAlertXml, nullptr, L"dlg_own", TRUE);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->CreateHidden());
    DuiObjectRef<CDlgBase> alive(own);
    {
        DispatchScope handler;
        DuiSystem::Instance()->RemoveDuiDialog(own);
        {
            HangGuard guard(kBound, "the end waited for a dialog its own caller removed");
            scope_.reset();
        }
        EXPECT_NE(alive.Get(), nullptr) << "the dialog was deleted under its handler's feet";
    }
    EXPECT_EQ(alive.Get(), nullptr) << "the dialog was never deleted";
}

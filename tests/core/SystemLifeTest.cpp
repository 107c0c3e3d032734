// The system object's start and release: threads, the last log line, what release deletes and
// in which order, and that nothing rebuilds the toolkit afterwards.
#include "CoreTestKit.h"

#include "window/DlgBase.h"
#include "core/DuiHandler.h"

#include <gtest/gtest.h>

namespace {

using zt::test::AnyLineContains;
using zt::test::ReadUtf8Lines;
using zt::test::ScratchDir;
using zt::test::SystemScope;
using zt::test::ThreadCountOfThisProcess;

// Each case writes this resource file into its scratch directory. It names the log file life.log,
// so the log case can read the log back from that directory. It also sets a log level and a log
// file size.
const char kResource[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
    "<res type=\"cfg\" name=\"logfile\" value=\"life.log\"/>"
    "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>"
    "<res type=\"cfg\" name=\"logFileSize\" value=\"1024\"/></root>";

// These are the marker lines the log case counts. Each start of the system writes one start line
// and each release writes one end line, and the last line of the log must hold the end marker.
const wchar_t kStart[] = L"------------------RadIrurar Start-------------------";
const wchar_t kEnd[] = L"------------------RadIrurar End-------------------";

// Records, in one shared journal, what reaches it and when it is deleted.
class JournalHandler : public CDuiHandler {
public:
    // The journal is held by reference, so it must outlive the handler. Every case that uses it
    // declares the journal before the system scope, so the system, and the handlers it deletes, go
    // first.
    JournalHandler(std::vector<std::wstring>& journal, std::wstring label)
        : journal_(journal), label_(std::move(label)) {}
    // The deletion line is how the release case sees when the system deletes its handlers, and in
    // which order.
    ~JournalHandler() override { journal_.push_back(label_ + L" deleted"); }

    // Each message becomes one line: "label got id name msg". An empty name leaves two spaces
    // between id and msg, as in the expected "main got 100  0".
    LRESULT OnDuiMessage(UINT id, CString name, UINT msg, WPARAM, LPARAM) override {
        journal_.push_back(label_ + L" got " + std::to_wstring(id) + L" " + name.GetString() +
                           L" " + std::to_wstring(msg));
        return 1;
    }

private:
    std::vector<std::wstring>& journal_;
    std::wstring label_;
};

// A dialog (no window) that records in the journal when it is deleted.
class JournalDialog : public CDlgBase {
public:
    // The dialog is built on whatever default template the system holds at that moment. No window
    // is made; only its deletion is written to the journal.
    JournalDialog(std::vector<std::wstring>& journal, std::wstring label)
        : CDlgBase(DuiSystem::GetDefaultDialogTemplate()), journal_(journal), label_(std::move(label)) {}
    ~JournalDialog() override { journal_.push_back(label_ + L" deleted"); }

private:
    std::vector<std::wstring>& journal_;
    std::wstring label_;
};

// This is a type 1 task that records which thread Run executes on and the status that OnComplete
// is given.
class JournalTask : public RadIrurar::IBaseTask {
public:
    JournalTask(std::vector<std::wstring>& journal, BOOL onUIThread)
        : IBaseTask(1), journal_(journal) {
        SetUIThreadTask(onUIThread);
    }
    // uiThread_ is captured when the task is constructed on the case's own thread. So "ui" means
    // Run executed on the thread that made the task, which in the UI case is also the thread that
    // owns the first dialog.
    BOOL Run(TaskQueue*) override {
        journal_.push_back(L"ran on " + std::wstring(GetCurrentThreadId() == uiThread_ ? L"ui" : L"other"));
        return TRUE;
    }
    // The status is journaled as a number. The release case expects 2 for a task dropped unrun,
    // and the UI case expects 3 after a run.
    void OnComplete(TaskQueue*, int status) override {
        journal_.push_back(L"completed " + std::to_wstring(status));
    }

private:
    std::vector<std::wstring>& journal_;
    DWORD uiThread_ = GetCurrentThreadId();
};

TEST(SystemLife, FiftyStartsAndReleasesLeaveNoThreadAndEndTheLog) {
    ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml", kResource);
    { SystemScope warmUp(dir.Path(), L"xml\\resource.xml"); }   // one-time start-up of the system's own
    // The thread count is taken after the warm-up, so threads that the first start of the process
    // leaves behind are not counted against the loop.
    int before = ThreadCountOfThisProcess();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 50; ++i) {
        SystemScope system(dir.Path(), L"xml\\resource.xml");
        // Each start must have its worker running, so that each release has a thread to stop.
        ASSERT_TRUE(system->GetTaskQueue().IsThreadRunning());
    }
    // Having fewer threads than before is accepted; only growth fails.
    EXPECT_LE(ThreadCountOfThisProcess(), before);
    std::vector<std::wstring> lines = ReadUtf8Lines(dir.Path() + L"life.log");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::wstring::npos, lines.back().find(kEnd));
    int starts = 0;
    int ends = 0;
    for (const std::wstring& line : lines) {
        starts += line.find(kStart) != std::wstring::npos;
        ends += line.find(kEnd) != std::wstring::npos;
    }
    // 51 is the warm-up start plus the fifty starts in the loop, and each one must be matched by
    // exactly one end line.
    EXPECT_EQ(51, starts);
    EXPECT_EQ(51, ends);
    // The last line must begin with "DEBUG " at position 0, so the end marker is written with that
    // prefix.
    EXPECT_EQ(0u, lines.back().find(L"DEBUG "));
}

TEST(SystemLife, InstanceAfterReleaseIsNull) {
    ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml", kResource);
    { SystemScope system(dir.Path(), L"xml\\resource.xml"); EXPECT_EQ(&*system, DuiSystem::Instance()); }
    // IsCreated is asked both before and after Instance(), which shows that asking for the
    // instance does not build the system again.
    EXPECT_FALSE(DuiSystem::IsCreated());
    EXPECT_EQ(nullptr, DuiSystem::Instance());
    EXPECT_FALSE(DuiSystem::IsCreated());
    DuiSystem::Release();   // nothing to release: no effect
}

// The default template is process-wide: each case runs in a process of its own.
TEST(SystemLife, TheFirstTemplateIdADialogIsMadeFromBecomesTheDefault) {
    if (DuiSystem::GetDefaultDialogTemplate() != 0) {
        GTEST_SKIP() << "needs a process where no dialog template was chosen yet";
    }
    ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml", kResource);
    // The root path is set before the system is made, because the resource path is relative to it.
    // It is cleared at the end so that later cases in this process do not inherit it.
    DuiSystem::SetRootPath(dir.Path().c_str());
    // The system is built directly here rather than through SystemScope, and the pointer is not
    // kept. It is released at the end through DuiSystem::Release.
    new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", 11160, 0);
    LPCWSTR xml = L"<?xml version=\"1.0\"?><dlg/>";
    CDlgBase* first = DuiSystem::CreateDuiDialog(xml, nullptr, L"", TRUE, 0, FALSE);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, DuiSystem::GetDefaultDialogTemplate()) << "nothing chosen, nothing adopted";
    // Trace: the first call passed 0, and the default stayed 0. This call passes 102, the first
    // nonzero id, so 102 becomes the default. The later 103 does not replace it, and the fourth
    // dialog, passing 0, receives 102.
    CDlgBase* second = DuiSystem::CreateDuiDialog(xml, nullptr, L"", TRUE, 102, FALSE);
    CDlgBase* third = DuiSystem::CreateDuiDialog(xml, nullptr, L"", TRUE, 103, FALSE);
    CDlgBase* fourth = DuiSystem::CreateDuiDialog(xml, nullptr, L"", TRUE, 0, FALSE);
    EXPECT_EQ(102u, DuiSystem::GetDefaultDialogTemplate());
    EXPECT_EQ(103u, third->GetIDTemplate());
    EXPECT_EQ(102u, fourth->GetIDTemplate()) << "a dialog without an id of its own takes the default";
    // All dialogs are deleted before Release, so the release does not meet them.
    for (CDlgBase* dialog : {first, second, third, fourth}) {
        delete dialog;
    }
    DuiSystem::Release();
    DuiSystem::SetRootPath(L"");
}

TEST(SystemLife, ReleaseDropsQueuedTasksThenDeletesHandlersThenDialogs) {
    ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml", kResource);
    std::vector<std::wstring> journal;
    {
        SystemScope system(dir.Path(), L"xml\\resource.xml");
        // Listed in another order than their kinds are deleted in.
        system->AddDuiDialog(new JournalDialog(journal, L"dialog one"));
        system->AddHandler(new JournalHandler(journal, L"first"));
        system->AddDuiDialog(new JournalDialog(journal, L"dialog two"));
        system->AddHandler(new JournalHandler(journal, L"second"));
        // A task queued without waking the worker stays queued until the release drops it.
        JournalTask* task = new JournalTask(journal, FALSE);
        // The task is added without Signal, so the worker stays asleep and the release must drop
        // the task unrun, which gives "completed 2" as the first journal line.
        system->GetTaskQueue().AddTaskLocked(task);
    }
    std::vector<std::wstring> expected = {L"completed 2", L"first deleted", L"second deleted",
                                          L"dialog one deleted", L"dialog two deleted"};
    EXPECT_EQ(expected, journal);
}

TEST(SystemLife, UiTasksRunOnTheFirstDialogsThread) {
    ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml", kResource);
    std::vector<std::wstring> journal;
    SystemScope system(dir.Path(), L"xml\\resource.xml");
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg name=\"dlg_first\"/>", nullptr, L"", FALSE);
    ASSERT_NE(nullptr, dialog);
    ASSERT_NE(nullptr, dialog->GetSafeHwnd());
    EXPECT_EQ(dialog, system->GetDuiDialog(L"dlg_first"));
    TaskQueue& queue = system->GetTaskQueue();
    // This task is marked for the UI thread and is woken by Signal. The worker hands it to the
    // first dialog's thread, which here is the case's own thread.
    queue.AddTaskLocked(new JournalTask(journal, TRUE));
    queue.Signal();
    DWORD start = GetTickCount();
    // The case's thread owns the dialog, so it must pump its own messages for the handed-over task
    // to run. It waits up to five seconds for both lines.
    while (journal.size() < 2 && GetTickCount() - start < 5000) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
    std::vector<std::wstring> expected = {L"ran on ui", L"completed 3"};
    EXPECT_EQ(expected, journal);
}

TEST(SystemLife, HandOverReachesHandlersOnlyFromTheSameApplication) {
    // The shared memory is one for the whole session: the tests that write it take turns.
    HANDLE turn = CreateMutexW(nullptr, FALSE, L"Local\\ZTHandOverTests");
    WaitForSingleObject(turn, 60000);
    // TurnEnd releases and closes the mutex on every way out of the case, including an ASSERT that
    // returns early.
    struct TurnEnd {
        HANDLE turn;
        ~TurnEnd() { ReleaseMutex(turn); CloseHandle(turn); }
    } turnEnd{turn};
    ScratchDir dir;
    // The appMutex value "HandOverTest" is the key that the broadcasts below must name to reach
    // this system.
    dir.WriteFile(L"xml\\resource.xml",
                  "<?xml version=\"1.0\"?><root><res type=\"cfg\" name=\"appMutex\" value=\"HandOverTest\"/></root>");
    std::vector<std::wstring> journal;
    SystemScope system(dir.Path(), L"xml\\resource.xml");
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, L"", FALSE);
    ASSERT_NE(nullptr, dialog);
    system->AddHandler(new JournalHandler(journal, L"main"));
    // The offer reaches this thread's own window too, and is handled at once; a hand-over that
    // no copy takes is a failure, after a few seconds of offering it.
    EXPECT_FALSE(system->BroadcastToInstances(0, 11160, 1, L"OtherKey", L"prog.exe -ball 0"));
    // Only the broadcast with both 11160 and the key from the resource reaches the handler. A
    // different key, or a different number, leaves the journal empty.
    EXPECT_FALSE(system->BroadcastToInstances(0, 4242, 1, L"HandOverTest", L"prog.exe -ball 0"));
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(system->BroadcastToInstances(0, 11160, 1, L"HandOverTest", L"prog.exe -ball 0"));
    std::vector<std::wstring> expected = {L"main got 100  0"};
    EXPECT_EQ(expected, journal);
    // A 10240-character command line makes the hand-over fail as well.
    EXPECT_FALSE(system->BroadcastToInstances(0, 11160, 1, L"HandOverTest",
                                              CString(L'x', 10240)));
}

}  // namespace

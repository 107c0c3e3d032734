// The task queue and its worker: priority order, the stop with tasks still queued, tasks handed
// to the first dialog's thread (and only the one in flight), and the queued action texts.
#include "CoreTestKit.h"

#include "window/DlgBase.h"
#include "control/ControlBase.h"
#include "control/DuiActionTask.h"
#include "core/DuiHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

using zt::test::PumpFor;
using zt::test::PumpUntil;
using zt::test::ScratchDir;
using zt::test::SystemScope;

// The resource only names the log file, tasks.log, inside the scratch directory.
const char kResource[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
    "<res type=\"cfg\" name=\"logfile\" value=\"tasks.log\"/></root>";

// A plain colour, so that the dialog does not ask the handlers for a saved background.
const wchar_t kEmptyDialog[] = L"<?xml version=\"1.0\"?><dlg crbk=\"F0F0F0\"/>";

// What the tasks did, in order, from any thread.
class Journal {
public:
    // Lines can be added from the worker, from a dialog's thread and from the case's thread at the
    // same time, so every access takes the mutex.
    void Add(const std::wstring& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }
    // This returns a copy made under the lock, so the caller can read it after the lock is gone.
    std::vector<std::wstring> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Size copies the whole journal each time. PumpUntil polls it on short journals.
    size_t Size() { return Lines().size(); }

private:
    std::mutex mutex_;
    std::vector<std::wstring> lines_;
};

// This is a type 7 task with a default priority of 0x10000. It journals its run (with the thread
// id), its completion status and its deletion, so each stage can be seen in order.
class LabelTask : public RadIrurar::IBaseTask {
public:
    LabelTask(Journal& journal, std::wstring label, ULONG priority = 0x10000, BOOL onUIThread = FALSE)
        : IBaseTask(7), journal_(journal), label_(std::move(label)) {
        SetPriority(priority);
        SetUIThreadTask(onUIThread);
    }
    // "released" appears when the last reference goes. The cases expect it after "completed".
    ~LabelTask() override { journal_.Add(label_ + L" released"); }

    BOOL Run(TaskQueue*) override {
        journal_.Add(label_ + L" ran on " + std::to_wstring(GetCurrentThreadId()));
        return TRUE;
    }
    void OnComplete(TaskQueue*, int status) override {
        journal_.Add(label_ + L" completed " + std::to_wstring(status));
    }

private:
    Journal& journal_;
    std::wstring label_;
};

// Only the label before " ran on " is kept. This lets the run order be compared without thread ids
// or the completed and released lines.
std::vector<std::wstring> RunLabels(const std::vector<std::wstring>& lines) {
    std::vector<std::wstring> labels;
    for (const std::wstring& line : lines) {
        size_t ran = line.find(L" ran on ");
        if (ran != std::wstring::npos) {
            labels.push_back(line.substr(0, ran));
        }
    }
    return labels;
}

// A smaller priority runs first, and equal priorities run in the order they were added. In the
// second case, c (1) runs first, then b and d (both 2) in the order added, then a (3). The third
// case expects b, then 0x80000000, then 0xFFFFFFFF, which is the order an unsigned comparison of
// ULONG gives.
TEST(TaskQueue, RunsSmallerPrioritiesFirstAndEqualOnesInQueueOrder) {
    struct Case {
        std::vector<std::pair<std::wstring, ULONG>> added;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {{{L"a", 0x10000}, {L"b", 5}, {L"c", 0x10000}}, {L"b", L"a", L"c"}},
        {{{L"a", 3}, {L"b", 2}, {L"c", 1}, {L"d", 2}}, {L"c", L"b", L"d", L"a"}},
        {{{L"a", 0xFFFFFFFF}, {L"b", 0}, {L"c", 0x80000000}}, {L"b", L"c", L"a"}},
    };
    for (const Case& test : cases) {
        Journal journal;
        TaskQueue queue;
        LONG lastId = 0;
        // Queued before the worker exists: nothing runs until it is started and woken.
        for (const auto& entry : test.added) {
            // Ids grow with each task added.
            LONG id = queue.AddTaskLocked(new LabelTask(journal, entry.first, entry.second));
            EXPECT_GT(id, lastId);
            lastId = id;
        }
        // A null task is answered with id 0.
        EXPECT_EQ(0, queue.AddTaskLocked(nullptr));
        // StartThread succeeds only once; a second call on a running queue returns FALSE.
        ASSERT_TRUE(queue.StartThread(THREAD_PRIORITY_NORMAL));
        EXPECT_FALSE(queue.StartThread(THREAD_PRIORITY_NORMAL));
        EXPECT_TRUE(queue.Signal());
        // Each task writes three lines: ran, completed and released.
        size_t expectedLines = test.added.size() * 3;
        ASSERT_TRUE(PumpUntil([&] { return journal.Size() >= expectedLines; }));
        EXPECT_EQ(test.expected, RunLabels(journal.Lines()));
        // The worker is stopped in each pass before the queue goes out of scope.
        EXPECT_TRUE(queue.StopThread(INFINITE));
    }
}

TEST(TaskQueue, StopDropsQueuedTasksWithStatusTwoAndReleasesThem) {
    Journal journal;
    TaskQueue queue;
    ASSERT_TRUE(queue.StartThread(THREAD_PRIORITY_NORMAL));
    // Not signalled: the worker sleeps, the tasks wait.
    queue.AddTaskLocked(new LabelTask(journal, L"x"));
    // y has priority 1, which is smaller than x's default 0x10000, so the stop drops y first.
    queue.AddTaskLocked(new LabelTask(journal, L"y", 1));
    EXPECT_EQ(2, queue.GetTaskCount());
    EXPECT_TRUE(queue.StopThread(INFINITE));
    EXPECT_FALSE(queue.IsThreadRunning());
    EXPECT_EQ(0, queue.GetTaskCount());
    // Each dropped task is completed with 2 and then released, one task after the other, in
    // priority order.
    std::vector<std::wstring> expected = {L"y completed 2", L"y released", L"x completed 2", L"x released"};
    EXPECT_EQ(expected, journal.Lines());
    // Stopping a queue that is already stopped returns FALSE.
    EXPECT_FALSE(queue.StopThread(INFINITE));
}

TEST(TaskQueue, RemoveByTypeDropsOnlyThatType) {
    Journal journal;
    TaskQueue queue;
    queue.AddTaskLocked(new LabelTask(journal, L"keep"));
    // The action task has a null object. It writes nothing to the journal, so only the label
    // task's lines appear.
    queue.AddTaskLocked(new CDuiActionTask(nullptr, 1, L"c", 2, 0, 0, L""));
    queue.RemoveTasksByType(CDuiActionTask::TASK_TYPE);
    EXPECT_EQ(1, queue.GetTaskCount());
    // ClearTasks drops what is left with status 2 and releases it, just as the stop does.
    queue.ClearTasks();
    std::vector<std::wstring> expected = {L"keep completed 2", L"keep released"};
    EXPECT_EQ(expected, journal.Lines());
}

// A task that counts its drops and releases.
class CountedTask : public RadIrurar::IBaseTask {
public:
    CountedTask(LONG type, std::atomic<int>& dropped, std::atomic<int>& released)
        : IBaseTask(type), dropped_(dropped), released_(released) {}
    ~CountedTask() override { ++released_; }
    // Only completions with STATUS_DROPPED are counted. The destructor counts releases, so
    // comparing the two shows that each task was dropped once and freed once.
    void OnComplete(TaskQueue*, int status) override { dropped_ += status == STATUS_DROPPED ? 1 : 0; }

private:
    std::atomic<int>& dropped_;
    std::atomic<int>& released_;
};

// Removing one type while another thread adds tasks: every task of that type is dropped and
// released once, the others stay queued. A race that loses a task is rare, so the walk over the
// tasks is also asked, at every task it looks at, whether it holds the queue's lock.
TEST(TaskQueue, RemovingATypeWhileAnotherThreadAddsLosesAndRepeatsNothing) {
    const int kEach = 5000;
    std::atomic<int> dropped{0}, released{0};
    std::atomic<bool> adding{true};
    TaskQueue queue;
    // This checks that HoldsLock tells the calling thread's ownership correctly before the probe
    // relies on it.
    ASSERT_FALSE(queue.HoldsLock());
    queue.Lock();
    ASSERT_TRUE(queue.HoldsLock());
    queue.Unlock();
    int looked = 0, unguarded = 0;
    // The probe runs on the removing thread at each task the walk looks at, so plain ints are
    // enough. A count in unguarded means a task was looked at without the queue's lock.
    queue.SetRemoveWalkProbe([&] {
        ++looked;
        unguarded += queue.HoldsLock() ? 0 : 1;
    });
    std::thread adder([&] {
        for (int i = 0; i < kEach; ++i) {
            queue.AddTaskLocked(new CountedTask(1, dropped, released));
            queue.AddTaskLocked(new CountedTask(2, dropped, released));
        }
        adding = false;
    });
    // Removals of type 1 race with the adder's pushes of both types until the adder finishes.
    while (adding) {
        queue.RemoveTasksByType(1);
    }
    adder.join();
    // One more walk after the join catches type 1 tasks that were added after the last removal in
    // the loop.
    queue.RemoveTasksByType(1);
    EXPECT_GE(looked, kEach) << "the last walk looks at every task left";
    EXPECT_EQ(unguarded, 0) << "tasks looked at without the queue's lock";
    EXPECT_EQ(dropped.load(), kEach);
    EXPECT_EQ(released.load(), kEach);
    // Exactly the 5000 type 2 tasks must remain: none was lost and none was dropped.
    EXPECT_EQ(queue.GetTaskCount(), kEach);
    queue.ClearTasks();
    // ClearTasks frees the remaining 5000, which brings the released count to 10000.
    EXPECT_EQ(released.load(), 2 * kEach);
}

// Records the toolkit messages that reach it and the thread they arrive on.
class RecordingHandler : public CDuiHandler {
public:
    explicit RecordingHandler(Journal& journal) : journal_(journal) {}
    // Each line reads "id name msg wParam on thread". Returning 0 lets other handlers see the
    // message too.
    LRESULT OnDuiMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM) override {
        journal_.Add(std::to_wstring(id) + L" " + name.GetString() + L" " + std::to_wstring(msg) +
                     L" " + std::to_wstring(wParam) + L" on " + std::to_wstring(GetCurrentThreadId()));
        return 0;
    }

private:
    Journal& journal_;
};

// Each case gets a fresh directory and a started system. dir_ is declared before system_, so the
// directory outlives the system, and the system is built only after the resource file has been
// written.
class TaskSystemTest : public ::testing::Test {
protected:
    TaskSystemTest() {
        dir_.WriteFile(L"xml\\resource.xml", kResource);
        system_.reset(new SystemScope(dir_.Path(), L"xml\\resource.xml"));
    }

    ScratchDir dir_;
    std::unique_ptr<SystemScope> system_;
    Journal journal_;
};

// The first dialog lives on a thread of its own; queued work must run there.
TEST_F(TaskSystemTest, QueuedEventsRunOnTheFirstDialogsThread) {
    (*system_)->AddHandler(new RecordingHandler(journal_));
    std::atomic<DWORD> uiThread(0);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The first dialog is made on this thread. The thread pumps messages until done is set, or
    // until five seconds pass with no input.
    std::thread ui([&] {
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(kEmptyDialog, nullptr, L"dlg_main", FALSE);
        uiThread = GetCurrentThreadId();
        // WAIT_OBJECT_0 + 1 means messages are waiting. The event or a timeout ends the loop.
        while (MsgWaitForMultipleObjects(1, &done, FALSE, 5000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&msg);
            }
        }
        (*system_)->RemoveDuiDialog(dialog);
    });
    // The ui thread's id must be known before the work is queued, because the expected lines
    // contain it.
    ASSERT_TRUE(PumpUntil([&] { return uiThread != 0; }));
    // This queues an action with id 42, message 2 and wParam 7, and no object. The handler's line
    // must show the ui thread.
    DuiSystem::QueueActionTask(42, 2, 7, 0, L"button.queued", L"", nullptr);
    (*system_)->GetTaskQueue().AddTaskLocked(new LabelTask(journal_, L"ui", 0x10000, TRUE));
    (*system_)->GetTaskQueue().Signal();
    // Four lines are expected: the handler's line, then the ui task's ran, completed and released
    // lines.
    bool finished = PumpUntil([&] { return journal_.Size() >= 4; });
    // done is set before the result is checked, so the ui thread ends even on failure. It is
    // joined before the handle is closed.
    SetEvent(done);
    ui.join();
    CloseHandle(done);
    ASSERT_TRUE(finished);
    std::wstring on = std::to_wstring(uiThread.load());
    std::vector<std::wstring> expected = {L"42 button.queued 2 7 on " + on, L"ui ran on " + on,
                                          L"ui completed 3", L"ui released"};
    EXPECT_EQ(expected, journal_.Lines());
}

TEST_F(TaskSystemTest, UiTasksWithoutADialogAreDroppedUnrun) {
    (*system_)->GetTaskQueue().AddTaskLocked(new LabelTask(journal_, L"lost", 0x10000, TRUE));
    (*system_)->GetTaskQueue().Signal();
    // No dialog exists, so the UI task is released with neither a run line nor a completion line.
    ASSERT_TRUE(PumpUntil([&] { return journal_.Size() >= 1; }));
    std::vector<std::wstring> expected = {L"lost released"};
    EXPECT_EQ(expected, journal_.Lines());
}

// Sends itself again while it runs, as a forger replaying the message would.
class ReplayingTask : public RadIrurar::IBaseTask {
public:
    ReplayingTask(HWND window, std::atomic<int>& runs, std::atomic<LRESULT>& replayAnswer)
        : IBaseTask(7), window_(window), runs_(runs), replayAnswer_(replayAnswer) {
        SetUIThreadTask(TRUE);
    }
    // runs_ is counted before the message is sent, so if the replay ran the task again, runs_
    // would reach 2.
    BOOL Run(TaskQueue* queue) override {
        ++runs_;
        // The replay uses the same message and parameters that a genuine hand-over of this task in
        // flight would use.
        replayAnswer_ = SendMessageW(window_, CDlgBase::WM_DUI_RUNTASK, WPARAM(this), LPARAM(queue));
        return TRUE;
    }

private:
    HWND window_;
    std::atomic<int>& runs_;
    std::atomic<LRESULT>& replayAnswer_;
};

TEST_F(TaskSystemTest, ForgedRunTaskMessagesAreIgnored) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(kEmptyDialog, nullptr, L"", FALSE);
    ASSERT_NE(nullptr, dialog);
    HWND window = dialog->GetSafeHwnd();
    TaskQueue& queue = (*system_)->GetTaskQueue();
    // The idle task is never queued. The extra reference keeps it alive through every forged
    // message until the Release below.
    LabelTask* idle = new LabelTask(journal_, L"idle");
    idle->AddRef();
    // This queue is never started and holds no tasks.
    TaskQueue stranger;
    const struct {
        WPARAM task;
        LPARAM queue;
    } forged[] = {
        {WPARAM(0x1234), LPARAM(0x5678)},                       // wild pointers
        {WPARAM(idle), LPARAM(0x5678)},                         // a real task, no queue
        {WPARAM(idle), LPARAM(&queue)},                         // real, but not in flight
        {WPARAM(idle), LPARAM(&stranger)},                      // another queue
        {WPARAM(0), LPARAM(&queue)},
        {WPARAM(idle), LPARAM(0)},
    };
    for (const auto& message : forged) {
        // Each pair is sent, and must be answered with 0, and is also posted. The posted ones are
        // handled during PumpFor.
        EXPECT_EQ(0, SendMessageW(window, CDlgBase::WM_DUI_RUNTASK, message.task, message.queue));
        PostMessageW(window, CDlgBase::WM_DUI_RUNTASK, message.task, message.queue);
    }
    PumpFor(50);
    // An empty journal means the idle task neither ran, completed nor was released.
    EXPECT_TRUE(journal_.Lines().empty());
    idle->Release();

    // The task in flight runs once, even when its message comes twice.
    std::atomic<int> runs(0);
    std::atomic<LRESULT> replayAnswer(-1);
    queue.AddTaskLocked(new ReplayingTask(window, runs, replayAnswer));
    queue.Signal();
    // replayAnswer starts at -1 and changes only when the send inside Run returns.
    ASSERT_TRUE(PumpUntil([&] { return replayAnswer != -1; }));
    EXPECT_EQ(1, runs.load());
    EXPECT_EQ(0, replayAnswer.load());
}

TEST_F(TaskSystemTest, ActionTextsActOnTheNamedDialogOnlyOnMessageTwo) {
    CDlgBase* target = DuiSystem::CreateDuiDialog(kEmptyDialog, nullptr, L"dlg_target", FALSE);
    ASSERT_NE(nullptr, target);
    const struct {
        LPCWSTR action;
        UINT msg;
        bool visibleBefore;
        bool visibleAfter;
    } cases[] = {
        {L"show-window:dlg_target", 1, false, false},
        {L"show-window:dlg_target", 2, false, true},
        {L"show-window:", 2, false, false},
        {L" show-window:dlg_target", 2, false, false},   // a prefix counts only at the start
        {L"close-window:dlg_nothing", 2, true, true},
        {L"close-window:dlg_target", 1, true, true},
        {L"close-window:dlg_target", 2, true, false},
        {L"popup:dlg_target", 2, true, true},
    };
    int index = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << "case " << index++);
        // Visibility is set before each case, so only the action can change it.
        target->ShowWindow(test.visibleBefore ? SW_SHOW : SW_HIDE);
        // Only message 2 with a prefix at the very start and an existing dialog name changes
        // visibility. A close targets only the named dialog, and "popup:" leaves it as it is.
        DuiSystem::QueueActionTask(5, test.msg, 0, 0, L"button.act", test.action, nullptr);
        (*system_)->GetTaskQueue().AddTaskLocked(new LabelTask(journal_, L"mark", 0x10000, TRUE));
        (*system_)->GetTaskQueue().Signal();
        // The mark task is queued after the action with the same priority, so it runs after the
        // action. Its three lines show that the action's turn has passed.
        size_t before = journal_.Size();
        ASSERT_TRUE(PumpUntil([&] { return journal_.Size() >= before + 3; }));
        PumpFor(20);   // the posted end-dialog message
        EXPECT_EQ(test.visibleAfter, bool(target->IsWindowVisible()));
    }
}

TEST_F(TaskSystemTest, PendingTasksForgetADialogThatGoes) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(kEmptyDialog, nullptr, L"dlg_gone", FALSE);
    CDlgBase* other = DuiSystem::CreateDuiDialog(kEmptyDialog, nullptr, L"dlg_other", FALSE);
    TaskQueue& queue = (*system_)->GetTaskQueue();
    // Both tasks are queued with a dialog as their object; only the first dialog is removed below.
    CDuiActionTask* fromDialog = new CDuiActionTask(dialog, 1, L"a", 2, 0, 0, L"dlg:dlg_x");
    CDuiActionTask* fromOther = new CDuiActionTask(other, 1, L"b", 2, 0, 0, L"dlg:dlg_x");
    // The extra references keep both tasks readable after ClearTasks drops them.
    fromDialog->AddRef();
    fromOther->AddRef();
    queue.AddTaskLocked(fromDialog);   // not signalled: they stay queued
    queue.AddTaskLocked(fromOther);
    (*system_)->RemoveDuiDialog(dialog);
    // The tasks' state is read while holding the queue's lock.
    queue.Lock();
    EXPECT_EQ(nullptr, fromDialog->GetQueuingObject());
    EXPECT_TRUE(fromDialog->IsOrphaned());
    EXPECT_EQ(other, fromOther->GetQueuingObject());
    EXPECT_FALSE(fromOther->IsOrphaned());
    queue.Unlock();
    queue.ClearTasks();
    fromDialog->Release();
    fromOther->Release();
}

// A list, grid, tree or tab control queues its link's action with its parent as the object, and a
// control with "taskmsg" its message with its dialog: the task dies with the object and with the
// control that reported it, and runs as nothing (no dialog shown, no handler told).
TEST_F(TaskSystemTest, PendingTasksDieWithTheControlThatReportedThemAndWithTheirObject) {
    (*system_)->AddHandler(new RecordingHandler(journal_));
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg crbk=\"F0F0F0\"><body><div name=\"outer\" pos=\"0,0,100,100\">"
        L"<div name=\"panel\" pos=\"0,0,100,100\"><rect name=\"sender\" pos=\"0,0,10,10\"/></div></div>"
        L"<rect name=\"kept\" pos=\"0,0,10,10\"/></body></dlg>",
        nullptr, L"dlg_main", FALSE);
    CDlgBase* target = DuiSystem::CreateDuiDialog(kEmptyDialog, nullptr, L"dlg_target", FALSE);
    ASSERT_TRUE(dialog != nullptr && target != nullptr);
    target->ShowWindow(SW_HIDE);
    CControlBase* outer = dialog->FindControl(L"outer");
    CControlBase* panel = dialog->FindControl(L"panel");
    CControlBase* sender = dialog->FindControl(L"sender");
    CControlBase* kept = dialog->FindControl(L"kept");
    ASSERT_TRUE(outer != nullptr && panel != nullptr && sender != nullptr && kept != nullptr);
    UINT id = kept->GetID();
    // Object and sender differ by task. senderGoes: object panel, sender `sender`, with an action
    // that would show dlg_target. objectGoes: object panel, sender kept. bothStay: object dialog,
    // sender kept.
    CDuiActionTask* senderGoes = new CDuiActionTask(panel, id, L"kept", 2, 6, 0, L"show-window:dlg_target", sender);
    CDuiActionTask* objectGoes = new CDuiActionTask(panel, id, L"kept", 2, 7, 0, L"", kept);
    CDuiActionTask* bothStay = new CDuiActionTask(dialog, id, L"kept", 2, 8, 0, L"", kept);
    TaskQueue& queue = (*system_)->GetTaskQueue();
    for (CDuiActionTask* task : {senderGoes, objectGoes, bothStay}) {
        task->AddRef();
        queue.AddTaskLocked(task);   // not signalled: they stay queued
    }
    // The mark is queued last at the default priority. Its "released" line shows that the three
    // tasks before it have had their turn.
    queue.AddTaskLocked(new LabelTask(journal_, L"mark", 0x10000, TRUE));

    // Removing sender orphans senderGoes. Removing panel, the object of the first two tasks,
    // orphans objectGoes as well, while bothStay keeps both of its parties.
    panel->RemoveControl(sender);
    outer->RemoveControl(panel);
    queue.Lock();
    EXPECT_TRUE(senderGoes->IsOrphaned());
    EXPECT_TRUE(objectGoes->IsOrphaned());
    EXPECT_FALSE(bothStay->IsOrphaned());
    queue.Unlock();
    queue.Signal();
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<std::wstring> lines = journal_.Lines();
        return std::find(lines.begin(), lines.end(), L"mark released") != lines.end();
    }));
    EXPECT_FALSE(target->IsWindowVisible()) << "the action of a task whose sender went did not run";
    std::vector<std::wstring> told;
    for (const std::wstring& line : journal_.Lines()) {
        if (line.find(L" kept 2 ") != std::wstring::npos) {
            told.push_back(line.substr(0, line.find(L" on ")));
        }
    }
    // Only wParam 8, from bothStay, may reach the handler.
    std::vector<std::wstring> expected = {std::to_wstring(id) + L" kept 2 8"};
    EXPECT_EQ(expected, told) << "only the task whose object and sender live reaches the handlers";
    for (CDuiActionTask* task : {senderGoes, objectGoes, bothStay}) {
        task->Release();
    }
}

// The task in flight runs on the UI thread with its object in hand: a thread that deletes the
// object meanwhile waits in the deletion until the task has run.
class BlockingHandler : public CDuiHandler {
public:
    explicit BlockingHandler(CDuiObject& object) : object_(object) {}
    // On the first message, a thread starts forgetting the object. This handler keeps the task in
    // flight for 200 ms, so returned_ is still false at the end only if the forgetting waits for
    // the task.
    LRESULT OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM) override {
        // Later messages return at once and start no second thread.
        if (deleter_.joinable()) {
            return 0;
        }
        deleter_ = std::thread([this] {
            entered_ = true;
            DuiSystem::ForgetTaskObject(&object_);   // what the object's destructor does first
            returned_ = true;
        });
        // The 200 ms count only once the deleting thread has begun.
        PumpUntil([this] { return entered_.load(); });
        PumpFor(200);
        returnedWhileRunning_ = returned_.load();
        return 0;
    }
    void Join() {
        if (deleter_.joinable()) {
            deleter_.join();
        }
    }

    CDuiObject& object_;
    std::thread deleter_;
    std::atomic<bool> entered_{false};
    std::atomic<bool> returned_{false};
    // This starts as true, so the case fails if the handler never ran.
    bool returnedWhileRunning_ = true;
};

TEST_F(TaskSystemTest, AnObjectDeletedOnAnotherThreadWaitsForTheTaskThatRunsWithIt) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(kEmptyDialog, nullptr, L"dlg_main", FALSE);
    ASSERT_NE(dialog, nullptr);
    // The object lives on the stack. The queued task carries its address, and the deleting thread
    // forgets it.
    CDuiObject object;
    BlockingHandler* handler = new BlockingHandler(object);
    (*system_)->AddHandler(handler);
    DuiSystem::QueueActionTask(4321, 2, 0, 0, L"nothing", L"", &object);
    ASSERT_TRUE(PumpUntil([&] { return handler->entered_.load(); }));
    // Once the handler returns, the task is done and the forgetting may finish.
    ASSERT_TRUE(PumpUntil([&] { return handler->returned_.load(); }));
    // The deleting thread is joined before the object goes out of scope.
    handler->Join();
    EXPECT_FALSE(handler->returnedWhileRunning_) << "the deleting thread went on while the task ran";
}

}  // namespace

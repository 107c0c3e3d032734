// The task queue and its worker thread.
#include "core/TaskQueue.h"

#include "core/DuiLock.h"
#include "core/DuiSystem.h"
#include "core/SentMessageWait.h"

#include <process.h>

#include <algorithm>
#include <vector>

namespace RadIrurar {

BOOL IBaseTask::Run(TaskQueue*) {
    return FALSE;
}

void IBaseTask::OnComplete(TaskQueue*, int) {}

BOOL IBaseTask::ForgetObject(const void*) {
    return FALSE;
}

// The reference the queue holds comes from AddTask. RunTask or DropTasks gives it back, and the
// last Release deletes the task.
LONG IBaseTask::Release() {
    LONG count = InterlockedDecrement(&refCount_);
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

}  // namespace RadIrurar

using RadIrurar::IBaseTask;

namespace {

// Every queue that exists, so that a pointer from a window message can be checked without
// following it.
DuiLock& QueuesLock() {
    static DuiLock lock;
    return lock;
}

std::vector<TaskQueue*>& LiveQueues() {
    static std::vector<TaskQueue*> queues;
    return queues;
}

}  // namespace

// The wake event auto-resets and starts unset. inFlightDone_ is manual-reset and starts set,
// because no task is in flight yet.
TaskQueue::TaskQueue()
    : wakeEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      inFlightDone_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
    InitializeCriticalSection(&lock_);
    DuiLockGuard guard(QueuesLock());
    LiveQueues().push_back(this);
}

TaskQueue::~TaskQueue() {
    // The worker stops before the queue leaves the live list, so no send of this queue can still
    // be claimed afterwards.
    StopThread(INFINITE);
    {
        DuiLockGuard guard(QueuesLock());
        auto& queues = LiveQueues();
        queues.erase(std::remove(queues.begin(), queues.end(), this), queues.end());
    }
    // Whatever is still queued here was never started: its nodes go, the tasks are not released.
    tasks_.clear();
    CloseHandle(inFlightDone_);
    CloseHandle(wakeEvent_);
    DeleteCriticalSection(&lock_);
}

LONG TaskQueue::AddTask(IBaseTask* task) {
    if (task == nullptr) {
        return 0;
    }
    task->AddRef();
    // nextId_ is not atomic, so this relies on the caller holding the lock. Ids start at 1 and
    // StopThread resets them.
    task->SetID(nextId_++);
    // Behind every task of smaller or equal priority: equal priorities keep their order.
    auto position = tasks_.end();
    // Walks from the back and stops at the first task whose priority is not greater. With 1,2,2,5
    // queued, a new 2 lands before the 5, giving 1,2,2,2,5. PopTask takes the front, so lower
    // values run first.
    while (position != tasks_.begin() && (*std::prev(position))->GetPriority() > task->GetPriority()) {
        --position;
    }
    tasks_.insert(position, task);
    return task->GetID();
}

LONG TaskQueue::AddTaskLocked(IBaseTask* task) {
    Lock();
    LONG id = AddTask(task);
    Unlock();
    return id;
}

IBaseTask* TaskQueue::PopTask() {
    Lock();
    IBaseTask* task = nullptr;
    if (!tasks_.empty()) {
        task = tasks_.front();
        tasks_.pop_front();
    }
    Unlock();
    return task;
}

void TaskQueue::RemoveTasksByType(LONG type) {
    // Tasks are collected under the lock and dropped after it is released, so OnComplete callbacks
    // never run holding the queue's lock.
    std::list<IBaseTask*> removed;
    Lock();
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        if (removeWalkProbe_) {
            removeWalkProbe_();
        }
        if ((*it)->GetType() == type) {
            removed.push_back(*it);
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
    Unlock();
    DropTasks(removed);
}

void TaskQueue::ClearTasks() {
    std::list<IBaseTask*> removed;
    Lock();
    // Empties the queue in one step while the lock is held.
    removed.swap(tasks_);
    Unlock();
    DropTasks(removed);
}

int TaskQueue::GetTaskCount() {
    Lock();
    int count = int(tasks_.size());
    Unlock();
    return count;
}

void TaskQueue::DropTasks(std::list<IBaseTask*>& tasks) {
    for (IBaseTask* task : tasks) {
        task->OnComplete(this, IBaseTask::STATUS_DROPPED);
        task->Release();
    }
    tasks.clear();
}

BOOL TaskQueue::StartThread(int priority) {
    if (thread_ != nullptr) {
        return FALSE;
    }
    unsigned id = 0;
    // The thread starts suspended, so thread_, threadId_ and the priority are set before the
    // worker runs.
    uintptr_t handle = _beginthreadex(nullptr, 0, WorkerMain, this, CREATE_SUSPENDED, &id);
    if (handle == 0) {
        return FALSE;
    }
    thread_ = reinterpret_cast<HANDLE>(handle);
    threadId_ = id;
    SetThreadPriority(thread_, priority);
    ResumeThread(thread_);
    return TRUE;
}

BOOL TaskQueue::StopThread(DWORD timeout) {
    if (thread_ == nullptr) {
        return FALSE;
    }
    // The worker checks quit_ after each wake and between tasks, so a task already running
    // finishes before the thread ends.
    InterlockedExchange(&quit_, TRUE);
    SetEvent(wakeEvent_);
    if (!WaitServingSentMessages(thread_, timeout)) {
        TerminateThread(thread_, 1);
        WaitForSingleObject(thread_, INFINITE);
    }
    CloseHandle(thread_);
    thread_ = nullptr;
    threadId_ = 0;
    // Drops what was queued after the worker's last task. quit_ is reset afterwards so a later
    // StartThread's worker does not leave at once.
    ClearTasks();
    InterlockedExchange(&quit_, FALSE);
    nextId_ = 1;
    return TRUE;
}

BOOL TaskQueue::Signal() {
    return thread_ != nullptr ? SetEvent(wakeEvent_) : FALSE;
}

unsigned __stdcall TaskQueue::WorkerMain(void* queue) {
    static_cast<TaskQueue*>(queue)->WorkerLoop();
    return 0;
}

void TaskQueue::WorkerLoop() {
    for (;;) {
        // The event wakes the worker once per wake-up; the inner loop empties the queue, so one
        // signal covers several adds.
        WaitForSingleObject(wakeEvent_, INFINITE);
        if (quit_) {
            return;
        }
        while (!quit_) {
            IBaseTask* task = PopTask();
            if (task == nullptr) {
                break;
            }
            RunTask(task);
        }
    }
}

BOOL TaskQueue::ClaimTaskInFlight(const void* task, const void* queue) {
    if (task == nullptr) {
        return FALSE;
    }
    // The destructor leaves the live list under this same lock, so a queue found here cannot be
    // destroyed during the claim.
    DuiLockGuard guard(QueuesLock());
    for (TaskQueue* live : LiveQueues()) {
        if (live == queue) {
            live->Lock();
            // The flag makes a second claim of the same send fail.
            BOOL claimed = live->inFlight_ == task && !live->inFlightClaimed_;
            if (claimed) {
                live->inFlightClaimed_ = TRUE;
                live->inFlightThread_ = GetCurrentThreadId();
            }
            live->Unlock();
            return claimed;
        }
    }
    return FALSE;
}

void TaskQueue::ForgetObject(const void* object) {
    Lock();
    for (IBaseTask* task : tasks_) {
        task->ForgetObject(object);
    }
    // Waits only when the in-flight task named the object, has been claimed, and runs on another
    // thread. An unclaimed task has already forgotten the object and runs as nothing.
    BOOL wait = inFlight_ != nullptr && inFlight_->ForgetObject(object) && inFlightClaimed_ &&
                inFlightThread_ != GetCurrentThreadId();
    Unlock();
    // On the running thread itself the task called into the deletion: it touches the object no
    // more once it returns (and what it removed waits for the end of its dispatch).
    if (wait) {
        WaitServingSentMessages(inFlightDone_, INFINITE);
    }
}

// The worker blocks here until the first dialog's thread has run the task. A stop that comes
// first drops it instead: the stopping thread must not be asked to run more work.
void TaskQueue::SendToUIThread(IBaseTask* task) {
    Lock();
    BOOL stopping = quit_;
    inFlight_ = stopping ? nullptr : task;
    inFlightClaimed_ = FALSE;
    inFlightThread_ = 0;
    if (!stopping) {
        // Unset until the send returns, so ForgetObject callers block on it meanwhile.
        ResetEvent(inFlightDone_);
    }
    Unlock();
    if (stopping) {
        task->OnComplete(this, IBaseTask::STATUS_DROPPED);
        return;
    }
    DuiSystem::SendTaskToMainWindow(task, this);
    Lock();
    // Clearing inFlight_ and setting the event releases any thread waiting in ForgetObject.
    inFlight_ = nullptr;
    SetEvent(inFlightDone_);
    Unlock();
}

void TaskQueue::RunTask(IBaseTask* task) {
    if (task->IsUIThreadTask()) {
        SendToUIThread(task);
    } else {
        BOOL done = task->Run(this);
        // Run's result maps to STATUS_DONE or STATUS_FAILED.
        task->OnComplete(this, done ? IBaseTask::STATUS_DONE : IBaseTask::STATUS_FAILED);
    }
    // Gives back the queue's reference for every task, including one sent to the UI thread or
    // dropped on the way.
    task->Release();
}

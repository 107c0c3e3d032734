// The toolkit's task queue: reference-counted work items ordered by priority, taken by one worker
// thread; a task that asks for the UI thread is sent to the first dialog and runs there.
#pragma once

#include <windows.h>

#include <functional>
#include <iterator>
#include <list>
#include <utility>

class TaskQueue;

namespace RadIrurar {

class IBaseTask {
public:
    enum { STATUS_FAILED = 1, STATUS_DROPPED = 2, STATUS_DONE = 3 };

    explicit IBaseTask(LONG type) : type_(type) {}
    virtual ~IBaseTask() = default;

    virtual BOOL Run(TaskQueue* queue);
    virtual void OnComplete(TaskQueue* queue, int status);
    // Under the queue's lock: an object is being deleted. A task that names it dies with it (it
    // will run as nothing) and answers TRUE. The base names nothing.
    virtual BOOL ForgetObject(const void* object);

    void SetID(LONG id) { id_ = id; }
    LONG GetID() const { return id_; }
    LONG GetType() const { return type_; }
    ULONG GetPriority() const { return priority_; }
    void SetPriority(ULONG priority) { priority_ = priority; }
    BOOL IsUIThreadTask() const { return runOnUIThread_; }
    void SetUIThreadTask(BOOL onUIThread) { runOnUIThread_ = onUIThread; }
    LONG AddRef() { return InterlockedIncrement(&refCount_); }
    LONG Release();

private:
    LONG id_ = 0;
    LONG type_;
    ULONG priority_ = 0x10000;
    BOOL runOnUIThread_ = FALSE;
    LONG refCount_ = 0;
};

}  // namespace RadIrurar

class TaskQueue {
public:
    TaskQueue();
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // The caller holds the lock for AddTask; AddTaskLocked takes it itself.
    LONG AddTask(RadIrurar::IBaseTask* task);
    LONG AddTaskLocked(RadIrurar::IBaseTask* task);
    RadIrurar::IBaseTask* PopTask();
    void RemoveTasksByType(LONG type);
    void ClearTasks();
    int GetTaskCount();

    BOOL StartThread(int priority);
    // Stops the worker, dropping what is still queued. While it waits it serves messages that the
    // worker sends to this thread, so a task on its way to the UI thread cannot block the stop.
    BOOL StopThread(DWORD timeout);
    BOOL IsThreadRunning() const { return thread_ != nullptr; }
    BOOL Signal();
    DWORD GetThreadId() const { return threadId_; }

    // TRUE, once, when the task is the one the worker of that queue is handing to the UI thread
    // right now: the receiver may run it. Neither pointer is followed unless it names a live
    // queue, so a forged message can neither call through a pointer nor run a task twice.
    static BOOL ClaimTaskInFlight(const void* task, const void* queue);

    // An object is being deleted: every task still queued or in flight that names it dies with it.
    // When the task in flight names it and runs on another thread right now, this waits (serving
    // the messages sent to this thread meanwhile) until it has run, so it never uses a freed object.
    void ForgetObject(const void* object);

    void Lock() { EnterCriticalSection(&lock_); }
    void Unlock() { LeaveCriticalSection(&lock_); }
    // Whether the calling thread holds the lock (the owner the critical section records).
    BOOL HoldsLock() const {
        return lock_.OwningThread == reinterpret_cast<HANDLE>(ULONG_PTR(GetCurrentThreadId()));
    }
    // For tests: called for every task RemoveTasksByType looks at, on the thread that removes.
    void SetRemoveWalkProbe(std::function<void()> probe) { removeWalkProbe_ = std::move(probe); }

private:
    static unsigned __stdcall WorkerMain(void* queue);
    void WorkerLoop();
    void RunTask(RadIrurar::IBaseTask* task);
    void SendToUIThread(RadIrurar::IBaseTask* task);
    void DropTasks(std::list<RadIrurar::IBaseTask*>& tasks);

    volatile LONG quit_ = FALSE;
    LONG nextId_ = 1;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HANDLE wakeEvent_;
    std::list<RadIrurar::IBaseTask*> tasks_;
    RadIrurar::IBaseTask* inFlight_ = nullptr;   // the task being sent to the UI thread
    BOOL inFlightClaimed_ = FALSE;               // its receiver has started it
    DWORD inFlightThread_ = 0;                   // the thread that runs it
    HANDLE inFlightDone_;                        // manual reset: set while no task is in flight
    CRITICAL_SECTION lock_;
    std::function<void()> removeWalkProbe_;
};

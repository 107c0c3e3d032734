// A job on a thread of its own, waited for before its owner goes. The wait keeps answering the
// messages other threads send to this thread's windows, so a job that hands work to a window of
// the waiting thread with SendMessage never blocks it.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <functional>

// What starts a worker's thread: the run-time library's _beginthreadex unless a test puts in its
// own (one that fails, say). SetWorkerThreadStarter(nullptr) goes back to the library's.
typedef uintptr_t (*WorkerThreadStarter)(void* security, unsigned stackSize,
                                         unsigned(__stdcall* routine)(void*), void* argument, unsigned flags,
                                         unsigned* id);
void SetWorkerThreadStarter(WorkerThreadStarter starter);

class CWorkerThread {
public:
    CWorkerThread() = default;
    // Waits for a job still running.
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs job on a new thread. FALSE when a job runs already or the thread cannot start.
    BOOL Start(std::function<void()> job);
    // TRUE from Start until the job has returned.
    BOOL IsRunning() const;
    // Waits for the job (if any) and lets the thread go.
    void Join();

private:
    static unsigned __stdcall ThreadMain(void* self);

    std::function<void()> job_;
    HANDLE thread_ = nullptr;
};

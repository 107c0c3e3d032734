// A job on a thread of its own (see WorkerThread.h).
#include "WorkerThread.h"

#include <process.h>

#include <atomic>
#include <cerrno>

#include "core/DuiSystem.h"

namespace {

std::atomic<WorkerThreadStarter> g_starter{nullptr};

}  // namespace

void SetWorkerThreadStarter(WorkerThreadStarter starter) {
    g_starter = starter;
}

CWorkerThread::~CWorkerThread() {
    Join();
}

BOOL CWorkerThread::Start(std::function<void()> job) {
    if (IsRunning()) return FALSE;
    Join();
    job_ = std::move(job);
    unsigned id = 0;
    WorkerThreadStarter starter = g_starter;
    if (starter == nullptr) starter = _beginthreadex;
    thread_ = reinterpret_cast<HANDLE>(starter(nullptr, 0, ThreadMain, this, 0, &id));
    if (thread_ == nullptr) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Start worker thread failed, error %d", errno);
        job_ = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CWorkerThread::IsRunning() const {
    return thread_ != nullptr && WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT;
}

void CWorkerThread::Join() {
    if (thread_ == nullptr) return;
    // Messages sent to this thread's windows are answered while waiting; posted ones stay queued.
    while (MsgWaitForMultipleObjects(1, &thread_, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    CloseHandle(thread_);
    thread_ = nullptr;
    job_ = nullptr;
}

unsigned __stdcall CWorkerThread::ThreadMain(void* self) {
    static_cast<CWorkerThread*>(self)->job_();
    return 0;
}

// The result windows and their threads (see FixBugWindows.h).
#include "FixBugWindows.h"

#include <process.h>

#include "DuiHandlerFixBug.h"
#include "core/DuiSystem.h"
#include "window/DlgBase.h"

namespace {

const DWORD kEndWaitMs = 5000;
const WPARAM kEndCancel = 2;

}  // namespace

// What a new result window's thread is given; the thread deletes it.
struct CFixBugWindows::Start {
    CFixBugWindows* owner;
    int count;
};

CFixBugWindows::~CFixBugWindows() {
    CloseAll();
}

BOOL CFixBugWindows::Open(int count) {
    std::lock_guard<std::mutex> guard(lock_);
    if (closing_) return FALSE;
    ForgetEndedThreads();
    Start* start = new Start{this, count};
    unsigned threadId = 0;
    HANDLE thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, ShowFixBugDialog, start, CREATE_SUSPENDED, &threadId));
    if (!thread) {
        delete start;
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Show scan result %d failed, no thread", count);
        return FALSE;
    }
    entries_.push_back(Entry{thread, DWORD(threadId), nullptr});
    ResumeThread(thread);
    return TRUE;
}

void CFixBugWindows::CloseAll() {
    std::vector<HANDLE> threads;
    {
        std::lock_guard<std::mutex> guard(lock_);
        closing_ = TRUE;
        for (const Entry& entry : entries_) {
            if (entry.window) PostMessageW(entry.window, CDlgBase::WM_DUI_ENDDIALOG, kEndCancel, 0);
            threads.push_back(entry.thread);
        }
    }
    if (!threads.empty() &&
        WaitForMultipleObjects(DWORD(threads.size()), threads.data(), TRUE, kEndWaitMs) == WAIT_TIMEOUT) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"End scan result windows failed, %d still open after %u ms",
                            int(threads.size()), unsigned(kEndWaitMs));
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    ForgetEndedThreads();
}

void CFixBugWindows::Shown(HWND window) {
    std::lock_guard<std::mutex> guard(lock_);
    for (Entry& entry : entries_) {
        if (entry.threadId == GetCurrentThreadId()) entry.window = window;
    }
    // Asked to end before its window stood: it ends as soon as its loop runs.
    if (closing_) PostMessageW(window, CDlgBase::WM_DUI_ENDDIALOG, kEndCancel, 0);
}

void CFixBugWindows::Ending() {
    std::lock_guard<std::mutex> guard(lock_);
    for (Entry& entry : entries_) {
        if (entry.threadId == GetCurrentThreadId()) entry.window = nullptr;
    }
}

// Under lock_.
void CFixBugWindows::ForgetEndedThreads() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (WaitForSingleObject(it->thread, 0) == WAIT_OBJECT_0) {
            CloseHandle(it->thread);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// The result window's thread: the dialog runs modally here and is removed with its handler.
unsigned __stdcall CFixBugWindows::ShowFixBugDialog(void* parameter) {
    Start start = *static_cast<Start*>(parameter);
    delete static_cast<Start*>(parameter);
    CDuiHandlerFixBug* handler = new CDuiHandlerFixBug(start.count, start.owner);
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"dlg_fixbug", nullptr, L"", TRUE, 0, TRUE);
    if (!dialog) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create dialog %s failed", L"dlg_fixbug");
        delete handler;
        return 1;
    }
    DuiSystem::RegisterHandler(dialog, handler, L"", FALSE);
    dialog->DoModal();
    start.owner->Ending();
    DuiSystem* system = DuiSystem::Instance();
    system->RemoveDuiDialog(dialog);
    // A handler no longer listed has been taken by the system object, which deletes it.
    system->RemoveHandler(handler);
    return 0;
}

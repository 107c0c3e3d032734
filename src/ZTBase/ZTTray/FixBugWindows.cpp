// The result windows and their threads (see FixBugWindows.h).
#include "FixBugWindows.h"

#include <process.h>

#include "DuiHandlerFixBug.h"
#include "core/DuiSystem.h"
#include "core/SentMessageWait.h"
#include "window/DlgBase.h"

namespace {

const DWORD kEndPatienceMs = 5000;   // then the log says that the end still waits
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
    // A window's thread uses the toolkit until it ends: the toolkit may not go before it.
    DWORD start = GetTickCount();
    BOOL told = FALSE;
    for (HANDLE thread : threads) {
        while (!WaitServingSentMessages(thread, told ? INFINITE : kEndPatienceMs)) {
            if (GetTickCount() - start >= kEndPatienceMs && !told) {
                DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"End scan result windows waits, %d still open after %u ms",
                                    int(threads.size()), unsigned(kEndPatienceMs));
                told = TRUE;
            }
        }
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
    // The program waits for this thread before the toolkit goes, and the toolkit for the dialog:
    // the handler goes first, the dialog last, and nothing of the toolkit is touched after it.
    if (DuiSystem* system = DuiSystem::Instance()) {
        // A handler no longer listed has been taken by the system object, which deletes it.
        system->RemoveHandler(handler);
        system->RemoveDuiDialog(dialog);
    }
    return 0;
}

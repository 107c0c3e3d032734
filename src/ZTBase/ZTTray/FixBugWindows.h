// The vulnerability scan's result windows ("dlg_fixbug"): each runs modally on a thread of its
// own. They are tracked so that the program can end them all, and wait for their threads, before
// the toolkit goes away.
#pragma once

#include "platform/Platform.h"

#include <mutex>
#include <vector>

class CFixBugWindows {
public:
    CFixBugWindows() = default;
    // Ends the windows that are still open.
    ~CFixBugWindows();
    CFixBugWindows(const CFixBugWindows&) = delete;
    CFixBugWindows& operator=(const CFixBugWindows&) = delete;

    // Opens a result window for count vulnerabilities on a new thread; FALSE once CloseAll ran or
    // when the thread did not start.
    BOOL Open(int count);
    // Ends every window (as its close button does) and waits for their threads, serving the
    // messages they send to this thread. No window opens afterwards. Never from a result
    // window's thread.
    void CloseAll();

    // From a result window's thread: its window is up, or is about to go.
    void Shown(HWND window);
    void Ending();

private:
    struct Entry {
        HANDLE thread;
        DWORD threadId;
        HWND window;  // null until shown and once ending
    };
    struct Start;

    static unsigned __stdcall ShowFixBugDialog(void* start);
    void ForgetEndedThreads();

    std::mutex lock_;
    std::vector<Entry> entries_;  // guarded by lock_
    BOOL closing_ = FALSE;        // guarded by lock_
};

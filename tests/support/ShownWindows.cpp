// The record of shown windows (see ShownWindows.h): a message hook of the thread.
#include "ShownWindows.h"

#include <algorithm>

namespace {

// The list is kept per thread, to match a hook that is installed for the current thread only, and
// the constructor empties it so that each recording starts fresh.
thread_local std::vector<HWND> t_shown;

LRESULT CALLBACK RecordShows(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION) {
        // The WINDOWPOS is read only for WM_WINDOWPOSCHANGING, whose lParam holds one; the order
        // of the || keeps every other message from reaching position->flags.
        const WINDOWPOS* position = reinterpret_cast<const WINDOWPOS*>(message->lParam);
        if ((message->message == WM_SHOWWINDOW && message->wParam) ||
            (message->message == WM_WINDOWPOSCHANGING && (position->flags & SWP_SHOWWINDOW))) {
            t_shown.push_back(message->hwnd);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

ShownWindows::ShownWindows()
{
    t_shown.clear();
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, RecordShows, nullptr, GetCurrentThreadId());
}

ShownWindows::~ShownWindows()
{
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
}

bool ShownWindows::WasShown(HWND window) const
{
    // A window is added once per show it gets, so the count only needs to be above zero.
    return std::count(t_shown.begin(), t_shown.end(), window) > 0;
}

void ShownWindows::Clear()
{
    t_shown.clear();
}

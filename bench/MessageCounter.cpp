// A hook library the benchmark puts into the thread of a program it measures: it counts the
// paint and timer messages that thread handles (the system's and the toolkit's timer ticks), in a shared block named after the process
// ("Local\ZTBenchCounts.<process id>") that the benchmark made and reads.
#include <windows.h>

#include <string>

#include "MessageCounts.h"

namespace {

MessageCounts* Counts() {
    static MessageCounts* counts = [] {
        std::wstring name = MessageCountsName(GetCurrentProcessId());
        HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str());
        return mapping == nullptr ? nullptr
                                  : static_cast<MessageCounts*>(
                                        MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(MessageCounts)));
    }();
    return counts;
}

// The message the toolkit's timer thread posts each tick with, registered by its name.
bool IsToolkitTick(UINT message) {
    static const UINT tick = RegisterWindowMessageW(L"RadIrurar.TimerTick");
    return tick != 0 && message == tick;
}

void Count(UINT message) {
    MessageCounts* counts = Counts();
    if (counts == nullptr) {
        return;
    }
    if (message == WM_PAINT) {
        InterlockedIncrement(&counts->paints);
    } else if (message == WM_TIMER || IsToolkitTick(message)) {
        InterlockedIncrement(&counts->timers);
    }
}

}  // namespace

// Messages taken from the queue (timers, and paints the loop asks for).
extern "C" __declspec(dllexport) LRESULT CALLBACK CountQueued(int code, WPARAM removed, LPARAM lParam) {
    if (code == HC_ACTION && removed == PM_REMOVE) {
        Count(reinterpret_cast<const MSG*>(lParam)->message);
    }
    return CallNextHookEx(nullptr, code, removed, lParam);
}

// Paints sent straight to a window (an update of the window).
extern "C" __declspec(dllexport) LRESULT CALLBACK CountSent(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_PAINT) {
        Count(WM_PAINT);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

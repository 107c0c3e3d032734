// The block the message counter shares with the benchmark: one per measured process.
#pragma once

#include <windows.h>

#include <string>

struct MessageCounts {
    LONG paints;
    LONG timers;
};

inline std::wstring MessageCountsName(DWORD processId) {
    return L"Local\\ZTBenchCounts." + std::to_wstring(processId);
}

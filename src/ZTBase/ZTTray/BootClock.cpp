// The system's boot clock, and the switch that lets a test put in its own (see BootClock.h).
#include "BootClock.h"

#include "HarnessSetting.h"

#include "core/DuiSystem.h"
#include "platform/WideFormat.h"

namespace {

const ULONG kTimeOfDayInformation = 3;  // SYSTEM_TIMEOFDAY_INFORMATION, boot time first

typedef LONG(WINAPI* QuerySystemInformationFn)(ULONG, PVOID, ULONG, PULONG);

class SystemBootClock : public IBootClock {
public:
    // IBootClock:
    DWORD MillisecondsSinceStart() override;
    CString BootStamp() override;
};

// A test harness may fix the time since the start, so that the installed program's score shows
// (or not) whatever the machine's own uptime.
DWORD SystemBootClock::MillisecondsSinceStart() {
    DWORD ms = 0;
    return ReadHarnessSetting(kHarnessUptime, ms) ? ms : GetTickCount();
}

CString SystemBootClock::BootStamp() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto query = ntdll ? reinterpret_cast<QuerySystemInformationFn>(
                             reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")))
                       : nullptr;
    if (!query) return CString();
    unsigned long long buffer[4] = {0, 0, 0, 0};  // 32 bytes
    LONG status = query(kTimeOfDayInformation, buffer, sizeof(buffer), nullptr);
    if (status < 0) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Read boot time failed, status 0x%08X", unsigned(status));
        return CString();
    }
    return CString(FormatWide(L"%I64X", buffer[0]).c_str());
}

SystemBootClock g_systemClock;
IBootClock* g_clock = &g_systemClock;

}  // namespace

IBootClock& CurrentBootClock() {
    return *g_clock;
}

void SetBootClock(IBootClock* clock) {
    g_clock = clock ? clock : &g_systemClock;
}

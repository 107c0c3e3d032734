// The system's memory status and working-set clean-up (see BallMemory.h).
#include "BallMemory.h"

#include <psapi.h>
#include <tlhelp32.h>

#include "core/DuiSystem.h"

namespace {

// What SetProcessWorkingSetSize and EmptyWorkingSet need of a process, and no more.
const DWORD kCleanAccess = PROCESS_QUERY_INFORMATION | PROCESS_SET_QUOTA;

// The debug privilege on an impersonation token of the calling thread: other threads never hold
// it, and it goes with the token when the scope ends.
class DebugPrivilegeScope {
public:
    DebugPrivilegeScope();
    ~DebugPrivilegeScope();
    DebugPrivilegeScope(const DebugPrivilegeScope&) = delete;
    DebugPrivilegeScope& operator=(const DebugPrivilegeScope&) = delete;

private:
    // TRUE only when ImpersonateSelf succeeded; the destructor reverts only in that case, so a
    // failed constructor leaves the thread's identity alone.
    BOOL impersonating_ = FALSE;
};

DebugPrivilegeScope::DebugPrivilegeScope() {
    // The thread gets its own copy of the process token, so enabling the privilege below changes
    // that copy and not the process token.
    impersonating_ = ImpersonateSelf(SecurityImpersonation);
    if (!impersonating_) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Clean memory without %s, impersonation failed, error %u",
                            SE_DEBUG_NAME, unsigned(GetLastError()));
        return;
    }
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, TRUE, &token)) return;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &privileges.Privileges[0].Luid)) {
        // The outcome is not checked: without the privilege, processes the user may not open just
        // fail OpenProcess in EmptyProcess and are skipped.
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    }
    CloseHandle(token);
}

DebugPrivilegeScope::~DebugPrivilegeScope() {
    if (impersonating_) RevertToSelf();
}

void EmptyProcess(DWORD pid) {
    HANDLE process = OpenProcess(kCleanAccess, FALSE, pid);
    if (process == nullptr) return;
    // Passing SIZE_T(-1) as both minimum and maximum asks the system to trim the working set as
    // far as it can; EmptyWorkingSet then removes what pages remain.
    SetProcessWorkingSetSize(process, SIZE_T(-1), SIZE_T(-1));
    EmptyWorkingSet(process);
    CloseHandle(process);
}

class SystemMemory : public IBallMemory {
public:
    // IBallMemory:
    BOOL Read(MemoryReading& reading) override;
    BOOL Clean() override { return CleanMemory(); }
};

BOOL SystemMemory::Read(MemoryReading& reading) {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status)) return FALSE;
    reading.load = UINT(status.dwMemoryLoad);
    reading.available = status.ullAvailPhys;
    return TRUE;
}

SystemMemory g_systemMemory;
// Starts at the system object; SetBallMemory swaps it, and a null argument restores it.
IBallMemory* g_memory = &g_systemMemory;

}  // namespace

IBallMemory& CurrentBallMemory() {
    return *g_memory;
}

void SetBallMemory(IBallMemory* memory) {
    g_memory = memory ? memory : &g_systemMemory;
}

BOOL CleanMemory() {
    // The scope lives until the function returns, so the privilege is dropped on the early return
    // as well.
    DebugPrivilegeScope privilege;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Clean memory failed, no process snapshot, error %u",
                            unsigned(GetLastError()));
        return FALSE;
    }
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    // A process that exits after the snapshot fails to open and is skipped.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        EmptyProcess(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    // TRUE once the list was read, even if no process was emptied.
    return TRUE;
}

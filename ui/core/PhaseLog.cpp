// The start-up's phase marks.
#include "core/PhaseLog.h"

#include <cstdio>
#include <cwchar>

namespace PhaseLog {

namespace {

// The file to mark in, read once; empty when marks are off.
const wchar_t* File() {
    static wchar_t file[MAX_PATH] = L"";
    // The lambda runs once, on the first call, as the initialiser of a function-local static.
    // Later calls reuse the buffer it filled.
    static const bool read = [] {
        DWORD n = GetEnvironmentVariableW(L"ZT_PHASE_LOG", file, MAX_PATH);
        // 0 means the variable is unset or could not be read. A value of MAX_PATH or more is the
        // size a longer name would need, so marks stay off in that case too.
        if (n == 0 || n >= MAX_PATH) {
            file[0] = 0;
        }
        return true;
    }();
    (void)read;
    return file;
}

// Milliseconds since this process was made.
double SinceStart() {
    FILETIME created, ended, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) {
        return -1;
    }
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](const FILETIME& t) { return ULONGLONG(t.dwHighDateTime) << 32 | t.dwLowDateTime; };
    // FILETIME counts 100 ns ticks, so 15,000,000 ticks since creation give 1500.0 ms.
    return double(LONGLONG(ticks(now) - ticks(created))) / 10000.0;
}

}  // namespace

void Mark(LPCWSTR phase) {
    const wchar_t* file = File();
    if (file[0] == 0) {
        return;
    }
    char line[256];
    int length = snprintf(line, sizeof(line), "%.1f %ls\r\n", SinceStart(), phase);
    // With FILE_APPEND_DATA each write lands at the file's end. The file is opened for each mark
    // with shared access, so other processes can append to it too.
    HANDLE handle = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(handle, line, DWORD(length > 0 ? length : 0), &written, nullptr);
    CloseHandle(handle);
}

}  // namespace PhaseLog

// Stand-in for the suite's log library: InitLog names the log file (narrow path) and module;
// Info and Error append a formatted line (code page 936) to it. Every call is also recorded
// beside the library (see CallRecord.h).
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "CallRecord.h"

namespace {

// This library's own module handle, set on process attach and passed to every record call.
HMODULE g_module = nullptr;
// Guards g_logFile, the only state that InitLog and the writers share.
CRITICAL_SECTION g_lock;
// Empty until InitLog accepts a path; while it is empty, Write records each call but writes no
// line.
std::string g_logFile;
const UINT kCodePage = 936;

// Formats into a fixed buffer, so a text is cut at 4095 bytes. When the text does not fit,
// _vsnprintf returns a negative count and the index falls back to the last slot, which then takes
// the terminator. A null format gives an empty text.
std::string FormatV(const char* format, va_list args) {
    if (!format) return std::string();
    char buffer[4096];
    int n = _vsnprintf(buffer, sizeof(buffer) - 1, format, args);
    if (n < 0) n = sizeof(buffer) - 1;
    buffer[n] = 0;
    return buffer;
}

// Creates the folders on the way to a file (narrow path, code page 936).
void MakeFolders(const std::string& file) {
    // The search starts at index 3 to pass a drive root. For C:\logs\app\x.log it makes C:\logs,
    // then C:\logs\app, and never the file name. Failures, such as a folder that already exists,
    // are ignored.
    for (size_t at = file.find('\\', 3); at != std::string::npos; at = file.find('\\', at + 1)) {
        CreateDirectoryA(file.substr(0, at).c_str(), nullptr);
    }
}

void Write(const char* level, const char* module, const std::string& text) {
    // The call is recorded first, so it is recorded even before InitLog or when the file cannot be
    // opened.
    callrecord::Record(
        g_module, level,
        callrecord::Utf8FromCodePage(kCodePage, std::string(module ? module : "") + "|" + text));
    EnterCriticalSection(&g_lock);
    // The path is copied under the lock, so the file is opened without holding it while InitLog
    // may swap the path.
    std::string file = g_logFile;
    LeaveCriticalSection(&g_lock);
    if (file.empty()) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[64];
    _snprintf(stamp, sizeof(stamp) - 1, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay,
              now.wHour, now.wMinute, now.wSecond);
    stamp[sizeof(stamp) - 1] = 0;
    std::string line =
        std::string(stamp) + "[" + level + "] " + (module ? module : "") + ": " + text + "\r\n";
    // Opened per line. OPEN_ALWAYS creates the file on first use, and FILE_APPEND_DATA puts each
    // write at the end. A failed open drops the line.
    HANDLE handle = CreateFileA(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(handle, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(handle);
}

}  // namespace

extern "C" {

__declspec(dllexport) int InitLog(const char* logFile, const char* module, int flags) {
    callrecord::Record(
        g_module, "InitLog",
        callrecord::Utf8FromCodePage(kCodePage, std::string(logFile ? logFile : "") + "|" +
                                                    (module ? module : "") + "|" + std::to_string(flags)));
    // A null or empty path returns 0 and keeps any earlier file; flags are only recorded.
    if (!logFile || !*logFile) return 0;
    MakeFolders(logFile);
    EnterCriticalSection(&g_lock);
    g_logFile = logFile;
    LeaveCriticalSection(&g_lock);
    return 1;
}

__declspec(dllexport) int Info(const char* module, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    Write("Info", module, text);
    return 1;
}

__declspec(dllexport) int Error(const char* module, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    Write("Error", module, text);
    return 1;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        InitializeCriticalSection(&g_lock);
        // All set-up is per process, so thread notifications are switched off.
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        DeleteCriticalSection(&g_lock);
    }
    return TRUE;
}

}  // extern "C"

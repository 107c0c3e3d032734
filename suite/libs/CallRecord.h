// What every stand-in library shares: it appends one line per call to "<library>.calls.txt"
// beside itself (UTF-8), "<tick> <call> <arguments>", where the tick is the system-wide
// performance counter, so tests can see the order of calls across libraries.
#pragma once

#include <windows.h>

#include <string>

namespace callrecord {

inline std::wstring ModuleFile(HMODULE module) {
    wchar_t path[MAX_PATH * 4];
    DWORD len = GetModuleFileNameW(module, path, MAX_PATH * 4);
    if (len == 0 || len >= MAX_PATH * 4) return std::wstring();
    return std::wstring(path, len);
}

inline std::string ToUtf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Narrow text of the given code page as UTF-8.
inline std::string Utf8FromCodePage(UINT codePage, const std::string& text) {
    int n = MultiByteToWideChar(codePage, 0, text.c_str(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.c_str(), int(text.size()), &wide[0], n);
    return ToUtf8(wide);
}

// Appends bytes to a file, retrying while another process holds it.
inline void AppendToFile(const std::wstring& file, const std::string& bytes) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(handle, bytes.data(), DWORD(bytes.size()), &written, nullptr);
            CloseHandle(handle);
            return;
        }
        Sleep(20);
    }
}

// Records one call of the library (module) with its arguments, already in UTF-8.
inline void Record(HMODULE module, const char* call, const std::string& arguments) {
    std::wstring file = ModuleFile(module);
    if (file.size() < 4) return;
    file.replace(file.size() - 4, 4, L".calls.txt");
    LARGE_INTEGER tick;
    QueryPerformanceCounter(&tick);
    std::string line = std::to_string(tick.QuadPart) + " " + call;
    if (!arguments.empty()) line += " " + arguments;
    AppendToFile(file, line + "\r\n");
}

// Records one call of this library; for the libraries built with StandInLibrary.cpp, which
// keeps their module handle.
void RecordCall(const char* call, const std::string& arguments);

}  // namespace callrecord

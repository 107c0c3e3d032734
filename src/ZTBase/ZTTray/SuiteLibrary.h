// The suite's libraries that start-up talks to: the log library "ZeDuv.dll" (InitLog, Info,
// Error; narrow texts in code page 936) and the browser-lock library "ZTBrowerLock.dll"
// (InitialzeBrFunLib, BrLibClear). Both are loaded by full path from the program's folder; when
// one is missing its calls do nothing, and their results are never looked at.
#pragma once

#include <windows.h>

#include <string>

class CSuiteLibrary {
public:
    // The log library, for the module "ZTTray". Info and Error pass the format
    // "[%s(%d)] <text>" with the source file's name and the line number.
    static void InitLog(const char* logFile);
    static void Info(const char* source, int line, LPCWSTR text);
    static void Error(const char* source, int line, LPCWSTR text);
    // An error line whose text has conversions of its own ("%S", "%x"), filled by the log
    // library from the arguments that follow.
    template <typename... Args>
    static void Error(const char* source, int line, LPCWSTR text, Args... args) {
        typedef int(__cdecl * WriteFn)(const char*, const char*, ...);
        auto write = reinterpret_cast<WriteFn>(Entry(L"ZeDuv.dll", "Error"));
        if (write) write(kModule, Format(text).c_str(), source, line, args...);
    }

    // The browser-lock library.
    static void InitialzeBrFunLib(int mode);
    static void BrLibClear();

    // An export of a library beside the program, or null.
    static void* Entry(LPCWSTR library, const char* name);

private:
    static const char kModule[];
    // "[%s(%d)] " and the text, in the suite's code page.
    static std::string Format(LPCWSTR text);
    static void Write(const char* entry, const char* source, int line, LPCWSTR text);
};

// The suite's libraries that start-up talks to: the log library "ZeDuv.dll" (InitLog, Info,
// Error; narrow texts in code page 936) and the browser-lock library "ZTBrowerLock.dll"
// (InitialzeBrFunLib, BrLibClear). Both are loaded by full path from the program's folder; when
// one is missing its calls do nothing, and their results are never looked at.
#pragma once

#include <windows.h>

class CSuiteLibrary {
public:
    // The log library, for the module "ZTTray". Info and Error pass the format
    // "[%s(%d)] <text>" with the source file's name and the line number.
    static void InitLog(const char* logFile);
    static void Info(const char* source, int line, LPCWSTR text);
    static void Error(const char* source, int line, LPCWSTR text);

    // The browser-lock library.
    static void InitialzeBrFunLib(int mode);
    static void BrLibClear();

    // An export of a library beside the program, or null.
    static void* Entry(LPCWSTR library, const char* name);

private:
    static void Write(const char* entry, const char* source, int line, LPCWSTR text);
};

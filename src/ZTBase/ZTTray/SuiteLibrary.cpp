// The suite's log and browser-lock libraries, reached by name at run time (see SuiteLibrary.h).
#include "SuiteLibrary.h"

#include <string>

#include "platform/Platform.h"

#include "SuiteProgram.h"

namespace {

// The code page that log text is converted to before it reaches the suite's log library.
const UINT kSuiteCodePage = 936;

typedef int(__cdecl* InitLogFn)(const char*, const char*, int);
typedef int(__cdecl* WriteFn)(const char*, const char*, ...);
typedef int(__cdecl* BrInitFn)(int);
typedef int(__cdecl* BrClearFn)();

// With length -1 the count includes the terminating zero, so 1 or less means an empty text or a
// failed conversion; for L"ab" n is 3 and the result is cut to 2 bytes.
std::string ToCodePage(UINT codePage, LPCWSTR text) {
    int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(codePage, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(size_t(n - 1));
    return out;
}

}  // namespace

const char CSuiteLibrary::kModule[] = "ZTTray";

// The prefix is a format pattern: the library's write entry fills %s and %d from the source and
// line that Write passes after it.
std::string CSuiteLibrary::Format(LPCWSTR text) {
    return "[%s(%d)] " + ToCodePage(kSuiteCodePage, text);
}

void* CSuiteLibrary::Entry(LPCWSTR library, const char* name) {
    // Loaded once and kept for the whole run; only from the program's own folder.
    CString folder = CSuiteProgram::ProgramFolder();
    if (folder.IsEmpty()) return nullptr;
    CString file = folder + library;
    // A module already in the process is reused; otherwise the altered search path lets the
    // library's own dependencies load from its folder. The answer is null when the folder, the
    // module or the export is missing.
    HMODULE module = GetModuleHandleW(file);
    if (!module) module = LoadLibraryExW(file, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}

void CSuiteLibrary::InitLog(const char* logFile) {
    auto initLog = reinterpret_cast<InitLogFn>(Entry(L"ZeDuv.dll", "InitLog"));
    if (initLog) initLog(logFile, kModule, 0);
}

// Each call looks the export up again by name; a missing library or entry drops the text.
void CSuiteLibrary::Write(const char* entry, const char* source, int line, LPCWSTR text) {
    auto write = reinterpret_cast<WriteFn>(Entry(L"ZeDuv.dll", entry));
    if (!write) return;
    write(kModule, Format(text).c_str(), source, line);
}

void CSuiteLibrary::Info(const char* source, int line, LPCWSTR text) {
    Write("Info", source, line, text);
}

void CSuiteLibrary::Error(const char* source, int line, LPCWSTR text) {
    Write("Error", source, line, text);
}

void CSuiteLibrary::InitialzeBrFunLib(int mode) {
    auto init = reinterpret_cast<BrInitFn>(Entry(L"ZTBrowerLock.dll", "InitialzeBrFunLib"));
    if (init) init(mode);
}

void CSuiteLibrary::BrLibClear() {
    auto clear = reinterpret_cast<BrClearFn>(Entry(L"ZTBrowerLock.dll", "BrLibClear"));
    if (clear) clear();
}

// Starting the suite's programs by full path (see SuiteProgram.h).
#include "SuiteProgram.h"

#include <vector>

#include "core/DuiSystem.h"

namespace {

// The longest path the system knows, in characters.
const DWORD kLongestPath = 32767;

}  // namespace

CString CSuiteProgram::ProgramPath() {
    std::vector<WCHAR> path(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return CString();
        if (n < path.size()) return CString(path.data(), int(n));
        if (path.size() > kLongestPath) return CString();
        path.resize(path.size() * 2);
    }
}

CString CSuiteProgram::ProgramFolder() {
    CString path = ProgramPath();
    return path.Left(path.ReverseFind(L'\\') + 1);
}

BOOL CSuiteProgram::Start(LPCWSTR program, LPCWSTR arguments) {
    CString folder = ProgramFolder();
    if (folder.IsEmpty()) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Start program %s failed, the program's folder is not known",
                            program);
        return FALSE;
    }
    CString file = folder + program;
    CString commandLine = L"\"" + file + L"\"";
    if (arguments && *arguments) commandLine += CString(L" ") + arguments;
    // CreateProcessW may write into the command line.
    std::vector<WCHAR> line(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength() + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(file, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Start program %s failed, error %u", file.GetString(),
                            unsigned(GetLastError()));
        return FALSE;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return TRUE;
}

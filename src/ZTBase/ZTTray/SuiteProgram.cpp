// Starting the suite's programs by full path (see SuiteProgram.h).
#include "SuiteProgram.h"

#include <vector>

#include "core/DuiSystem.h"

CString CSuiteProgram::ProgramFolder() {
    WCHAR path[MAX_PATH] = {0};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return CString();
    CString folder(path);
    return folder.Left(folder.ReverseFind(L'\\') + 1);
}

BOOL CSuiteProgram::Start(LPCWSTR program, LPCWSTR arguments) {
    CString file = ProgramFolder() + program;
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

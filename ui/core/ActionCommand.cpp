// The "link:" and "run:" actions.
#include "core/ActionCommand.h"

#include "core/DuiSystem.h"

#include <shellapi.h>
#include <shlwapi.h>

namespace {

// Takes the prefix off the front of the text when it is there.
bool TakePrefix(CString& text, LPCWSTR prefix) {
    // The comparison is case-sensitive; ParseRunCommand lower-cases its text first, so "Admin@" in
    // a command still matches "admin@".
    int length = lstrlenW(prefix);
    if (text.Left(length) != prefix) {
        return false;
    }
    text = text.Mid(length);
    return true;
}

// The folder of the running program, with its trailing backslash.
CString ExecutableFolder() {
    WCHAR path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // On failure GetModuleFileNameW returns 0, so the folder is empty, no backslash is found and
    // the result is empty.
    CString folder(path, int(length));
    int slash = folder.ReverseFind(L'\\');
    return slash >= 0 ? folder.Left(slash + 1) : CString();
}

}  // namespace

BOOL OpenActionLink(const CString& target) {
    if (target.IsEmpty()) {
        return FALSE;
    }
    HINSTANCE result = ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW answers a value above 32 on success and a lower error code otherwise.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

BOOL ParseRunCommand(const CString& command, RunCommand& run) {
    // The output is reset first, so a FALSE answer leaves nothing from an earlier parse.
    run = RunCommand();
    CString text = command;
    text.MakeLower();
    if (text.IsEmpty()) {
        return FALSE;
    }
    run.elevated = TakePrefix(text, L"admin@");
    int ampersand = text.Find(L'&');
    // Only the first '&' is looked at: in "a&b&" it sits at 1, not at the end, so there is no wait
    // and both '&' stay in the text.
    if (ampersand >= 0 && ampersand == text.GetLength() - 1) {
        text = text.Left(ampersand);
        run.wait = TRUE;
    }
    // The lookup takes the whole text with "admin@" already removed; without a system instance the
    // text becomes empty and the parse answers FALSE below.
    if (text.Find(L".exe") < 0) {
        DuiSystem* system = DuiSystem::Instance();
        text = system != nullptr ? system->GetString(text) : CString();
    }
    // This runs after the string lookup, so a string-table value may itself begin with
    // "{platpath}".
    if (TakePrefix(text, L"{platpath}")) {
        text = DuiSystem::GetRootPath() + text;
    }
    run.program = text;
    // The first bar splits the text: "tool.exe|-q" gives program "tool.exe" and parameters "-q".
    int bar = text.Find(L'|');
    if (bar >= 0) {
        run.program = text.Left(bar);
        run.parameters = text.Mid(bar + 1);
    }
    if (run.program.IsEmpty()) {
        return FALSE;
    }
    if (PathIsRelativeW(run.program)) {
        run.program = ExecutableFolder() + run.program;
    }
    CanonicalizePath(run.program);
    return TRUE;
}

BOOL RunActionCommand(const CString& command) {
    RunCommand run;
    if (!ParseRunCommand(command, run)) {
        return FALSE;
    }
    return RunProgram(run.program, run.parameters, run.elevated, run.wait);
}

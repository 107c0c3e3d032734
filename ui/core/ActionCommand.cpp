// The "link:" and "run:" actions.
#include "ActionCommand.h"

#include "DuiSystem.h"

#include <shellapi.h>

namespace {

// Takes the prefix off the front of the text when it is there.
bool TakePrefix(CString& text, LPCWSTR prefix) {
    int length = lstrlenW(prefix);
    if (text.Left(length) != prefix) {
        return false;
    }
    text = text.Mid(length);
    return true;
}

}  // namespace

BOOL OpenActionLink(const CString& target) {
    if (target.IsEmpty()) {
        return FALSE;
    }
    HINSTANCE result = ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

BOOL RunActionCommand(const CString& command) {
    CString text = command;
    text.MakeLower();
    if (text.IsEmpty()) {
        return FALSE;
    }
    BOOL asAdmin = TakePrefix(text, L"admin@");
    BOOL wait = FALSE;
    int ampersand = text.Find(L'&');
    if (ampersand >= 0 && ampersand == text.GetLength() - 1) {
        text = text.Left(ampersand);
        wait = TRUE;
    }
    if (text.Find(L".exe") < 0) {
        DuiSystem* system = DuiSystem::Instance();
        text = system != nullptr ? system->GetString(text) : CString();
    }
    if (TakePrefix(text, L"{platpath}")) {
        text = DuiSystem::GetRootPath() + text;
    }
    CString program = text;
    CString parameters;
    int bar = text.Find(L'|');
    if (bar >= 0) {
        program = text.Left(bar);
        parameters = text.Mid(bar + 1);
    }
    CanonicalizePath(program);
    return RunProgram(program, parameters, asAdmin, wait);
}

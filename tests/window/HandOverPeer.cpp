// A small toolkit program for the hand-over tests. The first copy keeps a hidden first dialog and
// writes "ready", then every message its handler receives with the handed-over command line, to
// "handover.received.txt" beside it; a later copy hands its own command line over and ends
// (exit code 0 when the running copy took it, 3 when it did not). A first copy started with
// "-late" writes "starting" once it holds the mutex and takes a while before its dialog exists,
// as a program that is still starting does; "-slow" makes its handler answer after the time a
// second copy waits for one window's answer.
#include "window/DlgBase.h"
#include "core/DuiHandler.h"
#include "core/DuiSystem.h"
#include "core/HandOverRecord.h"

#include <cwchar>
#include <fstream>
#include <string>

namespace {

std::wstring ProgramDir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    return dir.substr(0, dir.rfind(L'\\') + 1);
}

void AppendLine(const std::wstring& file, const std::wstring& line) {
    int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), &text[0], size, nullptr, nullptr);
    std::ofstream out(file.c_str(), std::ios::binary | std::ios::app);
    out << text << "\n";
}

class ReceivingHandler : public CDuiHandler {
public:
    ReceivingHandler(const std::wstring& file, bool slow) : file_(file), slow_(slow) {}

    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        const HandOverRecord* record = reinterpret_cast<const HandOverRecord*>(lParam);
        std::wstring data = uID == kHandOverControlId && record != nullptr ? record->data : L"";
        AppendLine(file_, L"id=" + std::to_wstring(uID) + L" name=" + strName.GetString() +
                              L" msg=" + std::to_wstring(uMsg) + L" wParam=" +
                              std::to_wstring(wParam) + L" data=" + data);
        if (slow_) {
            Sleep(600);
        }
        return 0;
    }

private:
    std::wstring file_;
    bool slow_;
};

}  // namespace

int main() {
    std::wstring dir = ProgramDir();
    DuiSystem::SetRootPath((dir + L"fixtures\\skin\\").c_str());
    DuiSystem* system = new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\peer.xml", 21160, 102);
    CString key = system->GetConfig(L"appMutex");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, CString(L"Local\\") + key);
    if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
        BOOL sent = system->BroadcastToInstances(0, 21160, 1, key, GetCommandLineW());
        DuiSystem::Release();
        return sent ? 0 : 3;
    }
    std::wstring received = dir + L"handover.received.txt";
    if (wcsstr(GetCommandLineW(), L" -late") != nullptr) {
        AppendLine(received, L"starting");
        Sleep(1500);
    }
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(
        L"<?xml version=\"1.0\"?><dlg name=\"dlg_main\" width=\"1\" height=\"1\" crbk=\"F0F0F0\"/>",
        nullptr, L"", FALSE);
    if (dialog == nullptr) {
        return 2;
    }
    dialog->ShowWindow(SW_HIDE);
    system->AddHandler(new ReceivingHandler(received, wcsstr(GetCommandLineW(), L" -slow") != nullptr));
    AppendLine(received, L"ready");
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 60000) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    DuiSystem::Release();
    CloseHandle(mutex);
    return 0;
}

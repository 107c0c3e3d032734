// The anchor of the program measures: a Windows program of our own that does only what the tray
// program must at least do to be ready: it makes a hidden dialog, adds a tray icon, loads one
// picture (the file named on its command line) and waits for messages.
//   zt_bench_bare.exe [picture]
// With "-loaded" it also carries what the tray program carries whatever it shows: the system
// libraries it links and the suite's libraries from the install folder, COM, three threads that
// wait (the toolkit's task worker and the two library timers) and two 500 ms multimedia timers
// whose ticks reach its window and do nothing; the measure of Wine's own cost for these.
//   zt_bench_bare.exe -loaded <install folder> <picture>
// Both mark their phases as the tray program does (core/PhaseLog.h).
#include "core/PhaseLog.h"

#include <windows.h>
#include <shellapi.h>
#include <gdiplus.h>
#include <mmsystem.h>

#include <string>

namespace {

const UINT kTick = WM_APP + 2;
const UINT kTickMs = 500;

HWND g_dialog = nullptr;

void CALLBACK PostTick(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    PostMessageW(g_dialog, kTick, 0, 0);
}

DWORD WINAPI WaitForever(LPVOID event) {
    WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
    return 0;
}

// What the tray program carries besides its own work.
void CarryTheTraysLoad(const std::wstring& install) {
    for (const wchar_t* library :
         {L"comctl32.dll", L"winmm.dll", L"msimg32.dll", L"psapi.dll", L"imm32.dll"}) {
        LoadLibraryW(library);
    }
    const wchar_t* defence = sizeof(void*) == 8 ? L"VAZuduzazEva_x64.dll" : L"VAZuduzazEva_x86.dll";
    for (const wchar_t* library : {defence, L"ZTBrowerLock.dll", L"ZTLeak.dll", L"ZeDuv.dll"}) {
        LoadLibraryW((install + L"\\" + library).c_str());
    }
    // Looked up here: the plain anchor links neither.
    typedef HRESULT(WINAPI * CoInitializeFn)(LPVOID);
    typedef MMRESULT(WINAPI * TimeSetEventFn)(UINT, UINT, LPTIMECALLBACK, DWORD_PTR, UINT);
    auto coInitialize = reinterpret_cast<CoInitializeFn>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"ole32.dll"), "CoInitialize")));
    auto timeSetEvent = reinterpret_cast<TimeSetEventFn>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"winmm.dll"), "timeSetEvent")));
    if (coInitialize != nullptr) {
        coInitialize(nullptr);
    }
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    PhaseLog::Mark(L"libraries loaded and COM started");
    for (int i = 0; i < 3; ++i) {
        CloseHandle(CreateThread(nullptr, 0, WaitForever, never, 0, nullptr));
    }
    for (int i = 0; i < 2 && timeSetEvent != nullptr; ++i) {
        timeSetEvent(kTickMs, 1, PostTick, 0, TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    }
    PhaseLog::Mark(L"threads and ticks started");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    PhaseLog::Mark(L"program entered");
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool loaded = argc >= 4 && std::wstring(argv[1]) == L"-loaded";
    std::wstring file = loaded ? argv[3] : (argc >= 2 ? argv[1] : L"");

    g_dialog = CreateWindowExW(WS_EX_TOOLWINDOW, L"#32770", L"bare", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               instance, nullptr);
    PhaseLog::Mark(L"window made");
    NOTIFYICONDATAW icon = {};
    icon.cbSize = sizeof(icon);
    icon.hWnd = g_dialog;
    icon.uID = 1;
    icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    icon.uCallbackMessage = WM_APP + 1;
    icon.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
    lstrcpynW(icon.szTip, L"bare", 64);
    Shell_NotifyIconW(NIM_ADD, &icon);
    PhaseLog::Mark(L"tray icon");

    Gdiplus::GdiplusStartupInput startup;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &startup, nullptr);
    Gdiplus::Bitmap* picture = file.empty() ? nullptr : Gdiplus::Bitmap::FromFile(file.c_str());
    UINT width = picture != nullptr ? picture->GetWidth() : 0;
    PhaseLog::Mark(L"GDI+ started and picture decoded");
    if (loaded) {
        CarryTheTraysLoad(argv[2]);
    }
    LocalFree(argv);
    PhaseLog::Mark(L"main loop");

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    delete picture;
    Gdiplus::GdiplusShutdown(token);
    Shell_NotifyIconW(NIM_DELETE, &icon);
    return int(width > 0 ? 0 : 1);
}

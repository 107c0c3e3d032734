// The anchor of the program measures: a Windows program of our own that does only what the tray
// program must at least do to be ready: it makes a hidden dialog, adds a tray icon, loads one
// picture (the file named on its command line) and waits for messages.
//   zt_bench_bare.exe [picture]
#include <windows.h>
#include <shellapi.h>
#include <gdiplus.h>

#include <algorithm>
#include <string>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    HWND dialog = CreateWindowExW(WS_EX_TOOLWINDOW, L"#32770", L"bare", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, instance, nullptr);
    NOTIFYICONDATAW icon = {};
    icon.cbSize = sizeof(icon);
    icon.hWnd = dialog;
    icon.uID = 1;
    icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    icon.uCallbackMessage = WM_APP + 1;
    icon.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
    lstrcpynW(icon.szTip, L"bare", 64);
    Shell_NotifyIconW(NIM_ADD, &icon);

    Gdiplus::GdiplusStartupInput startup;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &startup, nullptr);
    std::wstring file(commandLine);
    file.erase(std::remove(file.begin(), file.end(), L'"'), file.end());
    Gdiplus::Bitmap* picture = file.empty() ? nullptr : Gdiplus::Bitmap::FromFile(file.c_str());
    UINT width = picture != nullptr ? picture->GetWidth() : 0;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    delete picture;
    Gdiplus::GdiplusShutdown(token);
    Shell_NotifyIconW(NIM_DELETE, &icon);
    return int(width > 0 ? 0 : 1);
}

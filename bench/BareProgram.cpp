// The anchor of the program measures: a Windows program that does nothing but keep a hidden
// window and wait for messages, as the tray program does when nothing happens.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"ZTBenchBare";
    RegisterClassW(&windowClass);
    CreateWindowExW(0, L"ZTBenchBare", L"bare", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    return 0;
}

// A program whose window procedure reads through a null pointer when its window is made: the
// system calls the procedure back from CreateWindow, swallows the fault and goes on, and the
// program ends with 0 as if nothing happened. The fault watch's own test starts it.
#include <windows.h>

namespace {

volatile int* volatile g_nowhere = nullptr;

__attribute__((noinline)) LRESULT FaultingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) return *g_nowhere;
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return FaultingWindowProc(window, message, wParam, lParam);
}

}  // namespace

int main()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.lpszClassName = L"FaultingWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"FaultingWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (window) DestroyWindow(window);
    return 0;
}

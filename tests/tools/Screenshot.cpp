// Saves the screen and every visible top-level window of a process as PNG files, so a person can
// look at what the program shows on a display nobody watches.
//   zt-screenshot <folder> [pid]
#include <windows.h>
#include <gdiplus.h>

#include <string>

#include "PngFile.h"
#include "TestKit.h"
#include "platform/WideFormat.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 2;
    std::wstring folder = argv[1];
    DWORD pid = argc > 2 ? wcstoul(argv[2], nullptr, 10) : 0;
    CreateDirectoryW(folder.c_str(), nullptr);

    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);

    int saved = SavePixelsAsPng(zt::test::CaptureWindow(GetDesktopWindow()), folder + L"\\screen.png") ? 1 : 0;
    zt::test::WindowQuery query;
    query.pid = pid;
    query.visibleOnly = true;
    int index = 0;
    for (HWND window : zt::test::FindWindows(query)) {
        wchar_t className[128] = L"";
        GetClassNameW(window, className, 128);
        std::wstring name = FormatWide(L"%s\\window-%02d-%s.png", folder.c_str(), ++index, className);
        for (auto& c : name.replace(0, folder.size() + 1, L"")) if (c == L'#' || c == L':') c = L'_';
        saved += SavePixelsAsPng(zt::test::CaptureWindow(window), folder + L"\\" + name) ? 1 : 0;
    }
    Gdiplus::GdiplusShutdown(token);
    return saved > 0 ? 0 : 1;
}

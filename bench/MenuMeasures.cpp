// Menus of many entries opened and painted, each under a system object of its own.
#include "MenuMeasures.h"

#include "core/DuiSystem.h"
#include "window/DuiMenu.h"

#include "BenchFigures.h"

namespace bench {

namespace {

// Creates the file or empties an existing one, then writes the bytes as given with no encoding
// added; the XML written here is plain ASCII.
void WriteText(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

// For example, 1000 entries gives root + "xml\menu_1000.xml". The constructor and Open both build
// the name here, so they always agree.
std::wstring MenuFile(const std::wstring& root, int entries) {
    return root + L"xml\\menu_" + std::to_wstring(entries) + L".xml";
}

// Dispatches every message waiting in this thread, then reports whether the window has nothing
// left to paint. When called with null, it only drains the queue, and its answer is ignored.
bool Painted(HWND window) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return !GetUpdateRect(window, nullptr, FALSE);
}

}  // namespace

const int MenuMeasures::kSizes[2] = {1000, 8000};

MenuMeasures::MenuMeasures(const std::wstring& folder) : root_(folder + L"menus\\") {
    CreateDirectoryW(root_.c_str(), nullptr);
    CreateDirectoryW((root_ + L"xml").c_str(), nullptr);
    WriteText(root_ + L"xml\\resource.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root/>\n");
    for (int entries : kSizes) {
        std::string menu = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<menu width=\"160\">\n";
        for (int i = 0; i < entries; ++i) {
            menu += "<item title=\"Entry " + std::to_string(i) + "\"/>\n";
        }
        WriteText(MenuFile(root_, entries), menu + "</menu>\n");
    }
}

double MenuMeasures::Open(int entries) {
    DuiSystem::SetRootPath(root_.c_str());
    new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", 0, 102);
    // Puts the cursor on the screen's top-right pixel, away from the menu opened at (10, 10).
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, 0);
    // The clock starts after the system object is made, so loading the skin is not counted.
    double start = NowMs();
    CDuiMenu* menu = CDuiMenu::Open(nullptr, nullptr, MenuFile(root_, entries).c_str(), CPoint(10, 10));
    double elapsed = 0;
    if (menu != nullptr) {
        HWND window = menu->GetSafeHwnd();
        // Waits up to 10 ms at a time for input, then drains the queue again. This repeats until
        // the menu's window has no update region.
        while (!Painted(window)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        elapsed = NowMs() - start;
        menu->DestroyWindow();
        // Drains the messages that destroying the window produced before the system object is
        // released.
        Painted(nullptr);
    }
    DuiSystem::Release();
    // 0 when the menu did not open.
    return elapsed;
}

}  // namespace bench

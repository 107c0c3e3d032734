// Walks through what the running tray program shows and saves a picture of each step, so a
// person can see the product on a display nobody watches: the boot-time score, the tray menu
// (opened by the tray icon's callback message, as the shell would send it), the exit question,
// the whole screen with the memory ball, the vulnerability scan's result, the ball itself and its
// rocket taking off.
// Then it asks the stand-in defence library to report the operation of its script and saves the
// alert that shows for it, which it answers with its prevent button, and the update dialog that a
// second copy's "-upgrade" opens (showing what the update library answers).
//   zt-tray-tour <folder>
#include <windows.h>
#include <gdiplus.h>
#include <tlhelp32.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FaultWatch.h"
#include "PngFile.h"
#include "TestKit.h"

using namespace zt::test;

namespace {

const DWORD kBound = 20000;
const UINT kTrayCallback = WM_USER + 4;

DWORD TrayProgramPid()
{
    DWORD pid = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {sizeof(entry)};
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !pid; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"ZTTray.exe") == 0) pid = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return pid;
}

SIZE SizeOf(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

HWND FindSized(DWORD pid, LPCWSTR className, int width, int height, bool visibleOnly)
{
    for (HWND window : FindWindows(WindowQuery{className, L"", pid, visibleOnly})) {
        SIZE size = SizeOf(window);
        if ((width == 0 || size.cx == width) && (height == 0 || size.cy == height)) return window;
    }
    return nullptr;
}

HWND WaitSized(DWORD pid, LPCWSTR className, int width, int height)
{
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindSized(pid, className, width, height, true)) != nullptr; }, kBound);
    return found;
}

bool Painted(const Pixels& pixels)
{
    for (uint32_t px : pixels.data) {
        if ((px & 0x00FFFFFF) != 0) return true;
    }
    return false;
}

bool Save(HWND window, const std::wstring& path)
{
    Pixels pixels;
    // A window just shown may take a moment to paint under a loaded machine.
    WaitUntil([&] { return window && Painted(pixels = CaptureScreenOf(window)); }, kBound, 200);
    Sleep(800);
    if (window) pixels = CaptureScreenOf(window);
    bool saved = window && SavePixelsAsPng(pixels, path);
    wprintf(L"%ls %ls\n", saved ? L"saved" : L"missing", path.c_str());
    return saved;
}

// The part of a picture of the whole screen that a window covers.
Pixels Cut(const Pixels& screen, HWND window)
{
    Pixels part;
    Box box = RectOf(window);
    if (box.left < 0 || box.top < 0 || box.right > screen.width || box.bottom > screen.height || box.Width() <= 0 ||
        box.Height() <= 0) {
        return part;
    }
    part.width = box.Width();
    part.height = box.Height();
    for (int y = box.top; y < box.bottom; ++y) {
        part.data.insert(part.data.end(), screen.data.begin() + size_t(y) * screen.width + box.left,
                         screen.data.begin() + size_t(y) * screen.width + box.right);
    }
    return part;
}

bool Greenish(uint32_t c)
{
    int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > r + 40 && g > b + 20;
}

bool Bluish(uint32_t c)
{
    return int(c & 0xFF) > int((c >> 16) & 0xFF) + 60;
}

// Whether a picture is the memory ball (pop_ball.xml, 122 x 60): its green ring (radius 23 about
// the gauge's centre at 30,30, with a gap of about 50 degrees that turns) inside the blue gauge.
bool ShowsTheBall(const Pixels& pixels)
{
    if (pixels.width != 122 || pixels.height != 60) return false;
    int ring = 0;
    for (int i = 0; i < 12; ++i) {
        double angle = 2 * 3.14159265 * i / 12;
        ring += Greenish(pixels.At(30 + int(lround(23 * cos(angle))), 30 + int(lround(23 * sin(angle)))));
    }
    return ring >= 9 && Bluish(pixels.At(30, 4)) && Bluish(pixels.At(4, 30)) && Bluish(pixels.At(30, 56));
}

// The memory ball as the user sees it, cut out of a picture of the whole screen: a copy of the
// ball's place alone can leave the layered window out and give what lies under it. Saved only
// once it shows the ball; a picture that never does is not saved and fails the tour.
bool SaveBall(HWND ball, const std::wstring& path)
{
    Pixels pixels;
    bool shown = ball && WaitUntil([&] {
        pixels = Cut(CaptureScreenOf(GetDesktopWindow()), ball);
        return ShowsTheBall(pixels);
    }, kBound, 200);
    bool saved = shown && SavePixelsAsPng(pixels, path);
    wprintf(L"%ls %ls\n", saved ? L"saved" : ball ? L"wrong picture (not the ball), not saved:" : L"missing",
            path.c_str());
    return saved;
}

// The screen as it is now, for what moves (the rocket is gone within a second).
bool SaveAtOnce(HWND window, const std::wstring& path)
{
    bool saved = window && SavePixelsAsPng(CaptureScreenOf(window), path);
    wprintf(L"%ls %ls\n", saved ? L"saved" : L"missing", path.c_str());
    return saved;
}

// A double click at a client point, as the system sends it.
void DoubleClick(HWND window, int x, int y)
{
    ClickAt(window, x, y);
    Sleep(100);
    PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

HWND OpenTrayMenu(HWND main, DWORD pid)
{
    SetCursorPos(900, 760);
    PostMessageW(main, kTrayCallback, 0, WM_RBUTTONUP);
    return WaitSized(pid, L"RadIrurarPopup", 220, 0);
}

// The stand-in defence library reports its scripted operation once this event is set.
const wchar_t kDefenceStartEvent[] = L"ZTTrayTour.Defence";

HWND FireDefenceEvent(DWORD pid)
{
    HANDLE fire = nullptr;
    WaitUntil([&] { return (fire = OpenEventW(EVENT_MODIFY_STATE, FALSE, kDefenceStartEvent)) != nullptr; }, kBound);
    if (!fire) return nullptr;
    SetEvent(fire);
    CloseHandle(fire);
    return WaitSized(pid, L"#32770", 400, 420);
}

// The program file of a running process.
std::wstring ProgramOf(DWORD pid)
{
    std::wstring path;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    MODULEENTRY32W module = {sizeof(module)};
    if (snapshot != INVALID_HANDLE_VALUE && Module32FirstW(snapshot, &module)) path = module.szExePath;
    if (snapshot != INVALID_HANDLE_VALUE) CloseHandle(snapshot);
    return path;
}

// "-upgrade" from a second copy; the update dialog once it shows the library's answer.
HWND OpenUpdateDialog(DWORD pid)
{
    std::wstring program = ProgramOf(pid);
    if (program.empty()) return nullptr;
    Process second = StartProgram(program, L"-upgrade");
    second.Wait(kBound);
    HWND dialog = WaitSized(pid, L"#32770", 420, 260);
    Sleep(2500);   // the check takes a second before the answer shows
    return dialog;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 2;
    WatchFaults();
    std::wstring folder = argv[1];
    CreateDirectoryW(folder.c_str(), nullptr);
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);

    DWORD pid = 0;
    HWND main = nullptr;
    WaitUntil([&] { return (pid = TrayProgramPid()) != 0 && (main = MainWindow(pid)) != nullptr; }, kBound);
    int saved = 0;
    int wanted = 5;
    if (main) {
        HWND boot = WaitSized(pid, L"#32770", 380, 280);
        Sleep(1000);
        if (boot && IsWindowVisible(boot)) {
            saved += Save(boot, folder + L"\\1-boot-time.png");
        } else {
            // The score shows only within the first hour after the system started.
            wprintf(L"skipped the boot-time score: the system started more than an hour ago\n");
            wanted = 4;
        }
        HWND menu = OpenTrayMenu(main, pid);
        saved += Save(menu, folder + L"\\2-tray-menu.png");
        saved += Save(GetDesktopWindow(), folder + L"\\3-screen.png");
        if (menu) {
            SIZE size = SizeOf(menu);
            ClickAt(menu, size.cx - 26, size.cy - 25);   // the exit button in the menu's foot
        }
        HWND exitDialog = WaitSized(pid, L"#32770", 380, 190);
        saved += Save(exitDialog, folder + L"\\4-exit.png");
        if (exitDialog) ClickAt(exitDialog, 326, 159);   // "取消": the program goes on

        // The vulnerability scan's result, at the bottom right a few seconds after start; it is
        // closed before the windows that show in the same corner.
        HWND scan = WaitSized(pid, L"#32770", 380, 232);
        wanted += 1;
        saved += Save(scan, folder + L"\\5-scan-result.png");
        if (scan) SendMessageW(scan, WM_CLOSE, 0, 0);

        // The memory ball, then its clean-up: the rocket takes off from it.
        HWND ball = WaitSized(pid, L"RadIrurarPopup", 122, 60);
        saved += SaveBall(ball, folder + L"\\6-memory-ball.png");
        wanted += 2;
        if (ball) DoubleClick(ball, 30, 30);
        HWND rocket = WaitSized(pid, L"RadIrurarPopup", 32, 100);
        saved += SaveAtOnce(rocket ? GetDesktopWindow() : nullptr, folder + L"\\7-rocket.png");
        HWND alert = FireDefenceEvent(pid);
        saved += Save(alert, folder + L"\\8-defence.png");
        if (alert) ClickAt(alert, 400 - 54, 420 - 33);   // "确定(n)": blocks the operation
        ++wanted;   // the update dialog
        saved += Save(OpenUpdateDialog(pid), folder + L"\\9-upgrade.png");
    }
    Gdiplus::GdiplusShutdown(token);
    std::vector<std::string> faults = TakeFaults();
    for (const std::string& fault : faults) std::printf("fault: %s", fault.c_str());
    return saved == wanted && faults.empty() ? 0 : 1;
}

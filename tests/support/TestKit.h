// Helpers for tests that use the program as a person would: copies of the install folder,
// programs started under Wine, top-level windows found by class, title or process, their pixels,
// and the files (logs, stub records) the program leaves behind.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zt::test {

// The folder of the test program, ending with a backslash.
std::wstring TestProgramDir();

// A folder copied beside the test program (e.g. L"fixtures\\skin"), ending with a backslash.
std::wstring FixtureDir(const std::wstring& relative);

// The build's install folder (ZTTray.exe, the skin, the stand-ins), as a Windows path.
std::wstring InstallDir();

// A new empty folder under the temporary folder, removed with everything in it when it goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The folder without a final backslash.
    const std::wstring& Dir() const { return dir_; }
    // The folder with a final backslash.
    std::wstring Path() const { return dir_ + L"\\"; }
    std::wstring Path(const std::wstring& relative) const { return dir_ + L"\\" + relative; }
    // Writes a file below the folder, making the folders on its way.
    void WriteFile(const std::wstring& relative, const std::string& bytes) const;

private:
    std::wstring dir_;
};

// A fresh copy of the install folder in a new temporary folder, so a test's logs and records
// start empty. The copy is removed when the object goes.
class InstallCopy {
public:
    InstallCopy();

    const std::wstring& Dir() const { return scratch_.Dir(); }
    std::wstring Path(const std::wstring& relative) const { return scratch_.Path(relative); }

private:
    ScratchDir scratch_;
};

// One copy of the install folder for the whole test program, made when first asked for: for
// cases that run the program's code in their own process over the installed skin, whose log the
// toolkit writes into the skin folder (the install folder itself stays as it was laid out).
const InstallCopy& SharedInstallCopy();

// Gives the copy its own single-instance key (keyPrefix, this process and the time), so that
// copies of other tests never meet it. False when the copy's resource file names no key.
bool UseOwnAppMutex(const InstallCopy& install, const std::string& keyPrefix);

// Ends this process, with a line on its output and error streams, when the guard is still there
// ms after it was made: a hang that blocks the thread that checks a test's own bounds (a lock that
// another thread will never give back, inside the system's window code say) then fails the test
// in bounded time instead of at the test runner's limit. Set it far beyond any healthy run. It
// also writes, for every other thread, the words of its stack that point into the program.
class HangGuard {
public:
    HangGuard(DWORD ms, std::string what);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    static DWORD WINAPI Watch(LPVOID guard);

    DWORD ms_;
    std::string what_;
    HANDLE gone_;
    HANDLE thread_;
};

// A started program; waits for it (bounded) and ends it if still running when the object goes.
class Process {
public:
    Process() = default;
    Process(HANDLE process, DWORD pid) : handle_(process), pid_(pid) {}
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();

    bool Started() const { return handle_ != nullptr; }
    DWORD Pid() const { return pid_; }
    // The exit code, or STILL_ACTIVE when it did not end within the time.
    DWORD Wait(DWORD timeoutMs);
    void Kill();

private:
    HANDLE handle_ = nullptr;
    DWORD pid_ = 0;
};

// Starts `exe` with `args` in the folder that holds it.
Process StartProgram(const std::wstring& exe, const std::wstring& args = L"");

struct WindowQuery {
    std::wstring className;  // empty: any
    std::wstring title;      // empty: any
    DWORD pid = 0;           // 0: any process
    bool visibleOnly = false;
};

// The first top-level window that matches, or null when none shows within the time.
HWND WaitForWindow(const WindowQuery& query, DWORD timeoutMs);
std::vector<HWND> FindWindows(const WindowQuery& query);

// A window's rectangle on the screen.
struct Box {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
Box RectOf(HWND window);
// The first window of the process and class of that size (0: any width or height); null if none.
HWND WindowSized(DWORD pid, LPCWSTR className, int width, int height, bool visibleOnly);
// The installed program's hidden main dialog: the smallest of its dialogs.
HWND MainWindow(DWORD pid);

// The time this thread has run (user and kernel), in milliseconds. Hang guards measure work done
// on the test's own thread with it, so that other work on a loaded machine does not count.
DWORD ThreadCpuMs();
// The process's private memory, in bytes.
long long PrivateBytes();

// Polls `condition` until it holds or the time runs out; gives its last answer.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD stepMs = 50);

// For tests whose toolkit windows live on the test's own thread: handles this thread's messages
// as a dialog's loop does (pre-translation through the window tree first) until the condition
// holds or the time is up; answers the condition. WaitUntil serves the messages the same way.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000);
void PumpFor(DWORD ms);

// Puts the pointer at a screen point and waits (bounded) until the display has reported it there
// for a while, so that a program reading the pointer next gets that point and not one the pointer
// passed before. False when it never settled there. Not while a program holds the pointer (the
// system's move loop does): the display keeps it where it was then.
bool PointerAt(int x, int y);

// The pointer goes to the client point of the window, and the window gets the move posted.
void MoveMouse(HWND window, int x, int y);
// A click there as the system sends it: move, press, release (posted).
void ClickAt(HWND window, int x, int y);

// A window's pixels as 0x00RRGGBB, row by row from the top.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data;
    uint32_t At(int x, int y) const { return data[size_t(y) * width + x]; }
};
Pixels CaptureWindow(HWND window);
// What the screen shows where the window stands, whatever the window could paint of itself.
Pixels CaptureScreenOf(HWND window);
// The colour the display shows at a screen point, or at a client point of a window, as 0x00RRGGBB.
uint32_t ScreenPixel(int x, int y);
uint32_t ClientPixel(HWND window, int x, int y);
// The colour at a client point of a window once it is `expected`, or passes `test`: the window has
// painted and the display shows it (bounded, handling this thread's messages meanwhile). The
// last colour read when it never does.
uint32_t AwaitClientPixel(HWND window, int x, int y, uint32_t expected, DWORD timeoutMs = 5000);
uint32_t AwaitClientPixel(HWND window, int x, int y, const std::function<bool(uint32_t)>& test,
                          DWORD timeoutMs = 5000);
// The colour at a client point once the window has painted everything it was asked to and the
// display no longer changes there: the same colour read over 300 ms (bounded).
uint32_t SettledClientPixel(HWND window, int x, int y);
bool SavePixelsAsBmp(const Pixels& pixels, const std::wstring& path);
// The bytes of a 24-bit BMP file of width × height pixels (0x00RRGGBB, rows from the top).
std::string Bmp24Bytes(int width, int height, const std::vector<uint32_t>& pixels);

// Files.
bool FileExists(const std::wstring& path);
std::string ReadFileBytes(const std::wstring& path);
// The lines of a UTF-8 text file, without line ends.
std::vector<std::string> ReadLines(const std::wstring& path);
// The last `count` lines of a text file, each on a line of its own after a line naming the file:
// to print beside a failure.
std::string LastLines(const std::wstring& path, size_t count);
// Waits until a line of the file contains `text`.
bool WaitForLine(const std::wstring& path, const std::string& text, DWORD timeoutMs);

// What a stub program of the suite recorded: one line of arguments per start.
std::vector<std::string> StubRecord(const InstallCopy& install, const std::wstring& program);

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

} // namespace zt::test

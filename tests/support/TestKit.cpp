// Helpers for end-to-end tests under Wine; see TestKit.h.
#include "TestKit.h"

#include "FaultWatch.h"
#include "platform/Wnd.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zt::test {

namespace {

// StartProgram tries CreateProcessW up to this many times, 100 ms apart, unless the file or path
// is missing.
constexpr int kStartAttempts = 3;

// Puts L"Z:" in front and turns each slash into a backslash, so "/opt/zt" becomes L"Z:\opt\zt",
// under Wine's usual mapping of Z: to the Unix root.
std::wstring UnixToWindowsPath(const std::string& unixPath)
{
    std::wstring out = L"Z:";
    // Each byte is widened on its own, with no UTF-8 decoding.
    for (char c : unixPath) out += (c == '/') ? L'\\' : wchar_t(static_cast<unsigned char>(c));
    return out;
}

// Makes the target folder, ignoring whether it already exists, then copies each entry and
// overwrites files that are already there; false when the source cannot be listed or any copy
// below it failed.
bool CopyTree(const std::wstring& from, const std::wstring& to)
{
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring source = from + L"\\" + name, target = to + L"\\" + name;
        // The call comes before `&& ok`, so that a failure does not stop the remaining entries
        // from being copied.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyTree(source, target) && ok;
        else
            ok = CopyFileW(source.c_str(), target.c_str(), FALSE) && ok;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

// Works depth-first, because RemoveDirectoryW only removes an empty folder; every failure is
// ignored.
void RemoveTree(const std::wstring& dir)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = dir + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(dir.c_str());
}

// Each query field that is set must match, and an empty string or a pid of 0 matches anything;
// class and title are compared exactly, case included, as read into a 512-character buffer.
bool Matches(HWND window, const WindowQuery& query)
{
    if (query.visibleOnly && !IsWindowVisible(window)) return false;
    if (query.pid) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid != query.pid) return false;
    }
    wchar_t text[512];
    if (!query.className.empty()) {
        GetClassNameW(window, text, 512);
        if (query.className != text) return false;
    }
    if (!query.title.empty()) {
        GetWindowTextW(window, text, 512);
        if (query.title != text) return false;
    }
    return true;
}

} // namespace

// Keeps everything up to and including the last backslash; with no backslash, rfind gives npos,
// npos + 1 wraps to 0 and the result is empty.
std::wstring TestProgramDir()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    return dir.substr(0, dir.rfind(L'\\') + 1);
}

// For example, L"C:\t\" with L"fixtures\skin" gives L"C:\t\fixtures\skin\".
std::wstring FixtureDir(const std::wstring& relative)
{
    return TestProgramDir() + relative + L"\\";
}

std::wstring InstallDir()
{
    return UnixToWindowsPath(ZT_INSTALL_DIR);
}

// The name is the temporary folder, "zttray-", the process id and a counter; the counter is shared
// by every ScratchDir in the process and incremented atomically, so threads never build the same
// name, and names that already exist are skipped for up to 1000 tries, after which dir_ stays
// empty.
ScratchDir::ScratchDir()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static LONG counter = 0;
    for (int attempt = 0; attempt < 1000 && dir_.empty(); ++attempt) {
        std::wstringstream name;
        name << temp << L"zttray-" << GetCurrentProcessId() << L"-" << InterlockedIncrement(&counter);
        if (CreateDirectoryW(name.str().c_str(), nullptr)) dir_ = name.str();
    }
}

ScratchDir::~ScratchDir()
{
    // Nothing is removed when no folder was made.
    if (!dir_.empty()) RemoveTree(dir_);
}

// Each backslash after dir_ creates the folder before it; for L"a\b\c.txt" that makes dir_\a and
// then dir_\a\b. Starting past dir_.size() skips the backslash that joins dir_ to the relative
// part.
void ScratchDir::WriteFile(const std::wstring& relative, const std::string& bytes) const
{
    std::wstring full = Path(relative);
    for (size_t slash = full.find(L'\\', dir_.size() + 1); slash != std::wstring::npos;
         slash = full.find(L'\\', slash + 1))
        CreateDirectoryW(full.substr(0, slash).c_str(), nullptr);
    // Binary mode writes the bytes unchanged, with no line-end translation.
    std::ofstream out(full.c_str(), std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

InstallCopy::InstallCopy()
{
    // Whether the copy succeeded is not checked here; a test sees missing files when it uses them.
    CopyTree(InstallDir(), scratch_.Dir());
}

const InstallCopy& SharedInstallCopy()
{
    // A function-local static is made once, on the first call, and destroyed at exit, and its
    // ScratchDir removes the copy then.
    static InstallCopy copy;
    return copy;
}

// Replaces the text between the first `name="appMutex" value="` and the next quote. With prefix
// "case-", pid 1234 and tick 5678, the value becomes "case-1234-5678".
bool UseOwnAppMutex(const InstallCopy& install, const std::string& keyPrefix)
{
    std::wstring path = install.Path(L"ZTTray\\xml\\resource.xml");
    std::string xml = ReadFileBytes(path);
    const std::string marker = "name=\"appMutex\" value=\"";
    size_t at = xml.find(marker);
    if (at == std::string::npos) return false;
    at += marker.size();
    std::ostringstream key;
    key << keyPrefix << GetCurrentProcessId() << "-" << GetTickCount();
    xml.replace(at, xml.find('"', at) - at, key.str());
    std::ofstream(ToUtf8(path).c_str(), std::ios::binary) << xml;
    return true;
}

// gone_ is a manual-reset event that starts unset, and the watcher thread gets this object to wait
// on it.
HangGuard::HangGuard(DWORD ms, std::string what)
    : ms_(ms), what_(std::move(what)), gone_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
}

HangGuard::~HangGuard()
{
    // Setting the event ends Watch's wait early. The thread is joined before gone_ is closed, so
    // the watcher never waits on a closed handle.
    SetEvent(gone_);
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    CloseHandle(gone_);
}

namespace {

ULONG_PTR StackPointer(const CONTEXT& context)
{
#ifdef _WIN64
    return context.Rsp;
#else
    return context.Esp;
#endif
}

// One stopped thread's stack, read upwards from its stack pointer: the words that point into this
// program, which are mostly return addresses (addr2line on the program names them). The line is
// made on the stack and written straight to the error handle: a stopped thread may hold the
// heap's or the C library's stream lock.
void PrintProgramAddresses(HANDLE thread, DWORD id, ULONG_PTR low, ULONG_PTR high)
{
    // CONTEXT_CONTROL is enough to get the stack pointer. The thread stays suspended, because the
    // only caller goes on to end the process.
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    MEMORY_BASIC_INFORMATION region = {};
    if (SuspendThread(thread) == DWORD(-1) || !GetThreadContext(thread, &context) ||
        !VirtualQuery(reinterpret_cast<void*>(StackPointer(context)), &region, sizeof(region))) {
        return;
    }
    char line[4096];
    int used = std::snprintf(line, sizeof(line), "[hang guard] thread %04lx:", static_cast<unsigned long>(id));
    const ULONG_PTR end = reinterpret_cast<ULONG_PTR>(region.BaseAddress) + region.RegionSize;
    for (ULONG_PTR at = StackPointer(context); at + sizeof(ULONG_PTR) <= end; at += sizeof(ULONG_PTR)) {
        ULONG_PTR word = *reinterpret_cast<const ULONG_PTR*>(at);
        // One entry is a space and at most 16 hex digits. Keeping 24 bytes free leaves room for
        // one more entry, the closing newline and snprintf's terminator.
        if (word >= low && word < high && used < int(sizeof(line)) - 24)
            used += std::snprintf(line + used, sizeof(line) - size_t(used), " %llx",
                                  static_cast<unsigned long long>(word));
    }
    // Overwrites the terminator with a newline; WriteFile takes the length, so no terminator is
    // needed.
    line[used++] = '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, DWORD(used), &written, nullptr);
}

// Where every other thread of the process stands: the system's thread list and contexts, no lock
// of the process's own.
void PrintThreads()
{
    // The program image spans from the module base up to base + SizeOfImage from its PE headers;
    // stack words in [low, high) point into it.
    auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const ULONG_PTR low = reinterpret_cast<ULONG_PTR>(base);
    const ULONG_PTR high = low + headers->OptionalHeader.SizeOfImage;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // The snapshot lists the threads of every process, so other processes' threads are
        // skipped, along with the watcher thread that is running this.
        if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId()) continue;
        // Threads that cannot be opened with suspend and context rights are skipped.
        if (HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID)) {
            PrintProgramAddresses(thread, entry.th32ThreadID, low, high);
            CloseHandle(thread);
        }
    }
    CloseHandle(snapshot);
}

}  // namespace

// Writes and ends without taking any lock the stuck threads may hold: no window call, and a
// process end that runs nothing of the process's own.
DWORD WINAPI HangGuard::Watch(LPVOID guard)
{
    auto* self = static_cast<HangGuard*>(guard);
    // Anything but a timeout, meaning the event was set by the destructor or the wait failed, ends
    // the watcher quietly.
    if (WaitForSingleObject(self->gone_, self->ms_) != WAIT_TIMEOUT) return 0;
    for (FILE* stream : {stdout, stderr}) {
        std::fprintf(stream, "\n[hang guard] %s: still running after %lu ms; the process ends\n",
                     self->what_.c_str(), static_cast<unsigned long>(self->ms_));
        // Flushing is needed because TerminateProcess runs no exit code that would flush buffered
        // output.
        std::fflush(stream);
    }
    PrintThreads();
    // Exit code 3 marks the hang to whatever started the test program.
    TerminateProcess(GetCurrentProcess(), 3);
    return 0;
}

// The source loses its handle, so its destructor's Kill does nothing; its pid stays as it was.
Process::Process(Process&& other) noexcept : handle_(other.handle_), pid_(other.pid_)
{
    other.handle_ = nullptr;
}

Process& Process::operator=(Process&& other) noexcept
{
    if (this != &other) {
        // The process this object held is ended before it takes over the other one.
        Kill();
        handle_ = other.handle_;
        pid_ = other.pid_;
        other.handle_ = nullptr;
    }
    return *this;
}

Process::~Process()
{
    Kill();
}

DWORD Process::Wait(DWORD timeoutMs)
{
    // STILL_ACTIVE doubles as the "not ended" answer, both for an empty object and for a timeout.
    if (!handle_) return STILL_ACTIVE;
    if (WaitForSingleObject(handle_, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(handle_, &code);
    // A process that ended but reports STILL_ACTIVE looks the same as a timeout to the caller, so
    // it is reported here.
    if (code == STILL_ACTIVE)
        std::fprintf(stderr, "process %lu ended before its first thread ran (exit code %lu)\n",
                     pid_, code);
    return code;
}

void Process::Kill()
{
    // Kill does nothing once handle_ is null, so a second call, or the destructor after Kill, is
    // harmless.
    if (!handle_) return;
    // Only a process that is still running is ended, with code 0xDEAD, and it gets up to 5 s to
    // go.
    if (WaitForSingleObject(handle_, 0) != WAIT_OBJECT_0) {
        TerminateProcess(handle_, 0xDEAD);
        WaitForSingleObject(handle_, 5000);
    }
    CloseHandle(handle_);
    handle_ = nullptr;
}

Process StartProgram(const std::wstring& exe, const std::wstring& args)
{
    // The quotes keep a path with spaces as one argument.
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!args.empty()) commandLine += L" " + args;
    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    // The brace sets cb, the first member, and zeroes the rest.
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION info = {};
    // A failed start ran none of the program, so trying again hides nothing of it; the failure
    // is still printed, with the system's reason.
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
        // commandLine is passed as a writable buffer, which CreateProcessW requires.
        if (CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                           folder.c_str(), &startup, &info)) {
            // Only the process handle is kept; closing the thread handle does not affect the
            // thread.
            CloseHandle(info.hThread);
            NoteStartedProgram(info.dwProcessId, exe);
            return Process(info.hProcess, info.dwProcessId);
        }
        DWORD error = GetLastError();
        std::fprintf(stderr, "starting %ls failed (error %lu, attempt %d of %d)\n", exe.c_str(),
                     error, attempt, kStartAttempts);
        // A missing file or path will not show up on a retry.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) break;
        Sleep(100);
    }
    // An empty Process, whose Started() is false.
    return Process();
}

namespace {

// Carries the query in, and the matches out, through EnumWindows' LPARAM.
struct WindowSearch {
    const WindowQuery* query;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectMatch(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    if (Matches(window, *search->query)) search->found.push_back(window);
    // Returning TRUE keeps the enumeration going, so every match is collected.
    return TRUE;
}

} // namespace

std::vector<HWND> FindWindows(const WindowQuery& query)
{
    WindowSearch search{&query, {}};
    // EnumWindows visits top-level windows only.
    EnumWindows(CollectMatch, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Rebuilds the full list on each poll and keeps the first match in EnumWindows' order.
HWND WaitForWindow(const WindowQuery& query, DWORD timeoutMs)
{
    HWND found = nullptr;
    WaitUntil([&] {
        auto windows = FindWindows(query);
        found = windows.empty() ? nullptr : windows.front();
        return found != nullptr;
    }, timeoutMs);
    return found;
}

namespace {

// Handles the messages waiting for this thread as a dialog's loop does, then reports the faults
// raised meanwhile (FaultWatch.h).
void PumpWaiting()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A true answer means a window in the tree consumed the message, so it is neither
        // translated nor dispatched.
        if (!CWnd::WalkPreTranslateTree(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    LookForFaults();
}

} // namespace

// GetWindowRect gives screen coordinates, title bar and frame included.
Box RectOf(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return Box{int(rect.left), int(rect.top), int(rect.right), int(rect.bottom)};
}

// A size of 0 skips that check: (pid, L"#32770", 300, 0, true) returns the first visible dialog
// that is 300 wide, whatever its height.
HWND WindowSized(DWORD pid, LPCWSTR className, int width, int height, bool visibleOnly)
{
    for (HWND window : FindWindows(WindowQuery{className, L"", pid, visibleOnly})) {
        Box rect = RectOf(window);
        if ((width == 0 || rect.Width() == width) && (height == 0 || rect.Height() == height)) return window;
    }
    return nullptr;
}

// "#32770" is the system dialog class. A tie keeps the dialog listed first, and the answer is null
// when the process has no dialog.
HWND MainWindow(DWORD pid)
{
    HWND main = nullptr;
    long smallest = LONG_MAX;
    for (HWND window : FindWindows(WindowQuery{L"#32770", L"", pid, false})) {
        Box rect = RectOf(window);
        if (long(rect.Width()) * rect.Height() < smallest) {
            smallest = long(rect.Width()) * rect.Height();
            main = window;
        }
    }
    return main;
}

// FILETIME counts 100 ns units, so dividing by 10000 gives milliseconds: 25,000,000 units is 2500
// ms. The answer is 0 when the times cannot be read.
DWORD ThreadCpuMs()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    ULARGE_INTEGER k{{kernel.dwLowDateTime, kernel.dwHighDateTime}};
    ULARGE_INTEGER u{{user.dwLowDateTime, user.dwHighDateTime}};
    return DWORD((k.QuadPart + u.QuadPart) / 10000);
}

long long PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    // Wine leaves the private count at 0 in some versions; the page-file count is the same figure.
    return (long long)(counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage);
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD stepMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        // Unsigned subtraction gives the right elapsed time even when GetTickCount wraps. The
        // condition is asked once more at the limit, so a change made during the last sleep still
        // counts.
        if (GetTickCount() - start >= timeoutMs) return condition();
        // Serve this thread's messages while waiting, in case a tested window lives on it.
        PumpWaiting();
        Sleep(stepMs);
    }
}

// Unlike WaitUntil, this pumps before each check, and at the limit it answers false without a
// final check.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        PumpWaiting();
        if (condition()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(10);
    }
}

void PumpFor(DWORD ms)
{
    // The condition never holds, so this pumps until just past ms, to the next 10 ms step, and
    // then returns.
    PumpUntil([] { return false; }, ms);
}

bool PointerAt(int x, int y)
{
    // Under Wine a program reads the position set last for 100 ms after it was set, then the
    // display's: the point must hold past that.
    const DWORD kSteadyMs = 200;
    DWORD moved = GetTickCount();
    SetCursorPos(x, y);
    return WaitUntil([&] {
        POINT cursor = {};
        GetCursorPos(&cursor);
        // A drift puts the pointer back and restarts the steady period; success needs 200 ms in a
        // row at the point, polled every 20 ms, within 30 s.
        if (cursor.x != x || cursor.y != y) {
            SetCursorPos(x, y);
            moved = GetTickCount();
        }
        return GetTickCount() - moved >= kSteadyMs;
    }, 30000, 20);
}

void MoveMouse(HWND window, int x, int y)
{
    // SetCursorPos takes screen coordinates, while the posted message carries client coordinates,
    // x in the low word and y in the high word.
    POINT screen = {x, y};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

void ClickAt(HWND window, int x, int y)
{
    MoveMouse(window, x, y);
    // The posted messages are queued in order and handled only when the window's thread reads its
    // queue, for example through PumpUntil on this thread.
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

namespace {

// The window's pixels: painted by the window itself when asked to (a layered window is read from
// the screen all the same), else what the screen shows where it stands.
Pixels Capture(HWND window, bool askWindow)
{
    Pixels pixels;
    RECT rect;
    if (!GetWindowRect(window, &rect)) return pixels;
    pixels.width = rect.right - rect.left;
    pixels.height = rect.bottom - rect.top;
    // A window with no area gives empty Pixels (width 0), not a zero-size bitmap.
    if (pixels.width <= 0 || pixels.height <= 0) return Pixels();

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = pixels.width;
    // A negative height makes the DIB top-down, so row 0 is the top row, as Pixels expects.
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // PrintWindow asks the window to paint itself; a layered window is read from the screen.
    if (!askWindow || !PrintWindow(window, memory, 0) ||
        (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED))
        BitBlt(memory, 0, 0, pixels.width, pixels.height, screen, rect.left, rect.top, SRCCOPY);
    // GdiFlush makes sure GDI has finished drawing into the DIB memory before it is read.
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    pixels.data.assign(p, p + size_t(pixels.width) * pixels.height);
    // Clears the top byte, so that a colour compares equal to a 0x00RRGGBB constant.
    for (auto& px : pixels.data) px &= 0x00FFFFFF;
    // The old bitmap is put back first, so that the DIB is no longer selected into a DC when it is
    // deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

}  // namespace

Pixels CaptureWindow(HWND window)
{
    return Capture(window, true);
}

Pixels CaptureScreenOf(HWND window)
{
    return Capture(window, false);
}

uint32_t ScreenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    // COLORREF is 0x00BBGGRR and is repacked as 0x00RRGGBB, so red, 0x0000FF, becomes 0xFF0000;
    // CLR_INVALID reads as 0xFFFFFF.
    return uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

uint32_t ClientPixel(HWND window, int x, int y)
{
    POINT point = {x, y};
    ClientToScreen(window, &point);
    return ScreenPixel(point.x, point.y);
}

uint32_t AwaitClientPixel(HWND window, int x, int y, const std::function<bool(uint32_t)>& test, DWORD timeoutMs)
{
    uint32_t colour = 0;
    // The colour is stored on every check, and PumpUntil always checks at least once, so the last
    // colour read is returned even when the time runs out.
    PumpUntil([&] { return test(colour = ClientPixel(window, x, y)); }, timeoutMs);
    return colour;
}

uint32_t AwaitClientPixel(HWND window, int x, int y, uint32_t expected, DWORD timeoutMs)
{
    return AwaitClientPixel(window, x, y, [expected](uint32_t colour) { return colour == expected; }, timeoutMs);
}

uint32_t SettledClientPixel(HWND window, int x, int y)
{
    // RDW_UPDATENOW paints before returning, so the first read already follows the requested
    // paint.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    uint32_t colour = ClientPixel(window, x, y);
    DWORD since = GetTickCount();
    PumpUntil([&] {
        uint32_t now = ClientPixel(window, x, y);
        // Any change restarts the 300 ms period; after 10 s the latest colour is returned anyway.
        if (now != colour) {
            colour = now;
            since = GetTickCount();
        }
        return GetTickCount() - since >= 300;
    }, 10000);
    return colour;
}

bool SavePixelsAsBmp(const Pixels& pixels, const std::wstring& path)
{
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = pixels.width;
    header.biHeight = -pixels.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    DWORD size = DWORD(pixels.data.size() * 4);
    // 0x4D42 is "BM" when stored little-endian.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + size;
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    // Each 0x00RRGGBB value is stored as the bytes B, G, R, 0, which is the byte order of a 32-bit
    // BMP pixel, so the data is written as it is.
    out.write(reinterpret_cast<const char*>(pixels.data.data()), size);
    return bool(out);
}

std::string Bmp24Bytes(int width, int height, const std::vector<uint32_t>& pixels)
{
    // Each row is padded to a multiple of 4 bytes: width 5 takes 15 bytes and is padded to 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    // 54 bytes is the 14-byte file header plus the 40-byte info header; every field not set below
    // stays 0, which includes BI_RGB compression.
    std::string bytes(size_t(54 + stride * height), '\0');
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, uint32_t(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    // Planes (1) at offset 26 and bit count (24) at offset 28, written together as one 32-bit
    // value.
    put32(26, 1 | (24 << 16));
    put32(34, uint32_t(stride * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t colour = pixels[size_t(y * width + x)];
            // A positive height makes the file bottom-up, so source row y is written at row height
            // - 1 - y; each pixel is stored as B, G, R.
            size_t at = size_t(54 + (height - 1 - y) * stride + x * 3);
            bytes[at] = char(colour & 0xFF);
            bytes[at + 1] = char((colour >> 8) & 0xFF);
            bytes[at + 2] = char((colour >> 16) & 0xFF);
        }
    }
    return bytes;
}

bool FileExists(const std::wstring& path)
{
    // Folders count as existing too.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadFileBytes(const std::wstring& path)
{
    // Shared read: the program may still hold the file open for writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened gives the same empty answer as an empty file.
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    // Reads 64 KiB at a time until a read returns 0 bytes at the end, or fails.
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

std::vector<std::string> ReadLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFileBytes(path));
    std::string line;
    while (std::getline(in, line)) {
        // Dropping a trailing '\r' makes CRLF files give the same lines as LF files; a last line
        // without a line end is kept.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string LastLines(const std::wstring& path, size_t count)
{
    std::vector<std::string> lines = ReadLines(path);
    std::string text = "\n--- " + ToUtf8(path) + "\n";
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

bool WaitForLine(const std::wstring& path, const std::string& text, DWORD timeoutMs)
{
    // The whole file is read again on each poll, every 100 ms.
    return WaitUntil([&] {
        for (const auto& line : ReadLines(path))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }, timeoutMs, 100);
}

std::vector<std::string> StubRecord(const InstallCopy& install, const std::wstring& program)
{
    std::wstring record = install.Path(program);
    // The last 4 characters, the extension, become ".args.txt", so L"bin\tool.exe" reads
    // L"bin\tool.args.txt".
    record.replace(record.size() - 4, 4, L".args.txt");
    return ReadLines(record);
}

std::string ToUtf8(const std::wstring& text)
{
    // The first call measures and the second converts; giving the length explicitly keeps the
    // terminator out, and empty input skips the second call.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    if (n) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text)
{
    // Same two passes as ToUtf8, in the other direction.
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    if (n) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), int(text.size()), &out[0], n);
    return out;
}

} // namespace zt::test

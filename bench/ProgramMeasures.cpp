// Programs started and measured from outside. Wine gives no times or memory figures of another
// process: they are read from the system's process folder (drive Z:) of the process whose
// command line names the program.
#include "ProgramMeasures.h"

#include "BenchFigures.h"
#include "MessageCounts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

namespace {

// If the program is not idle within 30 s, readyMs_ stays -1.
const DWORD kReadyTimeoutMs = 30000;

// Reads at most 8192 bytes, and returns empty when the file cannot be opened. Sharing write access
// lets the read go on while the system rewrites the file.
std::string ReadSmallFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::string();
    }
    std::string text(8192, '\0');
    DWORD read = 0;
    ReadFile(file, &text[0], DWORD(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    return text;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(tolower(c)); });
    return text;
}

// Whether text ends with tail, blanks at its end aside.
bool EndsWith(std::string text, const std::string& tail) {
    // For example, the command line "a.exe\0-ball\00\0" becomes "a.exe -ball 0 " after the zeros
    // are replaced; trimmed, it ends with "-ball 0".
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The newest process folder whose command line names exe and ends with args (its words apart
// from quotes; the folder's command line separates them with zeros).
std::wstring ProcFolderOf(const std::wstring& exe, const std::wstring& args) {
    std::string wanted = Lower(Narrow(exe));
    std::string wantedArgs = Lower(Narrow(args));
    // Quotes are removed because the folder's command line holds the words without them.
    wantedArgs.erase(std::remove(wantedArgs.begin(), wantedArgs.end(), '"'), wantedArgs.end());
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &found);
    std::wstring folder;
    long newest = -1;
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
        // Only folders whose names start with a digit are processes.
        if (found.cFileName[0] < L'0' || found.cFileName[0] > L'9') {
            continue;
        }
        std::wstring candidate = std::wstring(L"Z:\\proc\\") + found.cFileName + L"\\";
        std::string commandLine = Lower(ReadSmallFile(candidate + L"cmdline"));
        std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
        // The highest id counts as the newest. The exe may appear anywhere in the line, but the
        // args must be at its end.
        long id = wcstol(found.cFileName, nullptr, 10);
        if (commandLine.find(wanted) != std::string::npos && EndsWith(commandLine, wantedArgs) &&
            id > newest) {
            folder = candidate;
            newest = id;
        }
    }
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
    }
    return folder;
}

// A figure of the process folder's "status" ("VmRSS", "RssAnon"), in MB.
double StatusMb(const std::wstring& folder, const char* key) {
    std::string status = ReadSmallFile(folder + L"status");
    size_t at = status.find(key);
    // For example, "VmRSS:\t 20480 kB": atof starts one character after the key, skips the blanks
    // and reads 20480, which gives 20 MB. The result is 0 when the key is absent.
    return at == std::string::npos ? 0 : atof(status.c_str() + at + strlen(key) + 1) / 1024.0;
}

// A width of 0 matches any top-level window of the process, whatever its size or visibility.
struct WindowSearch {
    DWORD pid;
    int width;
    int height;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    WindowSearch* search = reinterpret_cast<WindowSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    RECT rect;
    if (pid != search->pid || !GetWindowRect(window, &rect)) {
        return TRUE;
    }
    bool sized = search->width == 0 ||
                 (rect.right - rect.left == search->width && rect.bottom - rect.top == search->height);
    bool visible = search->width == 0 || IsWindowVisible(window);
    if (sized && visible) {
        search->found = window;
        // Returning FALSE stops EnumWindows at the first match.
        return FALSE;
    }
    return TRUE;
}

HWND AnyWindowOf(DWORD pid) {
    WindowSearch search = {pid, 0, 0, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

HWND VisibleWindowSized(DWORD pid, int width, int height) {
    WindowSearch search = {pid, width, height, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

Started::Started(const std::wstring& exe, const std::wstring& args, bool waitReady) : exe_(exe) {
    std::wstring commandLine = L"\"" + exe + L"\" " + args;
    // The program runs with its own folder as the working directory.
    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    double start = NowMs();
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        // process_ stays null, so Ok() is false and the destructor does nothing to the process.
        return;
    }
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    pid_ = process.dwProcessId;
    if (!waitReady) {
        return;
    }
    // WaitForInputIdle returns 0 once the program waits for input. On a timeout or failure,
    // readyMs_ keeps -1.
    if (WaitForInputIdle(process_, kReadyTimeoutMs) == 0) {
        readyMs_ = NowMs() - start;
    }
    // The folder is looked up only with waitReady; otherwise proc_ stays empty.
    proc_ = ProcFolderOf(exe, args);
}

Started::~Started() {
    // The hooks are removed and the counts unmapped before the process is ended. A process still
    // running is terminated, then waited on for up to 10 s.
    for (HHOOK hook : hooks_) {
        if (hook != nullptr) {
            UnhookWindowsHookEx(hook);
        }
    }
    if (counts_ != nullptr) {
        UnmapViewOfFile(counts_);
    }
    if (countsMapping_ != nullptr) {
        CloseHandle(countsMapping_);
    }
    if (process_ != nullptr) {
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 0);
        }
        WaitForSingleObject(process_, 10000);
        CloseHandle(process_);
    }
}

// Must come after the program has a window. The named block has to exist before the counter's
// first message: the counter looks the block up once and keeps a null result for good.
bool Started::CountMessages(const std::wstring& counterDll) {
    HWND window = AnyWindowOf(pid_);
    // Loading the library here gives the module and the procedure addresses that SetWindowsHookExW
    // needs to place the hooks in the other process.
    HMODULE counter = LoadLibraryW(counterDll.c_str());
    if (window == nullptr || counter == nullptr) {
        return false;
    }
    countsMapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(MessageCounts), MessageCountsName(pid_).c_str());
    counts_ = countsMapping_ == nullptr ? nullptr
                                        : static_cast<MessageCounts*>(MapViewOfFile(
                                              countsMapping_, FILE_MAP_WRITE, 0, 0, sizeof(MessageCounts)));
    if (counts_ == nullptr) {
        return false;
    }
    // Only the thread that owns the found window is hooked.
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    auto procedure = [counter](const char* name) {
        return reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(counter, name)));
    };
    hooks_[0] = SetWindowsHookExW(WH_GETMESSAGE, procedure("CountQueued"), counter, thread);
    hooks_[1] = SetWindowsHookExW(WH_CALLWNDPROC, procedure("CountSent"), counter, thread);
    // A message of its own wakes the thread, which loads the counter.
    PostMessageW(window, WM_NULL, 0, 0);
    return hooks_[0] != nullptr && hooks_[1] != nullptr;
}

LONG Started::Paints() const {
    // -1 means counting was never set up.
    return counts_ != nullptr ? counts_->paints : -1;
}

LONG Started::Timers() const {
    return counts_ != nullptr ? counts_->timers : -1;
}

// User and system time from the process folder's "stat", in ms (the clock ticks 100 times a second).
double Started::CpuMs() const {
    // Fields are read after the last ')' because the process name inside the parentheses may hold
    // spaces. After skipping the state and ten numbers, the next two are the user and system
    // ticks; for example, 150 + 50 ticks gives 2000 ms.
    std::string stat = ReadSmallFile(proc_ + L"stat");
    size_t end = stat.rfind(')');
    unsigned long long user = 0, system = 0;
    if (end == std::string::npos ||
        sscanf(stat.c_str() + end + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
               &system) != 2) {
        return 0;
    }
    return double(user + system) * 10.0;
}

double Started::WorkingSetMb() const {
    // VmRSS is all resident memory; RssAnon, read below, is only the anonymous resident part.
    return StatusMb(proc_, "VmRSS:");
}

double Started::PrivateMb() const {
    return StatusMb(proc_, "RssAnon:");
}

}  // namespace bench

// The toolkit log writer. The file is opened and closed for every entry; lines are converted to
// UTF-8 here and written in binary mode, so Chinese text never depends on the C library's locale.
#include "core/LogManager.h"

#include "platform/WideFormat.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

namespace {

const size_t kMaxMessage = 519;     // longer messages are cut
const size_t kMaxPath = 1023;       // back-up paths are cut to this
const int kMaxBackups = 1024;       // one pruning pass looks at no more back-ups than this

struct LevelLabel {
    int level;
    LPCWSTR label;
};

const LevelLabel kLabels[] = {
    {LOG_LEVEL_INFO, L"INFO"},
    {LOG_LEVEL_ERROR, L"ERROR"},
    {LOG_LEVEL_CRITICAL, L"CRITICAL"},
};

LPCWSTR LabelOf(int level) {
    for (const LevelLabel& entry : kLabels) {
        if (entry.level == level) {
            return entry.label;
        }
    }
    return L"DEBUG";
}

std::string ToUtf8(const std::wstring& text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string bytes(size_t(std::max(length, 0)), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &bytes[0], length, nullptr,
                            nullptr);
    }
    return bytes;
}

// The message cut to its limit, never inside a surrogate pair.
std::wstring CutMessage(std::wstring message) {
    if (message.size() > kMaxMessage) {
        message.resize(kMaxMessage);
        if (IS_HIGH_SURROGATE(message.back())) {
            message.pop_back();
        }
    }
    return message;
}

// A message's own line end (a final line feed, with or without its carriage return) is the
// line's end, not part of its text.
std::wstring WithoutLineEnd(std::wstring message) {
    if (!message.empty() && message.back() == L'\n') {
        message.pop_back();
        if (!message.empty() && message.back() == L'\r') {
            message.pop_back();
        }
    }
    return message;
}

struct ControlEscape {
    wchar_t control;
    LPCWSTR shown;
};

const ControlEscape kControlEscapes[] = {
    {L'\n', L"\\n"},
    {L'\r', L"\\r"},
    {L'\t', L"\\t"},
};

// Control characters inside a message are shown escaped ("\n", "\x1B"), so that a name or text
// from outside can never start a line of its own: one entry is always one line.
std::wstring WithControlsShown(const std::wstring& message) {
    std::wstring out;
    out.reserve(message.size());
    for (wchar_t c : message) {
        if (c >= 0x20 && c != 0x7F) {
            out += c;
            continue;
        }
        const ControlEscape* escape = std::find_if(std::begin(kControlEscapes), std::end(kControlEscapes),
                                                   [c](const ControlEscape& e) { return e.control == c; });
        out += escape != std::end(kControlEscapes) ? std::wstring(escape->shown)
                                                   : FormatWide(L"\\x%02X", unsigned(c));
    }
    return out;
}

std::wstring WithBackslash(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\') {
        folder += L'\\';
    }
    return folder;
}

struct Backup {
    std::wstring path;
    unsigned long long written;
};

std::vector<Backup> FindBackups(const std::wstring& dir, const std::wstring& pattern, BOOL& found) {
    std::vector<Backup> backups;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + pattern).c_str(), &data);
    found = find != INVALID_HANDLE_VALUE;
    if (!found) {
        return backups;
    }
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            continue;
        }
        unsigned long long written =
            (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
            data.ftLastWriteTime.dwLowDateTime;
        backups.push_back({(dir + data.cFileName).substr(0, kMaxPath), written});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return backups;
}

}  // namespace

LogManager* LogManager::Instance() {
    // Never freed: threads that are not stopped at shutdown may still log.
    static LogManager* instance = new LogManager();
    return instance;
}

void LogManager::Destroy() {
    Instance()->Reset();
}

void LogManager::Reset() {
    DuiLockGuard guard(lock_);
    enabled_ = false;
    folder_.clear();
    path_.clear();
    baseName_.clear();
    threshold_ = 4;
    sizeLimit_ = 1024 * 1024;
    backups_ = 5;
}

void LogManager::Log(int level, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    LogV(level, format, args);
    va_end(args);
}

void LogManager::LogV(int level, LPCWSTR format, va_list args) {
    if (!enabled_ || level < threshold_) {
        return;
    }
    DuiLockGuard guard(lock_);
    if (enabled_) {   // the log may have been switched off while this thread waited
        WriteEntry(level, format, args);
    }
}

void LogManager::SetLogFile(const std::wstring& path) {
    DuiLockGuard guard(lock_);
    path_ = path;
    if (folder_.empty()) {
        size_t slash = path.rfind(L'\\');
        folder_ = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
        std::wstring rest = slash == std::wstring::npos ? path : path.substr(slash + 1);
        size_t dot = rest.rfind(L'.');
        baseName_ = (dot == std::wstring::npos || dot == 0) ? rest : rest.substr(0, dot);
    }
    enabled_ = !path_.empty() && !folder_.empty();
}

void LogManager::SetThreshold(int level) {
    threshold_ = level;
}

void LogManager::SetSizeLimit(long long bytes) {
    DuiLockGuard guard(lock_);
    sizeLimit_ = std::max(bytes, 0LL);
}

void LogManager::SetBackupCount(int count) {
    DuiLockGuard guard(lock_);
    backups_ = count;
}

long long LogManager::KilobytesToLimit(long long kilobytes) {
    return std::min(std::max(kilobytes, 0LL), LLONG_MAX / 1024) * 1024;
}

namespace {

// One byte far past the end of any log, locked while a line is appended: copies of the program
// that write the same log take turns there. Without turns, one copy's seek to the end and write
// could let another copy's line in between, and one of the two lines would be written over.
const DWORD kTurnOffsetHigh = 0x40000000;

BOOL TakeTurn(HANDLE file) {
    OVERLAPPED at = {};
    at.OffsetHigh = kTurnOffsetHigh;
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
}

void EndTurn(HANDLE file) {
    OVERLAPPED at = {};
    at.OffsetHigh = kTurnOffsetHigh;
    UnlockFileEx(file, 0, 1, 0, &at);
}

long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

BOOL LogManager::AppendToLog(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    BOOL turn = TakeTurn(file);
    LARGE_INTEGER end = {};
    DWORD written = 0;
    BOOL done = SetFilePointerEx(file, end, nullptr, FILE_END) &&
                WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    if (turn) EndTurn(file);
    CloseHandle(file);
    return done;
}

int LogManager::WriteEntry(int level, LPCWSTR format, va_list args) {
    std::wstring message = WithControlsShown(CutMessage(WithoutLineEnd(FormatWideV(format, args))));
    if (FileSize(path_) > sizeLimit_) {
        // Appending after it, not truncating: when the move failed (a back-up of this second
        // already exists), the lines stay in the log and the next second's entry rotates it.
        BackupLogFile(path_, baseName_ + L".logbak");
        PruneBackups(folder_, baseName_ + L".logbak.*", backups_);
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::wstring line = FormatWide(L"%s %02d-%02d-%02d %02d:%02d:%02d[%u] : %s", LabelOf(level),
                                   now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                                   now.wSecond, unsigned(GetCurrentThreadId()), message.c_str());
    return AppendToLog(path_, ToUtf8(line + L"\r\n")) ? 0 : -1;
}

BOOL LogManager::BackupLogFile(const std::wstring& logPath, const std::wstring& backupBase) {
    size_t slash = logPath.rfind(L'\\');
    std::wstring folder = WithBackslash(slash == std::wstring::npos ? L"" : logPath.substr(0, slash));
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::wstring stamp = FormatWide(L"%02d-%02d-%02d-%02d-%02d-%02d", now.wYear, now.wMonth,
                                    now.wDay, now.wHour, now.wMinute, now.wSecond);
    std::wstring target = FormatWide(L"%s%s.%s.log", folder.c_str(), backupBase.c_str(),
                                     stamp.c_str());
    // Never over an existing back-up: that one holds lines too.
    return MoveFileW(logPath.c_str(), target.c_str());
}

BOOL LogManager::PruneBackups(const std::wstring& folder, const std::wstring& pattern, int keep) {
    std::wstring dir = WithBackslash(folder.substr(0, kMaxPath));
    BOOL found;
    std::vector<Backup> backups = FindBackups(dir, pattern, found);
    if (!found) {
        return FALSE;
    }
    keep = std::min(std::max(keep, 0), kMaxBackups);
    if (int(backups.size()) <= keep) {
        return TRUE;
    }
    std::stable_sort(backups.begin(), backups.end(),
                     [](const Backup& a, const Backup& b) { return a.written < b.written; });
    for (size_t i = 0; i < backups.size() - size_t(keep); ++i) {
        DeleteFileW(backups[i].path.c_str());
    }
    return TRUE;
}

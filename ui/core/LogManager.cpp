// The toolkit log writer. Lines are stored as UTF-8 so that Chinese texts survive whatever the
// C library's locale is.
#include "LogManager.h"

#include "WideFormat.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

LogManager* g_instance = nullptr;

LPCWSTR LevelLabel(int level) {
    switch (level) {
    case LOG_LEVEL_INFO: return L"INFO";
    case LOG_LEVEL_ERROR: return L"ERROR";
    case LOG_LEVEL_CRITICAL: return L"CRITICAL";
    default: return L"DEBUG";
    }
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

}  // namespace

LogManager::LogManager() {
    InitializeCriticalSection(&lock_);
}

LogManager::~LogManager() {
    DeleteCriticalSection(&lock_);
}

LogManager* LogManager::Instance() {
    if (g_instance == nullptr) {
        g_instance = new LogManager();
    }
    return g_instance;
}

void LogManager::Destroy() {
    delete g_instance;
    g_instance = nullptr;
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
    EnterCriticalSection(&lock_);
    WriteEntry(level, format, args);
    LeaveCriticalSection(&lock_);
}

void LogManager::SetLogFile(const std::wstring& path) {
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

int LogManager::WriteEntry(int level, LPCWSTR format, va_list args) {
    std::wstring message = FormatWideV(format, args);
    if (message.size() > 519) {
        message.resize(519);
    }
    FILE* file = _wfopen(path_.c_str(), L"a+");
    if (file == nullptr) {
        return 0;
    }
    long size;
    if (fseek(file, 0, SEEK_END) != 0 || (size = ftell(file)) < 0) {
        fclose(file);
        return -1;
    }
    if (size > sizeLimit_) {
        fclose(file);
        BackupLogFile(path_, baseName_ + L".logbak");
        PruneBackups(folder_, baseName_ + L".logbak.*", backups_);
        file = _wfopen(path_.c_str(), L"w+");
        if (file == nullptr) {
            return -2;
        }
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::wstring line = FormatWide(L"%s %02d-%02d-%02d %02d:%02d:%02d[%u] : %s", LevelLabel(level),
                                   now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                                   now.wSecond, unsigned(GetCurrentThreadId()), message.c_str());
    if (message.find(L'\n') == std::wstring::npos) {
        line += L'\n';
    }
    fputs(ToUtf8(line).c_str(), file);
    fclose(file);
    return 0;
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
    return MoveFileExW(logPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

BOOL LogManager::PruneBackups(const std::wstring& folder, const std::wstring& pattern, int keep) {
    std::wstring dir = WithBackslash(folder.substr(0, 1023));
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((dir + pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    std::vector<Backup> backups;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            continue;
        }
        unsigned long long written =
            (static_cast<unsigned long long>(found.ftLastWriteTime.dwHighDateTime) << 32) |
            found.ftLastWriteTime.dwLowDateTime;
        backups.push_back({(dir + found.cFileName).substr(0, 1023), written});
    } while (FindNextFileW(find, &found));
    FindClose(find);
    if (int(backups.size()) <= keep) {
        return TRUE;
    }
    std::stable_sort(backups.begin(), backups.end(),
                     [](const Backup& a, const Backup& b) { return a.written < b.written; });
    size_t drop = backups.size() - size_t(std::max(keep, 0));
    for (size_t i = 0; i < drop; ++i) {
        DeleteFileW(backups[i].path.c_str());
    }
    return TRUE;
}

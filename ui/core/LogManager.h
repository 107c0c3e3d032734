// The toolkit's text log: one line per entry, appended under one lock, with the file moved to a
// time-stamped back-up when it grows past its limit. Off until a log file is set.
// Lines are UTF-8 with CR LF ends; control characters inside a message are shown escaped. The one instance is never freed, so a thread that logs late in
// the process's shutdown finds it switched off rather than gone.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <string>

#include "core/DuiLock.h"

enum {
    LOG_LEVEL_DEBUG = 1,
    LOG_LEVEL_INFO = 2,
    LOG_LEVEL_ERROR = 4,
    LOG_LEVEL_CRITICAL = 8,
};

class LogManager {
public:
    static LogManager* Instance();
    // Switches the log off and forgets its configuration, as a fresh instance would be.
    static void Destroy();

    void Log(int level, LPCWSTR format, ...);
    void LogV(int level, LPCWSTR format, va_list args);

    void SetLogFile(const std::wstring& path);
    void SetThreshold(int level);
    void SetSizeLimit(long long bytes);
    void SetBackupCount(int count);
    BOOL IsEnabled() const { return enabled_.load() ? TRUE : FALSE; }

    // The size limit for a "logFileSize" value in KB, kept within 0 and a size no file reaches.
    static long long KilobytesToLimit(long long kilobytes);

    // The steps of one entry; the caller holds the lock.
    int WriteEntry(int level, LPCWSTR format, va_list args);
    // Appends the bytes at the file's end, taking turns with every other writer (in any process)
    // that appends through this call; FALSE when the file cannot be opened or written.
    static BOOL AppendToLog(const std::wstring& path, const std::string& bytes);
    BOOL BackupLogFile(const std::wstring& logPath, const std::wstring& backupBase);
    BOOL PruneBackups(const std::wstring& folder, const std::wstring& pattern, int keep);

private:
    LogManager() = default;
    ~LogManager() = default;
    void Reset();

    DuiLock lock_;                  // held around each entry and each change of the settings
    std::wstring folder_;
    std::wstring path_;
    std::wstring baseName_;
    std::atomic<int> threshold_{4};
    std::atomic<bool> enabled_{false};
    long long sizeLimit_ = 1024 * 1024;
    int backups_ = 5;
};

// The toolkit's text log: one line per entry, appended under one lock, with the file moved to a
// time-stamped back-up when it grows past its limit. Off until a log file is set.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

enum {
    LOG_LEVEL_DEBUG = 1,
    LOG_LEVEL_INFO = 2,
    LOG_LEVEL_ERROR = 4,
    LOG_LEVEL_CRITICAL = 8,
};

class LogManager {
public:
    static LogManager* Instance();
    static void Destroy();

    void Log(int level, LPCWSTR format, ...);
    void LogV(int level, LPCWSTR format, va_list args);

    void SetLogFile(const std::wstring& path);
    void SetThreshold(int level) { threshold_ = level; }
    void SetSizeLimit(int bytes) { sizeLimit_ = bytes; }
    void SetBackupCount(int count) { backups_ = count; }
    BOOL IsEnabled() const { return enabled_; }

    int WriteEntry(int level, LPCWSTR format, va_list args);
    BOOL BackupLogFile(const std::wstring& logPath, const std::wstring& backupBase);
    BOOL PruneBackups(const std::wstring& folder, const std::wstring& pattern, int keep);

private:
    LogManager();
    ~LogManager();

    CRITICAL_SECTION lock_;
    std::wstring folder_;
    std::wstring path_;
    std::wstring baseName_;
    int threshold_ = 4;
    BOOL enabled_ = FALSE;
    int sizeLimit_ = 1024 * 1024;
    int backups_ = 5;
};

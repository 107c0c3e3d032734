// What SQLite puts on disk besides the database, for the page codec's tests: its temporary files
// in a folder of the test's own, read while they are open (also by a progress handler while a
// statement runs), and every write SQLite's file layer makes, seen through the system call table
// that layer lets a test replace (the codec reaches the disk only through it).
#pragma once

#include <windows.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "CodecTestKit.h"
#include "TempFolder.h"

namespace codec_test {

// The files SQLite made for itself in `folder` (its temporary files, open and marked to be
// deleted on close), read while they are open.
inline std::vector<ref::Bytes> TemporaryFiles(const std::wstring& folder)
{
    std::vector<ref::Bytes> files;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\etilqs_*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
        HANDLE file = CreateFileW((folder + L"\\" + found.cFileName).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        ref::Bytes bytes(GetFileSize(file, nullptr));
        DWORD read = 0;
        ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr);
        bytes.resize(read);
        CloseHandle(file);
        files.push_back(bytes);
    }
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    return files;
}

// Every file in `folder`, read whole.
inline std::vector<ref::Bytes> FilesIn(const std::wstring& folder)
{
    std::vector<ref::Bytes> files;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(ReadBytes(folder + L"\\" + found.cFileName));
    }
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    return files;
}

// SQLite's temporary files go to a folder of the test's own while it lives.
class TemporaryFolderForSqlite {
public:
    explicit TemporaryFolderForSqlite(const std::wstring& folder)
    {
        sqlite3_win32_set_directory8(SQLITE_WIN32_TEMP_DIRECTORY_TYPE, Utf8(folder).c_str());
    }
    ~TemporaryFolderForSqlite() { sqlite3_win32_set_directory8(SQLITE_WIN32_TEMP_DIRECTORY_TYPE, nullptr); }
    TemporaryFolderForSqlite(const TemporaryFolderForSqlite&) = delete;
    TemporaryFolderForSqlite& operator=(const TemporaryFolderForSqlite&) = delete;
};

// What the temporary files of SQLite showed while a statement ran (Look is a progress handler).
struct TemporaryFilesSeen {
    std::wstring folder;
    std::string marker;
    size_t looks = 0;      // times files were found
    size_t clearText = 0;  // of them, files showing the marker

    static int Look(void* self)
    {
        TemporaryFilesSeen* seen = static_cast<TemporaryFilesSeen*>(self);
        for (const ref::Bytes& file : TemporaryFiles(seen->folder)) {
            ++seen->looks;
            seen->clearText += Contains(file, seen->marker);
        }
        return 0;
    }
};

// Every write of SQLite's file layer while one of these lives, to any file: how many there were,
// their bytes, and how many held the marker.
class WrittenBytesScan {
public:
    explicit WrittenBytesScan(const std::string& marker) : vfs_(sqlite3_vfs_find("win32"))
    {
        marker_ = marker;
        writes_ = bytes_ = clearText_ = 0;
        hooked_ = vfs_ && vfs_->xSetSystemCall(vfs_, "WriteFile", reinterpret_cast<sqlite3_syscall_ptr>(&Write)) ==
                              SQLITE_OK;
    }
    ~WrittenBytesScan()
    {
        if (hooked_)
            vfs_->xSetSystemCall(vfs_, "WriteFile", nullptr);  // back to the system's own
    }
    WrittenBytesScan(const WrittenBytesScan&) = delete;
    WrittenBytesScan& operator=(const WrittenBytesScan&) = delete;

    bool Hooked() const { return hooked_; }
    size_t Writes() const { return writes_; }
    unsigned long long Bytes() const { return bytes_; }
    size_t ClearText() const { return clearText_; }

private:
    static BOOL WINAPI Write(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
    {
        ++writes_;
        bytes_ += size;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        clearText_ += Contains(ref::Bytes(bytes, bytes + size), marker_);
        return WriteFile(file, data, size, written, overlapped);
    }

    static inline std::string marker_;
    static inline size_t writes_ = 0, clearText_ = 0;
    static inline unsigned long long bytes_ = 0;
    sqlite3_vfs* vfs_;
    bool hooked_ = false;
};

} // namespace codec_test

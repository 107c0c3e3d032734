// CFile: a file on disk opened with MFC's mode flags, read and written in bytes.
#pragma once

#include <windows.h>

class CFile {
public:
    // The open flags, by purpose: the access; how others may share the file; how it is made, handed
    // down and read.
    static constexpr UINT modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002;
    static constexpr UINT shareCompat = 0x0000, shareExclusive = 0x0010, shareDenyWrite = 0x0020,
                          shareDenyRead = 0x0030, shareDenyNone = 0x0040;
    static constexpr UINT modeNoInherit = 0x0080, modeNoTruncate = 0x1000, modeCreate = 0x2000,
                          typeText = 0x4000, typeBinary = 0x8000;
    // Where a seek counts from.
    static constexpr UINT begin = 0, current = 1, end = 2;

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile() { Close(); }

    // FALSE when the file cannot be opened (or created, with modeCreate).
    BOOL Open(LPCWSTR path, UINT flags);
    void Close();
    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

    // The number of bytes read, 0 at the end or on failure.
    UINT Read(void* buffer, UINT count);
    // FALSE when not every byte was written.
    BOOL Write(const void* buffer, UINT count);
    BOOL Flush();

    ULONGLONG GetLength() const;
    ULONGLONG GetPosition() const;
    // The new position from the start, or (ULONGLONG)-1 on failure.
    ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    BOOL SetLength(ULONGLONG length);

    HANDLE m_hFile = INVALID_HANDLE_VALUE;
};

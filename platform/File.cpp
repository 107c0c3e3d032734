// CFile: a file on disk opened with MFC's mode flags (see File.h).
#include "platform/File.h"

namespace {

// The low two bits choose the access. modeReadWrite | shareDenyNone is 0x42, and 0x42 & 3 = 2
// gives read and write; the undefined value 3 falls to read.
DWORD AccessOf(UINT flags) {
    switch (flags & 3) {
        case CFile::modeWrite:
            return GENERIC_WRITE;
        case CFile::modeReadWrite:
            return GENERIC_READ | GENERIC_WRITE;
        default:
            return GENERIC_READ;
    }
}

// Bits 0x70 choose the sharing. 0x42 & 0x70 = 0x40 shares read, write and delete; shareCompat and
// undefined values let others only read.
DWORD ShareOf(UINT flags) {
    switch (flags & 0x70) {
        case CFile::shareExclusive:
            return 0;
        case CFile::shareDenyWrite:
            return FILE_SHARE_READ;
        case CFile::shareDenyRead:
            return FILE_SHARE_WRITE;
        case CFile::shareDenyNone:
            return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        default:
            return FILE_SHARE_READ;  // compatibility mode: others may read
    }
}

// Without modeCreate the file must already exist. With it, modeNoTruncate keeps an existing file's
// contents; otherwise the file is created or emptied.
DWORD DispositionOf(UINT flags) {
    if (!(flags & CFile::modeCreate)) return OPEN_EXISTING;
    return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
}

}  // namespace

// Closing first releases a previously opened handle, and leaves the object closed if this open
// fails.
BOOL CFile::Open(LPCWSTR path, UINT flags) {
    Close();
    // A null or empty path fails without calling the system.
    if (!path || !*path) return FALSE;
    // Never inherited: the programs this one starts have no use for its files.
    m_hFile = CreateFileW(path, AccessOf(flags), ShareOf(flags), nullptr, DispositionOf(flags),
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW answers INVALID_HANDLE_VALUE on failure, which is exactly what IsOpen tests.
    return IsOpen();
}

void CFile::Close() {
    if (IsOpen()) CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

// End of file and failure both answer 0, so a caller cannot tell them apart.
UINT CFile::Read(void* buffer, UINT count) {
    DWORD done = 0;
    if (!IsOpen() || !ReadFile(m_hFile, buffer, count, &done, nullptr)) return 0;
    return done;
}

// A short write counts as failure.
BOOL CFile::Write(const void* buffer, UINT count) {
    DWORD done = 0;
    return IsOpen() && WriteFile(m_hFile, buffer, count, &done, nullptr) && done == count;
}

BOOL CFile::Flush() {
    return IsOpen() && FlushFileBuffers(m_hFile);
}

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER size;
    if (!IsOpen() || !GetFileSizeEx(m_hFile, &size)) return 0;
    return ULONGLONG(size.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
    LARGE_INTEGER zero = {}, at = {};
    // Moving by zero from the current position reports the position without changing it.
    if (!IsOpen() || !SetFilePointerEx(m_hFile, zero, &at, FILE_CURRENT)) return 0;
    return ULONGLONG(at.QuadPart);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    static const DWORD methods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    LARGE_INTEGER move, at;
    move.QuadPart = offset;
    // from indexes methods (begin 0, current 1, end 2) and is rejected above end before the
    // lookup.
    if (!IsOpen() || from > end || !SetFilePointerEx(m_hFile, move, &at, methods[from])) return ULONGLONG(-1);
    return ULONGLONG(at.QuadPart);
}

BOOL CFile::SetLength(ULONGLONG length) {
    // Moves the pointer to length, then ends the file there, which grows or cuts it; the pointer
    // is left at length.
    return Seek(LONGLONG(length), begin) == length && SetEndOfFile(m_hFile);
}

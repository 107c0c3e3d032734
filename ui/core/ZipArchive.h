// The skin archive reader: a ZIP held in memory, searched by member name and extracted into
// caller-owned buffers. Not thread-safe by itself; the system object locks around every call.
#pragma once

#include <windows.h>

typedef void* ZipArchive;   // null when no archive is open

// Opens the ZIP in [data, data + size); the memory must outlive the archive. Null on failure.
ZipArchive ZipArchiveOpen(const void* data, DWORD size);
// Makes the member of that name (compared ignoring letter case) the current one and gives its
// uncompressed size. FALSE when there is no such member.
BOOL ZipArchiveFind(ZipArchive archive, LPCWSTR name, DWORD* size);
// Extracts the current member into buffer, which must hold exactly its size. TRUE only when that
// many bytes came out and the member's checksum matched.
BOOL ZipArchiveExtract(ZipArchive archive, BYTE* buffer, DWORD size);
void ZipArchiveClose(ZipArchive archive);

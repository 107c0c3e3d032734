// The skin archive reader over minizip's unzip layer. minizip only reads files, so the archive is
// handed to it through a set of file functions that read from a memory block.
#include "core/ZipArchive.h"

#include <minizip/unzip.h>

#include <cstring>
#include <string>

namespace {

// The memory block and the read position of one open "file".
struct MemoryStream {
    const BYTE* data;
    uLong size;
    uLong position;
};

struct MemoryBlock {
    const BYTE* data;
    uLong size;
};

voidpf ZCALLBACK MemOpen(voidpf opaque, const char*, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_WRITE) != 0) {
        return nullptr;
    }
    const MemoryBlock* block = static_cast<MemoryBlock*>(opaque);
    return new MemoryStream{block->data, block->size, 0};
}

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size) {
    MemoryStream* s = static_cast<MemoryStream*>(stream);
    uLong left = s->size - s->position;
    uLong count = size < left ? size : left;
    memcpy(buf, s->data + s->position, count);
    s->position += count;
    return count;
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}

long ZCALLBACK MemTell(voidpf, voidpf stream) {
    return long(static_cast<MemoryStream*>(stream)->position);
}

long ZCALLBACK MemSeek(voidpf, voidpf stream, uLong offset, int origin) {
    MemoryStream* s = static_cast<MemoryStream*>(stream);
    unsigned long long base;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->size; break;
    default: return -1;
    }
    unsigned long long target = base + offset;
    if (target > s->size) {
        return -1;
    }
    s->position = uLong(target);
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf stream) {
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

int ZCALLBACK MemError(voidpf, voidpf) {
    return 0;
}

// One open archive: the unzip handle and the block its file functions read.
struct OpenArchive {
    MemoryBlock block;
    unzFile zip;
};

// Member names in the archive are stored as bytes; the skin's names are plain ASCII or UTF-8.
std::string MemberName(LPCWSTR name) {
    int length = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return std::string();
    }
    std::string text(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, -1, &text[0], length, nullptr, nullptr);
    text.resize(size_t(length - 1));
    return text;
}

}  // namespace

ZipArchive ZipArchiveOpen(const void* data, DWORD size) {
    if (data == nullptr || size == 0) {
        return nullptr;
    }
    OpenArchive* archive = new OpenArchive{{static_cast<const BYTE*>(data), size}, nullptr};
    zlib_filefunc_def funcs = {MemOpen, MemRead, MemWrite, MemTell, MemSeek, MemClose, MemError,
                               &archive->block};
    archive->zip = unzOpen2("memory", &funcs);
    if (archive->zip == nullptr) {
        delete archive;
        return nullptr;
    }
    return archive;
}

BOOL ZipArchiveFind(ZipArchive archive, LPCWSTR name, DWORD* size) {
    *size = 0;
    OpenArchive* open = static_cast<OpenArchive*>(archive);
    if (open == nullptr) {
        return FALSE;
    }
    const int ignoreCase = 2;
    if (unzLocateFile(open->zip, MemberName(name).c_str(), ignoreCase) != UNZ_OK) {
        return FALSE;
    }
    unz_file_info info;
    if (unzGetCurrentFileInfo(open->zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return FALSE;
    }
    *size = DWORD(info.uncompressed_size);
    return TRUE;
}

BOOL ZipArchiveExtract(ZipArchive archive, BYTE* buffer, DWORD size) {
    OpenArchive* open = static_cast<OpenArchive*>(archive);
    if (open == nullptr || unzOpenCurrentFile(open->zip) != UNZ_OK) {
        return FALSE;
    }
    DWORD done = 0;
    int read = 1;
    while (done < size && read > 0) {
        read = unzReadCurrentFile(open->zip, buffer + done, unsigned(size - done));
        if (read > 0) {
            done += DWORD(read);
        }
    }
    // A member whose data runs longer than declared is as broken as one that runs short.
    BYTE extra;
    BOOL exact = done == size && unzReadCurrentFile(open->zip, &extra, 1) == 0;
    // Closing checks the checksum once the whole member has been read.
    BOOL checked = unzCloseCurrentFile(open->zip) == UNZ_OK;
    return exact && checked;
}

void ZipArchiveClose(ZipArchive archive) {
    OpenArchive* open = static_cast<OpenArchive*>(archive);
    if (open == nullptr) {
        return;
    }
    unzClose(open->zip);
    delete open;
}

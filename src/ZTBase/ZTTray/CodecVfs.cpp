// The page codec's VFS layer (see CodecVfs.h). Every main database file opened through it gets
// a CodecFile wrapped around the real file; until it is keyed it passes everything through.
#include "CodecVfs.h"

#include <cstring>

#include "PageCipher.h"

namespace {

const char kVfsName[] = "zt-codec";

// The codec's state of one keyed database file; all zero for a plain file.
struct CodecKeys {
    int encrypted;     // pages are encrypted; nothing is touched while 0
    int hasReadKey;
    uint8_t readKey[PageCipher::kKeySize];   // decrypts pages
    int hasWriteKey;
    uint8_t writeKey[PageCipher::kKeySize];  // encrypts pages written to the file
};

struct CodecFile {
    sqlite3_file base;     // must come first: SQLite sees this
    sqlite3_file* real;    // the wrapped file, stored right after this struct
    CodecKeys keys;
    uint32_t pageSize;     // 0 while not known (empty file, or header not readable with the key)
    bool legacy;           // page 1 is encrypted whole: the file is read, never written
    uint8_t* buffer;       // one page, from SQLite's allocator; made on first use
};

sqlite3_vfs g_vfs;
sqlite3_vfs* g_real = nullptr;

size_t RealFileOffset() { return (sizeof(CodecFile) + 7) & ~size_t(7); }

CodecFile* Codec(sqlite3_file* file) { return reinterpret_cast<CodecFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Codec(file)->real; }

bool Active(const CodecFile* f) { return f->keys.encrypted != 0; }

bool IsPageSize(sqlite3_int64 size)
{
    return size >= PageCipher::kMinPageSize && size <= PageCipher::kMaxPageSize && (size & (size - 1)) == 0;
}

uint8_t* PageBuffer(CodecFile* f)
{
    if (!f->buffer)
        f->buffer = static_cast<uint8_t*>(sqlite3_malloc(int(PageCipher::kMaxPageSize)));
    return f->buffer;
}

// Learns the page size from page 1 on disk: bytes 16-17 when they are plain, else (the older
// layout) from the first two blocks decrypted on their own.
void ProbePageSize(CodecFile* f)
{
    uint8_t head[32];
    sqlite3_file* real = f->real;
    if (real->pMethods->xRead(real, head, sizeof(head), 0) != SQLITE_OK)
        return;
    if (PageCipher::LooksLikePlainHeader(head)) {
        f->pageSize = PageCipher::HeaderPageSize(head);
        f->legacy = false;
        return;
    }
    PageCipher::CipherPageRange(head, sizeof(head), 1, f->keys.readKey, false);
    if (PageCipher::LooksLikePlainHeader(head)) {
        f->pageSize = PageCipher::HeaderPageSize(head);
        f->legacy = true;
    }
}

bool Decrypting(CodecFile* f)
{
    if (!Active(f) || !f->keys.hasReadKey)
        return false;
    if (!f->pageSize)
        ProbePageSize(f);
    return f->pageSize != 0;
}

// Reads page `page` whole into `out` and decrypts it. A page that is not wholly in the file
// reads as zeros, as a missing page does.
int ReadPage(CodecFile* f, uint32_t page, uint8_t* out)
{
    sqlite3_int64 offset = sqlite3_int64(page - 1) * f->pageSize;
    int rc = f->real->pMethods->xRead(f->real, out, int(f->pageSize), offset);
    if (rc == SQLITE_IOERR_SHORT_READ)
        memset(out, 0, f->pageSize);
    else if (rc == SQLITE_OK)
        PageCipher::DecryptPage(out, f->pageSize, page, f->keys.readKey);
    return rc;
}

// sqlite3_io_methods:

int CodecClose(sqlite3_file* file)
{
    CodecFile* f = Codec(file);
    int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    sqlite3_free(f->buffer);
    f->buffer = nullptr;
    memset(&f->keys, 0, sizeof(f->keys));
    return rc;
}

int CodecRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
{
    CodecFile* f = Codec(file);
    if (!Decrypting(f))
        return f->real->pMethods->xRead(f->real, data, amount, offset);
    uint8_t* out = static_cast<uint8_t*>(data);
    if (uint32_t(amount) == f->pageSize && offset % f->pageSize == 0)
        return ReadPage(f, uint32_t(offset / f->pageSize) + 1, out);
    // A part of a page (the header reads of page 1): served from the decrypted page.
    uint8_t* buffer = PageBuffer(f);
    if (!buffer)
        return SQLITE_NOMEM;
    int result = SQLITE_OK;
    while (amount > 0) {
        uint32_t page = uint32_t(offset / f->pageSize) + 1;
        uint32_t within = uint32_t(offset % f->pageSize);
        int take = int(f->pageSize - within) < amount ? int(f->pageSize - within) : amount;
        int rc = ReadPage(f, page, buffer);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            return rc;
        if (rc != SQLITE_OK)
            result = rc;
        memcpy(out, buffer + within, size_t(take));
        out += take;
        offset += take;
        amount -= take;
    }
    return result;
}

int CodecWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    CodecFile* f = Codec(file);
    if (!Active(f))
        return f->real->pMethods->xWrite(f->real, data, amount, offset);
    if (f->legacy)
        return SQLITE_READONLY;
    if (!f->keys.hasWriteKey)
        return f->real->pMethods->xWrite(f->real, data, amount, offset);
    // The pager writes whole pages only; anything else cannot be encrypted.
    if (!IsPageSize(amount) || offset % amount != 0)
        return SQLITE_IOERR_WRITE;
    uint8_t* buffer = PageBuffer(f);
    if (!buffer)
        return SQLITE_NOMEM;
    uint32_t page = uint32_t(offset / amount) + 1;
    if (page == 1)
        f->pageSize = uint32_t(amount);
    memcpy(buffer, data, size_t(amount));
    PageCipher::EncryptPage(buffer, size_t(amount), page, f->keys.writeKey);
    return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
}

int CodecTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    CodecFile* f = Codec(file);
    if (Active(f) && f->legacy)
        return SQLITE_READONLY;
    if (size == 0)
        f->pageSize = 0;
    return f->real->pMethods->xTruncate(f->real, size);
}

int CodecSync(sqlite3_file* file, int flags) { return Real(file)->pMethods->xSync(Real(file), flags); }

int CodecFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return Real(file)->pMethods->xFileSize(Real(file), size);
}

int CodecLock(sqlite3_file* file, int level)
{
    CodecFile* f = Codec(file);
    // A file in the older layout is never written: no write transaction starts on it.
    if (level >= SQLITE_LOCK_RESERVED && Active(f) && f->legacy)
        return SQLITE_READONLY;
    return f->real->pMethods->xLock(f->real, level);
}

int CodecUnlock(sqlite3_file* file, int level) { return Real(file)->pMethods->xUnlock(Real(file), level); }

int CodecCheckReservedLock(sqlite3_file* file, int* out)
{
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// PRAGMA key / hexkey: keys the file like sqlite3_key. Rekeying needs the connection, which a
// file does not know, so it goes through sqlite3_rekey only.
int CodecPragma(CodecFile* f, char** args)
{
    const char* name = args[1];
    const char* value = args[2] ? args[2] : "";
    if (sqlite3_stricmp(name, "key") == 0) {
        CodecVfs::SetKey(&f->base, value, int(strlen(value)));
        return SQLITE_OK;
    }
    if (sqlite3_stricmp(name, "hexkey") == 0) {
        size_t length = strlen(value);
        uint8_t bytes[32];
        size_t count = length / 2 < sizeof(bytes) ? length / 2 : sizeof(bytes);
        bool valid = length % 2 == 0;
        for (size_t i = 0; valid && i < count; ++i) {
            int high = HexValue(value[2 * i]), low = HexValue(value[2 * i + 1]);
            valid = high >= 0 && low >= 0;
            bytes[i] = uint8_t(high * 16 + low);
        }
        if (!valid) {
            args[0] = sqlite3_mprintf("hexkey is not a hexadecimal text");
            return SQLITE_ERROR;
        }
        CodecVfs::SetKey(&f->base, bytes, int(count));
        return SQLITE_OK;
    }
    if (sqlite3_stricmp(name, "rekey") == 0 || sqlite3_stricmp(name, "hexrekey") == 0) {
        args[0] = sqlite3_mprintf("the key is changed with sqlite3_rekey");
        return SQLITE_ERROR;
    }
    return SQLITE_NOTFOUND;
}

int CodecFileControl(sqlite3_file* file, int op, void* arg)
{
    CodecFile* f = Codec(file);
    if (op == SQLITE_FCNTL_PRAGMA) {
        int rc = CodecPragma(f, static_cast<char**>(arg));
        if (rc != SQLITE_NOTFOUND)
            return rc;
    }
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int CodecSectorSize(sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); }

int CodecDeviceCharacteristics(sqlite3_file* file)
{
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}

// Version 1: no shared memory (so no write-ahead log) and no memory mapping, which would both
// hand SQLite the file's bytes without passing through the codec.
const sqlite3_io_methods kCodecMethods = {
    1,
    CodecClose,
    CodecRead,
    CodecWrite,
    CodecTruncate,
    CodecSync,
    CodecFileSize,
    CodecLock,
    CodecUnlock,
    CodecCheckReservedLock,
    CodecFileControl,
    CodecSectorSize,
    CodecDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// sqlite3_vfs:

int VfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if (flags & SQLITE_OPEN_WAL)
        return SQLITE_CANTOPEN;
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return g_real->xOpen(g_real, name, file, flags, outFlags);
    CodecFile* f = Codec(file);
    memset(f, 0, sizeof(*f));
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + RealFileOffset());
    int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    f->base.pMethods = rc == SQLITE_OK ? &kCodecMethods : nullptr;
    return rc;
}

int VfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int VfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int VfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}
void* VfsDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void VfsDlError(sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); }
void (*VfsDlSym(sqlite3_vfs*, void* module, const char* symbol))(void)
{
    return g_real->xDlSym(g_real, module, symbol);
}
void VfsDlClose(sqlite3_vfs*, void* module) { g_real->xDlClose(g_real, module); }
int VfsRandomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int VfsSleep(sqlite3_vfs*, int micro) { return g_real->xSleep(g_real, micro); }
int VfsCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int VfsGetLastError(sqlite3_vfs*, int size, char* out) { return g_real->xGetLastError(g_real, size, out); }
int VfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

int RegisterOnce()
{
    int rc = sqlite3_initialize();
    if (rc != SQLITE_OK)
        return rc;
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real)
        return SQLITE_ERROR;
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = int(RealFileOffset()) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = kVfsName;
    g_vfs.xOpen = VfsOpen;
    g_vfs.xDelete = VfsDelete;
    g_vfs.xAccess = VfsAccess;
    g_vfs.xFullPathname = VfsFullPathname;
    g_vfs.xDlOpen = VfsDlOpen;
    g_vfs.xDlError = VfsDlError;
    g_vfs.xDlSym = VfsDlSym;
    g_vfs.xDlClose = VfsDlClose;
    g_vfs.xRandomness = VfsRandomness;
    g_vfs.xSleep = VfsSleep;
    g_vfs.xCurrentTime = VfsCurrentTime;
    g_vfs.xGetLastError = VfsGetLastError;
    g_vfs.xCurrentTimeInt64 = VfsCurrentTimeInt64;
    return sqlite3_vfs_register(&g_vfs, 1);
}

// The layer is in place before the program opens its first database.
const int g_registered = CodecVfs::Register();

} // namespace

int CodecVfs::Register()
{
    static const int rc = RegisterOnce();
    return rc;
}

int CodecVfs::FindFile(sqlite3* db, const char* schema, sqlite3_file** file)
{
    *file = nullptr;
    if (!db)
        return SQLITE_MISUSE;
    if (sqlite3_file_control(db, schema ? schema : "main", SQLITE_FCNTL_FILE_POINTER, file) != SQLITE_OK)
        return SQLITE_ERROR;
    return SQLITE_OK;
}

bool CodecVfs::IsCodecFile(sqlite3_file* file) { return file && file->pMethods == &kCodecMethods; }

void CodecVfs::SetKey(sqlite3_file* file, const void* password, int length)
{
    if (!IsCodecFile(file) || !password || length < 1)
        return;
    CodecFile* f = Codec(file);
    PageCipher::DeriveDatabaseKey(password, length, f->keys.readKey);
    memcpy(f->keys.writeKey, f->keys.readKey, sizeof(f->keys.writeKey));
    f->keys.encrypted = f->keys.hasReadKey = f->keys.hasWriteKey = 1;
    f->pageSize = 0;
    f->legacy = false;
}

bool CodecVfs::CopyKeys(sqlite3_file* from, sqlite3_file* to)
{
    if (!IsEncrypted(from) || !IsCodecFile(to))
        return false;
    Codec(to)->keys = Codec(from)->keys;
    Codec(to)->pageSize = 0;
    Codec(to)->legacy = false;
    return true;
}

bool CodecVfs::IsEncrypted(sqlite3_file* file) { return IsCodecFile(file) && Active(Codec(file)); }

bool CodecVfs::IsLegacyLayout(sqlite3_file* file)
{
    return IsEncrypted(file) && Decrypting(Codec(file)) && Codec(file)->legacy;
}

void CodecVfs::BeginRekey(sqlite3_file* file, const void* password, int length)
{
    if (!IsCodecFile(file))
        return;
    CodecKeys& keys = Codec(file)->keys;
    keys.encrypted = 1;
    keys.hasWriteKey = password && length >= 1;
    if (keys.hasWriteKey)
        PageCipher::DeriveDatabaseKey(password, length, keys.writeKey);
}

void CodecVfs::EndRekey(sqlite3_file* file, bool succeeded)
{
    if (!IsCodecFile(file))
        return;
    CodecKeys& keys = Codec(file)->keys;
    if (!succeeded && keys.hasReadKey) {
        memcpy(keys.writeKey, keys.readKey, sizeof(keys.writeKey));
        keys.hasWriteKey = 1;
        return;
    }
    if (succeeded && keys.hasWriteKey) {
        memcpy(keys.readKey, keys.writeKey, sizeof(keys.readKey));
        keys.hasReadKey = 1;
        return;
    }
    keys = CodecKeys{};
    Codec(file)->pageSize = 0;
}

// The page codec's VFS layer (see CodecVfs.h). Every main database file opened through it gets
// a CodecFile wrapped around the real file; until it is keyed it passes everything through. The
// rollback journal of a keyed database gets one too: its page images are kept encrypted (see the
// journal part below); a hot journal is opened only by a connection whose key reads the database.
// The files SQLite makes for itself and deletes again are written encrypted with a key of their
// own (see TransientCipher).
#include "CodecVfs.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "PageCipher.h"
#include "PageCodec.h"
#include "TransientCipher.h"

namespace {

const char kVfsName[] = "zt-codec";

// The codec's state of one keyed database file; all zero for a plain file.
struct CodecKeys {
    int encrypted;  // pages are encrypted; nothing is touched while 0
    int hasReadKey;
    uint8_t readKey[PageCipher::kKeySize];  // decrypts pages
    int hasWriteKey;
    uint8_t writeKey[PageCipher::kKeySize];  // encrypts pages written to the file
};

// A page image of a journal that arrives in pieces: kept plain in memory until it is whole.
struct PendingImage {
    sqlite3_int64 start;  // where the image lies in the journal
    uint32_t size;
    uint32_t page;
    uint32_t low, high;  // the bytes of it received so far (one run)
    uint8_t* plain;      // kMaxPageSize bytes from SQLite's allocator; null while none is pending
};

// A database's page as its rollback journal last gave it back whole, while the key is changed.
struct RestoredImage {
    uint32_t page;  // 0: none
    uint32_t size;
    uint8_t* plain;  // kMaxPageSize bytes from SQLite's allocator, kept while the key is changed
};

// What the layer wraps: main and attached databases, their rollback journals, and the files SQLite
// makes for itself and deletes when it closes them (statement journals, sort files, the tables
// behind DISTINCT and the like, temporary databases and their journals).
enum class FileKind : uint8_t { Database, Journal, Transient };

class JournalIndex;

struct CodecFile {
    sqlite3_file base;           // must come first: SQLite sees this
    sqlite3_file* real;          // the wrapped file, stored right after this struct
    FileKind kind;
    CodecKeys keys;              // a database's
    uint32_t pageSize;           // 0 while not known (empty file, or header not readable with the key)
    uint8_t* buffer;             // one page (a transient file: one chunk), from SQLite's allocator
    uint32_t bufferSize;         // a database or transient file: the bytes of buffer
    const char* name;            // a database: the name SQLite opened it by (journal names lead to it)
    CodecFile* database;         // a rollback journal: its database, which SQLite closes after it
    PendingImage pending;        // a rollback journal's image written in pieces
    JournalIndex* segments;      // a rollback journal: where its segments lie; owned
    sqlite3** connection;        // a database: where SQLite keeps the connection using it, if told
    bool rekeying;               // a database: its key is being changed (see RestoredImage)
    RestoredImage restored;      // a database, while rekeying
    TransientCipher* transient;  // a transient file: its cipher; owned
};

sqlite3_vfs g_vfs;
sqlite3_vfs* g_real = nullptr;

size_t RealFileOffset() {
    return (sizeof(CodecFile) + 7) & ~size_t(7);
}

CodecFile* Codec(sqlite3_file* file) {
    return reinterpret_cast<CodecFile*>(file);
}
sqlite3_file* Real(sqlite3_file* file) {
    return Codec(file)->real;
}

bool Active(const CodecFile* f) {
    return f->keys.encrypted != 0;
}

bool IsPageSize(sqlite3_int64 size) {
    return size >= PageCipher::kMinPageSize && size <= PageCipher::kMaxPageSize && (size & (size - 1)) == 0;
}

// A database's buffer of at least `size` bytes: as large as its pages, not the largest page size,
// since a connection of a lookup lives briefly and a large block costs more to make.
uint8_t* PageBuffer(CodecFile* f, uint32_t size) {
    if (f->buffer && f->bufferSize >= size) return f->buffer;
    sqlite3_free(f->buffer);
    f->buffer = static_cast<uint8_t*>(sqlite3_malloc(int(size)));
    f->bufferSize = f->buffer ? size : 0;
    return f->buffer;
}

// Learns the page size from the first 32 bytes of page 1 as stored: bytes 16-17 when they are
// plain, else (the older layout) from the first two blocks decrypted on their own.
void LearnPageSize(CodecFile* f, const uint8_t stored[32]) {
    if (PageCipher::LooksLikePlainHeader(stored)) {
        f->pageSize = PageCipher::HeaderPageSize(stored);
        return;
    }
    uint8_t head[32];
    memcpy(head, stored, sizeof(head));
    PageCipher::CipherPageRange(head, sizeof(head), 1, f->keys.readKey, false);
    if (PageCipher::LooksLikePlainHeader(head)) f->pageSize = PageCipher::HeaderPageSize(head);
}

// Learns the page size from page 1 on disk.
void ProbePageSize(CodecFile* f) {
    uint8_t head[32];
    sqlite3_file* real = f->real;
    if (real->pMethods->xRead(real, head, sizeof(head), 0) == SQLITE_OK) LearnPageSize(f, head);
}

bool Decrypting(CodecFile* f) {
    if (!Active(f) || !f->keys.hasReadKey) return false;
    if (!f->pageSize) ProbePageSize(f);
    return f->pageSize != 0;
}

// Reads page `page` whole into `out` and decrypts its first `decrypt` bytes (whole blocks; the
// rest stays as read), which are those of the page decrypted whole. A page that is not wholly in
// the file reads as zeros, as a missing page does.
int ReadPage(CodecFile* f, uint32_t page, uint8_t* out, uint32_t decrypt) {
    sqlite3_int64 offset = sqlite3_int64(page - 1) * f->pageSize;
    int rc = f->real->pMethods->xRead(f->real, out, int(f->pageSize), offset);
    if (rc == SQLITE_IOERR_SHORT_READ)
        memset(out, 0, f->pageSize);
    else if (rc == SQLITE_OK)
        PageCipher::DecryptPage(out, decrypt, page, f->keys.readKey);
    return rc;
}

// The bytes of a page to decrypt so that its first `end` bytes are plain: whole blocks, and on
// page 1 at least the two blocks its header test and layout need.
uint32_t DecryptedLength(uint32_t page, uint32_t end, uint32_t pageSize) {
    uint32_t blocks = (end + 15) / 16 * 16;
    if (page == 1 && blocks < 32) blocks = 32;
    return blocks < pageSize ? blocks : pageSize;
}

// The first read of a keyed file comes while its page size is not known yet: page 1 whole (SQLite
// read the header before the key was set) or the header. One read of the start of page 1 then
// tells the page size and serves the read, where probing first and then reading would take two
// (each a round trip to the system); what is served is what the probe and the read would give.
// False when the read is not such a read or does not fit the page size found: the caller then
// goes the usual way.

// Page 1 whole, read straight into `out`.
bool ReadFirstWholePage(CodecFile* f, uint8_t* out, int amount, int* rc) {
    if (f->real->pMethods->xRead(f->real, out, amount, 0) != SQLITE_OK) return false;
    LearnPageSize(f, out);
    if (f->pageSize && f->pageSize != uint32_t(amount)) return false;
    // Without a page size the file is read as stored, as after a failed probe.
    if (f->pageSize) PageCipher::DecryptPage(out, uint32_t(amount), 1, f->keys.readKey);
    *rc = SQLITE_OK;
    return true;
}

// The header (a part of page 1 within its smallest size), with zeros when page 1 is not wholly
// in the file, as ReadPage gives.
bool ReadFirstHeader(CodecFile* f, uint8_t* out, int amount, int* rc) {
    const uint32_t kHeadBytes = PageCipher::kMinPageSize;
    uint8_t head[kHeadBytes];
    uint32_t length = DecryptedLength(1, uint32_t(amount), kHeadBytes);
    if (f->real->pMethods->xRead(f->real, head, int(length), 0) != SQLITE_OK) return false;
    LearnPageSize(f, head);
    if (!f->pageSize) return false;
    sqlite3_int64 fileSize = 0;
    *rc = f->real->pMethods->xFileSize(f->real, &fileSize);
    if (*rc != SQLITE_OK) return true;
    if (fileSize < sqlite3_int64(f->pageSize)) {
        memset(out, 0, size_t(amount));
        *rc = SQLITE_IOERR_SHORT_READ;
        return true;
    }
    PageCipher::DecryptPage(head, length, 1, f->keys.readKey);
    memcpy(out, head, size_t(amount));
    return true;
}

bool ReadFirst(CodecFile* f, uint8_t* out, int amount, sqlite3_int64 offset, int* rc) {
    if (f->pageSize || offset != 0 || amount <= 0) return false;
    if (IsPageSize(amount)) return ReadFirstWholePage(f, out, amount, rc);
    return uint32_t(amount) <= PageCipher::kMinPageSize && ReadFirstHeader(f, out, amount, rc);
}

// The open databases, so that their journals can find them.
std::mutex g_databasesLock;
std::vector<CodecFile*> g_databases;  // guarded by g_databasesLock

void AddDatabase(CodecFile* f) {
    std::lock_guard<std::mutex> lock(g_databasesLock);
    g_databases.push_back(f);
}

void RemoveDatabase(CodecFile* f) {
    std::lock_guard<std::mutex> lock(g_databasesLock);
    g_databases.erase(std::remove(g_databases.begin(), g_databases.end(), f), g_databases.end());
}

// The database that a rollback journal of this name belongs to. SQLite hands the journal the
// database's own name with "-journal" after it, from which sqlite3_filename_database gives back
// the very pointer the database was opened with.
CodecFile* DatabaseOfJournal(const char* journalName) {
    if (!journalName) return nullptr;
    const char* databaseName = sqlite3_filename_database(journalName);
    std::lock_guard<std::mutex> lock(g_databasesLock);
    for (CodecFile* f : g_databases) {
        if (f->name == databaseName) return f;
    }
    return nullptr;
}

// --- Journals ---------------------------------------------------------------------------------
// A rollback journal is one or more segments, each a header padded to the journal's sector
// size and then records of (page number, page image, checksum). The page numbers and checksums
// (SQLite's, over the plain page) stay as SQLite writes them; each page image is encrypted with
// the database's read key as that page would be in the database file. Everything else passes
// through.

// Magic, record count, checksum seed, the database's page count, sector size, page size.
const uint32_t kJournalHeaderBytes = 28;
const uint8_t kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
const sqlite3_int64 kOpenEnd = INT64_MAX;

uint32_t LoadBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool IsPowerOfTwoIn(uint32_t value, uint32_t low, uint32_t high) {
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

// The page whose number is kept out of journals: the one holding SQLite's lock bytes.
uint32_t LockBytePage(uint32_t pageSize) {
    return 0x40000000u / pageSize + 1;
}

// One run of records: where it starts and ends, and what its header says.
struct JournalSegment {
    sqlite3_int64 header;  // where its header lies
    sqlite3_int64 first;   // the first record
    sqlite3_int64 end;     // after the last record; kOpenEnd while the count is not written
    uint32_t recordSize;
    uint32_t pageSize;
    uint32_t maxPage;  // pages beyond the database's size at the start are never journalled
    uint32_t sectorSize;
};

// Reads the segment header at `at`. The magic and record count are written only when SQLite
// syncs the journal; sector and page size are there from the start, so they decide.
bool ReadSegment(sqlite3_file* real, sqlite3_int64 at, JournalSegment* out) {
    uint8_t header[kJournalHeaderBytes];
    if (real->pMethods->xRead(real, header, int(sizeof(header)), at) != SQLITE_OK) return false;
    out->sectorSize = LoadBe32(header + 20);
    out->pageSize = LoadBe32(header + 24);
    if (!IsPowerOfTwoIn(out->sectorSize, 32, 65536) || !IsPowerOfTwoIn(out->pageSize, 512, 65536))
        return false;
    uint32_t records = LoadBe32(header + 8);
    out->maxPage = LoadBe32(header + 16);  // the database's pages when the segment began
    out->recordSize = out->pageSize + 8;
    out->header = at;
    out->first = at + out->sectorSize;
    // No count yet (0), or a journal that is never synced (all ones): records run to the end.
    bool open = records == 0 || records == 0xFFFFFFFFu;
    out->end = open ? kOpenEnd : out->first + sqlite3_int64(records) * out->recordSize;
    return true;
}

// A page image slot of a journal: [start, start + size), its page number 4 bytes before it.
struct ImageSlot {
    sqlite3_int64 start;
    uint32_t size;
    uint32_t maxPage;  // 0: no limit
};

// Within records of `recordSize` from `first`, each image 4 bytes in: the first image that ends
// after `from`.
sqlite3_int64 FirstImageAfter(sqlite3_int64 first, uint32_t recordSize, uint32_t imageSize,
                              sqlite3_int64 from) {
    sqlite3_int64 index = from <= first ? 0 : (from - first) / recordSize;
    sqlite3_int64 start = first + index * recordSize + 4;
    return start + imageSize <= from ? start + recordSize : start;
}

// Whether the 28 bytes at `p`, lying at `offset` in a journal, are a segment header as SQLite
// writes one: the magic (or zeros until the journal is synced), a sector size the offset is a
// multiple of, and a page size.
bool IsSegmentHeader(const uint8_t* p, sqlite3_int64 offset) {
    const uint32_t sector = LoadBe32(p + 20);
    const bool magic = memcmp(p, kJournalMagic, sizeof(kJournalMagic)) == 0;
    return (magic || std::all_of(p, p + 8, [](uint8_t b) { return b == 0; })) &&
           IsPowerOfTwoIn(sector, 32, 65536) && offset % sector == 0 &&
           IsPowerOfTwoIn(LoadBe32(p + 24), 512, 65536);
}

// The segments of a rollback journal along their chain from offset 0 (each header tells where
// the next one lies), as ReadSegment finds them in the file. Read as far as they are asked for,
// once, and kept as the journal is written and cut, so that finding the segment of an offset is
// a search among them, not a walk over every header from the start.
//
// The last segment has no count while SQLite writes it (or never has one), and its records run
// to the end of the file. A journal kept at commit holds earlier transactions' segments beyond
// them, which SQLite tests for a stale header where the next one would start (and plays back a
// hot journal up to such a header's records): the running segment's records therefore end where
// the writes of this file, since it wrote that segment's header, end. Only a file that has not
// written a header (one opened to be played back) takes the records to the end.
class JournalIndex {
public:
    // The first segment whose records hold an image that ends after `from`, when its header lies
    // before `to`.
    bool Find(sqlite3_file* real, sqlite3_int64 from, sqlite3_int64 to, JournalSegment* out) {
        // Segments whose images all end by `from` come first (a running one may hold none yet).
        auto endsBefore = [this, from](const JournalSegment& s) { return End(s) - 4 <= from; };
        auto it = std::partition_point(segments_.begin(), segments_.end(), endsBefore);
        while (it == segments_.end()) {
            if (next_ < 0 || next_ >= to || !ReadNext(real)) return false;
            it = endsBefore(segments_.back()) ? segments_.end() : segments_.end() - 1;
        }
        if (!HoldsImageAfter(*it, from)) return false;
        *out = *it;
        out->end = End(*it);
        return it->header < to;
    }

    // The bytes [offset, offset + amount) are about to be written: a write that goes on from what
    // this file has written since its last header is counted with it, so that the images it
    // brings are found (their page numbers come first).
    void Writing(sqlite3_int64 offset, sqlite3_int64 amount) {
        if (origin_ >= 0 && offset <= written_) written_ = std::max(written_, offset + amount);
    }

    // The bytes `data` were written at `offset`: a header among them is read again, and the chain
    // after it; a header SQLite wrote (it writes one at its start) starts what this file has written.
    void Written(sqlite3_int64 offset, const uint8_t* data, sqlite3_int64 amount) {
        auto it = FirstHeaderEndingAfter(offset);
        if (it != segments_.end() && it->header < offset + amount) {
            Forget(it, false);
        } else if (next_ >= 0 && next_ < offset + amount && next_ + kJournalHeaderBytes > offset) {
            unreadable_ = false;
        }
        if (amount >= kJournalHeaderBytes && IsSegmentHeader(data, offset)) {
            origin_ = offset;
            written_ = offset + amount;
        }
        Writing(offset, amount);
    }

    // The file was cut to `size`: a header beyond it can no longer be read whole.
    void Truncated(sqlite3_int64 size) {
        auto it = FirstHeaderEndingAfter(size);
        if (it != segments_.end()) {
            Forget(it, true);
        } else if (next_ >= 0 && next_ + kJournalHeaderBytes > size) {
            unreadable_ = true;
        }
        written_ = std::min(written_, size);
        if (origin_ + sqlite3_int64(kJournalHeaderBytes) > size) origin_ = -1;
    }

private:
    // Where a segment's records end: a running one's where this file's writes end.
    sqlite3_int64 End(const JournalSegment& s) const {
        return s.end == kOpenEnd && origin_ >= 0 && s.header >= origin_ ? written_ : s.end;
    }

    bool HoldsImageAfter(const JournalSegment& s, sqlite3_int64 from) const {
        return FirstImageAfter(s.first, s.recordSize, s.pageSize, from) - 4 < End(s);
    }

    std::vector<JournalSegment>::iterator FirstHeaderEndingAfter(sqlite3_int64 offset) {
        return std::partition_point(segments_.begin(), segments_.end(), [offset](const JournalSegment& s) {
            return s.header + kJournalHeaderBytes <= offset;
        });
    }

    // Drops the segments from `it` on: the chain goes on from its header.
    void Forget(std::vector<JournalSegment>::iterator it, bool unreadable) {
        next_ = it->header;
        unreadable_ = unreadable;
        segments_.erase(it, segments_.end());
    }

    // Reads the header where the chain goes on; false when it ends there.
    bool ReadNext(sqlite3_file* real) {
        JournalSegment segment;
        if (unreadable_ || !ReadSegment(real, next_, &segment)) {
            unreadable_ = true;
            return false;
        }
        segments_.push_back(segment);
        // Records of a segment whose count is not written run to the end: no header follows.
        const sqlite3_int64 sector = segment.sectorSize;
        next_ = segment.end == kOpenEnd ? -1 : (segment.end + sector - 1) / sector * sector;
        return true;
    }

    std::vector<JournalSegment> segments_;  // by their headers' offsets
    sqlite3_int64 next_ = 0;                // the header after the last one read; -1: none follows
    bool unreadable_ = false;               // next_ was read and holds no header
    sqlite3_int64 origin_ = -1;             // the last header this file wrote; -1: none
    sqlite3_int64 written_ = 0;             // where its writes since then end
};

// The first image slot that ends after `from` and starts before `to`.
bool FindSlot(CodecFile* f, sqlite3_int64 from, sqlite3_int64 to, ImageSlot* slot) {
    JournalSegment segment;
    if (!f->segments || !f->segments->Find(f->real, from, to, &segment)) return false;
    sqlite3_int64 start = FirstImageAfter(segment.first, segment.recordSize, segment.pageSize, from);
    *slot = ImageSlot{start, segment.pageSize, segment.maxPage};
    return start < to;
}

// Writes to a journal's file, keeping its segment index.
int WriteFile(CodecFile* f, const void* data, int amount, sqlite3_int64 offset) {
    int rc = f->real->pMethods->xWrite(f->real, data, amount, offset);
    if (f->segments) f->segments->Written(offset, static_cast<const uint8_t*>(data), amount);
    return rc;
}

// The page number in front of a slot, from `data` (the bytes at `dataOffset`) where it covers
// them, else from the file; 0 when the slot holds no page (a super-journal name, a torn end).
uint32_t SlotPage(CodecFile* f, const ImageSlot& slot, const uint8_t* data, sqlite3_int64 dataOffset,
                  int length) {
    uint8_t number[4] = {};
    sqlite3_int64 at = slot.start - 4;
    if (at < dataOffset || at + 4 > dataOffset + length) {
        if (f->real->pMethods->xRead(f->real, number, 4, at) != SQLITE_OK) return 0;
    }
    for (int i = 0; i < 4; ++i) {
        if (at + i >= dataOffset && at + i < dataOffset + length) number[i] = data[at + i - dataOffset];
    }
    uint32_t page = LoadBe32(number);
    bool inRange = page >= 1 && (slot.maxPage == 0 || page <= slot.maxPage);
    return inRange && page != LockBytePage(slot.size) ? page : 0;
}

// The key a journal's page images are encrypted with, or null while they are plain.
const uint8_t* JournalKey(const CodecFile* f) {
    const CodecKeys& keys = f->database ? f->database->keys : f->keys;
    return keys.encrypted && keys.hasReadKey ? keys.readKey : nullptr;
}

uint8_t* Allocate(uint8_t*& buffer) {
    if (!buffer) buffer = static_cast<uint8_t*>(sqlite3_malloc(int(PageCipher::kMaxPageSize)));
    return buffer;
}

// Writes a whole plain page image encrypted, through `scratch`.
int WriteImage(CodecFile* f, const uint8_t* plain, const ImageSlot& slot, uint32_t page, uint8_t* scratch) {
    memcpy(scratch, plain, slot.size);
    PageCipher::EncryptPage(scratch, slot.size, page, JournalKey(f));
    return WriteFile(f, scratch, int(slot.size), slot.start);
}

// Writes out the image being assembled; bytes SQLite never wrote read back as zeros.
int FlushPending(CodecFile* f) {
    PendingImage& p = f->pending;
    if (!p.plain || p.size == 0) return SQLITE_OK;
    uint8_t* scratch = Allocate(f->buffer);
    if (!scratch) return SQLITE_NOMEM;
    int rc = WriteImage(f, p.plain, ImageSlot{p.start, p.size, 0}, p.page, scratch);
    p.size = 0;
    return rc;
}

// Adds the part [from, to) of a slot from `data` (the write at `dataOffset`) to the image being
// assembled, starting it from what the file holds; writes it once it is whole.
int WritePartOfImage(CodecFile* f, const ImageSlot& slot, uint32_t page, const uint8_t* data,
                     sqlite3_int64 dataOffset, sqlite3_int64 from, sqlite3_int64 to) {
    PendingImage& p = f->pending;
    uint32_t low = uint32_t(from - slot.start), high = uint32_t(to - slot.start);
    bool joins = p.size && p.start == slot.start && p.page == page && low <= p.high && high >= p.low;
    if (!joins) {
        int rc = FlushPending(f);
        if (rc != SQLITE_OK) return rc;
        uint8_t* plain = Allocate(p.plain);
        if (!plain) return SQLITE_NOMEM;
        p = PendingImage{slot.start, slot.size, page, low, low, plain};
        // A slot already whole in the file is changed in place: start from its plain text.
        if (f->real->pMethods->xRead(f->real, p.plain, int(slot.size), slot.start) == SQLITE_OK) {
            PageCipher::DecryptPage(p.plain, slot.size, page, JournalKey(f));
            p.low = 0;
            p.high = slot.size;
        } else {
            memset(p.plain, 0, slot.size);
        }
    }
    memcpy(p.plain + low, data + (from - dataOffset), size_t(to - from));
    p.low = std::min(p.low, low);
    p.high = std::max(p.high, high);
    return p.low == 0 && p.high == p.size ? FlushPending(f) : SQLITE_OK;
}

// Writes `data` to a journal: page images encrypted, everything between them as it is.
int WriteJournal(CodecFile* f, const uint8_t* data, int amount, sqlite3_int64 offset) {
    if (f->segments) f->segments->Writing(offset, amount);
    sqlite3_int64 at = offset, end = offset + amount;
    ImageSlot slot;
    while (at < end && FindSlot(f, at, end, &slot)) {
        uint32_t page = SlotPage(f, slot, data, offset, amount);
        sqlite3_int64 from = std::max(at, slot.start), to = std::min(end, slot.start + slot.size);
        int rc = from > at ? WriteFile(f, data + (at - offset), int(from - at), at) : SQLITE_OK;
        if (rc == SQLITE_OK && page && from == slot.start && to == slot.start + slot.size) {
            uint8_t* scratch = Allocate(f->buffer);
            rc = scratch ? WriteImage(f, data + (from - offset), slot, page, scratch) : SQLITE_NOMEM;
        } else if (rc == SQLITE_OK && page) {
            rc = WritePartOfImage(f, slot, page, data, offset, from, to);
        } else if (rc == SQLITE_OK) {
            rc = WriteFile(f, data + (from - offset), int(to - from), from);
        }
        if (rc != SQLITE_OK) return rc;
        at = to;
    }
    return at < end ? WriteFile(f, data + (at - offset), int(end - at), at) : SQLITE_OK;
}

// Reads from a journal: the page images in the range come back decrypted, also in part.
int ReadJournal(CodecFile* f, uint8_t* data, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = f->real;
    int rc = FlushPending(f);
    if (rc == SQLITE_OK) rc = real->pMethods->xRead(real, data, amount, offset);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
    sqlite3_int64 size = kOpenEnd;
    if (rc == SQLITE_IOERR_SHORT_READ && real->pMethods->xFileSize(real, &size) != SQLITE_OK)
        return SQLITE_IOERR_READ;
    sqlite3_int64 at = offset, end = offset + amount;
    ImageSlot slot;
    for (; at < end && FindSlot(f, at, end, &slot); at = slot.start + slot.size) {
        uint32_t page = SlotPage(f, slot, data, offset, amount);
        if (!page || slot.start + slot.size > size)
            continue;  // no page there, or torn off at the end: left as it is
        sqlite3_int64 from = std::max(offset, slot.start), to = std::min(end, slot.start + slot.size);
        if (from == slot.start && to == slot.start + slot.size) {
            PageCipher::DecryptPage(data + (from - offset), slot.size, page, JournalKey(f));
            continue;
        }
        uint8_t* image = Allocate(f->buffer);
        if (!image) return SQLITE_NOMEM;
        if (real->pMethods->xRead(real, image, int(slot.size), slot.start) != SQLITE_OK) continue;
        PageCipher::DecryptPage(image, slot.size, page, JournalKey(f));
        memcpy(data + (from - offset), image + (from - slot.start), size_t(to - from));
    }
    return rc;
}

// sqlite3_io_methods of databases and journals:

int CodecClose(sqlite3_file* file) {
    CodecFile* f = Codec(file);
    int flushed = FlushPending(f);
    if (f->kind == FileKind::Database) RemoveDatabase(f);
    int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    sqlite3_free(f->buffer);
    sqlite3_free(f->pending.plain);
    sqlite3_free(f->restored.plain);
    delete f->segments;
    delete f->transient;
    f->segments = nullptr;
    f->transient = nullptr;
    f->buffer = f->pending.plain = f->restored.plain = nullptr;
    f->bufferSize = 0;
    f->keys = CodecKeys{};
    return rc != SQLITE_OK ? rc : flushed;
}

int CodecRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    CodecFile* f = Codec(file);
    int served = SQLITE_OK;
    if (Active(f) && f->keys.hasReadKey && ReadFirst(f, static_cast<uint8_t*>(data), amount, offset, &served))
        return served;
    if (!Decrypting(f)) return f->real->pMethods->xRead(f->real, data, amount, offset);
    uint8_t* out = static_cast<uint8_t*>(data);
    if (uint32_t(amount) == f->pageSize && offset % f->pageSize == 0)
        return ReadPage(f, uint32_t(offset / f->pageSize) + 1, out, f->pageSize);
    // A part of a page (the header reads of page 1): served from the page decrypted up to the end
    // of that part.
    uint8_t* buffer = PageBuffer(f, f->pageSize);
    if (!buffer) return SQLITE_NOMEM;
    int result = SQLITE_OK;
    while (amount > 0) {
        uint32_t page = uint32_t(offset / f->pageSize) + 1;
        uint32_t within = uint32_t(offset % f->pageSize);
        int take = int(f->pageSize - within) < amount ? int(f->pageSize - within) : amount;
        int rc = ReadPage(f, page, buffer, DecryptedLength(page, within + uint32_t(take), f->pageSize));
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
        if (rc != SQLITE_OK) result = rc;
        memcpy(out, buffer + within, size_t(take));
        out += take;
        offset += take;
        amount -= take;
    }
    return result;
}

// --- Changing the key -------------------------------------------------------------------------
// While the key changes, pages go out with the new key and their journal images keep the old one.
// When the change fails, SQLite rolls it back: it reads each image from the journal (decrypted
// with the old key, checked against its checksum) and writes it straight back to the database,
// which must then be under the old key again, not the new one. So the last whole image a journal
// read gives back is kept, and a database write of that page with those very bytes goes out with
// the old key (plain when the database was plain). Only a playback reads page images from a
// rollback journal, and any write to the journal ends it; a key change is one VACUUM, which sets
// no savepoint of its own on the database, so a playback there rolls back the whole change.

void NoteRestoredImage(CodecFile* journal, const uint8_t* data, int amount, sqlite3_int64 offset) {
    CodecFile* database = journal->database;
    if (!database || !database->rekeying) return;
    ImageSlot slot;
    if (!FindSlot(journal, offset, offset + amount, &slot) || slot.start != offset ||
        slot.size != uint32_t(amount))
        return;
    RestoredImage& restored = database->restored;
    restored.page = SlotPage(journal, slot, data, offset, amount);
    if (!restored.page || !Allocate(restored.plain)) {
        restored.page = 0;
        return;
    }
    memcpy(restored.plain, data, size_t(amount));
    restored.size = uint32_t(amount);
}

bool IsRestoredImage(CodecFile* f, const void* data, int amount, sqlite3_int64 offset) {
    const RestoredImage& restored = f->restored;
    return restored.page && restored.size == uint32_t(amount) &&
           offset == sqlite3_int64(restored.page - 1) * amount && memcmp(restored.plain, data, size_t(amount)) == 0;
}

// The key a database write goes out with; null: as it is.
const uint8_t* WriteKeyFor(CodecFile* f, const void* data, int amount, sqlite3_int64 offset) {
    if (!Active(f)) return nullptr;
    if (f->rekeying && IsRestoredImage(f, data, amount, offset)) {
        f->restored.page = 0;
        return f->keys.hasReadKey ? f->keys.readKey : nullptr;
    }
    return f->keys.hasWriteKey ? f->keys.writeKey : nullptr;
}

int CodecWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    CodecFile* f = Codec(file);
    const uint8_t* key = WriteKeyFor(f, data, amount, offset);
    if (!key) return f->real->pMethods->xWrite(f->real, data, amount, offset);
    // The pager writes whole pages only; anything else cannot be encrypted.
    if (!IsPageSize(amount) || offset % amount != 0) return SQLITE_IOERR_WRITE;
    uint8_t* buffer = PageBuffer(f, uint32_t(amount));
    if (!buffer) return SQLITE_NOMEM;
    uint32_t page = uint32_t(offset / amount) + 1;
    // The pager writes whole pages of its page size. A new file's first transaction writes pages
    // out of its cache before page 1, which comes last, and may read them back before that.
    if (page == 1 || !f->pageSize) f->pageSize = uint32_t(amount);
    memcpy(buffer, data, size_t(amount));
    PageCipher::EncryptPage(buffer, size_t(amount), page, key);
    return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
}

int CodecTruncate(sqlite3_file* file, sqlite3_int64 size) {
    CodecFile* f = Codec(file);
    if (size == 0) f->pageSize = 0;
    return f->real->pMethods->xTruncate(f->real, size);
}

int CodecSync(sqlite3_file* file, int flags) {
    return Real(file)->pMethods->xSync(Real(file), flags);
}

int CodecFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return Real(file)->pMethods->xFileSize(Real(file), size);
}

int PassLock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xLock(Real(file), level);
}
int PassUnlock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xUnlock(Real(file), level);
}
int CodecCheckReservedLock(sqlite3_file* file, int* out) {
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The key bytes of a hexkey or hexrekey value (only the first 32 count, as of any key); false
// when the value is not hexadecimal text of whole bytes, all of it.
bool DecodeHexKey(const char* value, uint8_t bytes[32], int* count) {
    size_t length = strlen(value);
    if (length % 2 != 0) return false;
    size_t i = 0;
    for (; i < length / 2; ++i) {
        int high = HexValue(value[2 * i]), low = HexValue(value[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        if (i < 32) bytes[i] = uint8_t(high * 16 + low);
    }
    *count = int(std::min<size_t>(i, 32));
    return true;
}

// The connection that uses the database of this file, as SQLite told it (null when it has not).
sqlite3* ConnectionOf(const CodecFile* f) {
    return f->connection ? *f->connection : nullptr;
}

// The name under which the connection knows the database of this file, or null.
const char* SchemaOf(sqlite3* db, sqlite3_file* file) {
    for (int i = 0; const char* name = sqlite3_db_name(db, i); ++i) {
        sqlite3_file* found = nullptr;
        if (CodecVfs::FindFile(db, name, &found) == SQLITE_OK && found == file) return name;
    }
    return nullptr;
}

// The number of databases the connection has (main, temp and the attached ones).
int DatabaseCount(sqlite3* db) {
    int count = 0;
    while (sqlite3_db_name(db, count)) ++count;
    return count;
}

// SQLite's b-tree tells each database file it opens where it keeps the connection that uses it.
// A file opened so for a connection whose main database is open already is an attached database
// (the next of the connection's databases): it takes the key that its ATTACH gives, which is the
// main database's when that one is encrypted (the KEY clause of ATTACH does not reach this layer).
void NoteConnection(CodecFile* f, sqlite3** connection) {
    f->connection = connection;
    sqlite3* db = ConnectionOf(f);
    if (!db || f->kind != FileKind::Database || Active(f)) return;
    sqlite3_file* mainFile = nullptr;
    if (CodecVfs::FindFile(db, "main", &mainFile) != SQLITE_OK || !mainFile || mainFile == &f->base) return;
    int index = DatabaseCount(db);
    void* key = nullptr;
    int length = 0;
    QueryCodecKey(db, index, &key, &length);
    if (length > 0) AttachPageCodec(index, db, &f->base, key, length);
}

// PRAGMA rekey / hexrekey: sqlite3_rekey_v2 on this file's database, on the connection that uses
// it; without a value, nothing. PRAGMA activate_extensions: a value beginning "see-" (in any
// case) passes the rest to sqlite3_activate_see.
int ConnectionPragma(CodecFile* f, const char* name, const char* value, char** args) {
    if (sqlite3_stricmp(name, "activate_extensions") == 0) {
        if (value && sqlite3_strnicmp(value, "see-", 4) == 0) sqlite3_activate_see(value + 4);
        return SQLITE_OK;
    }
    bool hex = sqlite3_stricmp(name, "hexrekey") == 0;
    if (!hex && sqlite3_stricmp(name, "rekey") != 0) return SQLITE_NOTFOUND;
    if (!value) return SQLITE_OK;
    uint8_t bytes[32];
    int length = int(strlen(value));
    const void* key = value;
    if (hex) {
        if (!DecodeHexKey(value, bytes, &length)) {
            args[0] = sqlite3_mprintf("hexrekey is not a hexadecimal text");
            return SQLITE_ERROR;
        }
        key = bytes;
    }
    sqlite3* db = ConnectionOf(f);
    const char* schema = db ? SchemaOf(db, &f->base) : nullptr;
    if (!schema) {
        args[0] = sqlite3_mprintf("the database to rekey is not known");
        return SQLITE_ERROR;
    }
    int rc = sqlite3_rekey_v2(db, schema, key, length);
    if (rc != SQLITE_OK) args[0] = sqlite3_mprintf("rekey failed: %s", sqlite3_errstr(rc));
    return rc;
}

// Whether a journal_mode value names the write-ahead log: SQLite takes any leading part of a mode's
// name, and no other mode begins with "w".
bool NamesWriteAheadLog(const char* value) {
    size_t length = strlen(value);
    return length > 0 && length <= 3 && sqlite3_strnicmp(value, "wal", int(length)) == 0;
}

// PRAGMA key / hexkey: keys the file like sqlite3_key; the pragmas that need the connection go to
// ConnectionPragma. PRAGMA journal_mode=WAL is refused before SQLite marks the file as one with a
// write-ahead log: this layer opens no such log, so the marked file could not be opened again.
int CodecPragma(CodecFile* f, char** args) {
    const char* name = args[1];
    const char* value = args[2] ? args[2] : "";
    if (sqlite3_stricmp(name, "journal_mode") == 0 && NamesWriteAheadLog(value)) {
        args[0] = sqlite3_mprintf("journal_mode WAL is not available for this database");
        return SQLITE_ERROR;
    }
    if (sqlite3_stricmp(name, "key") == 0) {
        CodecVfs::SetKey(&f->base, value, int(strlen(value)));
        return SQLITE_OK;
    }
    if (sqlite3_stricmp(name, "hexkey") == 0) {
        uint8_t bytes[32];
        int count = 0;
        if (!DecodeHexKey(value, bytes, &count)) {
            args[0] = sqlite3_mprintf("hexkey is not a hexadecimal text");
            return SQLITE_ERROR;
        }
        CodecVfs::SetKey(&f->base, bytes, count);
        return SQLITE_OK;
    }
    return ConnectionPragma(f, name, args[2], args);
}

// A file control of this layer's own: it answers with the layer's file, also below other layers
// stacked over this one (which pass file controls they do not know down).
const int kFileControlCodecFile = 0x5A540001;

int CodecFileControl(sqlite3_file* file, int op, void* arg) {
    CodecFile* f = Codec(file);
    if (op == kFileControlCodecFile) {
        *static_cast<sqlite3_file**>(arg) = file;
        return SQLITE_OK;
    }
    if (op == SQLITE_FCNTL_PRAGMA) {
        int rc = CodecPragma(f, static_cast<char**>(arg));
        if (rc != SQLITE_NOTFOUND) return rc;
    }
    if (op == SQLITE_FCNTL_PDB) NoteConnection(f, static_cast<sqlite3**>(arg));
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int CodecSectorSize(sqlite3_file* file) {
    return Real(file)->pMethods->xSectorSize(Real(file));
}

int CodecDeviceCharacteristics(sqlite3_file* file) {
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}

// A switch to a write-ahead log that PRAGMA journal_mode does not pass to this layer (an
// unqualified one while the main database is in memory or temporary, which SQLite then applies to
// every attached database) reaches the file only as page 1 written with the format versions
// (bytes 18 and 19) set to 2. That write is refused, the transaction rolls back, and the file keeps
// the header it can be opened with again.
bool MarksWriteAheadLog(const void* data, int amount, sqlite3_int64 offset) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return offset == 0 && amount >= 20 && (bytes[18] == 2 || bytes[19] == 2);
}

int DatabaseWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    if (!MarksWriteAheadLog(data, amount, offset)) return CodecWrite(file, data, amount, offset);
    sqlite3_log(SQLITE_ERROR, "journal_mode WAL is not available for this database");
    return SQLITE_ERROR;
}

// Version 1: no shared memory (so no write-ahead log) and no memory mapping, which would both
// hand SQLite the file's bytes without passing through the codec.
const sqlite3_io_methods kCodecMethods = {
    1,
    CodecClose,
    CodecRead,
    DatabaseWrite,
    CodecTruncate,
    CodecSync,
    CodecFileSize,
    PassLock,
    PassUnlock,
    CodecCheckReservedLock,
    CodecFileControl,
    CodecSectorSize,
    CodecDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// sqlite3_io_methods of journals (the rest pass through):

int JournalRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    CodecFile* f = Codec(file);
    uint8_t* bytes = static_cast<uint8_t*>(data);
    int rc = JournalKey(f) ? ReadJournal(f, bytes, amount, offset)
                           : f->real->pMethods->xRead(f->real, data, amount, offset);
    if (rc == SQLITE_OK) NoteRestoredImage(f, bytes, amount, offset);
    return rc;
}

int JournalWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    CodecFile* f = Codec(file);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (f->database) f->database->restored.page = 0;
    if (!JournalKey(f)) return WriteFile(f, data, amount, offset);
    return WriteJournal(f, bytes, amount, offset);
}

int JournalTruncate(sqlite3_file* file, sqlite3_int64 size) {
    CodecFile* f = Codec(file);
    if (f->pending.size && f->pending.start + f->pending.size > size)
        f->pending.size = 0;  // cut off: never written
    int rc = f->real->pMethods->xTruncate(f->real, size);
    if (f->segments) f->segments->Truncated(size);
    return rc;
}

int JournalSync(sqlite3_file* file, int flags) {
    int rc = FlushPending(Codec(file));
    return rc != SQLITE_OK ? rc : Real(file)->pMethods->xSync(Real(file), flags);
}

int JournalFileSize(sqlite3_file* file, sqlite3_int64* size) {
    int rc = FlushPending(Codec(file));
    return rc != SQLITE_OK ? rc : Real(file)->pMethods->xFileSize(Real(file), size);
}

int PassFileControl(sqlite3_file* file, int op, void* arg) {
    return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}

const sqlite3_io_methods kJournalMethods = {
    1,
    CodecClose,
    JournalRead,
    JournalWrite,
    JournalTruncate,
    JournalSync,
    JournalFileSize,
    PassLock,
    PassUnlock,
    CodecCheckReservedLock,
    PassFileControl,
    CodecSectorSize,
    CodecDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// --- Hot journals -----------------------------------------------------------------------------
// SQLite opens an existing rollback journal without creating it for two things only: to see
// whether it is hot (its first byte is not 0) and to play it back. The playback decrypts each
// page image with the connection's key and checks SQLite's checksum over it: with no key or a
// wrong one every checksum fails, SQLite takes the first failure for the end of the journal,
// deletes the journal and leaves the half-written transaction in the database. Such an open is
// therefore allowed only to a connection that reads page 1 as the playback will find it. SQLite
// writes a segment's record count only after syncing its records, and writes the database only
// after that: a record of page 1 under a count is whole and is what the playback writes back, so
// only a key that reads it may play the journal back (after a crash while the key was being
// changed, that is the old key, not the new one the database's page 1 may already be under). A
// segment without a count (0) is played back as holding no records, the database is then as it
// was, and its page 1 decides. A journal that is never synced (a count of all ones) has records
// that a crash may have cut short, its page 1 record possibly still an older transaction's (a
// journal kept at commit is overwritten in place): there either page 1 is enough, so that the key
// is never refused. Any other connection gets SQLITE_NOTADB before SQLite has locked, played back
// or deleted anything, and both files stay as they are for a connection with the key.

const char kSqliteHeader[16] = "SQLite format 3";  // with its terminating zero
const uint32_t kKeyCheckBytes = 32;                 // the bytes of page 1 that tell whether a key fits

enum class Page1Image {
    Counted,        // its first bytes are given, from a record under a written count: it is whole
    Found,          // its first bytes are given, from a journal that is never synced
    NoPagesBefore,  // the database had no pages when the transaction began: nothing to decrypt
    NotThere,       // the playback does not write page 1 (or the journal has no valid header)
    Cold,           // the journal is empty or its first byte is 0: SQLite will not play it back
};

// Page 1 as a rollback journal holds it (as it was when the transaction began), following the
// segments from the start and reading each one's records as SQLite's playback of a hot journal
// does: as many as its count says, none when the count is 0, all up to the end when it is all ones.
Page1Image FindPage1Image(sqlite3_file* journal, uint8_t head[kKeyCheckBytes]) {
    const sqlite3_io_methods* io = journal->pMethods;
    sqlite3_int64 size = 0;
    uint8_t header[kJournalHeaderBytes] = {};
    if (io->xFileSize(journal, &size) != SQLITE_OK) return Page1Image::NotThere;
    if (size < 1 || io->xRead(journal, header, 1, 0) != SQLITE_OK || header[0] == 0) return Page1Image::Cold;
    JournalSegment segment;
    for (sqlite3_int64 at = 0; at + kJournalHeaderBytes <= size && ReadSegment(journal, at, &segment);) {
        if (io->xRead(journal, header, int(sizeof(header)), at) != SQLITE_OK ||
            memcmp(header, kJournalMagic, sizeof(kJournalMagic)) != 0)
            break;
        if (at == 0 && segment.maxPage == 0) return Page1Image::NoPagesBefore;
        const uint32_t count = LoadBe32(header + 8);
        if (count == 0) break;
        const sqlite3_int64 end = std::min(segment.end, size);
        for (sqlite3_int64 record = segment.first; record + segment.recordSize <= end; record += segment.recordSize) {
            uint8_t number[4];
            if (io->xRead(journal, number, 4, record) != SQLITE_OK) return Page1Image::NotThere;
            if (LoadBe32(number) != 1) continue;
            if (io->xRead(journal, head, int(kKeyCheckBytes), record + 4) != SQLITE_OK) return Page1Image::NotThere;
            return count == 0xFFFFFFFFu ? Page1Image::Found : Page1Image::Counted;
        }
        if (segment.end == kOpenEnd) break;
        at = (segment.end + segment.sectorSize - 1) / segment.sectorSize * segment.sectorSize;
    }
    return Page1Image::NotThere;
}

// Whether a connection with these keys reads the first bytes of a page 1 as an SQLite header.
bool ReadsAsHeader(const CodecKeys& keys, uint8_t head[kKeyCheckBytes]) {
    if (keys.encrypted && keys.hasReadKey) return PageCipher::DecryptPage(head, kKeyCheckBytes, 1, keys.readKey);
    return memcmp(head, kSqliteHeader, sizeof(kSqliteHeader)) == 0;
}

// Whether the connection of `database` may open its existing rollback journal (`journal`, the
// real file).
bool MayPlayBack(const CodecFile* database, sqlite3_file* journal) {
    uint8_t head[kKeyCheckBytes];
    switch (FindPage1Image(journal, head)) {
    case Page1Image::Cold:
    case Page1Image::NoPagesBefore:
        return true;
    case Page1Image::Counted:
        return ReadsAsHeader(database->keys, head);
    case Page1Image::Found:
        if (ReadsAsHeader(database->keys, head)) return true;
        break;
    case Page1Image::NotThere:
        break;
    }
    sqlite3_file* real = database->real;
    return real->pMethods->xRead(real, head, int(kKeyCheckBytes), 0) == SQLITE_OK &&
           ReadsAsHeader(database->keys, head);
}

// --- Transient files --------------------------------------------------------------------------
// A file SQLite makes for itself and deletes when it closes it: the statement journal of a
// database, a sort that outgrows its memory, the table behind DISTINCT, GROUP BY and the like, a
// temporary database (the "temp" schema, and the copy VACUUM builds, also when a key is changed)
// and its journal. Such files hold the rows they work on, so each is written encrypted with a key
// of its own, for every connection, keyed or not; which database a file belongs to need not be
// known (a statement journal has no name). SQLite writes them in pieces of any length.

const uint32_t kTransientChunk = PageCipher::kMaxPageSize;  // encrypted at a time on the way out

int TransientRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    CodecFile* f = Codec(file);
    int rc = f->real->pMethods->xRead(f->real, data, amount, offset);
    if (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ)
        f->transient->Decrypt(static_cast<uint8_t*>(data), size_t(amount), offset);
    return rc;
}

int TransientWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    CodecFile* f = Codec(file);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint8_t* buffer = PageBuffer(f, std::min(uint32_t(amount), kTransientChunk));
    if (!buffer) return SQLITE_NOMEM;
    for (int done = 0; done < amount;) {
        const int piece = std::min(amount - done, int(kTransientChunk));
        if (!f->transient->Encrypt(bytes + done, buffer, size_t(piece), offset + done)) return SQLITE_NOMEM;
        int rc = f->real->pMethods->xWrite(f->real, buffer, piece, offset + done);
        if (rc != SQLITE_OK) {
            f->transient->Forget(offset + done, piece);
            return rc;
        }
        done += piece;
    }
    return SQLITE_OK;
}

int TransientTruncate(sqlite3_file* file, sqlite3_int64 size) {
    CodecFile* f = Codec(file);
    int rc = f->real->pMethods->xTruncate(f->real, size);
    if (rc == SQLITE_OK) f->transient->Forget(size);
    return rc;
}

const sqlite3_io_methods kTransientMethods = {
    1,
    CodecClose,
    TransientRead,
    TransientWrite,
    TransientTruncate,
    CodecSync,
    CodecFileSize,
    PassLock,
    PassUnlock,
    CodecCheckReservedLock,
    PassFileControl,
    CodecSectorSize,
    CodecDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

TransientCipher* NewTransientCipher() {
    uint8_t key[TransientCipher::kKeySize];
    sqlite3_randomness(int(sizeof(key)), key);
    TransientCipher* cipher = new (std::nothrow) TransientCipher(key);
    memset(key, 0, sizeof(key));
    return cipher;
}

// sqlite3_vfs:

// The kind of file the codec wraps for these open flags, or false for one it passes through.
bool WrappedKind(int flags, FileKind* kind) {
    static const struct {
        int flag;
        FileKind kind;
    } kKinds[] = {
        {SQLITE_OPEN_MAIN_DB, FileKind::Database},
        {SQLITE_OPEN_MAIN_JOURNAL, FileKind::Journal},
        {SQLITE_OPEN_SUBJOURNAL, FileKind::Transient},
        {SQLITE_OPEN_TEMP_DB, FileKind::Transient},
        {SQLITE_OPEN_TEMP_JOURNAL, FileKind::Transient},
        {SQLITE_OPEN_TRANSIENT_DB, FileKind::Transient},
    };
    for (const auto& entry : kKinds) {
        if (flags & entry.flag) {
            *kind = entry.kind;
            return true;
        }
    }
    return false;
}

const sqlite3_io_methods* MethodsOf(FileKind kind) {
    switch (kind) {
    case FileKind::Database:
        return &kCodecMethods;
    case FileKind::Transient:
        return &kTransientMethods;
    case FileKind::Journal:
        break;
    }
    return &kJournalMethods;
}

int VfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    if (flags & SQLITE_OPEN_WAL) return SQLITE_CANTOPEN;
    FileKind kind;
    if (!WrappedKind(flags, &kind)) return g_real->xOpen(g_real, name, file, flags, outFlags);
    CodecFile* f = new (file) CodecFile{};
    f->kind = kind;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + RealFileOffset());
    int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        f->base.pMethods = nullptr;
        return rc;
    }
    bool refused = false, missing = false;
    if (kind == FileKind::Database) {
        f->name = name;
        if (name) AddDatabase(f);
    } else if (kind == FileKind::Journal) {
        f->database = DatabaseOfJournal(name);
        // Opened without being created: to see whether it is hot, or to play it back.
        refused = !(flags & SQLITE_OPEN_CREATE) && f->database && !MayPlayBack(f->database, f->real);
        f->segments = refused ? nullptr : new (std::nothrow) JournalIndex();
        missing = !f->segments;
    } else {
        f->transient = NewTransientCipher();
        missing = !f->transient;
    }
    if (missing) {
        f->real->pMethods->xClose(f->real);
        f->base.pMethods = nullptr;
        return refused ? SQLITE_NOTADB : SQLITE_NOMEM;
    }
    f->base.pMethods = MethodsOf(kind);
    return rc;
}

int VfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_real->xDelete(g_real, name, syncDir);
}
int VfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int VfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
void* VfsDlOpen(sqlite3_vfs*, const char* name) {
    return g_real->xDlOpen(g_real, name);
}
void VfsDlError(sqlite3_vfs*, int size, char* out) {
    g_real->xDlError(g_real, size, out);
}
void (*VfsDlSym(sqlite3_vfs*, void* module, const char* symbol))(void) {
    return g_real->xDlSym(g_real, module, symbol);
}
void VfsDlClose(sqlite3_vfs*, void* module) {
    g_real->xDlClose(g_real, module);
}
int VfsRandomness(sqlite3_vfs*, int size, char* out) {
    return g_real->xRandomness(g_real, size, out);
}
int VfsSleep(sqlite3_vfs*, int micro) {
    return g_real->xSleep(g_real, micro);
}
int VfsCurrentTime(sqlite3_vfs*, double* out) {
    return g_real->xCurrentTime(g_real, out);
}
int VfsGetLastError(sqlite3_vfs*, int size, char* out) {
    return g_real->xGetLastError(g_real, size, out);
}
int VfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_real->xCurrentTimeInt64(g_real, out);
}

int RegisterOnce() {
    int rc = sqlite3_initialize();
    if (rc != SQLITE_OK) return rc;
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real) return SQLITE_ERROR;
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

}  // namespace

int CodecVfs::Register() {
    static const int rc = RegisterOnce();
    return rc;
}

int CodecVfs::FindFile(sqlite3* db, const char* schema, sqlite3_file** file) {
    *file = nullptr;
    if (!db) return SQLITE_MISUSE;
    schema = schema ? schema : "main";
    sqlite3_file* own = nullptr;
    if (sqlite3_file_control(db, schema, kFileControlCodecFile, &own) == SQLITE_OK && IsCodecFile(own)) {
        *file = own;
        return SQLITE_OK;
    }
    if (sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, file) != SQLITE_OK) return SQLITE_ERROR;
    return SQLITE_OK;
}

bool CodecVfs::IsCodecFile(sqlite3_file* file) {
    return file && file->pMethods == &kCodecMethods;
}

void CodecVfs::SetKey(sqlite3_file* file, const void* password, int length) {
    if (!IsCodecFile(file) || !password || length < 1) return;
    CodecFile* f = Codec(file);
    PageCipher::DeriveDatabaseKey(password, length, f->keys.readKey);
    memcpy(f->keys.writeKey, f->keys.readKey, sizeof(f->keys.writeKey));
    f->keys.encrypted = f->keys.hasReadKey = f->keys.hasWriteKey = 1;
    f->pageSize = 0;
}

bool CodecVfs::CopyKeys(sqlite3_file* from, sqlite3_file* to) {
    if (!IsEncrypted(from) || !IsCodecFile(to)) return false;
    CodecKeys keys = Codec(from)->keys;
    // While `from` is being rekeyed its keys differ: `to` reads and writes with the one its pages
    // go out with, so that what it writes reads back.
    if (keys.hasWriteKey) {
        memcpy(keys.readKey, keys.writeKey, sizeof(keys.readKey));
        keys.hasReadKey = 1;
    } else if (keys.hasReadKey) {
        memcpy(keys.writeKey, keys.readKey, sizeof(keys.writeKey));
        keys.hasWriteKey = 1;
    }
    Codec(to)->keys = keys;
    Codec(to)->pageSize = 0;
    return true;
}

bool CodecVfs::IsEncrypted(sqlite3_file* file) {
    return IsCodecFile(file) && Active(Codec(file));
}

void CodecVfs::BeginRekey(sqlite3_file* file, const void* password, int length) {
    if (!IsCodecFile(file)) return;
    Codec(file)->rekeying = true;
    CodecKeys& keys = Codec(file)->keys;
    keys.encrypted = 1;
    keys.hasWriteKey = password && length >= 1;
    if (keys.hasWriteKey) PageCipher::DeriveDatabaseKey(password, length, keys.writeKey);
}

void CodecVfs::EndRekey(sqlite3_file* file, bool succeeded) {
    if (!IsCodecFile(file)) return;
    CodecFile* f = Codec(file);
    f->rekeying = false;
    sqlite3_free(f->restored.plain);
    f->restored = RestoredImage{};
    CodecKeys& keys = f->keys;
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

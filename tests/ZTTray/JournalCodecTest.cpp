// Journals of encrypted databases: a transaction broken off after SQLite has already written
// pages leaves a hot journal whose page images are encrypted (page numbers and checksums plain),
// so one made by the independent reference is played back by the codec and one made by the
// codec is played back after the reference decrypts it; no rule text reaches a journal on disk;
// rollbacks and savepoints through the codec restore the database.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "CodecTestKit.h"
#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"
#include "PageCodec.h"
#include "SchemeReference.h"
#include "TempFolder.h"
#include "TemporaryFilesWatch.h"

using ref::Bytes;
using namespace codec_test;

namespace {

const std::string kPassword = "QW.TalSem518";
const std::string kMarker = u8"阻止修改注册表-RULE-TEXT";

struct Layout {
    int pageSize;
    int rows;  // enough rows that an update of all of them outgrows a ten-page cache
};

const Layout kLayouts[] = {{512, 150}, {4096, 900}, {65536, 12000}};

std::string RuleText(int id) { return kMarker + " " + std::to_string(id) + std::string(180, 'r'); }

void MakeDatabase(const std::wstring& path, const std::string& password, const Layout& layout)
{
    MakeRulesDatabase(path, password, layout.pageSize, layout.rows, RuleText);
}

// Every row still holds its first text.
void ExpectOriginalRows(const std::wstring& path, const std::string& password, const Layout& layout)
{
    CppSQLite3DB db;
    db.open(Utf8(path));
    Key(db, password);
    EXPECT_EQ(layout.rows, db.execScalar("select count(*) from rules"));
    int id = layout.rows / 2;
    EXPECT_EQ(RuleText(id), db.execQuery("select info from rules where id=" + std::to_string(id)).getStringField(0));
    EXPECT_EQ(0, db.execScalar("select count(*) from rules where info not like '%RULE-TEXT%'"));
    EXPECT_EQ("ok", std::string(db.execQuery("pragma integrity_check").getStringField(0)));
}

struct Crash {
    Bytes database, journal;
};

// The files as a crash would leave them: an update of every row has overflowed the small page
// cache, so SQLite has synced the journal and written changed pages into the database.
Crash CrashInTheMiddleOfAnUpdate(const std::wstring& path, const std::string& password,
                                 const std::string& update = "update rules set info = 'changed ' || id")
{
    Bytes before = ReadBytes(path);
    CppSQLite3DB db;
    db.open(Utf8(path));
    Key(db, password);
    db.execDML("pragma cache_size=10");
    db.execDML("begin");
    db.execDML(update);
    Crash crash{ReadBytes(path), ReadBytes(path + L"-journal")};
    db.execDML("rollback");
    EXPECT_NE(before, crash.database) << "the update never reached the database file";
    return crash;
}

std::string Describe(const Layout& layout) { return "page size " + std::to_string(layout.pageSize); }

} // namespace

TEST(JournalCodec, HotJournalFromTheReferenceIsPlayedBackByTheCodec)
{
    const Bytes key = ref::DatabaseKey(kPassword);
    for (const Layout& layout : kLayouts) {
        TempFolder temp;
        std::wstring plainPath = temp.Path(L"plain.db"), path = temp.Path(L"notifyc.bin");
        MakeDatabase(plainPath, "", layout);
        const Bytes original = ReadBytes(plainPath);
        Crash crash = CrashInTheMiddleOfAnUpdate(plainPath, "");
        ASSERT_TRUE(Contains(crash.journal, kMarker)) << Describe(layout);

        Bytes journal = ref::CipherJournal(key, crash.journal, true);
        EXPECT_FALSE(Contains(journal, kMarker)) << Describe(layout);
        WriteBytes(path, ref::EncryptWholeFile(key, crash.database, uint32_t(layout.pageSize)));
        WriteBytes(path + L"-journal", journal);

        ExpectOriginalRows(path, kPassword, layout);
        EXPECT_EQ(original, ref::DecryptWholeFile(key, ReadBytes(path), uint32_t(layout.pageSize)))
            << Describe(layout);
    }
}

TEST(JournalCodec, HotJournalFromTheCodecIsPlayedBackByTheReference)
{
    const Bytes key = ref::DatabaseKey(kPassword);
    for (const Layout& layout : kLayouts) {
        TempFolder temp;
        std::wstring path = temp.Path(L"notifyc.bin"), plainPath = temp.Path(L"plain.db");
        MakeDatabase(path, kPassword, layout);
        const Bytes original = ref::DecryptWholeFile(key, ReadBytes(path), uint32_t(layout.pageSize));
        Crash crash = CrashInTheMiddleOfAnUpdate(path, kPassword);
        EXPECT_FALSE(Contains(crash.journal, kMarker)) << Describe(layout);
        EXPECT_FALSE(Contains(crash.database, kMarker)) << Describe(layout);

        Bytes journal = ref::CipherJournal(key, crash.journal, false);
        ASSERT_TRUE(Contains(journal, kMarker)) << Describe(layout);
        WriteBytes(plainPath, ref::DecryptWholeFile(key, crash.database, uint32_t(layout.pageSize)));
        WriteBytes(plainPath + L"-journal", journal);

        // SQLite alone plays it back, checking each record's checksum over the plain page.
        ExpectOriginalRows(plainPath, "", layout);
        EXPECT_EQ(original, ReadBytes(plainPath)) << Describe(layout);
    }
}

TEST(JournalCodec, HotJournalFromTheCodecIsPlayedBackByTheCodec)
{
    for (const Layout& layout : kLayouts) {
        TempFolder temp;
        std::wstring path = temp.Path(L"notifyc.bin");
        MakeDatabase(path, kPassword, layout);
        const Bytes original = ReadBytes(path);
        Crash crash = CrashInTheMiddleOfAnUpdate(path, kPassword);
        WriteBytes(path, crash.database);
        WriteBytes(path + L"-journal", crash.journal);
        ExpectOriginalRows(path, kPassword, layout);
        EXPECT_EQ(original, ReadBytes(path)) << Describe(layout);
    }
}

// A connection that cannot decrypt the database cannot check the hot journal's records either:
// it is refused as not a database before it plays back, deletes or changes anything, so that the
// next connection with the key finds the journal as the crash left it and restores the database.
TEST(JournalCodec, HotJournalIsLeftAloneByAConnectionWithoutTheKey)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(Describe(layout));
        TempFolder temp;
        std::wstring path = temp.Path(L"notifyc.bin");
        MakeDatabase(path, kPassword, layout);
        const Bytes original = ReadBytes(path);
        Crash crash = CrashInTheMiddleOfAnUpdate(path, kPassword);
        WriteBytes(path, crash.database);
        WriteBytes(path + L"-journal", crash.journal);
        for (const std::string& password : {std::string(), std::string("QW.TalSem519")}) {
            for (int flags : {SQLITE_OPEN_READWRITE, SQLITE_OPEN_READONLY}) {
                EXPECT_EQ(SQLITE_NOTADB, FailureOf(path, password, flags)) << "key '" << password << "'";
                EXPECT_TRUE(crash.database == ReadBytes(path)) << "the database was changed, key '" << password << "'";
                EXPECT_TRUE(crash.journal == ReadBytes(path + L"-journal"))
                    << "the journal was changed, key '" << password << "'";
            }
        }
        ExpectOriginalRows(path, kPassword, layout);
        EXPECT_TRUE(original == ReadBytes(path));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((path + L"-journal").c_str()));
    }
}

namespace {

uint32_t LoadBe32(const Bytes& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The page numbers of a rollback journal's records, segment by segment.
std::vector<uint32_t> JournalledPages(const Bytes& journal)
{
    std::vector<uint32_t> pages;
    for (size_t at = 0; at + 28 <= journal.size();) {
        uint32_t records = LoadBe32(journal, at + 8), sector = LoadBe32(journal, at + 20);
        uint32_t recordSize = LoadBe32(journal, at + 24) + 8;
        if (LoadBe32(journal, at) != 0xd9d505f9 || sector == 0 || recordSize == 8)
            break;
        bool open = records == 0 || records == 0xFFFFFFFF;
        size_t first = at + sector, end = open ? journal.size() : std::min(journal.size(), first + records * recordSize);
        for (size_t record = first; record + recordSize <= end; record += recordSize)
            pages.push_back(LoadBe32(journal, record));
        if (open)
            break;
        at = (end + sector - 1) / sector * sector;
    }
    return pages;
}

} // namespace

// A crash while the key is being changed leaves pages written with the new key in the database,
// page 1 among them, and their images under the old key in the journal. The old key reads page 1
// in the journal though not in the database: it plays the journal back and finds the database as
// it was. The new key reads page 1 in the database but not the journal's images: it is refused
// and leaves both files as they are, where playing back would write its garbled images. (Made here from a crash of an update that grows the rows, page 1 with them, by writing
// every journalled page of the database again under the new key.)
TEST(JournalCodec, HotJournalOfAKeyChangeIsPlayedBackWithTheOldKeyAndRefusedToTheNew)
{
    const Layout layout{4096, 900};
    const std::string newPassword = "new password";
    const Bytes oldKey = ref::DatabaseKey(kPassword), newKey = ref::DatabaseKey(newPassword);
    TempFolder temp;
    std::wstring path = temp.Path(L"notifyc.bin");
    MakeDatabase(path, kPassword, layout);
    const Bytes original = ReadBytes(path);
    Crash crash = CrashInTheMiddleOfAnUpdate(path, kPassword, "update rules set info = info || info");
    const std::vector<uint32_t> pages = JournalledPages(crash.journal);
    ASSERT_NE(pages.end(), std::find(pages.begin(), pages.end(), 1u)) << "page 1 is not in the journal";
    const size_t pageSize = size_t(layout.pageSize);
    for (uint32_t page : pages) {
        if (page * pageSize > crash.database.size())
            continue;
        auto at = crash.database.begin() + long((page - 1) * pageSize);
        Bytes plain = ref::DecryptPage(oldKey, page, Bytes(at, at + long(pageSize)));
        Bytes again = ref::EncryptPage(newKey, page, plain);
        std::copy(again.begin(), again.end(), at);
    }
    WriteBytes(path, crash.database);
    WriteBytes(path + L"-journal", crash.journal);

    for (const std::string& password : {std::string(), newPassword}) {
        EXPECT_EQ(SQLITE_NOTADB, FailureOf(path, password, SQLITE_OPEN_READWRITE)) << "key '" << password << "'";
        EXPECT_TRUE(crash.database == ReadBytes(path)) << "the database was changed, key '" << password << "'";
        EXPECT_TRUE(crash.journal == ReadBytes(path + L"-journal"))
            << "the journal was changed, key '" << password << "'";
    }
    ExpectOriginalRows(path, kPassword, layout);
    EXPECT_TRUE(original == ReadBytes(path));
}

// Rolling back to a savepoint reads the statement journal, which SQLite moves from memory into
// a temporary file in pieces once it outgrows 64 KiB; rolling back the transaction reads the
// rollback journal. Neither file shows a rule text while it exists.
TEST(JournalCodec, SavepointAndTransactionRollbacksRestoreTheDatabase)
{
    const Layout layout{1024, 600};
    TempFolder temp;
    std::wstring path = temp.Path(L"notifyc.bin");
    MakeDatabase(path, kPassword, layout);
    const Bytes original = ReadBytes(path);
    TemporaryFolderForSqlite temporaries(temp.Dir());
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        Key(db, kPassword);
        db.execDML("pragma cache_size=10");
        db.execDML("begin");
        db.execDML("update rules set info = 'first " + kMarker + " ' || id");
        db.execDML("savepoint inner");
        db.execDML("update rules set info = 'second ' || id");

        std::vector<Bytes> statementJournals = TemporaryFiles(temp.Dir());
        ASSERT_FALSE(statementJournals.empty()) << "the statement journal stayed in memory";
        for (const Bytes& file : statementJournals) {
            EXPECT_GT(file.size(), 64u * 1024);
            EXPECT_FALSE(Contains(file, kMarker));
        }
        EXPECT_FALSE(Contains(ReadBytes(path + L"-journal"), kMarker));

        db.execDML("rollback to inner");
        EXPECT_EQ("first " + kMarker + " 77", std::string(db.execQuery("select info from rules where id=77").getStringField(0)));
        EXPECT_EQ(0, db.execScalar("select count(*) from rules where info like 'second%'"));
        db.execDML("rollback");
        EXPECT_EQ(RuleText(77), std::string(db.execQuery("select info from rules where id=77").getStringField(0)));
    }
    EXPECT_EQ(original, ReadBytes(path));
    ExpectOriginalRows(path, kPassword, layout);
}

namespace {

void PutBe32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// A plain rollback journal of a 1024-byte-page database: a header padded to a 512-byte sector
// and three records whose count is written, then a second header at the next sector boundary
// and two records still being counted (0).
Bytes TwoSegmentJournal()
{
    const uint32_t sector = 512, pageSize = 1024;
    Bytes journal;
    auto segment = [&](uint32_t count, std::vector<uint32_t> pages) {
        journal.resize((journal.size() + sector - 1) / sector * sector);
        size_t header = journal.size();
        journal.resize(header + sector);
        const uint8_t magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
        std::copy(magic, magic + 8, journal.begin() + long(header));
        PutBe32(journal, header + 8, count);
        PutBe32(journal, header + 12, 0x1234567);  // checksum seed
        PutBe32(journal, header + 16, 50);         // pages in the database
        PutBe32(journal, header + 20, sector);
        PutBe32(journal, header + 24, pageSize);
        for (uint32_t page : pages) {
            Bytes record(pageSize + 8);
            PutBe32(record, 0, page);
            for (uint32_t i = 0; i < pageSize; ++i)
                record[4 + i] = uint8_t(page * 31 + i * 7);
            if (page == 1) {
                memcpy(&record[4], "SQLite format 3", 16);
                const uint8_t fields[8] = {4, 0, 1, 1, 0, 64, 32, 32};
                std::copy(fields, fields + 8, record.begin() + 4 + 16);
            }
            std::copy(kMarker.begin(), kMarker.end(), record.begin() + 4 + 200);
            PutBe32(record, 4 + pageSize, 0xC0FFEE00 + page);  // the checksum, left alone
            journal.insert(journal.end(), record.begin(), record.end());
        }
    };
    segment(3, {1, 7, 3});
    segment(0, {12, 5});
    return journal;
}

// A file of the codec's VFS opened as the rollback journal of a connection's main database.
class JournalFile {
public:
    explicit JournalFile(sqlite3* db) : vfs_(sqlite3_vfs_find(nullptr)), file_(vfs_->szOsFile)
    {
        const char* name = sqlite3_filename_journal(sqlite3_db_filename(db, "main"));
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MAIN_JOURNAL;
        opened_ = vfs_->xOpen(vfs_, name, File(), flags, &flags) == SQLITE_OK;
    }
    ~JournalFile()
    {
        if (opened_)
            File()->pMethods->xClose(File());
    }

    bool Opened() const { return opened_; }
    sqlite3_file* File() { return reinterpret_cast<sqlite3_file*>(file_.data()); }

private:
    sqlite3_vfs* vfs_;
    std::vector<uint64_t> file_;  // szOsFile bytes, 8-aligned
    bool opened_ = false;
};

} // namespace

// Records written and read back in pieces that start and end anywhere (page numbers and page
// images split between writes, reads of a few bytes from the middle of an image): the file is
// exactly what the reference makes of the plain journal, and every read gives the plain bytes.
TEST(JournalCodec, JournalInPiecesOfAnyLengthMatchesTheReference)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"notifyc.bin");
    MakeDatabase(path, kPassword, Layout{1024, 50});
    CppSQLite3DB db;
    db.open(Utf8(path));
    Key(db, kPassword);
    ASSERT_EQ(50, db.execScalar("select count(*) from rules"));
    const Bytes plain = TwoSegmentJournal();
    {
        JournalFile journal(db.handle());
        ASSERT_TRUE(journal.Opened());
        sqlite3_file* file = journal.File();
        for (size_t at = 0, piece = 100; at < plain.size(); at += piece) {
            piece = std::min<size_t>(100 + at % 77, plain.size() - at);
            ASSERT_EQ(SQLITE_OK, file->pMethods->xWrite(file, &plain[at], int(piece), sqlite3_int64(at))) << at;
        }
        const Bytes onDisk = ReadBytes(path + L"-journal");
        EXPECT_EQ(ref::CipherJournal(ref::DatabaseKey(kPassword), plain, true), onDisk);
        EXPECT_FALSE(Contains(onDisk, kMarker));

        for (size_t piece : {size_t(7), size_t(333), size_t(1032), plain.size()}) {
            for (size_t at = 0; at < plain.size(); at += piece) {
                size_t length = std::min(piece, plain.size() - at);
                Bytes read(length);
                ASSERT_EQ(SQLITE_OK, file->pMethods->xRead(file, read.data(), int(length), sqlite3_int64(at)));
                ASSERT_EQ(Bytes(plain.begin() + long(at), plain.begin() + long(at + length)), read)
                    << length << " bytes at " << at;
            }
        }
        file->pMethods->xTruncate(file, 0);
    }
    DeleteFileW((path + L"-journal").c_str());
}

namespace {

// The reads SQLite's file layer makes from files: calls of ReadFile and the bytes they ask for,
// counted while one of these lives through the system call table that layer lets a test replace.
// The codec reaches the files under it only through that layer.
class FileReadCounter {
public:
    FileReadCounter() : vfs_(sqlite3_vfs_find("win32"))
    {
        calls_ = bytes_ = 0;
        hooked_ = vfs_ && vfs_->xSetSystemCall(vfs_, "ReadFile", reinterpret_cast<sqlite3_syscall_ptr>(&Read)) ==
                              SQLITE_OK;
    }
    ~FileReadCounter()
    {
        if (hooked_)
            vfs_->xSetSystemCall(vfs_, "ReadFile", nullptr);  // back to the system's own
    }

    bool Hooked() const { return hooked_; }
    uint64_t Calls() const { return calls_; }
    uint64_t Bytes() const { return bytes_; }
    void Restart() { calls_ = bytes_ = 0; }

private:
    static BOOL WINAPI Read(HANDLE file, LPVOID data, DWORD size, LPDWORD read, LPOVERLAPPED overlapped)
    {
        ++calls_;
        bytes_ += size;
        return ReadFile(file, data, size, read, overlapped);
    }

    static std::atomic<uint64_t> calls_, bytes_;
    sqlite3_vfs* vfs_;
    bool hooked_ = false;
};

std::atomic<uint64_t> FileReadCounter::calls_, FileReadCounter::bytes_;

// The bounds of the test below on the reads from the file, per segment of two records written,
// and again per segment read back: about twice what finding each segment at once takes (writing
// one reads its header and the page numbers in front of the images, 5 reads of 92 bytes; reading
// it back makes the 6 reads the test asks for, 1040 bytes, and reads the 2 page numbers). Walking
// the segments from the start for every read and write reads all headers before the segment.
const uint64_t kReadCallsPerSegment = 16, kReadBytesPerSegment = 2400;

const uint32_t kSmallSector = 512, kSmallPage = 512;

// One segment of a plain journal of 512-byte pages: its header (the record count still 0, as
// SQLite first writes it) padded to the sector, then its records. The next one starts at the
// next sector boundary.
Bytes SmallSegment(uint32_t firstPage, uint32_t records, uint32_t seed)
{
    Bytes segment(kSmallSector + records * (kSmallPage + 8));
    const uint8_t magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    std::copy(magic, magic + 8, segment.begin());
    PutBe32(segment, 12, seed);  // random: it says nothing of the pages
    PutBe32(segment, 16, 100000);
    PutBe32(segment, 20, kSmallSector);
    PutBe32(segment, 24, kSmallPage);
    for (uint32_t r = 0; r < records; ++r) {
        size_t at = kSmallSector + r * (kSmallPage + 8);
        PutBe32(segment, at, firstPage + r);
        for (uint32_t i = 0; i < kSmallPage; ++i)
            segment[at + 4 + i] = uint8_t((firstPage + r) * 13 + i);
        PutBe32(segment, at + 4 + kSmallPage, 0xC0FFEE00 + firstPage + r);
    }
    return segment;
}

} // namespace

// A journal of thousands of segments, as an update of small pages through a small page cache
// leaves (each spill syncs the journal and starts a new segment), written and read through the
// codec as SQLite does it: a header, then each record in three writes (page number, image,
// checksum), then the record count into the header; every record read back in the same three
// pieces. The file is what the reference makes of the plain journal. Each read and write finds
// its segment at once: the reads from the file stay within a few per segment, where walking the
// segments from the start read every header before (the test stops once the reads pass the
// bound, so that it fails at once instead of taking minutes).
TEST(JournalCodec, AJournalOfThousandsOfSegmentsIsWrittenAndReadWithReadsThatDoNotGrowWithTheJournal)
{
    const uint32_t kSegments = 3000, kRecords = 2;
    TempFolder temp;
    std::wstring path = temp.Path(L"notifyc.bin");
    MakeDatabase(path, kPassword, Layout{512, 10});
    CppSQLite3DB db;
    db.open(Utf8(path));
    Key(db, kPassword);
    ASSERT_EQ(10, db.execScalar("select count(*) from rules"));
    Bytes plain;
    {
        JournalFile journal(db.handle());
        ASSERT_TRUE(journal.Opened());
        sqlite3_file* file = journal.File();
        auto write = [&](const uint8_t* bytes, size_t length, size_t at) {
            return file->pMethods->xWrite(file, bytes, int(length), sqlite3_int64(at));
        };
        FileReadCounter reads;
        ASSERT_TRUE(reads.Hooked());
        auto withinBound = [&] {
            return reads.Calls() <= kSegments * kReadCallsPerSegment && reads.Bytes() <= kSegments * kReadBytesPerSegment;
        };
        uint32_t s = 0;
        for (; s < kSegments && withinBound(); ++s) {
            plain.resize((plain.size() + kSmallSector - 1) / kSmallSector * kSmallSector);  // the next sector
            size_t header = plain.size();
            Bytes segment = SmallSegment(2 + s * kRecords, kRecords, s % 3 ? 0x5eed5eed : s);
            plain.insert(plain.end(), segment.begin(), segment.end());
            ASSERT_EQ(SQLITE_OK, write(&plain[header], kSmallSector, header));
            for (uint32_t r = 0; r < kRecords; ++r) {
                size_t at = header + kSmallSector + r * (kSmallPage + 8);
                ASSERT_EQ(SQLITE_OK, write(&plain[at], 4, at));
                ASSERT_EQ(SQLITE_OK, write(&plain[at + 4], kSmallPage, at + 4));
                ASSERT_EQ(SQLITE_OK, write(&plain[at + 4 + kSmallPage], 4, at + 4 + kSmallPage));
            }
            PutBe32(plain, header + 8, kRecords);  // the sync writes the count
            ASSERT_EQ(SQLITE_OK, write(&plain[header + 8], 4, header + 8));
        }
        const uint64_t writingCalls = reads.Calls(), writingBytes = reads.Bytes();
        ASSERT_TRUE(withinBound()) << "writing stopped at the bound after " << s << " segments: " << writingCalls
                                   << " reads of " << writingBytes << " bytes";
        EXPECT_EQ(ref::CipherJournal(ref::DatabaseKey(kPassword), plain, true), ReadBytes(path + L"-journal"));

        reads.Restart();
        for (size_t header = 0; header < plain.size() && withinBound();) {
            for (uint32_t r = 0; r < kRecords; ++r) {
                size_t at = header + kSmallSector + r * (kSmallPage + 8);
                for (auto piece : {std::make_pair(at, size_t(4)), std::make_pair(at + 4, size_t(kSmallPage)),
                                   std::make_pair(at + 4 + kSmallPage, size_t(4))}) {
                    Bytes read(piece.second);
                    ASSERT_EQ(SQLITE_OK, file->pMethods->xRead(file, read.data(), int(read.size()),
                                                               sqlite3_int64(piece.first)));
                    ASSERT_TRUE(std::equal(read.begin(), read.end(), plain.begin() + long(piece.first)))
                        << piece.second << " bytes at " << piece.first;
                }
            }
            header += kSmallSector + kRecords * (kSmallPage + 8);
            header = (header + kSmallSector - 1) / kSmallSector * kSmallSector;
        }
        const uint64_t readingCalls = reads.Calls(), readingBytes = reads.Bytes();
        EXPECT_TRUE(withinBound()) << "reading stopped at the bound: " << readingCalls << " reads of "
                                   << readingBytes << " bytes";
        // Every piece read back reached the file: the count sees the codec's reads.
        EXPECT_GE(readingCalls, kSegments * kRecords * 3);
        printf("%u segments: writing read %llu times (%llu bytes), reading %llu times (%llu bytes)\n",
               unsigned(kSegments), (unsigned long long)writingCalls, (unsigned long long)writingBytes,
               (unsigned long long)readingCalls, (unsigned long long)readingBytes);
        file->pMethods->xTruncate(file, 0);
    }
    DeleteFileW((path + L"-journal").c_str());
}

// Changing the key rebuilds the database in a temporary database, which goes to a file in SQLite's
// temporary folder once it outgrows the page cache. That file, looked at again and again while
// the change runs, shows no rule text, and neither does any file left afterwards.
TEST(JournalCodec, ChangingTheKeyWritesNoRuleTextToAnyFile)
{
    const Layout layout{1024, 600};
    TempFolder temp;
    std::wstring path = temp.Path(L"notifyc.bin");
    MakeDatabase(path, kPassword, layout);
    TemporaryFolderForSqlite temporaries(temp.Dir());
    TemporaryFilesSeen seen{temp.Dir(), kMarker};
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        Key(db, kPassword);
        db.execDML("pragma cache_size=10");
        sqlite3_progress_handler(db.handle(), 500, &TemporaryFilesSeen::Look, &seen);
        db.rekey("new password", 12);
        sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    }
    EXPECT_GT(seen.looks, 0u) << "the rebuilt copy never reached a file";
    EXPECT_EQ(0u, seen.clearText);
    for (const Bytes& file : FilesIn(temp.Dir()))
        EXPECT_FALSE(Contains(file, kMarker));
    ExpectOriginalRows(path, "new password", layout);
}

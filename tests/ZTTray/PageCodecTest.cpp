// Databases through the page codec: what is written reads back, the file on disk is the
// scheme's format (checked with the independent reference) and shows nothing in the clear, and
// a missing or wrong key, an older-layout file, a truncated or damaged file fail cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"
#include "PageCodec.h"
#include "SchemeReference.h"
#include "CodecTestKit.h"
#include "TempFolder.h"

using codec_test::Contains;
using codec_test::ThrownCode;
using ref::Bytes;

namespace {

const std::string kPassword = "QW.TalSem518";
const std::string kSecretText = u8"禁止修改系统启动项-UNIQUE-MARKER";

void Key(CppSQLite3DB& db, const std::string& password) { db.key(password.data(), int(password.size())); }

// A database with a table of `rows` texts, made through the codec (no key: plain).
void MakeDatabase(const std::wstring& path, const std::string& password, int pageSize = 1024, int rows = 200)
{
    CppSQLite3DB db;
    db.open(Utf8(path));
    if (!password.empty())
        Key(db, password);
    db.execDML("pragma page_size=" + std::to_string(pageSize));
    db.execDML("create table notes(id integer, info text)");
    db.execDML("begin");
    CppSQLite3Statement insert = db.compileStatement("insert into notes values(?, ?)");
    for (int i = 0; i < rows; ++i) {
        insert.bind(1, i);
        insert.bind(2, i == 7 ? kSecretText : u8"条目 " + std::to_string(i) + std::string(40, 'x'));
        insert.execDML();
    }
    db.execDML("commit");
}

std::string ReadNote(const std::wstring& path, const std::string& password, int id, int flags = SQLITE_OPEN_READONLY)
{
    CppSQLite3DB db;
    db.open(Utf8(path), flags);
    if (!password.empty())
        Key(db, password);
    CppSQLite3Query query = db.execQuery("select info from notes where id=" + std::to_string(id));
    return query.eof() ? std::string() : query.getStringField(0);
}

} // namespace

TEST(PageCodec, WrittenDatabaseReadsBackAndShowsNothingInTheClear)
{
    for (int pageSize : {512, 1024, 4096, 65536}) {
        TempFolder temp;
        std::wstring path = temp.Path(L"rules.bin");
        MakeDatabase(path, kPassword, pageSize);
        EXPECT_EQ(kSecretText, ReadNote(path, kPassword, 7)) << pageSize;
        EXPECT_EQ(u8"条目 150" + std::string(40, 'x'), ReadNote(path, kPassword, 150)) << pageSize;

        Bytes file = ReadBytes(path);
        ASSERT_EQ(0u, file.size() % pageSize);
        EXPECT_FALSE(Contains(file, "SQLite format 3")) << pageSize;
        EXPECT_FALSE(Contains(file, kSecretText)) << pageSize;
        EXPECT_FALSE(Contains(file, "CREATE TABLE")) << pageSize;
        // Bytes 16-23 stay readable: page size, format versions 1, no reserved bytes, 64/32/32.
        EXPECT_EQ((Bytes{uint8_t(pageSize >> 8), uint8_t(pageSize >> 16), 1, 1, 0, 64, 32, 32}),
                  Bytes(file.begin() + 16, file.begin() + 24));

        // The independent reference decrypts the file into a plain database SQLite reads alone.
        Bytes plain = ref::DecryptWholeFile(ref::DatabaseKey(kPassword), file, uint32_t(pageSize));
        EXPECT_EQ(0, memcmp(plain.data(), "SQLite format 3", 16));
        EXPECT_TRUE(Contains(plain, kSecretText));
        std::wstring plainPath = temp.Path(L"plain.db");
        WriteBytes(plainPath, plain);
        EXPECT_EQ(kSecretText, ReadNote(plainPath, "", 7)) << pageSize;
    }
}

TEST(PageCodec, FileEncryptedByTheReferenceReadsThroughTheCodec)
{
    TempFolder temp;
    std::wstring plainPath = temp.Path(L"plain.db"), path = temp.Path(L"rules.bin");
    MakeDatabase(plainPath, "", 4096);
    WriteBytes(path, ref::EncryptWholeFile(ref::DatabaseKey(kPassword), ReadBytes(plainPath), 4096));
    EXPECT_EQ(kSecretText, ReadNote(path, kPassword, 7));
    // ...and can be written through it, staying in the same format.
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        Key(db, kPassword);
        db.execDML("insert into notes values(1000, 'added')");
    }
    Bytes plain = ref::DecryptWholeFile(ref::DatabaseKey(kPassword), ReadBytes(path), 4096);
    WriteBytes(plainPath, plain);
    EXPECT_EQ("added", ReadNote(plainPath, "", 1000));
}

TEST(PageCodec, MissingOrWrongKeyFailsAsNotADatabase)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"rules.bin");
    MakeDatabase(path, kPassword);
    Bytes before = ReadBytes(path);
    for (const std::string& password : {std::string(), std::string("QW.TalSem519"), std::string("x")}) {
        EXPECT_EQ(SQLITE_NOTADB, ThrownCode([&] { ReadNote(path, password, 7); })) << password;
        EXPECT_EQ(SQLITE_NOTADB, ThrownCode([&] { ReadNote(path, password, 7, SQLITE_OPEN_READWRITE); })) << password;
    }
    EXPECT_EQ(before, ReadBytes(path));
    // A plain database read with a key fails too rather than show garbage.
    std::wstring plainPath = temp.Path(L"plain.db");
    MakeDatabase(plainPath, "");
    EXPECT_NE(0, ThrownCode([&] { ReadNote(plainPath, kPassword, 7); }));
}

// Writing such a file is tested with the codec's other operations (CodecOperationsTest.cpp).
TEST(PageCodec, OlderWholePage1LayoutIsRead)
{
    TempFolder temp;
    std::wstring plainPath = temp.Path(L"plain.db"), path = temp.Path(L"old.bin");
    MakeDatabase(plainPath, "", 1024);
    WriteBytes(path, ref::EncryptWholeFile(ref::DatabaseKey(kPassword), ReadBytes(plainPath), 1024, true));
    Bytes before = ReadBytes(path);
    EXPECT_EQ(kSecretText, ReadNote(path, kPassword, 7));
    EXPECT_EQ(kSecretText, ReadNote(path, kPassword, 7, SQLITE_OPEN_READWRITE));
    EXPECT_EQ(before, ReadBytes(path));
    EXPECT_EQ(SQLITE_NOTADB, ThrownCode([&] { ReadNote(path, "wrong", 7); }));
}

// SQLite reads parts of page 1 (the header, the change counter) on their own; the codec decrypts
// only as much of the page as such a part needs, and serves the first header read from one read
// of the file's start. Each part reads as the plain file holds it.
TEST(PageCodec, PartsOfPagesReadAsThePlainFileHoldsThem)
{
    TempFolder temp;
    std::wstring plainPath = temp.Path(L"plain.db");
    MakeDatabase(plainPath, "", 1024);
    const Bytes plain = ReadBytes(plainPath);
    // The first read of a connection is the header or page 1 whole.
    for (int first : {0, 1}) for (bool older : {false, true}) {
        std::wstring path = temp.Path(older ? L"old.bin" : L"rules.bin");
        WriteBytes(path, ref::EncryptWholeFile(ref::DatabaseKey(kPassword), plain, 1024, older));
        CppSQLite3DB db;
        db.open(Utf8(path), SQLITE_OPEN_READONLY);
        Key(db, kPassword);
        sqlite3_file* file = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file));
        struct Part {
            int offset, length;
        } parts[] = {{0, 100}, {0, 1024}, {24, 16}, {0, 16}, {16, 8}, {92, 8}, {1000, 48}, {2048 + 500, 30}};
        if (first == 1)
            std::swap(parts[0], parts[1]);
        for (const Part& part : parts) {
            Bytes read(size_t(part.length), 0);
            ASSERT_EQ(SQLITE_OK, file->pMethods->xRead(file, read.data(), part.length, part.offset));
            EXPECT_EQ(Bytes(plain.begin() + part.offset, plain.begin() + part.offset + part.length), read)
                << (older ? "older layout, " : "") << part.offset << "+" << part.length << " after " << parts[0].length;
        }
    }
    // Page 1 not wholly in the file: its header reads as zeros, the read as short.
    std::wstring path = temp.Path(L"cut.bin");
    Bytes whole = ref::EncryptWholeFile(ref::DatabaseKey(kPassword), plain, 1024, false);
    WriteBytes(path, Bytes(whole.begin(), whole.begin() + 700));
    CppSQLite3DB db;
    db.open(Utf8(path), SQLITE_OPEN_READONLY);
    Key(db, kPassword);
    sqlite3_file* file = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file));
    Bytes header(100, 0xEE);
    EXPECT_EQ(SQLITE_IOERR_SHORT_READ, file->pMethods->xRead(file, header.data(), 100, 0));
    EXPECT_EQ(Bytes(100, 0), header);
}

TEST(PageCodec, TruncatedOrDamagedFilesFailCleanly)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"rules.bin");
    MakeDatabase(path, kPassword, 1024, 400);
    const Bytes good = ReadBytes(path);
    const std::string expected = u8"条目 390" + std::string(40, 'x');

    // Truncated: at page boundaries, inside a page, inside the header.
    for (size_t length : {good.size() / 2, good.size() - 1024, good.size() - 100, size_t(1500), size_t(1024),
                          size_t(100), size_t(20)}) {
        WriteBytes(path, Bytes(good.begin(), good.begin() + length));
        std::string text;
        int code = ThrownCode([&] { text = ReadNote(path, kPassword, 390); });
        EXPECT_TRUE(code != 0 || text == expected) << "length " << length;
    }
    // Damaged: one byte changed anywhere gives the right text or a clean failure.
    for (size_t at = 0; at < good.size(); at += 331) {
        Bytes damaged = good;
        damaged[at] ^= 0x5A;
        WriteBytes(path, damaged);
        std::string text;
        int code = ThrownCode([&] { text = ReadNote(path, kPassword, 390); });
        EXPECT_TRUE(code != 0 || text == expected || text.empty()) << "byte " << at;
    }
}

TEST(PageCodec, RekeyChangesAddsAndRemovesTheKey)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"rules.bin");
    MakeDatabase(path, kPassword);
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        Key(db, kPassword);
        db.rekey("new password", 12);
        EXPECT_EQ(kSecretText, db.execQuery("select info from notes where id=7").getStringField(0));
    }
    EXPECT_EQ(kSecretText, ReadNote(path, "new password", 7));
    EXPECT_EQ(SQLITE_NOTADB, ThrownCode([&] { ReadNote(path, kPassword, 7); }));
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        Key(db, "new password");
        db.rekey(nullptr, 0);
    }
    Bytes plain = ReadBytes(path);
    EXPECT_EQ(0, memcmp(plain.data(), "SQLite format 3", 16));
    EXPECT_EQ(kSecretText, ReadNote(path, "", 7));
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        db.rekey(kPassword.data(), int(kPassword.size()));
    }
    EXPECT_FALSE(Contains(ReadBytes(path), kSecretText));
    EXPECT_EQ(kSecretText, ReadNote(path, kPassword, 7));
}

TEST(PageCodec, EntryPointsOnEdgeCases)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"rules.bin");
    MakeDatabase(path, "");
    CppSQLite3DB db;
    db.open(Utf8(path));
    // A misspelt database name changes nothing instead of re-keying "main".
    EXPECT_EQ(SQLITE_ERROR, sqlite3_key_v2(db.handle(), "typo", "secret", 6));
    EXPECT_EQ(SQLITE_ERROR, sqlite3_rekey_v2(db.handle(), "typo", "secret", 6));
    // An empty key installs nothing: the database stays plain and readable.
    EXPECT_EQ(SQLITE_OK, sqlite3_key(db.handle(), "", 0));
    EXPECT_EQ(SQLITE_OK, sqlite3_key(db.handle(), nullptr, 5));
    sqlite3_activate_see("see-anything");
    EXPECT_EQ(kSecretText, db.execQuery("select info from notes where id=7").getStringField(0));
    EXPECT_EQ(SQLITE_MISUSE, sqlite3_key(nullptr, "secret", 6));

    // In-memory databases have no file to encrypt.
    CppSQLite3DB memory;
    memory.open(":memory:");
    EXPECT_EQ(SQLITE_OK, sqlite3_key(memory.handle(), "secret", 6));
    EXPECT_EQ(1, memory.execScalar("select 1"));
}

TEST(PageCodec, KeyPragmasKeyTheDatabase)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"rules.bin");
    MakeDatabase(path, kPassword);
    CppSQLite3DB db;
    db.open(Utf8(path), SQLITE_OPEN_READONLY);
    db.execDML("pragma key='QW.TalSem518'");
    EXPECT_EQ(kSecretText, db.execQuery("select info from notes where id=7").getStringField(0));

    CppSQLite3DB hex;
    hex.open(Utf8(path), SQLITE_OPEN_READONLY);
    hex.execDML("pragma hexkey='51572E54616C53656D353138'");
    EXPECT_EQ(kSecretText, hex.execQuery("select info from notes where id=7").getStringField(0));
    EXPECT_EQ(SQLITE_ERROR, ThrownCode([&] { hex.execDML("pragma hexkey='5G'"); }));
    // Only the first 32 bytes of a key count, but a value must be hexadecimal as a whole.
    const std::string keyBytes(64, 'a');
    for (const std::string& tail : {std::string("zz"), std::string("0g"), std::string(" 00")}) {
        CppSQLite3DB refused;
        refused.open(Utf8(path), SQLITE_OPEN_READONLY);
        refused.execDML("pragma key='QW.TalSem518'");
        EXPECT_EQ(SQLITE_ERROR, ThrownCode([&] { refused.execDML("pragma hexkey='" + keyBytes + tail + "'"); }))
            << tail;
        EXPECT_EQ(kSecretText, refused.execQuery("select info from notes where id=7").getStringField(0)) << tail;
    }
}

// This layer opens no write-ahead log. In exclusive locking mode SQLite would switch to one all
// the same, marking the file's header first (bytes 18 and 19), and the marked file could not be
// opened again; the switch is refused before anything is written, for encrypted and plain files.
TEST(PageCodec, WriteAheadLogIsRefusedAndTheFileStaysAsItWas)
{
    for (const std::string& password : {kPassword, std::string()}) {
        SCOPED_TRACE(password.empty() ? "plain" : "encrypted");
        TempFolder temp;
        std::wstring path = temp.Path(L"rules.bin");
        MakeDatabase(path, password);
        const Bytes before = ReadBytes(path);
        {
            CppSQLite3DB db;
            db.open(Utf8(path));
            if (!password.empty())
                Key(db, password);
            db.execDML("pragma locking_mode=exclusive");
            for (const char* mode : {"WAL", "wal", "'Wal'", "w"}) {
                EXPECT_EQ(SQLITE_ERROR, ThrownCode([&] { db.execDML(std::string("pragma journal_mode=") + mode); }))
                    << mode;
            }
            EXPECT_EQ(SQLITE_ERROR, ThrownCode([&] { db.execDML("pragma main.journal_mode=wal"); }));
            EXPECT_EQ(before, ReadBytes(path));
            // Writing goes on through the rollback journal.
            db.execDML("insert into notes values(1000, 'after')");
            EXPECT_EQ("delete", std::string(db.execQuery("pragma journal_mode").getStringField(0)));
            EXPECT_EQ("truncate", std::string(db.execQuery("pragma journal_mode=truncate").getStringField(0)));
        }
        Bytes after = ReadBytes(path);
        ASSERT_GE(after.size(), 20u);
        EXPECT_EQ(1, after[18]);
        EXPECT_EQ(1, after[19]);
        EXPECT_EQ("after", ReadNote(path, password, 1000));
        EXPECT_EQ(kSecretText, ReadNote(path, password, 7));
    }
}

// With the main database in memory or temporary, an unqualified PRAGMA journal_mode=WAL in
// exclusive locking mode goes to the attached databases without passing this layer's pragma
// (SQLite gives that to the main database only), and would mark an attached file's header for a
// write-ahead log that this layer cannot open. An attached file, encrypted or plain, refuses the
// switch all the same: the statement fails, the header stays, writing goes on and the file opens
// again.
TEST(PageCodec, WriteAheadLogIsRefusedForAttachedFilesToo)
{
    for (const char* mainName : {":memory:", ""}) {
        for (const std::string& password : {kPassword, std::string()}) {
            SCOPED_TRACE(std::string(*mainName ? "main in memory" : "main temporary") +
                         (password.empty() ? ", plain" : ", encrypted"));
            TempFolder temp;
            std::wstring path = temp.Path(L"attached.bin");
            {
                CppSQLite3DB db;
                db.open(mainName);
                db.execDML("attach '" + Utf8(path) + "' as aux");
                if (!password.empty()) {
                    ASSERT_EQ(SQLITE_OK, sqlite3_key_v2(db.handle(), "aux", password.data(), int(password.size())));
                }
                db.execDML("create table aux.notes(id integer, info text)");
                db.execDML("insert into aux.notes values(7, '" + kSecretText + "')");
                const Bytes before = ReadBytes(path);
                db.execDML("pragma locking_mode=exclusive");
                EXPECT_EQ(SQLITE_ERROR, ThrownCode([&] { db.execDML("pragma journal_mode=wal"); }));
                EXPECT_TRUE(before == ReadBytes(path)) << "the file was changed";
                db.execDML("insert into aux.notes values(8, 'after')");
                EXPECT_EQ(2, db.execScalar("select count(*) from aux.notes"));
            }
            Bytes after = ReadBytes(path);
            ASSERT_GE(after.size(), 20u);
            EXPECT_EQ(1, after[18]);
            EXPECT_EQ(1, after[19]);
            EXPECT_EQ(kSecretText, ReadNote(path, password, 7));
            EXPECT_EQ("after", ReadNote(path, password, 8));
        }
    }
}

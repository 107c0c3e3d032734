// The page codec's operations besides keying a connection's own database: attached databases
// take the key their ATTACH gives (the main database's), the rekey pragmas rewrite a database
// under a new key, and a file whose page 1 is encrypted whole (the older layout) is written in
// the current one. Every file is checked with the independent reference of the scheme.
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
using codec_test::Key;
using codec_test::ThrownCode;
using ref::Bytes;

namespace {

const std::string kPassword = "QW.TalSem518";
const std::string kSecretText = u8"禁止加载驱动-ATTACHED-MARKER";

void MakeDatabase(const std::wstring& path, const std::string& password, int pageSize = 1024)
{
    CppSQLite3DB db;
    db.open(Utf8(path));
    Key(db, password);
    db.execDML("pragma page_size=" + std::to_string(pageSize));
    db.execDML("create table notes(id integer, info text)");
    db.execDML("begin");
    for (int i = 0; i < 150; ++i)
        db.execDML("insert into notes values(" + std::to_string(i) + ", '" +
                   (i == 7 ? kSecretText : "note " + std::to_string(i) + std::string(60, 'n')) + "')");
    db.execDML("commit");
}

std::string Quoted(const std::wstring& path)
{
    char* text = sqlite3_mprintf("%Q", Utf8(path).c_str());
    std::string quoted(text);
    sqlite3_free(text);
    return quoted;
}

std::string Note(CppSQLite3DB& db, const std::string& schema, int id)
{
    CppSQLite3Query query = db.execQuery("select info from " + schema + ".notes where id=" + std::to_string(id));
    return query.eof() ? std::string() : query.getStringField(0);
}

std::string ReadNote(const std::wstring& path, const std::string& password, int id)
{
    CppSQLite3DB db;
    db.open(Utf8(path), SQLITE_OPEN_READONLY);
    Key(db, password);
    return Note(db, "main", id);
}

// The file decrypted page by page by the reference, as a plain database SQLite reads alone.
std::string NoteOfReferenceDecryption(TempFolder& temp, const std::wstring& path, const std::string& password,
                                      int pageSize, int id)
{
    Bytes file = ReadBytes(path);
    if (file.empty() || file.size() % pageSize != 0) return "(not whole pages)";
    std::wstring plainPath = temp.Path(L"decrypted.db");
    WriteBytes(plainPath, ref::DecryptWholeFile(ref::DatabaseKey(password), file, uint32_t(pageSize)));
    return ReadNote(plainPath, "", id);
}

} // namespace

TEST(CodecAttach, AttachedDatabaseIsReadAndWrittenWithTheMainDatabasesKey)
{
    TempFolder temp;
    std::wstring mainPath = temp.Path(L"main.bin"), auxPath = temp.Path(L"extra.bin"), newPath = temp.Path(L"new.bin");
    MakeDatabase(mainPath, kPassword);
    MakeDatabase(auxPath, kPassword, 4096);
    {
        CppSQLite3DB db;
        db.open(Utf8(mainPath));
        Key(db, kPassword);
        db.execDML("attach " + Quoted(auxPath) + " as aux");
        EXPECT_EQ(kSecretText, Note(db, "aux", 7));
        db.execDML("insert into aux.notes values(500, 'written through the attachment')");
        // A new file attached to an encrypted connection is made encrypted with its key.
        db.execDML("attach " + Quoted(newPath) + " as fresh");
        db.execDML("create table fresh.notes(id integer, info text)");
        db.execDML("insert into fresh.notes select * from main.notes");
        EXPECT_EQ(kSecretText, Note(db, "fresh", 7));
        // With the key named in the statement, too.
        db.execDML("detach aux");
        db.execDML("attach " + Quoted(auxPath) + " as aux key '" + kPassword + "'");
        EXPECT_EQ("written through the attachment", Note(db, "aux", 500));
    }
    EXPECT_EQ("written through the attachment", NoteOfReferenceDecryption(temp, auxPath, kPassword, 4096, 500));
    Bytes fresh = ReadBytes(newPath);
    EXPECT_FALSE(Contains(fresh, "SQLite format 3"));
    EXPECT_FALSE(Contains(fresh, kSecretText));
    EXPECT_EQ(kSecretText, NoteOfReferenceDecryption(temp, newPath, kPassword, 4096, 7));
}

TEST(CodecAttach, AttachedDatabaseStaysPlainUnderAPlainConnection)
{
    TempFolder temp;
    std::wstring mainPath = temp.Path(L"main.db"), plainPath = temp.Path(L"plain.db"),
                 encryptedPath = temp.Path(L"rules.bin"), newPath = temp.Path(L"new.db");
    MakeDatabase(mainPath, "");
    MakeDatabase(plainPath, "");
    MakeDatabase(encryptedPath, kPassword);
    CppSQLite3DB db;
    db.open(Utf8(mainPath));
    db.execDML("attach " + Quoted(plainPath) + " as plain");
    EXPECT_EQ(kSecretText, Note(db, "plain", 7));
    db.execDML("attach " + Quoted(newPath) + " as fresh");
    db.execDML("create table fresh.t(x)");
    EXPECT_EQ(0, memcmp(ReadBytes(newPath).data(), "SQLite format 3", 16));
    // An encrypted file has no key to be read with here.
    EXPECT_EQ(SQLITE_NOTADB, ThrownCode([&] { db.execDML("attach " + Quoted(encryptedPath) + " as rules"); }));
    EXPECT_EQ(3, db.execScalar("select count(*) from pragma_database_list"));
}

TEST(CodecAttach, AttachedDatabaseUnderAnotherKeyIsNotADatabase)
{
    TempFolder temp;
    std::wstring mainPath = temp.Path(L"main.bin"), otherPath = temp.Path(L"other.bin");
    MakeDatabase(mainPath, kPassword);
    MakeDatabase(otherPath, "another password");
    const Bytes before = ReadBytes(otherPath);
    CppSQLite3DB db;
    db.open(Utf8(mainPath));
    Key(db, kPassword);
    EXPECT_EQ(SQLITE_NOTADB, ThrownCode([&] { db.execDML("attach " + Quoted(otherPath) + " as other"); }));
    EXPECT_EQ(kSecretText, Note(db, "main", 7));
    EXPECT_EQ(before, ReadBytes(otherPath));
}

// VACUUM INTO writes its copy through an attachment: the copy of an encrypted database is
// encrypted with its key.
TEST(CodecAttach, VacuumIntoCopiesAnEncryptedDatabaseEncrypted)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"rules.bin"), copyPath = temp.Path(L"copy.bin");
    MakeDatabase(path, kPassword, 2048);
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        Key(db, kPassword);
        db.execDML("vacuum into " + Quoted(copyPath));
    }
    EXPECT_FALSE(Contains(ReadBytes(copyPath), kSecretText));
    EXPECT_EQ(kSecretText, ReadNote(copyPath, kPassword, 7));
    EXPECT_EQ(kSecretText, NoteOfReferenceDecryption(temp, copyPath, kPassword, 2048, 7));
}

TEST(CodecAttach, QueryCodecKeyReportsWhetherTheMainDatabaseIsEncrypted)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"rules.bin");
    MakeDatabase(path, kPassword);
    CppSQLite3DB db;
    db.open(Utf8(path));
    void* key = &db;
    int length = -1;
    QueryCodecKey(db.handle(), 2, &key, &length);
    EXPECT_EQ(nullptr, key);
    EXPECT_EQ(0, length);
    Key(db, kPassword);
    key = &db;
    QueryCodecKey(db.handle(), 2, &key, &length);
    EXPECT_EQ(nullptr, key);
    EXPECT_EQ(1, length);
    // What it reports gives the main database itself no key: its own stays.
    EXPECT_EQ(SQLITE_OK, sqlite3_key_v2(db.handle(), "main", nullptr, 1));
    EXPECT_EQ(kSecretText, Note(db, "main", 7));
}

TEST(CodecRekeyPragma, RekeyAndHexrekeyRewriteTheDatabase)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"rules.bin");
    MakeDatabase(path, kPassword);
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        Key(db, kPassword);
        db.execDML("pragma rekey='new password'");
        EXPECT_EQ(kSecretText, Note(db, "main", 7));
    }
    EXPECT_EQ(kSecretText, NoteOfReferenceDecryption(temp, path, "new password", 1024, 7));
    EXPECT_EQ(SQLITE_NOTADB, ThrownCode([&] { ReadNote(path, kPassword, 7); }));
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        db.execDML("pragma key='new password'");
        db.execDML("pragma hexrekey='51572E54616C53656D353138'");  // the bytes of kPassword
        EXPECT_EQ(SQLITE_ERROR, ThrownCode([&] { db.execDML("pragma hexrekey='5G'"); }));
        EXPECT_EQ(SQLITE_ERROR, ThrownCode([&] { db.execDML("pragma hexrekey='515'"); }));
        EXPECT_EQ(SQLITE_ERROR, ThrownCode([&] { db.execDML("pragma hexrekey='" + std::string(64, '5') + "zz'"); }));
        // Without a value nothing changes.
        db.execDML("pragma rekey");
        EXPECT_EQ(kSecretText, Note(db, "main", 7));
    }
    EXPECT_EQ(kSecretText, NoteOfReferenceDecryption(temp, path, kPassword, 1024, 7));
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        Key(db, kPassword);
        db.execDML("pragma rekey=''");
    }
    Bytes plain = ReadBytes(path);
    EXPECT_EQ(0, memcmp(plain.data(), "SQLite format 3", 16));
    EXPECT_EQ(kSecretText, ReadNote(path, "", 7));
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        db.execDML("pragma main.rekey='" + kPassword + "'");
    }
    EXPECT_FALSE(Contains(ReadBytes(path), kSecretText));
    EXPECT_EQ(kSecretText, NoteOfReferenceDecryption(temp, path, kPassword, 1024, 7));
}

TEST(CodecRekeyPragma, RekeyReachesAnAttachedDatabaseByItsName)
{
    TempFolder temp;
    std::wstring mainPath = temp.Path(L"main.bin"), auxPath = temp.Path(L"extra.bin");
    MakeDatabase(mainPath, kPassword);
    MakeDatabase(auxPath, kPassword, 4096);
    {
        CppSQLite3DB db;
        db.open(Utf8(mainPath));
        Key(db, kPassword);
        db.execDML("attach " + Quoted(auxPath) + " as aux");
        db.execDML("pragma aux.rekey='aux password'");
        EXPECT_EQ(kSecretText, Note(db, "aux", 7));
        EXPECT_EQ(kSecretText, Note(db, "main", 7));
    }
    EXPECT_EQ(kSecretText, NoteOfReferenceDecryption(temp, auxPath, "aux password", 4096, 7));
    EXPECT_EQ(kSecretText, ReadNote(mainPath, kPassword, 7));
}

// A rekey rebuilds the database, which SQLite does not do inside an open transaction or while
// a statement of the connection is still running: there it fails and leaves the old key.
TEST(CodecRekeyPragma, FailedRekeyKeepsTheOldKey)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"rules.bin");
    MakeDatabase(path, kPassword);
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        Key(db, kPassword);
        db.execDML("begin");
        db.execDML("insert into notes values(900, 'in the transaction')");
        EXPECT_NE(0, ThrownCode([&] { db.execDML("pragma rekey='new password'"); }));
        db.execDML("commit");
        EXPECT_EQ("in the transaction", Note(db, "main", 900));

        CppSQLite3Query pending = db.execQuery("select info from notes");
        ASSERT_FALSE(pending.eof());
        EXPECT_EQ(SQLITE_ERROR, sqlite3_rekey(db.handle(), "new password", 12));
        pending.finalize();
        EXPECT_EQ(kSecretText, Note(db, "main", 7));
    }
    EXPECT_EQ("in the transaction", NoteOfReferenceDecryption(temp, path, kPassword, 1024, 900));
}

// A file whose page 1 is encrypted whole is read, and a write rewrites page 1 in the current
// layout (bytes 16-23 readable); the other pages have one layout in both.
TEST(CodecOlderLayout, WritingRewritesPage1InTheCurrentLayout)
{
    TempFolder temp;
    std::wstring plainPath = temp.Path(L"plain.db"), path = temp.Path(L"old.bin");
    MakeDatabase(plainPath, "", 1024);
    WriteBytes(path, ref::EncryptWholeFile(ref::DatabaseKey(kPassword), ReadBytes(plainPath), 1024, true));
    ASSERT_NE(1024 >> 8, ReadBytes(path)[16]);
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        Key(db, kPassword);
        EXPECT_EQ(kSecretText, Note(db, "main", 7));
        db.execDML("insert into notes values(5000, 'new')");
        db.execDML("update notes set info='changed' where id=8");
        EXPECT_EQ("new", Note(db, "main", 5000));
    }
    Bytes file = ReadBytes(path);
    EXPECT_EQ((Bytes{4, 0, 1, 1, 0, 64, 32, 32}), Bytes(file.begin() + 16, file.begin() + 24));
    EXPECT_FALSE(Contains(file, kSecretText));
    EXPECT_EQ("new", NoteOfReferenceDecryption(temp, path, kPassword, 1024, 5000));
    EXPECT_EQ("changed", ReadNote(path, kPassword, 8));
    EXPECT_EQ(kSecretText, ReadNote(path, kPassword, 7));

    // Rekeying one rewrites it under the new key.
    WriteBytes(path, ref::EncryptWholeFile(ref::DatabaseKey(kPassword), ReadBytes(plainPath), 1024, true));
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        Key(db, kPassword);
        db.rekey("other", 5);
    }
    EXPECT_EQ(kSecretText, NoteOfReferenceDecryption(temp, path, "other", 1024, 7));
}

namespace {

const char* const kRuleTables[] = {"rule_desc", "rule_api", "rule_fun"};
const int kSmallCache = 10;  // pages

std::string LargeRuleText(int table, int id)
{
    std::string text = kSecretText + " " + std::to_string(table) + "/" + std::to_string(id) + " ";
    return text + std::string(300 - text.size(), 'f');
}

// Rules enough for three times the small page cache, at least 60 per table.
int RowsFor(int pageSize) { return std::max(60, 3 * kSmallCache * pageSize / 300); }

// Writes `tables` rule tables of `rows` rows each into the schema of the connection, the way the
// rules database is made: in one transaction, or (`tablesFirst`) the tables in one and their rows
// in a second.
void WriteRuleTables(CppSQLite3DB& db, const std::string& schema, int tables, int rows, bool tablesFirst = false)
{
    db.execDML("begin");
    for (int t = 0; t < tables; ++t)
        db.execDML("create table " + schema + "." + kRuleTables[t] + "(id integer, info text)");
    if (tablesFirst) {
        db.execDML("commit");
        db.execDML("begin");
    }
    for (int t = 0; t < tables; ++t) {
        CppSQLite3Statement insert = db.compileStatement("insert into " + schema + "." + kRuleTables[t] + " values(?, ?)");
        for (int id = 0; id < rows; ++id) {
            insert.bind(1, id);
            insert.bind(2, LargeRuleText(t, id));
            insert.execDML();
            insert.reset();
        }
    }
    db.execDML("commit");
}

// What a new connection with the key finds in the file: "ok" and every table's row count and
// one text, or the failure.
std::string ReadBackRuleTables(const std::wstring& path, int tables)
{
    try {
        CppSQLite3DB db;
        db.open(Utf8(path), SQLITE_OPEN_READONLY);
        Key(db, kPassword);
        std::string found = db.execQuery("pragma integrity_check").getStringField(0);
        for (int t = 0; t < tables; ++t) {
            const std::string table = kRuleTables[t];
            found += " " + std::to_string(db.execScalar("select count(*) from " + table));
            found += " " + std::string(db.execQuery("select info from " + table + " where id=7").getStringField(0));
        }
        return found;
    } catch (const CppSQLite3Exception& e) {
        return std::string("failed: ") + e.errorMessage();
    }
}

// Whether a file holds the rule tables whole; says what it found otherwise.
::testing::AssertionResult HoldsRuleTables(const std::wstring& path, int tables, int rows)
{
    std::string expected = "ok";
    for (int t = 0; t < tables; ++t)
        expected += " " + std::to_string(rows) + " " + LargeRuleText(t, 7);
    const std::string found = ReadBackRuleTables(path, tables);
    if (found == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "found " << found.substr(0, 100);
}

// Runs a step that writes a file; a failure of the database kit is the test's failure.
template <typename Step>
void Writing(const char* what, Step step)
{
    try {
        step();
    } catch (const CppSQLite3Exception& e) {
        ADD_FAILURE() << "writing " << what << ": " << e.errorMessage();
    }
}

} // namespace

// A new keyed file whose first transaction is several times the page cache: SQLite writes pages
// out of the cache before page 1, which it writes last, and reads some of them back before that.
// The file, made as the main database, as a new attached one, or as the copy VACUUM INTO makes of
// a keyed database, reads back whole at every page size and shows no rule text.
TEST(CodecLargeFirstTransaction, NewKeyedFilesOutgrowingTheCacheReadBackWhole)
{
    for (int pageSize = 512; pageSize <= 65536; pageSize *= 2) {
        SCOPED_TRACE("page size " + std::to_string(pageSize));
        const int rows = RowsFor(pageSize);
        const std::string pageSizePragma = "pragma page_size=" + std::to_string(pageSize);
        const std::string cachePragma = "cache_size=" + std::to_string(kSmallCache);
        TempFolder temp;
        const std::wstring mainPath = temp.Path(L"rules.bin"), smallPath = temp.Path(L"small.bin"),
                           attachedPath = temp.Path(L"attached.bin"), sourcePath = temp.Path(L"source.bin"),
                           copyPath = temp.Path(L"copy.bin");
        Writing("the main database", [&] {
            CppSQLite3DB db;
            db.open(Utf8(mainPath));
            Key(db, kPassword);
            db.execDML(pageSizePragma);
            db.execDML("pragma " + cachePragma);
            WriteRuleTables(db, "main", 3, rows);
        });
        EXPECT_TRUE(HoldsRuleTables(mainPath, 3, rows)) << "the main database";

        MakeDatabase(smallPath, kPassword);
        Writing("the attached database", [&] {
            CppSQLite3DB db;
            db.open(Utf8(smallPath));
            Key(db, kPassword);
            db.execDML("attach " + Quoted(attachedPath) + " as fresh");
            db.execDML("pragma fresh." + pageSizePragma.substr(7));
            db.execDML("pragma fresh." + cachePragma);
            WriteRuleTables(db, "fresh", 2, rows);
        });
        EXPECT_TRUE(HoldsRuleTables(attachedPath, 2, rows)) << "the attached database";

        // The copy's source gets its first page before its rows; the copy is written in one
        // transaction, through the source's cache size.
        Writing("the copy", [&] {
            CppSQLite3DB db;
            db.open(Utf8(sourcePath));
            Key(db, kPassword);
            db.execDML(pageSizePragma);
            WriteRuleTables(db, "main", 3, rows, true);
            db.execDML("pragma " + cachePragma);
            db.execDML("vacuum into " + Quoted(copyPath));
        });
        EXPECT_TRUE(HoldsRuleTables(sourcePath, 3, rows)) << "the copy's source";
        EXPECT_TRUE(HoldsRuleTables(copyPath, 3, rows)) << "the copy";
        for (const std::wstring& path : {mainPath, attachedPath, copyPath})
            EXPECT_FALSE(Contains(ReadBytes(path), kSecretText));
    }
}

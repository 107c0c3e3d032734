// Journals of encrypted databases: a transaction broken off after SQLite has already written
// pages leaves a hot journal whose page images are encrypted (page numbers and checksums plain),
// so one made by the independent reference is played back by the codec and one made by the
// codec is played back after the reference decrypts it; no rule text reaches a journal on disk;
// rollbacks and savepoints through the codec restore the database.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"
#include "PageCodec.h"
#include "SchemeReference.h"
#include "TempFolder.h"

using ref::Bytes;

namespace {

const std::string kPassword = "QW.TalSem518";
const std::string kMarker = u8"阻止修改注册表-RULE-TEXT";

struct Layout {
    int pageSize;
    int rows;  // enough rows that an update of all of them outgrows a ten-page cache
};

const Layout kLayouts[] = {{512, 150}, {4096, 900}, {65536, 12000}};

void Key(CppSQLite3DB& db, const std::string& password)
{
    if (!password.empty())
        db.key(password.data(), int(password.size()));
}

std::string RuleText(int id) { return kMarker + " " + std::to_string(id) + std::string(180, 'r'); }

void MakeDatabase(const std::wstring& path, const std::string& password, const Layout& layout)
{
    CppSQLite3DB db;
    db.open(Utf8(path));
    Key(db, password);
    db.execDML("pragma page_size=" + std::to_string(layout.pageSize));
    db.execDML("create table rules(id integer primary key, info text)");
    db.execDML("begin");
    CppSQLite3Statement insert = db.compileStatement("insert into rules values(?, ?)");
    for (int id = 0; id < layout.rows; ++id) {
        insert.bind(1, id);
        insert.bind(2, RuleText(id));
        insert.execDML();
    }
    db.execDML("commit");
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
Crash CrashInTheMiddleOfAnUpdate(const std::wstring& path, const std::string& password)
{
    Bytes before = ReadBytes(path);
    CppSQLite3DB db;
    db.open(Utf8(path));
    Key(db, password);
    db.execDML("pragma cache_size=10");
    db.execDML("begin");
    db.execDML("update rules set info = 'changed ' || id");
    Crash crash{ReadBytes(path), ReadBytes(path + L"-journal")};
    db.execDML("rollback");
    EXPECT_NE(before, crash.database) << "the update never reached the database file";
    return crash;
}

bool Contains(const Bytes& haystack, const std::string& needle)
{
    Bytes bytes(needle.begin(), needle.end());
    return std::search(haystack.begin(), haystack.end(), bytes.begin(), bytes.end()) != haystack.end();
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

namespace {

// The files SQLite made for itself in `folder` (its temporary files, open and marked to be
// deleted on close), read while they are open.
std::vector<Bytes> TemporaryFiles(const std::wstring& folder)
{
    std::vector<Bytes> files;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\etilqs_*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
        HANDLE file = CreateFileW((folder + L"\\" + found.cFileName).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        Bytes bytes(GetFileSize(file, nullptr));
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

// SQLite's temporary files go to a folder of the test's own while it lives.
class TemporaryFolderForSqlite {
public:
    explicit TemporaryFolderForSqlite(const std::wstring& folder)
    {
        sqlite3_win32_set_directory8(SQLITE_WIN32_TEMP_DIRECTORY_TYPE, Utf8(folder).c_str());
    }
    ~TemporaryFolderForSqlite() { sqlite3_win32_set_directory8(SQLITE_WIN32_TEMP_DIRECTORY_TYPE, nullptr); }
};

} // namespace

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

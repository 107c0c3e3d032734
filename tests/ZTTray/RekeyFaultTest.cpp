// A key change that fails at a write of the database or of its rollback journal (the disk full,
// or an I/O error), tried at every write the change makes, at two page sizes, also where a plain
// database gets a key and where a key is taken away: the change answers the failure and the
// database stays under the old key (or plain), whole (integrity "ok") and with the same rows, on
// the connection that tried and on a new one.
//
// Rows of 300 bytes: ZT_REKEY_ROWS at 4096 and 65536 bytes a page and a quarter of them at 1024
// and where the key is given or taken away, each write failing once with each error (scripts/robust
// runs 2000); else a small database that still outgrows the five-page cache, each write failing
// with one of the errors in turn.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CodecTestKit.h"
#include "PageCodec.h"
#include "StackedVfs.h"
#include "TempFolder.h"

namespace {

using namespace codec_test;
using Bytes = std::vector<uint8_t>;

const std::string kPassword = "QW.TalSem518";
const std::string kNewPassword = "QW.TalSem520";

std::string RuleText(int id)
{
    std::string text = u8"阻止修改注册表 " + std::to_string(id) + " ";
    return text + std::string(300 - text.size(), 'k');
}

struct Fault {
    int at = 0;  // the write (1 up) of the database or its journal that fails; 0: none
    int code = SQLITE_OK;
    int writes = 0;  // the writes counted so far
};

// Counts the writes to the main database and its rollback journal and fails the chosen one.
LayerHooks FailingAt(Fault& fault)
{
    return LayerHooks{[&fault](const FileEvent& event) {
                          if (event.op != FileOp::Write || !(event.OnDatabase() || event.OnJournal()))
                              return SQLITE_OK;
                          return ++fault.writes == fault.at ? fault.code : SQLITE_OK;
                      },
                      nullptr};
}

// The rows, read with the key on a connection, after its integrity check said "ok".
std::string CheckedContent(sqlite3* db)
{
    sqlite3_stmt* check = nullptr;
    std::string verdict;
    if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    else
        verdict = std::string("(no check: ") + sqlite3_errmsg(db) + ")";
    sqlite3_finalize(check);
    return verdict == "ok" ? RulesContent(db) : "integrity: " + verdict;
}

// The start of a content, for a failure's message.
std::string Start(const std::string& content) { return content.substr(0, 120); }

// Keys a connection with the password; an empty one leaves it plain.
void KeyWith(sqlite3* db, const std::string& password)
{
    if (!password.empty())
        sqlite3_key(db, password.data(), int(password.size()));
}

// Changes the key to the password; an empty one takes the key away.
int Rekey(sqlite3* db, const std::string& password)
{
    return sqlite3_rekey(db, password.empty() ? nullptr : password.data(), int(password.size()));
}

// Opens the file through the test layer, keyed, with a five-page cache.
sqlite3* OpenKeyed(const std::wstring& path, const std::string& password)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Utf8(path).c_str(), &db, SQLITE_OPEN_READWRITE, StackedVfsName());
    KeyWith(db, password);
    sqlite3_exec(db, "pragma cache_size=5", nullptr, nullptr, nullptr);
    return db;
}

std::string ContentOnANewConnection(const std::wstring& path, const std::string& password)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(Utf8(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    KeyWith(db, password);
    std::string content = CheckedContent(db);
    sqlite3_close(db);
    return content;
}

} // namespace

TEST(RekeyFaults, AKeyChangeFailingAtAnyWriteLeavesTheDatabaseWholeUnderTheOldKey)
{
    ASSERT_NE(nullptr, StackedVfsName());
    struct Change {
        int pageSize, rows;
        std::string from, to;  // the keys; empty: plain
    };
    std::vector<Change> changes{{1024, 30, kPassword, kNewPassword},
                                {4096, 70, kPassword, kNewPassword},
                                {1024, 30, "", kPassword},
                                {1024, 30, kPassword, ""}};
    const int fullRows = EnvNumber("ZT_REKEY_ROWS", 0);
    if (fullRows > 0) {
        changes = {{1024, fullRows / 4, kPassword, kNewPassword},
                   {4096, fullRows, kPassword, kNewPassword},
                   {65536, fullRows, kPassword, kNewPassword},
                   {4096, fullRows / 4, "", kPassword},
                   {4096, fullRows / 4, kPassword, ""}};
    }
    const DWORD start = GetTickCount();
    int tried = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE("page size " + std::to_string(change.pageSize) + ", " + std::to_string(change.rows) +
                     " rows, key '" + change.from + "' to '" + change.to + "'");
        TempFolder folder;
        const std::wstring path = folder.Path(L"notifyc.bin"), journal = path + L"-journal";
        MakeRulesDatabase(path, change.from, change.pageSize, change.rows, RuleText);
        const Bytes original = ReadBytes(path);
        const std::string expected = ContentOnANewConnection(path, change.from);
        ASSERT_EQ(std::string::npos, expected.find("integrity"));

        // A change without a fault tells how many writes it makes.
        Fault counting;
        {
            LayerHooksScope hooks(FailingAt(counting));
            sqlite3* db = OpenKeyed(path, change.from);
            ASSERT_EQ(SQLITE_OK, Rekey(db, change.to));
            sqlite3_close(db);
        }
        ASSERT_TRUE(expected == ContentOnANewConnection(path, change.to));
        ASSERT_GT(counting.writes, 10);

        for (int at = 1; at <= counting.writes; ++at) {
            const int kCodes[] = {SQLITE_FULL, SQLITE_IOERR_WRITE};
            for (int code : kCodes) {
                if (fullRows <= 0 && code != kCodes[at % 2])
                    continue;
                SCOPED_TRACE("write " + std::to_string(at) + " of " + std::to_string(counting.writes) + " fails with " +
                             sqlite3_errstr(code));
                DeleteFileW(journal.c_str());
                WriteBytes(path, original);
                Fault fault{at, code};
                LayerHooksScope hooks(FailingAt(fault));
                sqlite3* db = OpenKeyed(path, change.from);
                const int rc = Rekey(db, change.to);
                ASSERT_EQ(at, fault.writes < at ? -1 : at) << "the change never reached the failing write";
                EXPECT_NE(SQLITE_OK, rc) << "a change that failed answered success";
                const std::string same = CheckedContent(db);
                EXPECT_TRUE(expected == same) << "on the connection that tried: " << Start(same);
                sqlite3_close(db);
                const std::string fresh = ContentOnANewConnection(path, change.from);
                EXPECT_TRUE(expected == fresh) << "on a new connection: " << Start(fresh);
                ++tried;
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
    printf("[robust] key change faults: %d failed changes in %u ms\n", tried, unsigned(GetTickCount() - start));
}

// A writer of the encrypted rules database that dies anywhere in its transactions (page sizes 512,
// 4096 and 65536; the rollback journal deleted, truncated or kept at each commit), the last of
// which changes the key. The files it leaves are opened first without a key, then with a wrong
// one and with the key the last committed transaction did not leave: each must fail as not a
// database and leave the database and its journal byte for byte as they were. Then the key of the
// last committed transaction must find the database whole, holding what that transaction left.
//
// A crash is the two files as they are on disk right after the n-th write, truncation or deletion
// that reaches them (n drawn at random), copied at that moment by a layer between SQLite and the
// page codec. The first round of each kind dies while the journal is hot and the database already
// half written, the case that matters most, the second the same way in the key change; the others
// anywhere.
//
// Rounds of each kind: ZT_CRASH_ROUNDS (scripts/robust runs many), else 2. Seed: ZT_ROBUST_SEED
// (28 when unset); a failure names the seed, the kind, the round and the event.
//
// A second writer's files are recovered with the key after each of its writes in turn (see
// EveryCrashPointRecoversTheLastCommittedTransactionAlone).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CodecTestKit.h"
#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"
#include "PageCodec.h"
#include "StackedVfs.h"
#include "TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace codec_test;

const std::string kPassword = "QW.TalSem518";
const std::string kWrongPassword = "QW.TalSem519";
const std::string kNewPassword = "QW.TalSem520";

// A file as a crash leaves it: absent, or its bytes.
struct FileState {
    bool exists = false;
    Bytes bytes;

    bool operator==(const FileState& other) const { return exists == other.exists && bytes == other.bytes; }
};

FileState ReadState(const std::wstring& path)
{
    FileState state;
    state.exists = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (state.exists)
        state.bytes = ReadBytes(path);
    return state;
}

void WriteState(const std::wstring& path, const FileState& state)
{
    DeleteFileW(path.c_str());
    if (state.exists)
        WriteBytes(path, state.bytes);
}

// Makes `to` what `from` is now: absent, or a copy.
void CopyState(const std::wstring& from, const std::wstring& to)
{
    DeleteFileW(to.c_str());
    CopyFileW(from.c_str(), to.c_str(), FALSE);
}

// SQLite plays a journal back when its first byte is not 0.
bool IsHot(const FileState& journal) { return journal.exists && !journal.bytes.empty() && journal.bytes[0] != 0; }

// --- The layer that copies the files at the chosen event ---------------------------------------

// Where the writer is, event by event.
struct EventRecord {
    int transaction;       // 1 up
    bool databaseWritten;  // the database has been written in this transaction
    bool journalHot;       // after the event
};

struct Watch {
    std::wstring database, journal;
    int transaction = 0;  // the transaction running; 0: nothing is counted
    bool databaseWritten = false;
    int stopAt = 0;  // the event after which the files are copied; 0: none
    bool crashed = false;  // the files were copied: nothing more reaches them
    uint8_t journalFirstByte = 0;  // as the writes reaching the journal left it
    std::vector<EventRecord> events;
    FileState crashDatabase, crashJournal;
    // Called after each event with its number (1 up), when set.
    std::function<void(int)> onEvent;
};

Watch g_watch;

void Event(bool onDatabase)
{
    if (g_watch.transaction == 0)
        return;
    g_watch.databaseWritten |= onDatabase;
    g_watch.events.push_back(EventRecord{g_watch.transaction, g_watch.databaseWritten, g_watch.journalFirstByte != 0});
    if (int(g_watch.events.size()) == g_watch.stopAt) {
        g_watch.crashDatabase = ReadState(g_watch.database);
        g_watch.crashJournal = ReadState(g_watch.journal);
        g_watch.crashed = true;
    }
    if (g_watch.onEvent)
        g_watch.onEvent(int(g_watch.events.size()));
}

// The main database and its rollback journal are watched.
bool Watched(const FileEvent& event) { return event.OnDatabase() || event.OnJournal(); }

// After the crash the writer goes on in a world where nothing it changes reaches the files.
int RefuseAfterCrash(const FileEvent& event)
{
    if (!g_watch.crashed)
        return SQLITE_OK;
    switch (event.op) {
    case FileOp::Write:
        return Watched(event) ? SQLITE_IOERR_WRITE : SQLITE_OK;
    case FileOp::Truncate:
        return Watched(event) ? SQLITE_IOERR_TRUNCATE : SQLITE_OK;
    case FileOp::Delete:
        break;
    }
    return SQLITE_IOERR_DELETE;
}

void Observe(const FileEvent& event)
{
    if (!Watched(event))
        return;
    const bool journal = !event.OnDatabase();
    if (journal && event.op == FileOp::Write && event.offset == 0 && event.amount > 0)
        g_watch.journalFirstByte = static_cast<const uint8_t*>(event.data)[0];
    if (journal && (event.op == FileOp::Delete || (event.op == FileOp::Truncate && event.offset == 0)))
        g_watch.journalFirstByte = 0;
    Event(event.OnDatabase());
}

// --- The writer ---------------------------------------------------------------------------------

// A writer's transactions over a rules table it starts from, and the key the database has once the
// first of them have committed.
struct Workload {
    std::function<std::string(int)> ruleText;  // the text of each row at the start
    std::vector<std::string> transactions;
    int keyChange;  // the transaction (1 up) that changes the key to kNewPassword; 0: none

    int Count() const { return int(transactions.size()); }
    const std::string& KeyAfter(int committed) const
    {
        return keyChange && committed >= keyChange ? kNewPassword : kPassword;
    }
};

// Transactions of every shape: rows grown (pages split, the file grows), deleted, added, shrunk,
// and every page written again under a new key.
Workload KeyChangeWorkload()
{
    return Workload{
        [](int id) { return u8"阻止修改注册表 " + std::to_string(id) + std::string(150, 'r'); },
        {
            "update rules set info = 'grown ' || info || info",
            "delete from rules where id % 4 = 1",
            "insert into rules select id + 100000, 'added ' || info from rules where id % 4 = 2",
            "update rules set info = substr(info, 1, 40) where id % 2 = 0",
            "pragma rekey='QW.TalSem520'",
        },
        5};
}

// Rows of one leaf page each, changed in place, so that each transaction journals the pages it
// names and syncs its journal where the page cache says: all rows through a large cache (one
// segment of records), all rows through a small one (a short segment, then more behind it), then
// one row, two rows and so on through a large cache (one segment each, of growing length). In a
// journal kept at commit one of the last ones ends where the small-cache transaction's second
// segment lies, over records of the first one.
Workload KeptSegmentsWorkload(int pageSize)
{
    Workload workload{[pageSize](int id) { return u8"阻止 " + std::to_string(id) + std::string(size_t(pageSize) * 3 / 5, 'p'); },
                      {
                          "pragma cache_size=100; update rules set info = 'a' || substr(info, 2)",
                          "pragma cache_size=5; update rules set info = 'b' || substr(info, 2)",
                      },
                      0};
    for (int rows = 1; rows <= 4; ++rows)
        workload.transactions.push_back("pragma cache_size=100; update rules set info = '" + std::to_string(rows) + "' || substr(info, 2) where id < " +
                                        std::to_string(rows));
    return workload;
}

struct Kind {
    int pageSize;
    int rows;  // enough that the first transaction outgrows the page cache
    const char* journalMode;
    const char* synchronous;  // "full" syncs the journal before it counts its records, "off" never
    int cachePages = 10;
};

std::string Describe(const Kind& kind)
{
    return "page size " + std::to_string(kind.pageSize) + ", journal_mode " + kind.journalMode + ", synchronous " +
           kind.synchronous + ", cache " + std::to_string(kind.cachePages) + " pages";
}

Bytes MakeTemplate(const std::wstring& path, const Kind& kind, const Workload& workload)
{
    MakeRulesDatabase(path, kPassword, kind.pageSize, kind.rows, workload.ruleText);
    return ReadBytes(path);
}

// Runs the transactions on the database at `path` through the layer, counting events from the
// first one on; gives the content after each (states[k] after transaction k).
void RunWriter(const std::wstring& path, const Kind& kind, const Workload& workload, std::vector<std::string>* states)
{
    LayerHooksScope hooks(LayerHooks{RefuseAfterCrash, Observe});
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(Utf8(path).c_str(), &db, SQLITE_OPEN_READWRITE, StackedVfsName()));
    const std::string setup = "pragma key='" + kPassword + "'; pragma journal_mode=" + kind.journalMode +
                              "; pragma cache_size=" + std::to_string(kind.cachePages) +
                              "; pragma synchronous=" + kind.synchronous;
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
    for (int k = 0; k < workload.Count() && !g_watch.crashed && !::testing::Test::HasFailure(); ++k) {
        g_watch.transaction = k + 1;
        g_watch.databaseWritten = false;
        int rc = sqlite3_exec(db, workload.transactions[size_t(k)].c_str(), nullptr, nullptr, nullptr);
        EXPECT_TRUE(rc == SQLITE_OK || g_watch.crashed) << sqlite3_errmsg(db);
        // Read in every run, so that each run leaves the page cache as the others do.
        std::string content = RulesContent(db);
        if (states)
            states->push_back(content);
    }
    g_watch.transaction = 0;
    sqlite3_close(db);
}

void StartWatch(const std::wstring& path, int stopAt)
{
    g_watch = Watch{};
    g_watch.database = path;
    g_watch.journal = path + L"-journal";
    g_watch.stopAt = stopAt;
}


} // namespace

TEST(CrashRecovery, AWriterDiedAnywhereIsRecoveredWithTheKeyAndLeftAloneWithout)
{
    ASSERT_NE(nullptr, StackedVfsName());
    const int rounds = EnvNumber("ZT_CRASH_ROUNDS", 2);
    const unsigned seed = unsigned(EnvNumber("ZT_ROBUST_SEED", 28));
    const struct {
        int pageSize, rows;
    } kSizes[] = {{512, 60}, {4096, 300}, {65536, 3000}};
    const struct {
        const char *journalMode, *synchronous;
    } kModes[] = {{"delete", "full"}, {"truncate", "normal"}, {"persist", "off"}};
    const Workload workload = KeyChangeWorkload();
    const DWORD start = GetTickCount();
    int tried = 0, hot = 0;
    for (const auto& size : kSizes) {
        TempFolder folder;
        const std::wstring templatePath = folder.Path(L"template.bin");
        const Bytes original = MakeTemplate(templatePath, Kind{size.pageSize, size.rows, "delete", "full"}, workload);
        std::string first;
        {
            CppSQLite3DB db;
            db.open(Utf8(templatePath));
            db.key(kPassword.data(), int(kPassword.size()));
            first = RulesContent(db.handle());
        }
        for (const auto& mode : kModes) {
            const Kind kind{size.pageSize, size.rows, mode.journalMode, mode.synchronous};
            // A run to the end tells the events and the state after each transaction.
            const std::wstring path = folder.Path(L"notifyc.bin");
            WriteState(path + L"-journal", FileState{});
            WriteBytes(path, original);
            std::vector<std::string> states{first};
            StartWatch(path, 0);
            RunWriter(path, kind, workload, &states);
            const std::vector<EventRecord> events = g_watch.events;
            ASSERT_EQ(size_t(workload.Count() + 1), states.size());
            std::vector<int> halfWritten, halfRekeyed;
            for (size_t i = 0; i < events.size(); ++i) {
                if (events[i].journalHot && events[i].databaseWritten) {
                    halfWritten.push_back(int(i) + 1);
                    if (events[i].transaction == workload.keyChange)
                        halfRekeyed.push_back(int(i) + 1);
                }
            }
            ASSERT_FALSE(halfRekeyed.empty()) << Describe(kind) << ": the database is never written while the journal is hot";

            std::mt19937 rng(seed * 131u + unsigned(size.pageSize) + unsigned(mode.journalMode[0]));
            for (int round = 0; round < rounds; ++round) {
                const int at = round == 0   ? halfWritten[rng() % halfWritten.size()]
                               : round == 1 ? halfRekeyed[rng() % halfRekeyed.size()]
                                            : int(rng() % events.size()) + 1;
                const EventRecord& event = events[size_t(at) - 1];
                SCOPED_TRACE(Describe(kind) + ", round " + std::to_string(round) + ", event " + std::to_string(at) +
                             " of " + std::to_string(events.size()) + ", seed " + std::to_string(seed));
                WriteState(path + L"-journal", FileState{});
                WriteBytes(path, original);
                StartWatch(path, at);
                RunWriter(path, kind, workload, nullptr);
                const FileState crashDatabase = g_watch.crashDatabase, crashJournal = g_watch.crashJournal;
                ASSERT_EQ(event.journalHot, IsHot(crashJournal)) << "the writer did not repeat itself";
                ASSERT_TRUE(crashDatabase == ReadState(path) && crashJournal == ReadState(path + L"-journal"))
                    << "the files were changed after the crash";
                ++tried;
                hot += IsHot(crashJournal);

                // The last committed state: the one before the transaction running at the crash
                // until it has written the database and its journal is no longer hot.
                const bool committed = event.databaseWritten && !event.journalHot;
                const int last = committed ? event.transaction : event.transaction - 1;
                const std::string& key = workload.KeyAfter(last);
                std::vector<std::string> refused{std::string(), kWrongPassword};
                // A journal that is never synced cannot show that its page 1 record is whole: there
                // the key the database's page 1 is already under is let through as well.
                if (std::string(kind.synchronous) != "off")
                    refused.push_back(key == kPassword ? kNewPassword : kPassword);
                for (const std::string& password : refused) {
                    EXPECT_EQ(SQLITE_NOTADB, FailureOf(path, password)) << "key '" << password << "'";
                    EXPECT_TRUE(crashDatabase == ReadState(path)) << "the database was changed, key '" << password << "'";
                    EXPECT_TRUE(crashJournal == ReadState(path + L"-journal"))
                        << "the journal was changed, key '" << password << "'";
                }
                const std::string& expected = states[size_t(last)];
                try {
                    CppSQLite3DB db;
                    db.open(Utf8(path));
                    db.key(key.data(), int(key.size()));
                    EXPECT_EQ("ok", std::string(db.execQuery("pragma integrity_check").getStringField(0)));
                    EXPECT_TRUE(expected == RulesContent(db.handle())) << "the content is not the last committed state";
                } catch (const CppSQLite3Exception& e) {
                    ADD_FAILURE() << "with the key: " << e.errorMessage();
                }
                if (HasFailure())
                    return;
            }
        }
    }
    printf("[robust] crash recovery: %d crashes (%d with a hot journal) in %u ms\n", tried, hot,
           unsigned(GetTickCount() - start));
}

namespace {

// The files of a crash, recovered from copies with the key of the last committed transaction.
class CrashPointCheck {
public:
    CrashPointCheck(const std::wstring& folder, const Workload& workload, const std::vector<EventRecord>& events,
                    const std::vector<std::string>& states)
        : path_(folder + L"\\crashed.bin"), workload_(workload), events_(events), states_(states)
    {
    }

    // Checks the files as they are after event `at` (1 up) of the writer's second run.
    void At(int at)
    {
        ++checked_;
        SCOPED_TRACE("event " + std::to_string(at) + " of " + std::to_string(events_.size()));
        const EventRecord& event = events_[size_t(at) - 1];
        const EventRecord& now = g_watch.events.back();
        ASSERT_TRUE(now.transaction == event.transaction && now.journalHot == event.journalHot &&
                    now.databaseWritten == event.databaseWritten)
            << "the writer did not repeat itself";
        CopyState(g_watch.journal, path_ + L"-journal");
        CopyState(g_watch.database, path_);
        const bool committed = event.databaseWritten && !event.journalHot;
        const int last = committed ? event.transaction : event.transaction - 1;
        const std::string& key = workload_.KeyAfter(last);
        try {
            CppSQLite3DB db;
            db.open(Utf8(path_));
            db.key(key.data(), int(key.size()));
            EXPECT_EQ("ok", std::string(db.execQuery("pragma integrity_check").getStringField(0)));
            EXPECT_TRUE(states_[size_t(last)] == RulesContent(db.handle()))
                << "the content is not that of transaction " << last << " alone";
        } catch (const CppSQLite3Exception& e) {
            ADD_FAILURE() << "with the key: " << e.errorMessage();
        }
    }

    int Checked() const { return checked_; }

private:
    std::wstring path_;
    const Workload& workload_;
    const std::vector<EventRecord>& events_;
    const std::vector<std::string>& states_;
    int checked_ = 0;
};

} // namespace

// A crash after any write, truncation or deletion of the writer's transactions (each is a crash
// point) is recovered by the key of the last committed transaction into exactly what that
// transaction left, never into pages of two transactions. A journal kept at commit holds the
// segments of earlier transactions behind the running one's, where a playback must not walk on
// (see KeptSegmentsWorkload). A kept journal at the largest page size, synced in full, is tried at
// every point, the other kinds at every ZT_CRASH_STRIDE-th (24; scripts/robust: every one) from an
// offset the seed picks.
TEST(CrashRecovery, EveryCrashPointRecoversTheLastCommittedTransactionAlone)
{
    ASSERT_NE(nullptr, StackedVfsName());
    const int stride = std::max(1, EnvNumber("ZT_CRASH_STRIDE", 24));
    const unsigned seed = unsigned(EnvNumber("ZT_ROBUST_SEED", 28));
    const int kRows = 8;
    const char* const kModes[] = {"persist", "delete", "truncate"};
    const DWORD start = GetTickCount();
    int points = 0;
    for (int pageSize : {65536, 4096, 512}) {
        const Workload workload = KeptSegmentsWorkload(pageSize);
        TempFolder folder, checks;
        const std::wstring path = folder.Path(L"notifyc.bin");
        const Bytes original = MakeTemplate(path, Kind{pageSize, kRows, "delete", "full"}, workload);
        std::string first;
        {
            CppSQLite3DB db;
            db.open(Utf8(path));
            db.key(kPassword.data(), int(kPassword.size()));
            first = RulesContent(db.handle());
        }
        for (const char* mode : kModes) {
            for (const char* synchronous : {"full", "normal"}) {
                const Kind kind{pageSize, kRows, mode, synchronous, 100};
                SCOPED_TRACE(Describe(kind) + ", seed " + std::to_string(seed));
                const bool everyPoint =
                    pageSize == 65536 && std::string(mode) == "persist" && std::string(synchronous) == "full";
                const int step = everyPoint ? 1 : stride;
                const int offset = int((seed + unsigned(pageSize) + unsigned(mode[0] + synchronous[0])) % unsigned(step));

                WriteState(path + L"-journal", FileState{});
                WriteBytes(path, original);
                std::vector<std::string> states{first};
                StartWatch(path, 0);
                RunWriter(path, kind, workload, &states);
                ASSERT_EQ(size_t(workload.Count() + 1), states.size());
                const std::vector<EventRecord> events = g_watch.events;

                WriteState(path + L"-journal", FileState{});
                WriteBytes(path, original);
                StartWatch(path, 0);
                CrashPointCheck check(checks.Dir(), workload, events, states);
                g_watch.onEvent = [&](int at) {
                    if (at % step == offset && !::testing::Test::HasFailure())
                        check.At(at);
                };
                RunWriter(path, kind, workload, nullptr);
                g_watch.onEvent = nullptr;
                if (::testing::Test::HasFailure())
                    return;
                EXPECT_EQ(events.size(), g_watch.events.size()) << "the writer did not repeat itself";
                points += check.Checked();
            }
        }
    }
    printf("[robust] crash points: %d checked in %u ms\n", points, unsigned(GetTickCount() - start));
}

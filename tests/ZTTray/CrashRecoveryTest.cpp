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
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "CodecTestKit.h"
#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"
#include "PageCodec.h"
#include "TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace codec_test;

const std::string kPassword = "QW.TalSem518";
const std::string kWrongPassword = "QW.TalSem519";
const std::string kNewPassword = "QW.TalSem520";

int EnvNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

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
}

struct LayerFile {
    sqlite3_file base;
    sqlite3_file* inner;  // the page codec's file, stored after this struct
    bool watched;         // the main database or its rollback journal
    bool database;
};

sqlite3_vfs g_layer;
sqlite3_vfs* g_below = nullptr;

size_t InnerOffset() { return (sizeof(LayerFile) + 7) & ~size_t(7); }
LayerFile* Layer(sqlite3_file* file) { return reinterpret_cast<LayerFile*>(file); }
sqlite3_file* Inner(sqlite3_file* file) { return Layer(file)->inner; }
// After the crash the writer goes on in a world where nothing it changes reaches the files.
bool Crashed(sqlite3_file* file) { return g_watch.crashed && Layer(file)->watched; }

int LayerClose(sqlite3_file* file) { return Inner(file)->pMethods->xClose(Inner(file)); }
int LayerRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
{
    return Inner(file)->pMethods->xRead(Inner(file), data, amount, offset);
}
int LayerWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    if (Crashed(file))
        return SQLITE_IOERR_WRITE;
    int rc = Inner(file)->pMethods->xWrite(Inner(file), data, amount, offset);
    if (rc == SQLITE_OK && Layer(file)->watched && !Layer(file)->database && offset == 0 && amount > 0)
        g_watch.journalFirstByte = static_cast<const uint8_t*>(data)[0];
    if (rc == SQLITE_OK && Layer(file)->watched)
        Event(Layer(file)->database);
    return rc;
}
int LayerTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    if (Crashed(file))
        return SQLITE_IOERR_TRUNCATE;
    int rc = Inner(file)->pMethods->xTruncate(Inner(file), size);
    if (rc == SQLITE_OK && Layer(file)->watched && !Layer(file)->database && size == 0)
        g_watch.journalFirstByte = 0;
    if (rc == SQLITE_OK && Layer(file)->watched)
        Event(Layer(file)->database);
    return rc;
}
int LayerSync(sqlite3_file* file, int flags) { return Inner(file)->pMethods->xSync(Inner(file), flags); }
int LayerFileSize(sqlite3_file* file, sqlite3_int64* size) { return Inner(file)->pMethods->xFileSize(Inner(file), size); }
int LayerLock(sqlite3_file* file, int level) { return Inner(file)->pMethods->xLock(Inner(file), level); }
int LayerUnlock(sqlite3_file* file, int level) { return Inner(file)->pMethods->xUnlock(Inner(file), level); }
int LayerCheckReservedLock(sqlite3_file* file, int* out)
{
    return Inner(file)->pMethods->xCheckReservedLock(Inner(file), out);
}
int LayerFileControl(sqlite3_file* file, int op, void* arg)
{
    return Inner(file)->pMethods->xFileControl(Inner(file), op, arg);
}
int LayerSectorSize(sqlite3_file* file) { return Inner(file)->pMethods->xSectorSize(Inner(file)); }
int LayerDeviceCharacteristics(sqlite3_file* file)
{
    return Inner(file)->pMethods->xDeviceCharacteristics(Inner(file));
}

const sqlite3_io_methods kLayerMethods = {
    1, LayerClose, LayerRead, LayerWrite, LayerTruncate, LayerSync, LayerFileSize, LayerLock, LayerUnlock,
    LayerCheckReservedLock, LayerFileControl, LayerSectorSize, LayerDeviceCharacteristics,
};

int LayerOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    LayerFile* f = Layer(file);
    f->inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + InnerOffset());
    f->watched = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
    f->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    int rc = g_below->xOpen(g_below, name, f->inner, flags, outFlags);
    f->base.pMethods = rc == SQLITE_OK ? &kLayerMethods : nullptr;
    return rc;
}

int LayerDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    if (g_watch.crashed)
        return SQLITE_IOERR_DELETE;
    int rc = g_below->xDelete(g_below, name, syncDir);
    std::string text = name ? name : "";
    const std::string suffix = "-journal";
    bool journal = text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    if (rc == SQLITE_OK && journal) {
        g_watch.journalFirstByte = 0;
        Event(false);
    }
    return rc;
}

int LayerAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_below->xAccess(g_below, name, flags, out); }
int LayerFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_below->xFullPathname(g_below, name, size, out);
}
int LayerRandomness(sqlite3_vfs*, int size, char* out) { return g_below->xRandomness(g_below, size, out); }
int LayerSleep(sqlite3_vfs*, int micro) { return g_below->xSleep(g_below, micro); }
int LayerCurrentTime(sqlite3_vfs*, double* out) { return g_below->xCurrentTime(g_below, out); }
int LayerGetLastError(sqlite3_vfs*, int size, char* out) { return g_below->xGetLastError(g_below, size, out); }

// The layer's name, registered (not as the default) over the page codec on first use.
const char* LayerVfs()
{
    static const char* name = [] {
        g_below = sqlite3_vfs_find(nullptr);
        g_layer = sqlite3_vfs{};
        g_layer.iVersion = 1;
        g_layer.szOsFile = int(InnerOffset()) + g_below->szOsFile;
        g_layer.mxPathname = g_below->mxPathname;
        g_layer.zName = "zt-crash-copy";
        g_layer.xOpen = LayerOpen;
        g_layer.xDelete = LayerDelete;
        g_layer.xAccess = LayerAccess;
        g_layer.xFullPathname = LayerFullPathname;
        g_layer.xRandomness = LayerRandomness;
        g_layer.xSleep = LayerSleep;
        g_layer.xCurrentTime = LayerCurrentTime;
        g_layer.xGetLastError = LayerGetLastError;
        return sqlite3_vfs_register(&g_layer, 0) == SQLITE_OK ? g_layer.zName : nullptr;
    }();
    return name;
}

// --- The writer ---------------------------------------------------------------------------------

std::string RuleText(int id) { return u8"阻止修改注册表 " + std::to_string(id) + std::string(150, 'r'); }

// Transactions of every shape: rows grown (pages split, the file grows), deleted, added, shrunk,
// and every page written again under a new key.
const char* const kTransactions[] = {
    "update rules set info = 'grown ' || info || info",
    "delete from rules where id % 4 = 1",
    "insert into rules select id + 100000, 'added ' || info from rules where id % 4 = 2",
    "update rules set info = substr(info, 1, 40) where id % 2 = 0",
    "pragma rekey='QW.TalSem520'",
};
const int kTransactionCount = int(sizeof(kTransactions) / sizeof(kTransactions[0]));

// The key the database has once `transactions` of them have committed.
const std::string& KeyAfter(int transactions) { return transactions < kTransactionCount ? kPassword : kNewPassword; }

struct Kind {
    int pageSize;
    int rows;  // enough that the first transaction outgrows a ten-page cache
    const char* journalMode;
    const char* synchronous;  // "full" syncs the journal before it counts its records, "off" never
};

std::string Describe(const Kind& kind)
{
    return "page size " + std::to_string(kind.pageSize) + ", journal_mode " + kind.journalMode + ", synchronous " +
           kind.synchronous;
}

// Every row, in order.
std::string Content(sqlite3* db)
{
    std::string all;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "select id, info from rules order by id", -1, &query, nullptr) != SQLITE_OK)
        return "(no query: " + std::string(sqlite3_errmsg(db)) + ")";
    while (sqlite3_step(query) == SQLITE_ROW) {
        all += reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
        all += "=";
        const unsigned char* info = sqlite3_column_text(query, 1);
        all += info ? reinterpret_cast<const char*>(info) : "";
        all += "\n";
    }
    sqlite3_finalize(query);
    return all;
}

Bytes MakeTemplate(const std::wstring& path, const Kind& kind)
{
    MakeRulesDatabase(path, kPassword, kind.pageSize, kind.rows, RuleText);
    return ReadBytes(path);
}

// Runs the transactions on the database at `path` through the layer, counting events from the
// first one on; gives the content after each (states[k] after transaction k).
void RunWriter(const std::wstring& path, const Kind& kind, std::vector<std::string>* states)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(Utf8(path).c_str(), &db, SQLITE_OPEN_READWRITE, LayerVfs()));
    const std::string setup = "pragma key='" + kPassword + "'; pragma journal_mode=" + kind.journalMode +
                              "; pragma cache_size=10; pragma synchronous=" + kind.synchronous;
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
    for (int k = 0; k < kTransactionCount && !g_watch.crashed && !::testing::Test::HasFailure(); ++k) {
        g_watch.transaction = k + 1;
        g_watch.databaseWritten = false;
        int rc = sqlite3_exec(db, kTransactions[k], nullptr, nullptr, nullptr);
        EXPECT_TRUE(rc == SQLITE_OK || g_watch.crashed) << sqlite3_errmsg(db);
        if (states)
            states->push_back(Content(db));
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
    ASSERT_NE(nullptr, LayerVfs());
    const int rounds = EnvNumber("ZT_CRASH_ROUNDS", 2);
    const unsigned seed = unsigned(EnvNumber("ZT_ROBUST_SEED", 28));
    const struct {
        int pageSize, rows;
    } kSizes[] = {{512, 60}, {4096, 300}, {65536, 3000}};
    const struct {
        const char *journalMode, *synchronous;
    } kModes[] = {{"delete", "full"}, {"truncate", "normal"}, {"persist", "off"}};
    const DWORD start = GetTickCount();
    int tried = 0, hot = 0;
    for (const auto& size : kSizes) {
        TempFolder folder;
        const std::wstring templatePath = folder.Path(L"template.bin");
        const Bytes original = MakeTemplate(templatePath, Kind{size.pageSize, size.rows, "delete", "full"});
        std::string first;
        {
            CppSQLite3DB db;
            db.open(Utf8(templatePath));
            db.key(kPassword.data(), int(kPassword.size()));
            first = Content(db.handle());
        }
        for (const auto& mode : kModes) {
            const Kind kind{size.pageSize, size.rows, mode.journalMode, mode.synchronous};
            // A run to the end tells the events and the state after each transaction.
            const std::wstring path = folder.Path(L"notifyc.bin");
            WriteState(path + L"-journal", FileState{});
            WriteBytes(path, original);
            std::vector<std::string> states{first};
            StartWatch(path, 0);
            RunWriter(path, kind, &states);
            const std::vector<EventRecord> events = g_watch.events;
            ASSERT_EQ(size_t(kTransactionCount + 1), states.size());
            std::vector<int> halfWritten, halfRekeyed;
            for (size_t i = 0; i < events.size(); ++i) {
                if (events[i].journalHot && events[i].databaseWritten) {
                    halfWritten.push_back(int(i) + 1);
                    if (events[i].transaction == kTransactionCount)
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
                RunWriter(path, kind, nullptr);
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
                const std::string& key = KeyAfter(last);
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
                    EXPECT_TRUE(expected == Content(db.handle())) << "the content is not the last committed state";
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

// The rules database's lookups and page decryption, measured in turns with their anchors.
#include "RulesMeasures.h"

#include "AesCipher.h"
#include "CppSQLite3DB.h"
#include "PageCipher.h"
#include "RulesData.h"

#include "BenchFigures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

namespace {

const std::string kPassword = "bench-rules-password";
const int kRules = 500;
// Each round takes kTrials turns of each figure beside its anchor, in pairs whose first changes,
// and keeps the best turn: what the machine's other work adds is left out.
const int kTrials = 9;
const int kLookups = 20;  // a turn of lookups
const size_t kPageSize = 4096;
const size_t kPages = 256;  // a turn of decryption: 1 MiB, pages of the size the tests use
// The journal's work: an update of every row of 512-byte pages through a 5-page cache spills
// (and syncs the journal, starting a new segment of it) every few pages: about 900 segments.
const int kJournalPageSize = 512;
const int kJournalRows = 1800;
const int kJournalCachePages = 5;

std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    }
    return out;
}

// The three rule tables of kRules rows each, keyed with password when it is not empty.
void MakeRules(const std::wstring& path, const std::string& password) {
    DeleteFileW(path.c_str());
    CppSQLite3DB db;
    db.open(Utf8(path));
    if (!password.empty()) {
        db.key(password.data(), int(password.size()));
    }
    db.execDML("begin");
    for (const char* table : {"rule_desc", "rule_api", "rule_fun"}) {
        db.execDML(std::string("create table ") + table + "(id integer, info text)");
        CppSQLite3Statement insert =
            db.compileStatement(std::string("insert into ") + table + " values(?, ?)");
        for (int id = 0; id < kRules; ++id) {
            insert.bind(1, id);
            insert.bind(2, u8"程序试图修改系统启动项，开机时将自动运行，规则 " + std::to_string(id));
            insert.execDML();
        }
    }
    db.execDML("commit");
}

// The journal's database: kJournalRows texts on pages of kJournalPageSize bytes.
void MakeJournalDatabase(const std::wstring& path, const std::string& password) {
    DeleteFileW(path.c_str());
    CppSQLite3DB db;
    db.open(Utf8(path));
    if (!password.empty()) {
        db.key(password.data(), int(password.size()));
    }
    db.execDML("pragma page_size=" + std::to_string(kJournalPageSize));
    db.execDML("create table rules(id integer primary key, info text)");
    db.execDML("begin");
    CppSQLite3Statement insert = db.compileStatement("insert into rules values(?, ?)");
    for (int id = 0; id < kJournalRows; ++id) {
        insert.bind(1, id);
        insert.bind(2, u8"程序试图修改系统启动项 " + std::to_string(id) + std::string(160, 'r'));
        insert.execDML();
    }
    db.execDML("commit");
}

const uint8_t kDecryptKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

double MegabytesPerSecond(size_t bytes, double ms) {
    return ms <= 0 ? 0 : double(bytes) / (1024.0 * 1024.0) / (ms / 1000.0);
}

}  // namespace

RulesMeasures::RulesMeasures(const std::wstring& folder)
    : encrypted_(folder + L"notifyc.bin"),
      plain_(folder + L"plain.bin"),
      journalEncrypted_(folder + L"journal.bin"),
      journalPlain_(folder + L"journal-plain.bin") {
    MakeRules(encrypted_, kPassword);
    MakeRules(plain_, "");
    MakeJournalDatabase(journalEncrypted_, kPassword);
    MakeJournalDatabase(journalPlain_, "");
    // A turn first: the file cache and the first connection of the process.
    Lookups();
}

// Microseconds of one lookup as the defence bridge makes it: open, key, find the text, close.
double RulesMeasures::Lookup(const std::wstring& path, const std::string& password, int id) {
    double start = NowMs();
    RulesData(path, password).GetRuleDesc(id);
    return (NowMs() - start) * 1000.0;
}

// A turn of lookups: kLookups through the codec and as many on the plain copy, taken in pairs
// (the first of a pair changing) so that the machine's other work falls on both alike.
LookupTimes RulesMeasures::Lookups() {
    LookupTimes times;
    for (int i = 0; i < kLookups; ++i) {
        int id = i * 7 % kRules;
        if (i % 2 == 0) {
            times.codecUs += Lookup(encrypted_, kPassword, id);
            times.plainUs += Lookup(plain_, "", id);
        } else {
            times.plainUs += Lookup(plain_, "", id);
            times.codecUs += Lookup(encrypted_, kPassword, id);
        }
    }
    times.codecUs /= kLookups;
    times.plainUs /= kLookups;
    return times;
}

bool RulesMeasures::HasInstructions() {
    return AesCipher::UsesInstructions();
}

RulesRun RulesMeasures::Run(int round) {
    RulesRun run;
    // Both figures from the quietest turn, so that they stay a pair.
    LookupTimes best = Lookups();
    for (int trial = 1; trial < kTrials; ++trial) {
        LookupTimes times = Lookups();
        if (times.codecUs + times.plainUs < best.codecUs + best.plainUs) best = times;
    }
    run.codecLookupUs = best.codecUs;
    run.plainLookupUs = best.plainUs;

    std::vector<uint8_t> data(kPageSize * kPages, 0x5A);
    DecryptPages(data);  // warm-up: the buffer in the cache, the code paged in
    RawDecrypt(data);
    double pages = 1e300, raw = 1e300;
    for (int trial = 0; trial < kTrials; ++trial) {
        bool pagesFirst = trial % 2 == 0;
        double first = pagesFirst ? DecryptPages(data) : RawDecrypt(data);
        double second = pagesFirst ? RawDecrypt(data) : DecryptPages(data);
        pages = std::min(pages, pagesFirst ? first : second);
        raw = std::min(raw, pagesFirst ? second : first);
    }
    run.pageDecryptMBs = MegabytesPerSecond(data.size(), pages);
    run.rawDecryptMBs = MegabytesPerSecond(data.size(), raw);
    run.rawPageNs = raw * 1e6 / double(kPages);

    double hash = 1e300, schedule = 1e300;
    for (int trial = 0; trial < kTrials; ++trial) {
        hash = std::min(hash, HashPages(kPages));
        schedule = std::min(schedule, SchedulePages(kPages));
    }
    run.pageHashNs = hash * 1e6 / double(kPages);
    run.pageScheduleNs = schedule * 1e6 / double(kPages);

    // One pair a round (each takes seconds): the first of the pair changes from round to round.
    if (round % 2 == 0) {
        run.journalCodecMs = Journal(journalEncrypted_, kPassword);
        run.journalPlainMs = Journal(journalPlain_, "");
    } else {
        run.journalPlainMs = Journal(journalPlain_, "");
        run.journalCodecMs = Journal(journalEncrypted_, kPassword);
    }
    return run;
}

// Milliseconds for the page keys and initial vectors of `pages` pages, as the codec makes them.
double RulesMeasures::HashPages(size_t pages) {
    uint8_t pageKey[16], iv[16];
    uint8_t key[16];
    memcpy(key, kDecryptKey, sizeof(key));
    double start = NowMs();
    for (size_t page = 0; page < pages; ++page) {
        PageCipher::PageKeyAndInitVector(key, uint32_t(page + 2), pageKey, iv);
        key[0] ^= pageKey[0] ^ iv[0];  // each page waits for the one before, as in the codec
    }
    return NowMs() - start;
}

// Milliseconds for the decryption key schedules of `pages` pages.
double RulesMeasures::SchedulePages(size_t pages) {
    uint8_t key[16];
    memcpy(key, kDecryptKey, sizeof(key));
    uint8_t block[16] = {};
    double start = NowMs();
    for (size_t page = 0; page < pages; ++page) {
        AesCipher aes;
        aes.Init(AesCipher::kCbc, AesCipher::kDecrypt, key, block);
        aes.DecryptBlock(block, block);  // the schedule is used, as a page's run uses it
        key[0] ^= block[0];
    }
    return NowMs() - start;
}

// Milliseconds for an update of every row and its rollback through a small page cache: the
// journal grows to hundreds of segments, written and then read back.
double RulesMeasures::Journal(const std::wstring& path, const std::string& password) {
    CppSQLite3DB db;
    db.open(Utf8(path));
    if (!password.empty()) {
        db.key(password.data(), int(password.size()));
    }
    db.execDML("pragma cache_size=" + std::to_string(kJournalCachePages));
    double start = NowMs();
    db.execDML("begin");
    db.execDML("update rules set info = 'changed ' || id");
    db.execDML("rollback");
    return NowMs() - start;
}

// Milliseconds for the codec's decryption of every page of data (a page key, initial vector and
// key schedule for each).
double RulesMeasures::DecryptPages(std::vector<uint8_t>& data) {
    double start = NowMs();
    for (size_t page = 0; page < data.size() / kPageSize; ++page) {
        PageCipher::DecryptPage(&data[page * kPageSize], kPageSize, uint32_t(page + 2), kDecryptKey);
    }
    return NowMs() - start;
}

// Milliseconds for raw AES-128-CBC decryption of the same pages: one key schedule, a run per page.
double RulesMeasures::RawDecrypt(std::vector<uint8_t>& data) {
    const uint8_t iv[16] = {};
    double start = NowMs();
    AesCipher aes;
    aes.Init(AesCipher::kCbc, AesCipher::kDecrypt, kDecryptKey, iv);
    for (size_t page = 0; page < data.size() / kPageSize; ++page) {
        aes.Restart(iv);
        aes.Process(&data[page * kPageSize], &data[page * kPageSize], kPageSize);
    }
    return NowMs() - start;
}

}  // namespace bench

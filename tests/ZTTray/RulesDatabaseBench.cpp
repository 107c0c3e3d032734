// Benchmark (run by hand, not a test): the cost of a rule lookup through the page codec beside
// the same lookup on an unencrypted copy, the codec's page throughput beside raw AES-128-CBC, and
// the AES instructions beside the lookup tables.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "AesCipher.h"
#include "CppSQLite3DB.h"
#include "PageCipher.h"
#include "RulesData.h"
#include "TempFolder.h"

namespace {

// The password matches the rules tests, so the encrypted copy is keyed like the installed file.
const std::string kPassword = "QW.TalSem518";
// Each of the three tables gets this many rows, and lookups cycle through ids 0 to 499.
const int kRules = 500;

double Now()
{
    // The counter frequency is queried once, on the first call, and kept in a static.
    static LARGE_INTEGER frequency = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

// An empty password leaves the copy unencrypted, giving the baseline for the codec's cost.
void MakeRules(const std::wstring& path, const std::string& password)
{
    CppSQLite3DB db;
    db.open(Utf8(path));
    if (!password.empty())
        db.key(password.data(), int(password.size()));
    // One transaction around all 1500 inserts keeps building the files quick.
    db.execDML("begin");
    for (const char* table : {"rule_desc", "rule_api", "rule_fun"}) {
        db.execDML(std::string("create table ") + table + "(id integer, info text)");
        CppSQLite3Statement insert = db.compileStatement(std::string("insert into ") + table + " values(?, ?)");
        for (int id = 0; id < kRules; ++id) {
            insert.bind(1, id);
            insert.bind(2, u8"程序试图修改系统启动项，开机时将自动运行，规则 " + std::to_string(id));
            insert.execDML();
        }
    }
    db.execDML("commit");
}

// Microseconds per call of `action`, over `count` calls.
template <typename Action>
double Microseconds(int count, Action action)
{
    double start = Now();
    for (int i = 0; i < count; ++i)
        action(i);
    // The elapsed seconds are scaled to microseconds and divided by the call count; with 100 calls
    // taking 0.05 s, this gives 500 us per call.
    return (Now() - start) * 1e6 / count;
}

double MegabytesPerSecond(size_t bytes, double seconds) { return double(bytes) / (1024.0 * 1024.0) / seconds; }

void LookupCosts(const TempFolder& temp)
{
    std::wstring encrypted = temp.Path(L"notifyc.bin"), plain = temp.Path(L"plain.bin");
    MakeRules(encrypted, kPassword);
    MakeRules(plain, "");
    // Both once first (the file cache, the process's first connection), then turn about, the
    // best of five rounds each.
    const int count = 100;
    auto lookups = [&](const std::wstring& path, const std::string& password) {
        // Each call builds a new RulesData, so one timing covers opening, keying, checking the
        // table, querying and closing.
        return Microseconds(count, [&](int i) { RulesData(path, password).GetRuleDesc(i % kRules); });
    };
    lookups(encrypted, kPassword);
    lookups(plain, "");
    // Both start far above any real timing so that the first round's value is always taken by the
    // minimum.
    double withCodec = 1e9, withoutCodec = 1e9;
    for (int round = 0; round < 5; ++round) {
        withCodec = std::min(withCodec, lookups(encrypted, kPassword));
        withoutCodec = std::min(withoutCodec, lookups(plain, ""));
    }
    printf("rule lookup (open, key, table test, query, close), %d rules per table:\n", kRules);
    printf("  through the codec:   %8.1f us\n", withCodec);
    printf("  unencrypted copy:    %8.1f us\n", withoutCodec);
    printf("  codec / unencrypted: %8.2fx (goal <= 1.2x)\n", withCodec / withoutCodec);
    // Deriving the database key is timed by itself to show how much of a codec lookup it takes.
    double keyOnly = Microseconds(count, [](int) {
        uint8_t key[16];
        PageCipher::DeriveDatabaseKey(kPassword.data(), int(kPassword.size()), key);
    });
    printf("  of which key derivation: %5.1f us\n", keyOnly);

    // Where the time of a lookup goes: opening and keying alone, then the first statement.
    for (const std::wstring* path : {&encrypted, &plain}) {
        // The plain copy is opened with no key, so its timings hold no cipher work.
        const std::string& password = path == &encrypted ? kPassword : std::string();
        auto open = [&](bool firstStatement) {
            CppSQLite3DB db;
            db.open(Utf8(*path), SQLITE_OPEN_READONLY);
            if (!password.empty())
                db.key(password.data(), int(password.size()));
            if (firstStatement)
                db.tableExists("rule_desc");
        };
        double openOnly = 1e9, withStatement = 1e9;
        for (int round = 0; round < 5; ++round) {
            openOnly = std::min(openOnly, Microseconds(count, [&](int) { open(false); }));
            withStatement = std::min(withStatement, Microseconds(count, [&](int) { open(true); }));
        }
        printf("  %s: open, key, close %7.1f us; with a first statement %7.1f us\n",
               path == &encrypted ? "codec" : "plain", openOnly, withStatement);
    }
    // One connection is kept open here, so only the query and its page reads are timed, over 3000
    // queries.
    for (const std::wstring* path : {&encrypted, &plain}) {
        CppSQLite3DB db;
        db.open(Utf8(*path), SQLITE_OPEN_READONLY);
        if (path == &encrypted)
            db.key(kPassword.data(), int(kPassword.size()));
        double query = Microseconds(3000, [&](int i) {
            db.execQuery("select info from rule_desc where id=" + std::to_string(i % kRules)).getStringField(0);
        });
        printf("  query on an open connection, %s: %6.1f us\n", path == &encrypted ? "codec    " : "plain    ", query);
    }
}

// The best of a few timings of `action`, in seconds.
template <typename Action>
double BestSeconds(Action action)
{
    // Five runs are made and the fastest is kept, which lessens the effect of other load on the
    // machine.
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        double start = Now();
        action();
        best = std::min(best, Now() - start);
    }
    return best;
}

// All four rates are in MiB per second over the same buffer, so they compare directly.
struct Rates {
    double rawEncrypt, rawDecrypt, pageEncrypt, pageDecrypt;  // MiB/s
};

// Raw AES-128-CBC as one run over all the bytes, and the codec's pages (a key schedule, page key
// and initial vector for each) over the same bytes, on the engine selected now.
Rates MeasureRates(std::vector<uint8_t>& data, size_t pageSize)
{
    // A fixed key and an all-zero vector are enough here, since only the speed is measured.
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t iv[16] = {};
    // Integer division; the buffer used below is an exact number of pages, so no bytes are left
    // uncounted.
    const size_t pages = data.size() / pageSize;
    auto raw = [&](AesCipher::Direction direction) {
        AesCipher aes;
        aes.Init(AesCipher::kCbc, direction, key, iv);
        aes.Process(data.data(), data.data(), data.size());
    };
    auto page = [&](bool encrypt) {
        for (size_t p = 0; p < pages; ++p) {
            uint8_t* at = &data[p * pageSize];
            // Pages are processed in place and given numbers from 2 up; the result of decryption
            // is thrown away, since only the time counts.
            encrypt ? PageCipher::EncryptPage(at, pageSize, uint32_t(p + 2), key)
                    : (void)PageCipher::DecryptPage(at, pageSize, uint32_t(p + 2), key);
        }
    };
    // Every rate is reckoned over the whole buffer, raw or by pages, so the two can be compared.
    size_t bytes = data.size();
    return Rates{MegabytesPerSecond(bytes, BestSeconds([&] { raw(AesCipher::kEncrypt); })),
                 MegabytesPerSecond(bytes, BestSeconds([&] { raw(AesCipher::kDecrypt); })),
                 MegabytesPerSecond(bytes, BestSeconds([&] { page(true); })),
                 MegabytesPerSecond(bytes, BestSeconds([&] { page(false); }))};
}

void Throughput()
{
    // 4096 bytes times 2048 pages is 8 MiB.
    const size_t pageSize = 4096, pages = 2048;  // 8 MiB
    std::vector<uint8_t> data(pageSize * pages, 0x5A);
    printf("AES-128-CBC over %zu pages of %zu bytes, MiB/s (raw: one run; pages: through the codec):\n", pages,
           pageSize);
    printf("  %-22s %10s %10s %10s %10s\n", "", "raw enc", "raw dec", "page enc", "page dec");
    Rates instructions{}, tables{};
    for (AesCipher::Engine engine : {AesCipher::kInstructions, AesCipher::kTables}) {
        // The engine is chosen before the check, so UsesInstructions tells whether the choice took
        // effect on this processor.
        AesCipher::SelectEngine(engine);
        if (engine == AesCipher::kInstructions && !AesCipher::UsesInstructions()) {
            printf("  this processor has no AES instructions\n");
            // Skipping leaves the instruction rates at zero, which the guard below uses to leave
            // out the comparisons.
            continue;
        }
        Rates r = MeasureRates(data, pageSize);
        (engine == AesCipher::kInstructions ? instructions : tables) = r;
        printf("  %-22s %10.1f %10.1f %10.1f %10.1f\n",
               engine == AesCipher::kInstructions ? "AES instructions" : "lookup tables", r.rawEncrypt, r.rawDecrypt,
               r.pageEncrypt, r.pageDecrypt);
    }
    // Automatic engine choice is restored after both measurements.
    AesCipher::SelectEngine(AesCipher::kAuto);
    const uint8_t key[16] = {};
    // Only the derivation of each page's key and vector is timed here, with no encryption, for the
    // same page numbers.
    double derivation = BestSeconds([&] {
        for (size_t p = 0; p < pages; ++p) {
            uint8_t pageKey[16], iv[16];
            PageCipher::PageKey(key, uint32_t(p + 2), pageKey);
            PageCipher::PageInitVector(uint32_t(p + 2), iv);
        }
    });
    printf("  page key and initial vector (two MD5 digests): %6.1f ns per page\n", derivation * 1e9 / double(pages));
    // The comparisons are printed only when the instruction engine was measured.
    if (instructions.rawDecrypt > 0) {
        printf("  page decryption / raw instruction decryption: %5.1f%% (goal >= 50%%)\n",
               100.0 * instructions.pageDecrypt / instructions.rawDecrypt);
        printf("  instructions / tables, raw decryption: %5.1fx, raw encryption: %5.1fx\n",
               instructions.rawDecrypt / tables.rawDecrypt, instructions.rawEncrypt / tables.rawEncrypt);
    }
}

} // namespace

int main()
{
    // One temporary folder holds both copies of the database for the whole run.
    TempFolder temp;
    LookupCosts(temp);
    Throughput();
    return 0;
}

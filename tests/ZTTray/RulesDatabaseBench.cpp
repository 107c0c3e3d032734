// Benchmark (run by hand, not a test): the cost of a rule lookup through the page codec beside
// the same lookup on an unencrypted copy, and the codec's page throughput beside raw AES-128-CBC.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AesCipher.h"
#include "CppSQLite3DB.h"
#include "PageCipher.h"
#include "RulesData.h"
#include "TempFolder.h"

namespace {

const std::string kPassword = "QW.TalSem518";
const int kRules = 500;

double Now()
{
    static LARGE_INTEGER frequency = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

void MakeRules(const std::wstring& path, const std::string& password)
{
    CppSQLite3DB db;
    db.open(Utf8(path));
    if (!password.empty())
        db.key(password.data(), int(password.size()));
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
    return (Now() - start) * 1e6 / count;
}

double MegabytesPerSecond(size_t bytes, double seconds) { return double(bytes) / (1024.0 * 1024.0) / seconds; }

void LookupCosts(const TempFolder& temp)
{
    std::wstring encrypted = temp.Path(L"notifyc.bin"), plain = temp.Path(L"plain.bin");
    MakeRules(encrypted, kPassword);
    MakeRules(plain, "");
    const int count = 300;
    double withCodec = Microseconds(count, [&](int i) { RulesData(encrypted, kPassword).GetRuleDesc(i % kRules); });
    double withoutCodec = Microseconds(count, [&](int i) { RulesData(plain, "").GetRuleDesc(i % kRules); });
    printf("rule lookup (open, key, table test, query, close), %d rules per table:\n", kRules);
    printf("  through the codec:   %8.1f us\n", withCodec);
    printf("  unencrypted copy:    %8.1f us\n", withoutCodec);
    double keyOnly = Microseconds(count, [](int) {
        uint8_t key[16];
        PageCipher::DeriveDatabaseKey(kPassword.data(), int(kPassword.size()), key);
    });
    printf("  of which key derivation: %5.1f us\n", keyOnly);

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

void Throughput()
{
    const size_t pageSize = 4096, pages = 2048;  // 8 MiB
    std::vector<uint8_t> data(pageSize * pages, 0x5A);
    uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t iv[16] = {};

    double start = Now();
    for (size_t p = 0; p < pages; ++p)
        PageCipher::EncryptPage(&data[p * pageSize], pageSize, uint32_t(p + 1), key);
    double encrypt = Now() - start;
    start = Now();
    for (size_t p = 0; p < pages; ++p)
        PageCipher::DecryptPage(&data[p * pageSize], pageSize, uint32_t(p + 1), key);
    double decrypt = Now() - start;

    AesCipher aes;
    start = Now();
    for (size_t p = 0; p < pages; ++p) {
        aes.Init(AesCipher::kCbc, AesCipher::kEncrypt, key, iv);
        aes.Process(&data[p * pageSize], &data[p * pageSize], pageSize);
    }
    double rawEncrypt = Now() - start;
    start = Now();
    for (size_t p = 0; p < pages; ++p) {
        aes.Init(AesCipher::kCbc, AesCipher::kDecrypt, key, iv);
        aes.Process(&data[p * pageSize], &data[p * pageSize], pageSize);
    }
    double rawDecrypt = Now() - start;

    size_t bytes = data.size();
    printf("page throughput, %zu pages of %zu bytes:\n", pages, pageSize);
    printf("  codec encrypt:  %7.1f MB/s   raw AES-128-CBC encrypt: %7.1f MB/s\n",
           MegabytesPerSecond(bytes, encrypt), MegabytesPerSecond(bytes, rawEncrypt));
    printf("  codec decrypt:  %7.1f MB/s   raw AES-128-CBC decrypt: %7.1f MB/s\n",
           MegabytesPerSecond(bytes, decrypt), MegabytesPerSecond(bytes, rawDecrypt));
}

} // namespace

int main()
{
    TempFolder temp;
    LookupCosts(temp);
    Throughput();
    return 0;
}

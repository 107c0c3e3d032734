// The rules database's lookups and page decryption, measured in turns with their anchors.
#include "RulesMeasures.h"

#include "AesCipher.h"
#include "CppSQLite3DB.h"
#include "PageCipher.h"
#include "RulesData.h"

#include "BenchFigures.h"

#include <cstdint>
#include <vector>

namespace bench {

namespace {

const std::string kPassword = "bench-rules-password";
const int kRules = 500;
const int kLookups = 100;
const size_t kPageSize = 4096;
const size_t kPages = 2048;  // 8 MiB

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

double MegabytesPerSecond(size_t bytes, double ms) {
    return ms <= 0 ? 0 : double(bytes) / (1024.0 * 1024.0) / (ms / 1000.0);
}

}  // namespace

RulesMeasures::RulesMeasures(const std::wstring& folder)
    : encrypted_(folder + L"notifyc.bin"), plain_(folder + L"plain.bin") {
    MakeRules(encrypted_, kPassword);
    MakeRules(plain_, "");
    // Both once first: the file cache and the first connection of the process.
    Lookups(encrypted_, kPassword);
    Lookups(plain_, "");
}

// Microseconds a lookup as the defence bridge makes it: open, key, find the text, close.
double RulesMeasures::Lookups(const std::wstring& path, const std::string& password) {
    double start = NowMs();
    for (int i = 0; i < kLookups; ++i) {
        RulesData(path, password).GetRuleDesc(i * 7 % kRules);
    }
    return (NowMs() - start) * 1000.0 / kLookups;
}

bool RulesMeasures::HasInstructions() {
    return AesCipher::UsesInstructions();
}

RulesRun RulesMeasures::Run() {
    RulesRun run;
    run.codecLookupUs = Lookups(encrypted_, kPassword);
    run.plainLookupUs = Lookups(plain_, "");

    std::vector<uint8_t> data(kPageSize * kPages, 0x5A);
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t iv[16] = {};
    double start = NowMs();
    for (size_t page = 0; page < kPages; ++page) {
        PageCipher::DecryptPage(&data[page * kPageSize], kPageSize, uint32_t(page + 2), key);
    }
    run.pageDecryptMBs = MegabytesPerSecond(data.size(), NowMs() - start);
    start = NowMs();
    AesCipher aes;
    aes.Init(AesCipher::kCbc, AesCipher::kDecrypt, key, iv);
    aes.Process(data.data(), data.data(), data.size());
    run.rawDecryptMBs = MegabytesPerSecond(data.size(), NowMs() - start);
    return run;
}

}  // namespace bench

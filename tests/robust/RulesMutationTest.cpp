// The rules database and the captured events' payloads, damaged: flipped bits in its pages and in
// page 1's plain header bytes, cut and extended files, wrong keys; payloads with lying lengths,
// strings without terminators and values cut short, each read from a buffer whose next byte lies
// on a page that cannot be read. Nothing crashes or hangs; a damaged database answers a rule text
// exactly as the undamaged one does, no text when the damage took the row of the id out (as for
// an id the table lacks), or an error, which is logged; payload texts stay bounded.
#include "MutationKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "CppSQLite3Exception.h"
#include "DefenceBridge.h"
#include "RulesData.h"
#include "SampleRules.h"
#include "SuiteLibrary.h"
#include "TestKit.h"

using namespace zt::robust;

namespace {

const char kPassword[] = "QW.TalSem518";

// Bytes placed so that the byte after the last one lies on a page that cannot be read: a reader
// that runs one byte past the end faults at once.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::string& bytes) {
        SYSTEM_INFO info = {};
        GetSystemInfo(&info);
        size_t page = info.dwPageSize;
        size_t pages = (bytes.size() + page - 1) / page + 1;
        base_ =
            static_cast<BYTE*>(VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(base_ + (pages - 1) * page, page, PAGE_NOACCESS, &old);
        data_ = base_ + (pages - 1) * page - bytes.size();
        if (!bytes.empty()) memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { VirtualFree(base_, 0, MEM_RELEASE); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const uint8_t* Data() const { return data_; }

private:
    BYTE* base_ = nullptr;
    BYTE* data_ = nullptr;
};

void PutText(std::string& bytes, const std::wstring& text, bool terminated) {
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    if (terminated) bytes.append(2, '\0');
}

std::wstring NoiseText(Rng& rng) {
    static const wchar_t* const kTexts[] = {
        L"", L"HKLM\\Software\\Run", L"C:\\Windows\\hosts", L"值", L"%s%n%x", L"\xD800", L"\xFFFF\xFFFE"};
    std::wstring text = rng.Pick(kTexts);
    if (rng.Chance(20)) text.append(size_t(rng.Below(3000)), wchar_t(L'A' + rng.Below(26)));
    return text;
}

// A payload as the defence library builds it, then damaged.
std::string MakePayload(Rng& rng) {
    static const uint8_t kTypes[] = {1, 2, 4, 7, 255, 0, 3, 128};
    std::string bytes(1, char(rng.Pick(kTypes)));
    PutText(bytes, NoiseText(rng), rng.Chance(85));
    PutText(bytes, NoiseText(rng), rng.Chance(85));
    if (uint8_t(bytes[0]) == 4) {
        bytes.append(4, '\0');
        PutU32(bytes, bytes.size() - 4, EdgeValue(rng));
    } else {
        PutText(bytes, NoiseText(rng), rng.Chance(50));
    }
    if (rng.Chance(60)) MutateBytes(bytes, rng);
    return bytes;
}

// A payload text is cut to what the alert shows (1,024 characters, the last hexadecimal byte
// and the mark).
bool Bounded(const std::wstring& text) {
    return text.size() <= 1024 + 9 + 1;
}

}  // namespace

TEST(RobustPayloads, DamagedPayloadsAndPathsDecodeWithinTheirBytes) {
    MutationRun run("captured-event payloads", 3000, nullptr);
    int unbounded = 0;
    run.Run(
        [&](int, Rng& rng) {
            Outcome outcome;
            std::string payload = MakePayload(rng);
            GuardedBytes guarded(payload);
            int length = int(payload.size());
            if (rng.Chance(10)) length = -1 - rng.Below(1 << 20);  // a lying length is refused
            outcome.rejected = length < 0;
            CapturedEventText text;
            RulesData::DecodePayload(text, length, guarded.Data());
            std::string path;
            PutText(path, NoiseText(rng), rng.Chance(50));
            if (rng.Chance(30) && !path.empty()) path.pop_back();  // an odd byte count
            GuardedBytes guardedPath(path);
            text.processPath = RulesData::DecodeProcessPath(
                unsigned(path.size()), reinterpret_cast<const wchar_t*>(guardedPath.Data()));
            for (const std::wstring* field : {&text.firstString, &text.secondString, &text.valueText}) {
                if (!Bounded(*field) && unbounded++ < 3)
                    std::printf("unbounded text of %d characters\n", int(field->size()));
            }
            if (text.processPath.size() > path.size() / 2 && unbounded++ < 3)
                std::printf("path of %d characters from %d bytes\n", int(text.processPath.size()),
                            int(path.size()));
            return outcome;
        },
        false);
    EXPECT_EQ(0, unbounded) << "decoded texts longer than the alert shows";
    EXPECT_LT(run.MemoryGrowth(), 16ll << 20);
}

namespace {

// The installed rules database, copied for damage; the suite's log library beside this program
// records what the bridge logs.
class RobustRules : public testing::Test {
protected:
    void SetUp() override {
        original_ = ReadBytes(zt::test::InstallDir() + L"\\notifyc.bin");
        ASSERT_GE(original_.size(), 1024u);
        path_ = scratch_.Path(L"notifyc.bin");
        logPath_ = scratch_.Path(L"suite.log");
        CSuiteLibrary::InitLog(zt::test::ToUtf8(logPath_).c_str());
    }

    std::string Damaged(Rng& rng, std::string& password, std::string& what) const {
        std::string bytes = original_;
        size_t pageSize = 1024;
        static const char* const kDamage[] = {"bits flipped", "page 1's plain bytes", "cut", "extended",
                                              "wrong key",    "bytes changed"};
        int damage = rng.Below(6);
        what = kDamage[damage];
        switch (damage) {
            case 0:  // a flipped bit in a page
                for (int i = 0, n = 1 + rng.Below(3); i < n; ++i) {
                    size_t at = size_t(rng.Below(int(bytes.size())));
                    bytes[at] = char(bytes[at] ^ (1 << rng.Below(8)));
                }
                break;
            case 1:  // page 1's plain header bytes
                bytes[16 + rng.Below(8)] = char(rng.Chance(50) ? EdgeValue(rng) : rng.Next());
                break;
            case 2:  // cut
                bytes.resize(rng.Chance(50) ? size_t(rng.Below(int(bytes.size())))
                                            : bytes.size() / pageSize / 2 * pageSize);
                break;
            case 3:  // extended
                bytes.append(size_t(1 + rng.Below(3 * int(pageSize))), char(rng.Chance(50) ? 0 : rng.Next()));
                break;
            case 4:  // a wrong key
                password = kPassword;
                password[size_t(rng.Below(int(password.size())))] ^= char(1 << rng.Below(7));
                if (rng.Chance(20)) password.clear();
                break;
            default:
                MutateBytes(bytes, rng);
                break;
        }
        return bytes;
    }

    zt::test::ScratchDir scratch_;
    std::string original_;
    std::wstring path_;
    std::wstring logPath_;
};

// Whether the lookup of the rule answers no text (rather than an error).
bool AnswersNoText(RulesData& rules, const SampleRule& rule) {
    try {
        std::string text = strcmp(rule.table, "rule_desc") == 0 ? rules.GetRuleDesc(rule.id) : rules.GetRuleApi(rule.id);
        return text.empty();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

const SampleRule& RuleOf(Rng& rng, const char* table) {
    for (;;) {
        const SampleRule& rule = rng.Pick(kSampleRules);
        if (strcmp(rule.table, table) == 0) return rule;
    }
}

}  // namespace

TEST_F(RobustRules, ADamagedDatabaseAnswersTheTrueTextOrALoggedError) {
    LogTail log(logPath_, 936);
    MutationRun run("rules databases", 200, &log);
    std::vector<std::string> silent;
    run.Run(
        [&](int index, Rng& rng) {
            Outcome outcome;
            std::string password = kPassword;
            std::string bytes = Damaged(rng, password, outcome.what);
            if (!WriteBytes(path_, bytes)) return outcome;
            RulesData rules(path_, password);
            const SampleRule& desc = RuleOf(rng, "rule_desc");
            const SampleRule& api = RuleOf(rng, "rule_api");
            DefenceEventInfo info =
                CDefenceBridge::ReadEvent(rules, desc.id, api.id, 0, 0, nullptr, 0, nullptr);
            for (auto [shown, rule] :
                 {std::make_pair(&info.description, &desc), std::make_pair(&info.operation, &api)}) {
                if (*shown == Wide(rule->info)) continue;
                if (!shown->empty()) {
                    outcome.rejected = true;
                    outcome.what += std::string(", ") + rule->table + " differs";
                    silent.push_back(std::to_string(index) + " " + rule->table);
                } else if (AnswersNoText(rules, *rule)) {
                    // The damage took the row out of the table: no text, as for an id it lacks.
                    outcome.what += std::string(", ") + rule->table + " without the id";
                } else {
                    outcome.rejected = true;
                    outcome.what += std::string(", ") + rule->table + " empty";
                }
            }
            return outcome;
        },
        true, {1721});
    EXPECT_TRUE(silent.empty()) << silent.size() << " texts differ from the undamaged ones, first: "
                                << (silent.empty() ? "" : silent[0]);
    EXPECT_TRUE(run.Unlogged().empty())
        << run.Unlogged().size() << " wrong or missing texts without a log line, first: input "
        << (run.Unlogged().empty() ? 0 : run.Unlogged()[0]);
    EXPECT_LT(run.MemoryGrowth(), 16ll << 20);
}

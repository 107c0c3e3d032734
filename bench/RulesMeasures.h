// The rules database's costs beside their anchors: a rule lookup through the page codec beside
// the same lookup on an unencrypted copy, and the codec's page decryption beside raw
// AES-128-CBC decryption through the processor's instructions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Each figure is the best of several turns taken in turn with its anchor.
struct RulesRun {
    double codecLookupUs = 0;   // a lookup (open, key, query, close) through the codec
    double plainLookupUs = 0;   // the same on the unencrypted copy
    double pageDecryptMBs = 0;  // the codec's pages decrypted, MiB a second
    double rawDecryptMBs = 0;   // AES-128-CBC over the same pages with one key schedule, MiB a second
};

struct LookupTimes {
    double codecUs = 0;
    double plainUs = 0;
};

class RulesMeasures {
public:
    // Writes both databases into folder (ending with a backslash).
    explicit RulesMeasures(const std::wstring& folder);

    // One turn of each figure and its anchor.
    RulesRun Run();
    // Whether the decryption anchor runs on the processor's AES instructions.
    static bool HasInstructions();

private:
    static double Lookup(const std::wstring& path, const std::string& password, int id);
    LookupTimes Lookups();
    static double DecryptPages(std::vector<uint8_t>& data);
    static double RawDecrypt(std::vector<uint8_t>& data);

    std::wstring encrypted_;
    std::wstring plain_;
};

}  // namespace bench

// The rules database's costs beside their anchors: a rule lookup through the page codec beside
// the same lookup on an unencrypted copy, and the codec's page decryption beside raw
// AES-128-CBC decryption through the processor's instructions.
#pragma once

#include <string>

namespace bench {

struct RulesRun {
    double codecLookupUs = 0;   // a lookup (open, key, query, close) through the codec
    double plainLookupUs = 0;   // the same on the unencrypted copy
    double pageDecryptMBs = 0;  // the codec's pages decrypted, MiB a second
    double rawDecryptMBs = 0;   // one AES-128-CBC run over the same bytes, MiB a second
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
    double Lookups(const std::wstring& path, const std::string& password);

    std::wstring encrypted_;
    std::wstring plain_;
};

}  // namespace bench

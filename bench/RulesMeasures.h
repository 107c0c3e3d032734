// The rules database's costs beside their anchors: a rule lookup through the page codec beside
// the same lookup on an unencrypted copy, a journalled update and its rollback likewise, and the
// codec's page decryption beside raw AES-128-CBC decryption through the processor's
// instructions, with the two per-page parts of the difference (the page key and initial vector,
// the key schedule) measured apart.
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
    double pageHashNs = 0;      // a page's key and initial vector, ns a page
    double pageScheduleNs = 0;  // a page's decryption key schedule, ns a page
    double rawPageNs = 0;       // raw AES-128-CBC of one page, ns
    double journalCodecMs = 0;  // an update of every row through a small cache, and its rollback
    double journalPlainMs = 0;  // the same on the unencrypted copy
};

struct LookupTimes {
    double codecUs = 0;
    double plainUs = 0;
};

class RulesMeasures {
public:
    // Writes both databases into folder (ending with a backslash).
    explicit RulesMeasures(const std::wstring& folder);

    // One turn of each figure and its anchor; `round` changes which of a pair goes first.
    RulesRun Run(int round = 0);
    // Whether the decryption anchor runs on the processor's AES instructions.
    static bool HasInstructions();

private:
    static double Lookup(const std::wstring& path, const std::string& password, int id);
    LookupTimes Lookups();
    static double DecryptPages(std::vector<uint8_t>& data);
    static double RawDecrypt(std::vector<uint8_t>& data);
    static double HashPages(size_t pages);
    static double SchedulePages(size_t pages);
    static double Journal(const std::wstring& path, const std::string& password);

    std::wstring encrypted_;
    std::wstring plain_;
    std::wstring journalEncrypted_;
    std::wstring journalPlain_;
};

}  // namespace bench

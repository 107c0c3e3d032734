// Skin files of one load, each found and parsed once, with the includes bounded.
#include "core/SkinIncludes.h"

#include <algorithm>

SkinIncludes::SkinIncludes(Resolve resolve, Parse parse, int maxMade, BOOL everyInclude)
    : resolve_(std::move(resolve)), parse_(std::move(parse)), maxMade_(maxMade), everyInclude_(everyInclude) {}

// Each name as written is resolved once per load. The same file under two spellings maps to one
// key, so it shares one parsed document and one place in the cycle check. EndLoad clears the map.
CString SkinIncludes::KeyOf(const CString& name) {
    auto found = keys_.find(name);
    if (found != keys_.end()) {
        return found->second;
    }
    CString key = resolve_(name);
    keys_[name] = key;
    return key;
}

SkinIncludes::Answer SkinIncludes::Enter(const CString& name, const DuiXmlDocument*& document) {
    document = nullptr;
    if (int(chain_.size()) > kMaxDepth) {
        return TOO_DEEP;
    }
    // Counted before the remaining checks, so an include refused as TOO_MUCH, INCLUDES_ITSELF or
    // NOT_READ still uses up one of kMaxIncludes.
    if (++includes_ > kMaxIncludes) {
        return TOO_MANY;
    }
    if (made_ >= maxMade_) {
        return TOO_MUCH;
    }
    CString key = KeyOf(name);
    // Compares resolved keys, so a file that includes itself under another spelling is still
    // refused.
    if (std::find(chain_.begin(), chain_.end(), key) != chain_.end()) {
        return INCLUDES_ITSELF;
    }
    auto found = documents_.find(key);
    if (found == documents_.end()) {
        std::unique_ptr<DuiXmlDocument> parsed(new DuiXmlDocument);
        // A failed parse is stored as null, so a later include of that file answers NOT_READ
        // without reading it again.
        if (!parse_(*parsed, name)) {
            parsed.reset();
        }
        found = documents_.emplace(key, std::move(parsed)).first;
    } else if (found->second != nullptr && everyInclude_) {
        // This reparse only lets parse_ count the include. The tree handed out is still the one
        // parsed first.
        DuiXmlDocument again;
        if (!parse_(again, name)) {
            return NOT_READ;
        }
    }
    if (found->second == nullptr) {
        return NOT_READ;
    }
    // The file joins the chain only on READ, so only a READ answer needs a matching Leave.
    chain_.push_back(key);
    document = found->second.get();
    return READ;
}

void SkinIncludes::Leave() {
    if (!chain_.empty()) {
        chain_.pop_back();
    }
}

BOOL SkinIncludes::Make(int count) {
    // Written as a subtraction so that made_ + count cannot overflow. With maxMade 100, made 98
    // and count 3, we get 3 > 2, so the call refuses and made_ becomes 100; any later Make fails
    // and Enter answers TOO_MUCH.
    if (count > maxMade_ - made_) {
        made_ = maxMade_;   // nothing more for this load, however small
        return FALSE;
    }
    made_ += count;
    return TRUE;
}

BOOL SkinIncludes::FirstRefusal(Answer answer) {
    // One bit per Answer value; its six values fit in an unsigned.
    unsigned bit = 1u << unsigned(answer);
    BOOL first = (refusalsLogged_ & bit) == 0;
    refusalsLogged_ |= bit;
    return first;
}

void SkinIncludes::EndLoad() {
    keys_.clear();
    // Frees the parsed documents, so every pointer Enter gave during the load stops being valid
    // here.
    documents_.clear();
    chain_.clear();
    includes_ = 0;
    made_ = 0;
    refusalsLogged_ = 0;
}

// The calling thread's load of skin XML (see SkinLoad.h).
#include "core/SkinLoad.h"

#include "core/DuiSystem.h"
#include "core/SkinBounds.h"

#include <limits>
#include <unordered_map>

namespace SkinLoad {

namespace {

struct Load {
    const void* document;                  // the document the load is, while it lives
    size_t bytes = 0;                      // skin XML taken, a file each time it was taken
    size_t expanded = 0;                   // characters string references inserted
    int includes = 0;                      // sub-files entered
    int includeDepth = 0;                  // sub-files being read now
    int includedElements = 0;              // elements those made
    unsigned refused = 0;                  // a bit for each kind of refusal met
    std::unordered_map<CString, ParsedFile> parsed;
};

// Made when the thread's load begins and freed when it ends, so that a thread that ends outside
// a load leaves nothing behind.
thread_local Load* t_load = nullptr;

const size_t kMaxBytes = size_t(SkinBounds::kMaxLoadBytes);
const size_t kMaxExpanded = size_t(SkinBounds::kMaxExpandedCharacters);

}  // namespace

BOOL Begin(const void* document) {
    if (t_load != nullptr) {
        return FALSE;
    }
    t_load = new Load{document};
    return TRUE;
}

void End(const void* document) {
    if (t_load != nullptr && t_load->document == document) {
        delete t_load;
        t_load = nullptr;
    }
}

BOOL Take(const CString& file, size_t bytes) {
    if (t_load == nullptr) {
        return TRUE;
    }
    if (t_load->bytes <= kMaxBytes && bytes <= kMaxBytes - t_load->bytes) {
        t_load->bytes += bytes;
        return TRUE;
    }
    t_load->bytes = kMaxBytes + 1;   // nothing more for this load, however small
    if (FirstRefusal(READ_TOO_MUCH)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Load xml %s failed, one load reads at most %d bytes of skin files",
                            (LPCWSTR)file, SkinBounds::kMaxLoadBytes);
    }
    return FALSE;
}

BOOL MayRead() {
    return t_load == nullptr || t_load->bytes <= kMaxBytes;
}

BOOL FindParsed(const CString& key, ParsedFile& parsed) {
    if (t_load == nullptr) {
        return FALSE;
    }
    auto found = t_load->parsed.find(key);
    if (found == t_load->parsed.end()) {
        return FALSE;
    }
    parsed = found->second;
    return TRUE;
}

void KeepParsed(const CString& key, const ParsedFile& parsed) {
    if (t_load != nullptr) {
        t_load->parsed[key] = parsed;
    }
}

size_t ExpansionRoom() {
    if (t_load == nullptr) {
        return std::numeric_limits<size_t>::max();
    }
    return t_load->expanded < kMaxExpanded ? kMaxExpanded - t_load->expanded : 0;
}

void Expanded(size_t characters) {
    if (t_load != nullptr) {
        t_load->expanded += characters;
    }
}

void RefuseExpansion() {
    if (t_load != nullptr && FirstRefusal(EXPANDED_TOO_MUCH)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR,
                            L"Expand string references failed, one load expands at most %d characters",
                            SkinBounds::kMaxExpandedCharacters);
    }
}

int Includes() {
    return t_load != nullptr ? t_load->includes : 0;
}

void EnterInclude() {
    if (t_load != nullptr) {
        ++t_load->includes;
        ++t_load->includeDepth;
    }
}

void LeaveInclude() {
    if (t_load != nullptr && t_load->includeDepth > 0) {
        --t_load->includeDepth;
    }
}

BOOL InInclude() {
    return t_load != nullptr && t_load->includeDepth > 0;
}

int IncludedElements() {
    return t_load != nullptr ? t_load->includedElements : 0;
}

void MakeIncludedElement() {
    if (t_load != nullptr) {
        ++t_load->includedElements;
    }
}

BOOL FirstRefusal(Refusal kind) {
    if (t_load == nullptr) {
        return TRUE;
    }
    unsigned bit = 1u << unsigned(kind);
    BOOL first = (t_load->refused & bit) == 0;
    t_load->refused |= bit;
    return first;
}

}  // namespace SkinLoad

// The XML layer's document loading over pugixml.
#include "core/DuiXml.h"

#include "core/DuiSystem.h"

#include <string>

namespace {

unsigned WithoutWhitespaceConversion(unsigned options) {
    return options & ~unsigned(pugi::parse_wconv_attribute);
}

// The deepest nesting of elements below node, counted without recursion.
int NestingDepth(pugi::xml_node node) {
    int depth = 0;
    int deepest = 0;
    pugi::xml_node at = node.first_child();
    while (at) {
        ++depth;
        deepest = depth > deepest ? depth : deepest;
        if (at.first_child()) {
            at = at.first_child();
            continue;
        }
        // Climbs back while the current element has no next sibling, losing one level per step;
        // reaching node itself means the whole subtree has been seen.
        while (at && at != node && !at.next_sibling()) {
            at = at.parent();
            --depth;
        }
        if (!at || at == node) {
            break;
        }
        at = at.next_sibling();
        // A sibling lies at the same depth as the element just left; the increment at the top of
        // the loop adds back the level this removes.
        --depth;
    }
    return deepest;
}

}  // namespace

// Ends the load only when this document's own Begin succeeded.
DuiXmlDocument::~DuiXmlDocument() {
    if (beganLoad_) {
        SkinLoad::End(this);
    }
}

// Begin may refuse; the flag then stays false, so every later load or share asks again.
void DuiXmlDocument::JoinLoad() {
    if (!beganLoad_) {
        beganLoad_ = SkinLoad::Begin(this);
    }
}

void DuiXmlDocument::Share(const SkinLoad::Tree& tree) {
    JoinLoad();
    tree_ = tree;
}

// Makes a tree nested past kMaxDepth look like a failed parse: the tree is emptied and the status
// is set to an error, so callers test the result as usual.
pugi::xml_parse_result DuiXmlDocument::RefuseTooDeep(pugi::xml_document& tree, pugi::xml_parse_result result,
                                                     LPCWSTR source) {
    if (!result) {
        // A file that is found but cannot be read is a damaged skin: say so, not only fail.
        std::wstring reason;
        // pugixml's description is narrow text, widened one character at a time for the wide log
        // line.
        for (const char* c = result.description(); *c; ++c) reason.push_back(wchar_t(*c));
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Load xml %s failed, %s at offset %d", source, reason.c_str(),
                            int(result.offset));
    } else if (NestingDepth(tree) > kMaxDepth) {
        tree.reset();
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Load xml %s failed, elements nested deeper than %d",
                            source, kMaxDepth);
        result.status = pugi::status_internal_error;
        result.offset = 0;
    }
    return result;
}

BOOL DuiXmlDocument::SizeAccepted(LPCWSTR path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // When the size cannot be read the file is let through, and load_file reports the failure.
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
        return TRUE;   // the parser says why it cannot read it
    }
    ULONGLONG size = ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    if (size > kMaxFileSize) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Load xml %s failed, file too large", path);
        return FALSE;
    }
    return TRUE;
}

pugi::xml_parse_result DuiXmlDocument::LoadFromFile(LPCWSTR path, unsigned options,
                                                    pugi::xml_encoding encoding) {
    JoinLoad();
    auto tree = std::make_shared<pugi::xml_document>();
    // The old tree is replaced before the size check, so a refused file leaves this document
    // empty, not holding its previous tree.
    tree_ = tree;
    if (!SizeAccepted(path)) {
        pugi::xml_parse_result refused;
        refused.status = pugi::status_io_error;
        return refused;
    }
    return RefuseTooDeep(*tree, tree->load_file(path, WithoutWhitespaceConversion(options), encoding), path);
}

pugi::xml_parse_result DuiXmlDocument::LoadFromString(LPCWSTR text, unsigned options) {
    JoinLoad();
    auto tree = std::make_shared<pugi::xml_document>();
    tree_ = tree;
    return RefuseTooDeep(*tree, tree->load_string(text, WithoutWhitespaceConversion(options)), L"text");
}

pugi::xml_parse_result DuiXmlDocument::LoadFromUtf8(const BYTE* data, DWORD size, unsigned options) {
    std::wstring text;
    if (size > 0) {
        // The first call only measures. A result of 0 leaves the text empty, and an empty document
        // is parsed.
        int length = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<LPCSTR>(data), int(size),
                                         nullptr, 0);
        text.resize(size_t(length));
        if (length > 0) {
            MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<LPCSTR>(data), int(size), &text[0],
                                length);
        }
    }
    // Skips a leading byte-order mark carried over from the UTF-8 bytes.
    size_t start = (!text.empty() && text[0] == 0xFEFF) ? 1 : 0;
    return LoadFromString(text.c_str() + start, options);
}

// The XML layer's document loading over pugixml.
#include "core/DuiXml.h"

#include <string>

namespace {

unsigned WithoutWhitespaceConversion(unsigned options) {
    return options & ~unsigned(pugi::parse_wconv_attribute);
}

}  // namespace

pugi::xml_parse_result DuiXmlDocument::LoadFromFile(LPCWSTR path, unsigned options,
                                                    pugi::xml_encoding encoding) {
    return document_.load_file(path, WithoutWhitespaceConversion(options), encoding);
}

pugi::xml_parse_result DuiXmlDocument::LoadFromString(LPCWSTR text, unsigned options) {
    return document_.load_string(text, WithoutWhitespaceConversion(options));
}

pugi::xml_parse_result DuiXmlDocument::LoadFromUtf8(const BYTE* data, DWORD size, unsigned options) {
    std::wstring text;
    if (size > 0) {
        int length = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<LPCSTR>(data), int(size),
                                         nullptr, 0);
        text.resize(size_t(length));
        if (length > 0) {
            MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<LPCSTR>(data), int(size), &text[0],
                                length);
        }
    }
    size_t start = (!text.empty() && text[0] == 0xFEFF) ? 1 : 0;
    return LoadFromString(text.c_str() + start, options);
}

// Small helpers the page codec's tests share: a search for a text in a file's bytes, and the
// code of the database kit's exception that an action throws.
#pragma once

#include <algorithm>
#include <string>

#include "CppSQLite3Exception.h"
#include "SchemeReference.h"

namespace codec_test {

// Whether the bytes hold the text anywhere. The text is compared as bytes: a char of a UTF-8 text
// above 0x7F is negative and would never equal a byte.
inline bool Contains(const ref::Bytes& haystack, const std::string& needle)
{
    ref::Bytes bytes(needle.begin(), needle.end());
    return std::search(haystack.begin(), haystack.end(), bytes.begin(), bytes.end()) != haystack.end();
}

// Runs `action` and gives the code of the CppSQLite3Exception it throws (0 for none).
template <typename Action>
int ThrownCode(Action action)
{
    try {
        action();
    } catch (const CppSQLite3Exception& e) {
        return e.errorCode() & 0xFF;
    }
    return 0;
}

} // namespace codec_test

// Wide printf formatting through the C run-time's _vsnwprintf (Microsoft semantics).
#include "platform/WideFormat.h"

#include <cstdio>
#include <vector>

// Formats into a buffer that starts at 256 characters and doubles until the text fits. _vsnwprintf
// answers a negative count when it has to cut the text, and a count that fills the room exactly
// also retries.
std::wstring FormatWideV(const wchar_t* format, va_list args) {
    if (!format) return std::wstring();
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list copy;
        // Each attempt walks its own copy, because a va_list cannot be walked twice.
        va_copy(copy, args);
        int n = _vsnwprintf(buffer.data(), buffer.size() - 1, format, copy);
        va_end(copy);
        if (n >= 0 && size_t(n) < buffer.size() - 1) return std::wstring(buffer.data(), size_t(n));
        if (buffer.size() >= (1u << 24)) return std::wstring();  // a runaway format
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring FormatWide(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = FormatWideV(format, args);
    va_end(args);
    return text;
}

// Code-page conversions and digit grouping.
#include "core/TextConvert.h"

#include <vector>

namespace {

// Passing -1 as the length makes the first call count the terminating NUL and stop at the first
// NUL; the second call converts into a zero-filled buffer of that size plus one, and the result is
// read back up to its NUL.
BOOL ToWide(UINT codePage, const std::string& text, std::wstring& result)
{
    result.clear();
    if (text.empty())
        return TRUE;
    const int length = ::MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return FALSE;
    std::vector<wchar_t> buffer(size_t(length) + 1, L'\0');
    if (::MultiByteToWideChar(codePage, 0, text.c_str(), -1, buffer.data(), length) == 0)
        return FALSE;
    result = buffer.data();
    return TRUE;
}

// The same two-call pattern in the other direction, with no default character given for what the
// code page cannot hold.
BOOL FromWide(UINT codePage, const std::wstring& text, std::string& result)
{
    result.clear();
    if (text.empty())
        return TRUE;
    const int length = ::WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return FALSE;
    std::vector<char> buffer(size_t(length) + 1, '\0');
    if (::WideCharToMultiByte(codePage, 0, text.c_str(), -1, buffer.data(), length, nullptr, nullptr) == 0)
        return FALSE;
    result = buffer.data();
    return TRUE;
}

}  // namespace

BOOL AnsiToWideString(const std::string& text, std::wstring& result)
{
    return ToWide(CP_ACP, text, result);
}

BOOL Utf8ToWideString(const std::string& text, std::wstring& result)
{
    return ToWide(CP_UTF8, text, result);
}

BOOL WideToAnsiString(const std::wstring& text, std::string& result)
{
    return FromWide(CP_ACP, text, result);
}

BOOL WideToUtf8String(const std::wstring& text, std::string& result)
{
    return FromWide(CP_UTF8, text, result);
}

// The groups are taken from the magnitude, so a negative number gets one sign ("-1,234"), not
// one per group.
CString FormatThousands(LONGLONG number)
{
    // Unsigned negation gives the magnitude even for the smallest LONGLONG, whose positive value
    // does not fit in a LONGLONG.
    ULONGLONG rest = number < 0 ? 0 - ULONGLONG(number) : ULONGLONG(number);
    CString text;
    // A group is zero-padded only when a higher group comes before it: 1005 gives "005", then "1,"
    // goes in front, making "1,005".
    text.Format(rest >= 1000 ? L"%03d" : L"%d", int(rest % 1000));
    for (rest /= 1000; rest > 0; rest /= 1000) {
        CString group;
        group.Format(rest >= 1000 ? L"%03d," : L"%d,", int(rest % 1000));
        text = group + text;
    }
    return number < 0 ? L"-" + text : text;
}

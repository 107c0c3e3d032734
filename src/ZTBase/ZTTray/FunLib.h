// CFunLib: the application's small static helpers: code-page conversions between the system's
// ANSI code page, UTF-8 and UTF-16, URL encoding, case mapping, replace-all, the host part of a
// URL, and the relaunch event shared with the suite's service.
#pragma once

#include <windows.h>

#include <string>

class CFunLib {
public:
    // Creates or opens a named auto-reset event that the service (SYSTEM), administrators and
    // the logged-on user's programs can all reach: full access for SYSTEM and Administrators,
    // signal and wait for interactive and authenticated users. Null on failure. When the event
    // already exists the thread's last error is ERROR_ALREADY_EXISTS, also when only the
    // signal-and-wait rights could be had.
    static HANDLE CreateEventEx(LPCWSTR name);

    static std::wstring AnsiToWide(const std::string& text);
    static std::wstring AnsiToWide(const char* text);
    static std::string WideToAnsi(const std::wstring& text);
    static std::string AnsiToUtf8(const std::string& text);
    static std::string Utf8ToAnsi(const std::string& text);
    static std::wstring CopyWide(const std::wstring& text);

    // Letters and digits stay; every other byte becomes "%XX" (upper-case hexadecimal).
    static std::string UrlEncode(const std::string& text);
    // "%XX" becomes one byte, "+" a blank; a "%" without two characters after it stays as it is.
    static std::string UrlDecode(const std::string& text);

    static std::string ToLowerA(const std::string& text);
    static std::string ToUpperA(const std::string& text);
    static std::wstring ToLowerW(const std::wstring& text);
    static std::wstring ToUpperW(const std::wstring& text);

    // The registered domain of a URL's host: "www.example.com" gives "example.com".
    static std::string GetDomainFromUrl(const std::string& url);
    // Every occurrence of search replaced, each search from the start of the text as it stands,
    // until none is left. A replacement that holds the search text replaces each occurrence of
    // the text once; at most 2^20 replacements and 2^24 characters are made.
    static std::wstring ReplaceAll(const std::wstring& text, const std::wstring& search,
                                   const std::wstring& replacement);
};

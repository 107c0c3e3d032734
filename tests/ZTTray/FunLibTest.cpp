// The application's string helpers: URL coding with high bytes, case mapping, the host's
// registered domain, replace-all searching from the start and always ending, code-page round
// trips, and the relaunch event with its access list.
#include <gtest/gtest.h>

#include <aclapi.h>

#include "FunLib.h"

TEST(FunLib, UrlEncodeKeepsLettersAndDigitsAndEscapesEveryOtherByte)
{
    // Letters and digits pass through, and every other byte becomes '%' and two uppercase hex
    // digits: a space (0x20) gives "%20" and '/' (0x2F) gives "%2F". Bytes are taken as unsigned,
    // so 0xFF gives "%FF".
    const struct { std::string in, out; } cases[] = {
        {"abcXYZ019", "abcXYZ019"},
        {"a b/c", "a%20b%2Fc"},
        {"\xD6\xD0\xCE\xC4", "%D6%D0%CE%C4"},   // GBK text: bytes above 0x7F
        {"\xFF", "%FF"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, CFunLib::UrlEncode(c.in)) << c.in;
}

TEST(FunLib, UrlDecodeTurnsEscapesIntoBytesAndStopsAtTheEnd)
{
    // '+' decodes to a space, and hex digits count in either case ("%d0"). A '%' with fewer than
    // two characters after it is copied as it stands, so decoding never reads past the end.
    const struct { std::string in, out; } cases[] = {
        {"a%20b+c", "a b c"},
        {"%D6%d0", "\xD6\xD0"},
        {"100%", "100%"},          // nothing after the "%"
        {"50%2", "50%2"},          // one character after it
        {"%41%", "A%"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, CFunLib::UrlDecode(c.in)) << c.in;
    // A control byte, a high byte and a space must all survive encoding and then decoding.
    EXPECT_EQ(std::string("\x01\xFE z"), CFunLib::UrlDecode(CFunLib::UrlEncode("\x01\xFE z")));
}

TEST(FunLib, CaseMappingLeavesHighBytesAlone)
{
    // Only ASCII letters change case, and bytes above 0x7F are copied unchanged, so multibyte text
    // keeps its bytes.
    EXPECT_EQ("abc\xD6\xD0", CFunLib::ToLowerA("AbC\xD6\xD0"));
    EXPECT_EQ("ABC\xD6\xD0", CFunLib::ToUpperA("abc\xD6\xD0"));
    EXPECT_EQ(L"show", CFunLib::ToLowerW(L"SHOW"));
    EXPECT_EQ(L"SHOWUI", CFunLib::ToUpperW(L"showui"));
}

TEST(FunLib, DomainFromUrl)
{
    // The scheme and path are dropped before the host is split at its dots. A two-label suffix
    // found in the function's table comes back by itself. A known last label comes back with the
    // label before it when there are more than two labels. A two-label host or an unknown suffix
    // gives only the last label.
    const struct { std::string url, domain; } cases[] = {
        {"http://www.example.com/path/x", "example.com"},
        {"https://news.example.com.cn/", "com.cn"},       // the table's two-label suffix wins
        {"http://a.b.example.org", "example.org"},
        {"http://example.com", "com"},                    // two labels: the last one alone
        {"http://localhost/x", "localhost"},
        {"www.example.net", "example.net"},               // no scheme
        {"http://www.example.zz/", "zz"},                 // suffix not in the table
        {"http://ftp.school.ac.cn", "ac.cn"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.domain, CFunLib::GetDomainFromUrl(c.url)) << c.url;
}

TEST(FunLib, ReplaceAllSearchesFromTheStartUntilNoneIsLeft)
{
    // ReplaceAll searches again from position 0 after each replacement, so text made by a
    // replacement is searched too: "aabb" minus "ab" gives "ab", then "". When the replacement
    // holds the search text, as with "a" to "aa", each first occurrence is replaced once. An empty
    // search string leaves the text as it is.
    const struct { std::wstring text, search, with, out; } cases[] = {
        {L"a.b.c", L".", L"::", L"a::b::c"},
        {L"aabb", L"ab", L"", L""},             // each removal makes a new occurrence
        {L"abab", L"ab", L"", L""},
        {L"aaabbb", L"ab", L"ba", L"bbbaaa"},   // the new occurrence stands before the last one
        {L"xaaby", L"ab", L"b", L"xby"},
        {L"xyz", L"", L"q", L"xyz"},
        {L"none", L"q", L"r", L"none"},
        {L"aaa", L"a", L"aa", L"aaaaaa"},       // replacement holds the search text: once each
        {L"-ab-", L"ab", L"xaby", L"-xaby-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, CFunLib::ReplaceAll(c.text, c.search, c.with)) << c.text.c_str() << " " << c.search.c_str();
}

TEST(FunLib, CodePageRoundTrips)
{
    const std::wstring wide = L"tray \x4E2D\x6587";
    std::string utf8 = "tray \xE4\xB8\xAD\xE6\x96\x87";
    EXPECT_EQ(wide, CFunLib::AnsiToWide(CFunLib::WideToAnsi(L"tray ")) + L"\x4E2D\x6587");
    // Both sides go through the ANSI code page, so the check holds for characters that page lacks,
    // as long as both conversions treat them alike.
    EXPECT_EQ(CFunLib::WideToAnsi(wide), CFunLib::Utf8ToAnsi(utf8));
    EXPECT_EQ(CFunLib::AnsiToUtf8("plain"), "plain");
    // A null pointer gives an empty string.
    EXPECT_EQ(L"", CFunLib::AnsiToWide(static_cast<const char*>(nullptr)));
    EXPECT_EQ(L"copy", CFunLib::CopyWide(L"copy"));
}

TEST(FunLib, RelaunchEventIsAutoResetAndReportsAnExistingOne)
{
    const wchar_t* name = L"Global\\ZTTrayFunLibTest";
    // The name has the "Global\\" prefix, so both calls open one object in the global namespace.
    // GetLastError has to be read right after each call, before any other API call resets it.
    HANDLE first = CFunLib::CreateEventEx(name);
    ASSERT_TRUE(first);
    EXPECT_NE(DWORD(ERROR_ALREADY_EXISTS), GetLastError());
    HANDLE second = CFunLib::CreateEventEx(name);
    ASSERT_TRUE(second);
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), GetLastError());

    // A zero-timeout wait takes the signal of an auto-reset event. A signal set through one handle
    // is seen through the other, because both handles name the same event.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(first, 0)) << "created not signalled";
    SetEvent(second);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(first, 0)) << "auto-reset";
    CloseHandle(second);
    CloseHandle(first);
}

TEST(FunLib, RelaunchEventGivesUsersOnlySignalAndWait)
{
    HANDLE event = CFunLib::CreateEventEx(L"Global\\ZTTrayFunLibAclTest");
    ASSERT_TRUE(event);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_EQ(DWORD(ERROR_SUCCESS), GetSecurityInfo(event, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                                                    nullptr, nullptr, &dacl, nullptr, &sd));
    // dacl points into sd, so the LocalFree of sd at the end also frees it, and dacl is not used
    // after that.
    ASSERT_TRUE(dacl) << "an explicit access list, not a null one";
    ASSERT_EQ(4, dacl->AceCount);
    // The entries are compared in order. The first two give full access and the last two allow
    // only setting and waiting. The trustees themselves are not checked.
    const DWORD expected[] = {EVENT_ALL_ACCESS, EVENT_ALL_ACCESS, EVENT_MODIFY_STATE | SYNCHRONIZE,
                              EVENT_MODIFY_STATE | SYNCHRONIZE};
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->Header.AceType);
        EXPECT_EQ(expected[i], ace->Mask) << "entry " << i;
    }
    LocalFree(sd);
    CloseHandle(event);
}

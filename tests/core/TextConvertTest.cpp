// Code-page conversions and digit grouping.
#include "core/TextConvert.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(TextConvertTest, Utf8RoundTrips)
{
    struct Case { std::string utf8; std::wstring wide; };
    const Case cases[] = {
        {"", L""},
        {"plain", L"plain"},
        {"\xE4\xB8\xAD\xE6\x96\x87 ok", L"\u4e2d\u6587 ok"},
    };
    for (const Case& c : cases) {
        // Output starts as "stale" so each check proves that the converter replaces the whole
        // string instead of appending to it; the empty case must come back empty.
        std::wstring wide = L"stale";
        EXPECT_TRUE(Utf8ToWideString(c.utf8, wide));
        EXPECT_EQ(c.wide, wide);
        std::string utf8 = "stale";
        EXPECT_TRUE(WideToUtf8String(c.wide, utf8));
        EXPECT_EQ(c.utf8, utf8);
    }
}

TEST(TextConvertTest, AnsiRoundTripsAndStopsAtNul)
{
    std::wstring wide;
    // The explicit length 5 keeps the embedded NUL and "cd" in the input; only "ab" is expected,
    // so conversion ends at the first NUL rather than at the string's length.
    EXPECT_TRUE(AnsiToWideString(std::string("ab\0cd", 5), wide));
    EXPECT_EQ(L"ab", wide);
    std::string narrow;
    EXPECT_TRUE(WideToAnsiString(L"Tray 1.0", narrow));
    EXPECT_EQ("Tray 1.0", narrow);
    EXPECT_TRUE(WideToAnsiString(L"", narrow));
    EXPECT_EQ("", narrow);
}

TEST(TextConvertTest, FormatThousandsGroupsDigits)
{
    struct Case { LONGLONG number; const wchar_t* text; };
    // Cases sit on each side of a group boundary (999 and 1000), put zeros inside a group (1,005),
    // cover negatives, and include LLONG_MIN, whose magnitude has no positive LONGLONG.
    const Case cases[] = {
        {0, L"0"},
        {5, L"5"},
        {999, L"999"},
        {1000, L"1,000"},
        {1005, L"1,005"},
        {1234567, L"1,234,567"},
        {1000000, L"1,000,000"},
        {-5, L"-5"},
        {-1234, L"-1,234"},
        {-1000000, L"-1,000,000"},
        {LLONG_MIN, L"-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.text), FormatThousands(c.number)) << c.number;
}

}  // namespace

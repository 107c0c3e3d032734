// Wide formatting must follow Microsoft semantics: %s in a wide format takes a wide string.
// With ISO semantics (MinGW's default, and its C++ swprintf whatever the settings) it reads a
// narrow string and garbles every formatted text and log line.
#include <gtest/gtest.h>

#include <string>

#include "platform/WideFormat.h"

TEST(WideFormat, PercentSTakesWideStrings)
{
    EXPECT_EQ(L"[\x4E2D\x6587 wide|42]", FormatWide(L"[%s|%d]", L"\x4E2D\x6587 wide", 42));
    EXPECT_EQ(L"name=tray.icon, msg=2", FormatWide(L"name=%s, msg=%d", L"tray.icon", 2));
    EXPECT_EQ(L"narrow", FormatWide(L"%S", "narrow"));
    EXPECT_EQ(L"ff|00000010|-7", FormatWide(L"%x|%08X|%d", 255, 16, -7));
}

TEST(WideFormat, LongResultsAreNotCut)
{
    std::wstring long_text(5000, L'x');
    EXPECT_EQ(long_text + L"!", FormatWide(L"%s!", long_text.c_str()));
}

TEST(WideFormat, RuntimeFormatterHasMicrosoftSemantics)
{
    // The settings that keep the C run-time's own wide family on Microsoft semantics.
    wchar_t buffer[32];
    _snwprintf(buffer, 31, L"%s", L"wide");
    buffer[31] = 0;
    EXPECT_STREQ(L"wide", buffer);
}

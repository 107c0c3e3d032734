// Captured-event payloads and process paths decoded into display strings, over every payload
// kind and hostile lengths: nothing is read past the given length, and bad lengths give empty
// texts.
#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "RulesData.h"

namespace {

using Payload = std::vector<uint8_t>;

// UTF-16 little-endian bytes of a text, with its 16-bit zero when asked.
Payload U16(const std::wstring& text, bool terminated = true)
{
    // Low byte first, then the high byte: L"A" gives 0x41 0x00, plus 0x00 0x00 when terminated.
    Payload out;
    for (wchar_t c : text) {
        out.push_back(uint8_t(c & 0xFF));
        out.push_back(uint8_t(c >> 8));
    }
    if (terminated)
        out.insert(out.end(), {0, 0});
    return out;
}

// Joins the parts in order, so a case reads as type byte, strings, then value bytes.
Payload Cat(std::initializer_list<Payload> parts)
{
    Payload out;
    for (const Payload& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Case {
    const char* name;
    Payload payload;
    // A negative length is replaced by the payload's size before decoding.
    int length;  // -1: the payload's size
    std::wstring first, second, value;
};

} // namespace

TEST(CapturedEventDecoding, PayloadKinds)
{
    const Payload key = U16(L"HKLM\\Software\\启动"), name = U16(L"项目");
    // Each payload is one type byte, two UTF-16 strings, then a value read by that type. For
    // example, type 4 reads 4 little-endian bytes, so 0x39 0x30 0 0 is 0x3039, which is 12345, and
    // the two extra 7s are ignored. The hex cases show each byte as a signed char, so 0xAB prints
    // as FFFFFFAB and 0x0A as A with no leading zero.
    const Case cases[] = {
        {"text type 1", Cat({{1}, key, name, U16(L"C:\\a.exe")}), -1, L"HKLM\\Software\\启动", L"项目", L"C:\\a.exe"},
        {"text type 2 unterminated", Cat({{2}, key, name, U16(L"val", false)}), -1, L"HKLM\\Software\\启动", L"项目", L"val"},
        {"text stops at zero", Cat({{2}, key, name, U16(L"ab"), U16(L"cd")}), -1, L"HKLM\\Software\\启动", L"项目", L"ab"},
        {"integer -1", Cat({{4}, key, name, {0xFF, 0xFF, 0xFF, 0xFF}}), -1, L"HKLM\\Software\\启动", L"项目", L"-1"},
        {"integer reads 4 bytes only", Cat({{4}, key, name, {0x39, 0x30, 0, 0, 7, 7}}), -1, L"HKLM\\Software\\启动", L"项目", L"12345"},
        {"integer from 2 low bytes", Cat({{4}, key, name, {0x00, 0x80}}), -1, L"HKLM\\Software\\启动", L"项目", L"32768"},
        {"integer minimum", Cat({{4}, key, name, {0, 0, 0, 0x80}}), -1, L"HKLM\\Software\\启动", L"项目", L"-2147483648"},
        {"integer without value", Cat({{4}, key, name}), -1, L"HKLM\\Software\\启动", L"项目", L"0"},
        {"hex dump", Cat({{7}, key, name, {0x01, 0x00, 0xAB}}), -1, L"HKLM\\Software\\启动", L"项目", L"1 00 FFFFFFAB"},
        {"hex dump digits", Cat({{3}, U16(L""), U16(L""), {0x7F, 0x10, 0x0A, 0x80}}), -1, L"", L"", L"7F 10 A FFFFFF80"},
        {"hex dump empty", Cat({{9}, key, name}), -1, L"HKLM\\Software\\启动", L"项目", L""},
        {"type 255 ignores the rest", Cat({{255}, key, name, {1, 2, 3}}), -1, L"HKLM\\Software\\启动", L"", L""},
        {"first string unterminated (type 4)", Cat({{4}, U16(L"abc", false)}), -1, L"abc", L"", L"0"},
        {"first string unterminated (hex)", Cat({{7}, U16(L"abc", false)}), -1, L"abc", L"", L""},
        {"odd byte after first string", Cat({{1}, U16(L"ab", false), {0x41}}), -1, L"ab", L"", L""},
        {"type only", {1}, -1, L"", L"", L""},
    };
    for (const Case& c : cases) {
        CapturedEventText text;
        int length = c.length < 0 ? int(c.payload.size()) : c.length;
        RulesData::DecodePayload(text, length, c.payload.data());
        EXPECT_EQ(c.first, text.firstString) << c.name;
        EXPECT_EQ(c.second, text.secondString) << c.name;
        EXPECT_EQ(c.value, text.valueText) << c.name;
    }
}

TEST(CapturedEventDecoding, HostileLengthsNeverReadPastThePayload)
{
    // The payload sits at the very end of its buffer: a read past the length would show up as
    // a text longer than the bytes allowed (or a fault under a checker).
    const Payload full = Cat({{1}, U16(L"first"), U16(L"second"), U16(L"value")});
    for (int length = 0; length <= int(full.size()); ++length) {
        // The prefix is copied into its own vector of exactly that size, so any byte read past the
        // length lies outside the allocation.
        std::vector<uint8_t> exact(full.begin(), full.begin() + length);
        CapturedEventText text;
        RulesData::DecodePayload(text, length, exact.empty() ? nullptr : exact.data());
        size_t shown = text.firstString.size() + text.secondString.size() + text.valueText.size();
        // One byte goes to the type and each shown character takes two bytes. At length 7, at most
        // three characters may appear in all.
        EXPECT_LE(shown * 2, size_t(length > 0 ? length - 1 : 0)) << length;
        // Whatever is shown of the first string must be a start of "first".
        EXPECT_EQ(0u, std::wstring(L"first").find(text.firstString)) << length;
    }
    // Zero and negative lengths, including INT_MIN, must clear stale texts rather than leave them.
    for (int length : {0, -1, -2, INT_MIN}) {
        CapturedEventText text;
        text.firstString = text.secondString = text.valueText = L"stale";
        RulesData::DecodePayload(text, length, full.data());
        EXPECT_EQ(L"", text.firstString + text.secondString + text.valueText) << length;
    }
    CapturedEventText text;
    // A null payload with a positive length gives empty texts.
    RulesData::DecodePayload(text, 100, nullptr);
    EXPECT_EQ(L"", text.firstString + text.secondString + text.valueText);
}

TEST(CapturedEventDecoding, ProcessPaths)
{
    const wchar_t path[] = L"C:\\Windows\\程序.exe";
    // The byte count is rounded down to whole characters, so 7 bytes give three characters, C:\.
    // The cases expect 65534 bytes to be accepted and 65536, 0x80000000 and 0xFFFFFFFF to give an
    // empty path.
    struct PathCase {
        unsigned bytes;
        const wchar_t* path;
        std::wstring expected;
    } cases[] = {
        {sizeof(path), path, L"C:\\Windows\\程序.exe"},
        {sizeof(path) - 2, path, L"C:\\Windows\\程序.exe"},  // no terminator within the length
        {7, path, L"C:\\"},                                      // the largest even number of bytes
        {1, path, L""},
        {0, path, L""},
        {100, nullptr, L""},
        {0xFFFFFFFFu, path, L""},  // a length no path has
        {0x80000000u, path, L""},
        {65534 + 2, path, L""},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.expected, RulesData::DecodeProcessPath(c.bytes, c.path)) << c.bytes;
    // Within the longest path, the text still ends at its terminator.
    EXPECT_EQ(L"C:\\Windows\\程序.exe", RulesData::DecodeProcessPath(65534, path));
}

namespace {

// The most memory this process ever had resident, in bytes.
size_t PeakResident()
{
    // Peak working set, so the difference from before a decode shows the most that decode added.
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

// Shown texts may hold this many characters plus a small margin before they must be cut.
const size_t kShownLimit = 1024;        // what the alert has room for, and a little more
const wchar_t kCutMark = L'\u2026';

} // namespace

TEST(CapturedEventDecoding, HugePayloadsShowACutTextInBoundedMemory)
{
    const size_t kHuge = 128u << 20;
    struct HugeCase {
        const char* name;
        Payload head;       // before the huge run of bytes
        uint8_t filler;
        std::wstring CapturedEventText::*cut;
    } cases[] = {
        {"binary value", Cat({{7}, U16(L"k"), U16(L"n")}), 0xAB, &CapturedEventText::valueText},
        {"text value", Cat({{1}, U16(L"k"), U16(L"n")}), 0x41, &CapturedEventText::valueText},
        {"first string", {2}, 0x41, &CapturedEventText::firstString},
    };
    for (const HugeCase& c : cases) {
        // Filled with the filler byte, then the head overwrites its start. In the first-string
        // case, the type byte is followed only by filler, with no terminator.
        Payload payload(c.head.size() + kHuge, c.filler);
        std::copy(c.head.begin(), c.head.end(), payload.begin());
        size_t before = PeakResident();
        CapturedEventText text;
        RulesData::DecodePayload(text, int(payload.size()), payload.data());
        const std::wstring& shown = text.*c.cut;
        EXPECT_LE(shown.size(), kShownLimit + 16) << c.name;
        EXPECT_GE(shown.size(), 512u) << c.name << ": a few lines are still shown";
        ASSERT_FALSE(shown.empty()) << c.name;
        EXPECT_EQ(kCutMark, shown.back()) << c.name << ": the cut is marked";
        EXPECT_LT(PeakResident() - before, size_t(64) << 20) << c.name << ": memory stays bounded";
    }
}

TEST(CapturedEventDecoding, TextsThatFitAreNotMarked)
{
    Payload bytes(100, 0x10);
    CapturedEventText text;
    Payload payload = Cat({{7}, U16(std::wstring(1000, L'x')), U16(L"n"), bytes});
    RulesData::DecodePayload(text, int(payload.size()), payload.data());
    EXPECT_EQ(std::wstring(1000, L'x'), text.firstString);
    // The value's 100 bytes of 0x10 print as "10" each with a space between, which is 100 × 2 + 99
    // = 299 characters ending in '0' with no cut mark. The 1000-character first string is also
    // under kShownLimit and is kept whole.
    EXPECT_EQ(299u, text.valueText.size());
    EXPECT_EQ(L'0', text.valueText.back());
}

// CString must behave as GUI code written against MFC expects: clamped parts, -1 for "not found",
// counts from the changing calls, Microsoft printf semantics, and the buffer protocol.
#include <gtest/gtest.h>

#include <functional>
#include <unordered_map>

#include "platform/Platform.h"

// One table row: the name is streamed into the failure message, run builds the string only when
// the test body calls it, and expected is compared wide character by wide character with
// EXPECT_STREQ.
struct TextCase {
    const wchar_t* name;
    std::function<CString()> run;
    const wchar_t* expected;
};

// Holds no state; the Parts, Changes and Formatting suites below all feed their rows to the one
// GivesExpectedText check.
class WideStringText : public testing::TestWithParam<TextCase> {};

// The CString returned by run() is a temporary that lives until the end of the full expression, so
// the GetString pointer stays valid while it is compared.
TEST_P(WideStringText, GivesExpectedText)
{
    EXPECT_STREQ(GetParam().expected, GetParam().run().GetString()) << GetParam().name;
}

// Copies text into a fresh CString, applies the change and returns the result, so calls that
// return a count or nothing can still be checked by the text they leave.
static CString Changed(const wchar_t* text, std::function<void(CString&)> change)
{
    CString s(text);
    change(s);
    return s;
}

// Positions and counts are clamped rather than rejected: Left(10) on "abc" gives "abc", Left(-1)
// gives "", Mid(5, 2) past the end gives "", and Mid(4, 9) on "abcdef" gives "ef" because only two
// characters remain. A null pointer builds an empty string.
INSTANTIATE_TEST_SUITE_P(Parts, WideStringText, testing::Values(
    TextCase{L"Left", [] { return CString(L"abcdef").Left(3); }, L"abc"},
    TextCase{L"Left beyond", [] { return CString(L"abc").Left(10); }, L"abc"},
    TextCase{L"Left negative", [] { return CString(L"abc").Left(-1); }, L""},
    TextCase{L"Mid", [] { return CString(L"abcdef").Mid(2); }, L"cdef"},
    TextCase{L"Mid count", [] { return CString(L"abcdef").Mid(2, 2); }, L"cd"},
    TextCase{L"Mid beyond", [] { return CString(L"abc").Mid(5, 2); }, L""},
    TextCase{L"Mid count beyond", [] { return CString(L"abcdef").Mid(4, 9); }, L"ef"},
    TextCase{L"Right", [] { return CString(L"abcdef").Right(2); }, L"ef"},
    TextCase{L"Right beyond", [] { return CString(L"ab").Right(5); }, L"ab"},
    TextCase{L"SpanIncluding", [] { return CString(L"123abc").SpanIncluding(L"0123456789"); }, L"123"},
    TextCase{L"SpanExcluding", [] { return CString(L"key=value").SpanExcluding(L"=;"); }, L"key"},
    TextCase{L"count constructor", [] { return CString(L"abcdef", 4); }, L"abcd"},
    TextCase{L"repeat constructor", [] { return CString(L'x', 3); }, L"xxx"},
    TextCase{L"null constructor", [] { return CString(static_cast<LPCWSTR>(nullptr)); }, L""},
    TextCase{L"narrow constructor", [] { return CString("narrow"); }, L"narrow"},
    TextCase{L"plus", [] { return CString(L"a") + L"b" + CString(L"c") + L'd'; }, L"abcd"},
    TextCase{L"char plus", [] { return L'x' + CString(L"y"); }, L"xy"}));

// Replace scans the original text, not its own output: "aa" with "a" replaced by "aa" gives "aaaa"
// and does not loop. Insert(9, 'c') on "ab" appends at the end, and Delete(1, 10) on "abc" keeps
// only "a".
INSTANTIATE_TEST_SUITE_P(Changes, WideStringText, testing::Values(
    TextCase{L"Replace text", [] { return Changed(L"a.b.c", [](CString& s) { s.Replace(L".", L"::"); }); }, L"a::b::c"},
    TextCase{L"Replace containing", [] { return Changed(L"aa", [](CString& s) { s.Replace(L"a", L"aa"); }); }, L"aaaa"},
    TextCase{L"Replace to empty", [] { return Changed(L"a-b-", [](CString& s) { s.Replace(L"-", L""); }); }, L"ab"},
    TextCase{L"Replace char", [] { return Changed(L"a/b/c", [](CString& s) { s.Replace(L'/', L'\\'); }); }, L"a\\b\\c"},
    TextCase{L"Remove", [] { return Changed(L"a b c", [](CString& s) { s.Remove(L' '); }); }, L"abc"},
    TextCase{L"Insert", [] { return Changed(L"ac", [](CString& s) { s.Insert(1, L"b"); }); }, L"abc"},
    TextCase{L"Insert beyond", [] { return Changed(L"ab", [](CString& s) { s.Insert(9, L'c'); }); }, L"abc"},
    TextCase{L"Delete", [] { return Changed(L"abcdef", [](CString& s) { s.Delete(1, 2); }); }, L"adef"},
    TextCase{L"Delete beyond", [] { return Changed(L"abc", [](CString& s) { s.Delete(1, 10); }); }, L"a"},
    TextCase{L"MakeLower", [] { return Changed(L"AbC\x00C4", [](CString& s) { s.MakeLower(); }); }, L"abc\x00E4"},
    TextCase{L"MakeUpper", [] { return Changed(L"show", [](CString& s) { s.MakeUpper(); }); }, L"SHOW"},
    TextCase{L"MakeReverse", [] { return Changed(L"abc", [](CString& s) { s.MakeReverse(); }); }, L"cba"},
    TextCase{L"Trim", [] { return Changed(L" \t a b \r\n", [](CString& s) { s.Trim(); }); }, L"a b"},
    TextCase{L"TrimLeft", [] { return Changed(L"  ab ", [](CString& s) { s.TrimLeft(); }); }, L"ab "},
    TextCase{L"TrimRight", [] { return Changed(L"  ab ", [](CString& s) { s.TrimRight(); }); }, L"  ab"},
    TextCase{L"Trim char", [] { return Changed(L"\"q\"", [](CString& s) { s.Trim(L'"'); }); }, L"q"},
    TextCase{L"TrimRight set", [] { return Changed(L"path\\/", [](CString& s) { s.TrimRight(L"\\/"); }); }, L"path"},
    TextCase{L"TrimLeft set", [] { return Changed(L"00120", [](CString& s) { s.TrimLeft(L"0"); }); }, L"120"},
    TextCase{L"Trim all", [] { return Changed(L"xxx", [](CString& s) { s.Trim(L"x"); }); }, L""},
    TextCase{L"SetAt", [] { return Changed(L"abc", [](CString& s) { s.SetAt(1, L'X'); }); }, L"aXc"},
    TextCase{L"plus equals", [] { return Changed(L"a", [](CString& s) { s += L"b"; s += L'c'; s += CString(L"d"); }); }, L"abcd"}));

// 3000 characters, then the given end; kept alive for the whole run.
static const std::wstring& LongText(const wchar_t* end)
{
    // The map is static because the "long" row stores a raw c_str() pointer as its expected text,
    // and that pointer is read long after instantiation. Each distinct end gets its own entry, the
    // empty check builds it once, and unordered_map elements stay at the same address when the map
    // grows.
    static std::unordered_map<std::wstring, std::wstring> texts;
    std::wstring& text = texts[end];
    if (text.empty()) text = std::wstring(3000, L'z') + end;
    return text;
}

// "long" formats 3000 characters plus '.' to show that the result is not cut at a fixed buffer
// size. "own text as argument" passes the string's own buffer, so "ab" must become "abab", which
// needs the arguments read before the buffer is overwritten.
INSTANTIATE_TEST_SUITE_P(Formatting, WideStringText, testing::Values(
    TextCase{L"wide %s", [] { return Changed(L"", [](CString& s) { s.Format(L"[%s]", L"\x4E2D\x6587"); }); }, L"[\x4E2D\x6587]"},
    TextCase{L"CString argument", [] { return Changed(L"", [](CString& s) { CString a(L"x"); s.Format(L"%s%s", a.GetString(), (LPCWSTR)a); }); }, L"xx"},
    TextCase{L"narrow %S", [] { return Changed(L"", [](CString& s) { s.Format(L"%S", "abc"); }); }, L"abc"},
    TextCase{L"numbers", [] { return Changed(L"", [](CString& s) { s.Format(L"%d|%03d|%x|%.2f", -5, 7, 255, 1.5); }); }, L"-5|007|ff|1.50"},
    TextCase{L"Format replaces", [] { return Changed(L"old", [](CString& s) { s.Format(L"%s", L"new"); }); }, L"new"},
    TextCase{L"AppendFormat", [] { return Changed(L"Command line:", [](CString& s) { s.AppendFormat(L"%s", L"show"); }); }, L"Command line:show"},
    TextCase{L"own text as argument", [] { return Changed(L"ab", [](CString& s) { s.Format(L"%s%s", s.GetString(), s.GetString()); }); }, L"abab"},
    TextCase{L"long", [] { return Changed(L"", [](CString& s) { s.Format(L"%s.", LongText(L"").c_str()); }); }, LongText(L".").c_str()}));

// In "c:\dir\file.ext" the backslashes sit at indexes 2 and 6, so Find from 3 gives 6 and
// ReverseFind gives 6. FindOneOf(".:") gives 1 because the colon comes before the dot at 11. A
// start of 99 and an empty string both give -1, while an empty needle gives 0.
TEST(WideString, SearchesGiveIndexOrMinusOne)
{
    const CString s(L"c:\\dir\\file.ext");
    struct { int got; int expected; } cases[] = {
        {s.Find(L'\\'), 2},
        {s.Find(L'\\', 3), 6},
        {s.Find(L'\\', 99), -1},
        {s.Find(L"dir"), 3},
        {s.Find(L"dir", 4), -1},
        {s.Find(L""), 0},
        {s.Find(L'q'), -1},
        {s.ReverseFind(L'\\'), 6},
        {s.ReverseFind(L'q'), -1},
        {s.FindOneOf(L".:"), 1},
        {s.FindOneOf(L"qz"), -1},
        {CString().Find(L'a'), -1},
    };
    // The rows were already evaluated when the array was built; the index names the row that
    // failed.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].expected, cases[i].got) << "case " << i;
}

// Trace: "a,b,,c" has 3 commas and becomes "a;b;;c". The ";;" replace runs on a copy, so s is
// unchanged. Remove drops 3 semicolons to leave "abc", and an empty search text replaces nothing.
// Insert returns the new length 4 (">abc"), and Delete returns the new length 2 ("bc").
TEST(WideString, ChangesCountWhatTheyDid)
{
    CString s(L"a,b,,c");
    EXPECT_EQ(3, s.Replace(L',', L';'));
    EXPECT_EQ(1, CString(s).Replace(L";;", L";"));
    EXPECT_EQ(3, s.Remove(L';'));
    EXPECT_EQ(0, s.Replace(L"", L"x"));
    EXPECT_EQ(4, s.Insert(0, L'>'));
    EXPECT_EQ(2, s.Delete(0, 2));
    EXPECT_STREQ(L"bc", s.GetString());
}

// Compare is case-sensitive and negative when the left side sorts first. The unordered_map line
// only compiles because the platform header supplies a std::hash for CString.
TEST(WideString, ComparesAsMfcDoes)
{
    CString a(L"Show");
    EXPECT_EQ(0, a.CompareNoCase(L"SHOW"));
    EXPECT_NE(0, a.Compare(L"SHOW"));
    EXPECT_GT(0, CString(L"a").Compare(L"b"));
    EXPECT_TRUE(a == L"Show");
    EXPECT_TRUE(L"Show" == a);
    EXPECT_TRUE(a != CString(L"show"));
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
    EXPECT_TRUE(CString().IsEmpty());
    std::unordered_map<CString, int> map = {{CString(L"k"), 1}};
    EXPECT_EQ(1, map[CString(L"k")]);
}

// Leading and doubled delimiters are skipped, so no empty tokens appear. After "d", the next call
// sets at to -1 and returns an empty token, which the loop condition drops before it is pushed.
TEST(WideString, TokenizeWalksTokensAndEndsAtMinusOne)
{
    CString list(L";a;;bc;d");
    int at = 0;
    std::vector<std::wstring> tokens;
    for (CString token = list.Tokenize(L";", at); at != -1; token = list.Tokenize(L";", at))
        tokens.push_back(token.GetString());
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"bc", L"d"}), tokens);
}

// ReleaseBuffer with no count measures up to the terminator, so the length matches what
// GetModuleFileNameW reported, and the path ends in the 'e' of the program's ".exe".
TEST(WideString, BufferProtocol)
{
    CString path;
    DWORD n = GetModuleFileNameW(nullptr, path.GetBuffer(MAX_PATH), MAX_PATH);
    path.ReleaseBuffer();
    EXPECT_EQ(int(n), path.GetLength());
    EXPECT_EQ(L'e', path[path.GetLength() - 1]);

    // GetBuffer keeps the existing text, so a character written after it becomes part of the
    // string once ReleaseBuffer is called.
    CString kept(L"abc");
    wchar_t* p = kept.GetBuffer(10);
    EXPECT_STREQ(L"abc", p);
    p[3] = L'd';
    kept.ReleaseBuffer();
    EXPECT_STREQ(L"abcd", kept.GetString());

    // GetBufferSetLength fixes the length at 3 first, and ReleaseBuffer(1) then cuts the text to
    // its first character.
    CString exact;
    wcscpy(exact.GetBufferSetLength(3), L"xyz");
    EXPECT_EQ(3, exact.GetLength());
    exact.ReleaseBuffer(1);
    EXPECT_STREQ(L"x", exact.GetString());
}

// Right and bottom edges are exclusive: the width is 110-10=100 and (110, 20) lies outside.
// DeflateRect takes 5 from each side, so 100-10=90 and 50-10=40. Disjoint rectangles make
// IntersectRect return FALSE and leave the result empty. MAKELPARAM packs -3 as x in the low word
// and 4 as y in the high word, and CPoint reads both back as signed values.
TEST(Geometry, RectHelpers)
{
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(100, r.Width());
    EXPECT_EQ(50, r.Height());
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));
    r.OffsetRect(5, -5);
    EXPECT_EQ(CRect(15, 15, 115, 65), r);
    r.DeflateRect(5, 5);
    EXPECT_EQ(CSize(90, 40), r.Size());
    CRect overlap;
    EXPECT_FALSE(overlap.IntersectRect(CRect(0, 0, 5, 5), CRect(6, 6, 9, 9)));
    EXPECT_TRUE(overlap.IsRectEmpty());
    EXPECT_EQ(CPoint(-3, 4), CPoint(MAKELPARAM(-3, 4)));
}

// The value syntaxes of skin attributes: colours, hot keys, string references and the switch
// readings that attribute tables use.
#include "core/AttributeTable.h"
#include "core/DuiValues.h"
#include "CoreTestKit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::string Show(const wchar_t* text) {
    return testing::PrintToString(std::wstring(text));
}

TEST(AttributeValues, ColoursReadHexOrDecimalComponents) {
    struct Case {
        const wchar_t* text;
        DuiArgb expected;
    };
    const Case cases[] = {
        {L"", 0x12345678},                 // the default
        {L"FF8000", 0xFFFF8000},
        {L"ff80a0", 0xFFFF80A0},
        {L"1G2233", 0xFF002233},           // a bad pair gives 0 for that component only
        {L"#FF8000", 0xFF00F800},          // no prefix is skipped: "#F" is a bad pair
        {L"FF80", 0xFFFF8000},             // missing components are 0
        {L"F", 0xFF0F0000},
        {L"FF80A", 0xFFFF800A},
        {L"300,0,0", 0xFF2C0000},          // low 8 bits of 300
        {L"10,20,30", 0xFF0A141E},
        {L"128,10,20,30", 0x800A141E},     // four numbers: alpha first
        {L"10,20,30,", 0xFF0A141E},        // trailing comma: opaque
        {L"10,20", 0xFF0A0000},            // one comma: red only
        {L" 10, 20 ,x", 0xFF0A1400},
        {L"-1,0,0", 0xFFFF0000},
        {L"1,2,3,4,5", 0x01020304},        // the rest after the third comma reads as atoi does
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, ParseColor(c.text, 0x12345678)) << Show(c.text);
    }
}

TEST(AttributeValues, HexColoursAsGdiColoursAndDigits) {
    EXPECT_EQ(RGB(0xFF, 0x80, 0x10), ParseHexColorRef(L"FF8010"));
    EXPECT_EQ(RGB(0xAB, 0, 0), ParseHexColorRef(L"AB"));
    EXPECT_EQ(RGB(0, 0, 0), ParseHexColorRef(L""));
    EXPECT_EQ(0xFF123456u, ParseHexColor(L"123456"));
    struct Case {
        const wchar_t* text;
        int count;
        UINT expected;
    };
    const Case cases[] = {{L"1f", 2, 0x1F}, {L"1f2", 2, 0x1F}, {L"f", 2, 0xF},
                          {L"", 2, 0},      {L"g1", 2, 0},     {L"1g", 2, 0},
                          {L"ABCDEF", 6, 0xABCDEF}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, ParseHexDigits(c.text, c.count)) << Show(c.text);
    }
}

TEST(AttributeValues, HotKeysGiveKeyAndModifierCodes) {
    struct Case {
        const wchar_t* text;
        UINT key;
        UINT modifier;
    };
    const Case cases[] = {
        {L"ctrl + s", 0x53, 0x11},   {L"F10", 0x79, 0},          {L"+", 0, 0},
        {L"", 0, 0},                 {L"CTRL+ALT+S", 'A', 0x11}, {L"Z", 'Z', 0},
        {L"9", '9', 0},              {L"a", 'A', 0},             {L"Alt+F4", VK_F4, 0x12},
        {L"shift+TAB", VK_TAB, 0x10}, {L"  esc  ", VK_ESCAPE, 0}, {L"win+x", 'X', 0},
        {L"ctrl+", 0, 0},            {L"F1", VK_F1, 0},          {L"F12", VK_F12, 0},
        {L"return", VK_RETURN, 0},   {L"delete", VK_DELETE, 0},  {L"Fx", 'F', 0},
        {L"-", 0, 0},                {L"PRIOR", VK_PRIOR, 0},    {L"ctrl+space", VK_SPACE, 0x11},
    };
    for (const Case& c : cases) {
        UINT key = 99;
        UINT modifier = 99;
        ParseHotKey(c.text, key, modifier);
        EXPECT_EQ(c.key, key) << Show(c.text);
        EXPECT_EQ(c.modifier, modifier) << Show(c.text);
    }
}

class StringReferences : public testing::Test {
protected:
    CString Expand(const CString& text) { return zt::test::ExpandFromTable(text, table_); }

    std::map<std::wstring, std::wstring> table_ = {
        {L"A", L"x"},          {L"B", L"y"},          {L"C", L"c[B]"},      {L"NAME", L"卫士"},
        {L"SELF", L"s[SELF]"}, {L"TWICE", L"[TWICE][TWICE]t"}, {L"PING", L"p[PONG]"},
        {L"PONG", L"q[PING]"}, {L"EMPTY", L""},   {L"LEAD", L"[A]-[B]"},
    };
};

TEST_F(StringReferences, NamesInBracketsAreReplaced) {
    struct Case {
        const wchar_t* text;
        const wchar_t* expanded;
    };
    const Case cases[] = {
        {L"[A]-[B]-[A]", L"x-y-x"},
        {L"[missing]-[A]", L"[missing]-x"},
        {L"][A]", L"]x"},
        {L"[] [A", L"[] [A"},
        {L"a[C]", L"acy"},            // a value's own references are expanded too
        {L"[NAME]", L"卫士"},
        {L"[EMPTY]z", L"z"},
        {L"[a]", L"[a]"},             // names are case-sensitive
        {L"plain", L"plain"},
        // The search goes on inside a value from its second character: a reference at the very
        // start of a value stays, unless a later occurrence of it is reached, which replaces
        // every occurrence at once.
        {L"[LEAD]", L"[A]-y"},
        {L"[A][LEAD]", L"x[A]-y"},
        {L"[LEAD] [LEAD]", L"x-y x-y"},
        {L"[LEAD] [A]", L"x-y x"},
        {L"[EMPTY][A]", L"[A]"},      // after an empty value the next character is passed over
        {L"[A] [missing] [A]", L"x [missing] x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CString(c.expanded), Expand(c.text)) << Show(c.text);
    }
}

TEST_F(StringReferences, ValuesThatReferToThemselvesStopAtTheBound) {
    for (const wchar_t* text : {L"[SELF]", L"[TWICE]", L"[PING]", L"a[SELF]b[A]"}) {
        CString result = Expand(text);
        EXPECT_LE(result.GetLength(), 65536) << Show(text);
        EXPECT_GT(result.GetLength(), 8) << Show(text);
    }
    CString self = Expand(L"[SELF]");
    EXPECT_EQ(CString(L"ssss"), self.Left(4));
    EXPECT_EQ(CString(L"[SELF]"), self.Right(6));   // the rest stays as written
}

TEST(AttributeValues, WithoutASystemObjectTextsStayAsWritten) {
    CString text = L"[A] and [B]";
    SubstituteString(text);
    EXPECT_EQ(CString(L"[A] and [B]"), text);
}

TEST(AttributeValues, SwitchesReadAsTheirKindSays) {
    struct Case {
        const wchar_t* text;
        bool positiveOrTrue;
        bool positive;
        bool nonZero;
        bool trueText;
    };
    const Case cases[] = {
        {L"1", true, true, true, false},      {L"0", false, false, false, false},
        {L"true", true, false, false, true},  {L"True", false, false, false, false},
        {L"-1", false, false, true, false},   {L"", false, false, false, false},
        {L"2x", true, true, true, false},     {L"yes", false, false, false, false},
    };
    for (const Case& c : cases) {
        bool value = false;
        Attr::PositiveOrTrueKind::Read(c.text, value);
        EXPECT_EQ(c.positiveOrTrue, value) << Show(c.text);
        Attr::PositiveKind::Read(c.text, value);
        EXPECT_EQ(c.positive, value) << Show(c.text);
        Attr::NonZeroKind::Read(c.text, value);
        EXPECT_EQ(c.nonZero, value) << Show(c.text);
        Attr::TrueTextKind::Read(c.text, value);
        EXPECT_EQ(c.trueText, value) << Show(c.text);
    }
    int number = 7;
    Attr::NumberKind::Read(L"-42px", number);
    EXPECT_EQ(-42, number);
    Attr::NumberKind::Read(L"px", number);
    EXPECT_EQ(0, number);
}

}  // namespace

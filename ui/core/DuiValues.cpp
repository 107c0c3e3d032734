// Colour, hot-key and string-reference parsing for skin attributes.
#include "core/DuiValues.h"

#include "core/DuiSystem.h"

#include <cwctype>
#include <string>

namespace {

int HexValue(WCHAR ch) {
    if (ch >= L'0' && ch <= L'9') {
        return ch - L'0';
    }
    if (ch >= L'a' && ch <= L'f') {
        return ch - L'a' + 10;
    }
    if (ch >= L'A' && ch <= L'F') {
        return ch - L'A' + 10;
    }
    return -1;
}

// One two-digit component at a position; 0 when the text ends before it.
BYTE HexPair(const CString& text, int position) {
    if (position >= text.GetLength()) {
        return 0;
    }
    return BYTE(ParseHexDigits(text.GetString() + position, 2));
}

// The C library's atoi reading (leading blanks, optional sign, digits), kept to its low 8 bits.
BYTE DecimalByte(const CString& part) {
    LPCWSTR p = part.GetString();
    while (*p != 0 && iswspace(*p)) {
        ++p;
    }
    bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+') {
        ++p;
    }
    UINT value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        value = value * 10 + UINT(*p - L'0');
    }
    return BYTE(negative ? 0u - value : value);
}

DuiArgb Argb(BYTE a, BYTE r, BYTE g, BYTE b) {
    return (DuiArgb(a) << 24) | (DuiArgb(r) << 16) | (DuiArgb(g) << 8) | DuiArgb(b);
}

struct KeyName {
    LPCWSTR name;
    UINT code;
};

const KeyName kModifiers[] = {{L"CTRL", VK_CONTROL}, {L"ALT", VK_MENU}, {L"SHIFT", VK_SHIFT}};

const KeyName kKeys[] = {
    {L"RETURN", VK_RETURN}, {L"ESC", VK_ESCAPE},  {L"BACK", VK_BACK},     {L"TAB", VK_TAB},
    {L"SPACE", VK_SPACE},   {L"PRIOR", VK_PRIOR}, {L"NEXT", VK_NEXT},     {L"END", VK_END},
    {L"HOME", VK_HOME},     {L"LEFT", VK_LEFT},   {L"UP", VK_UP},         {L"RIGHT", VK_RIGHT},
    {L"DOWN", VK_DOWN},     {L"SELECT", VK_SELECT}, {L"PRINT", VK_PRINT}, {L"INSERT", VK_INSERT},
    {L"DELETE", VK_DELETE}, {L"F1", VK_F1},       {L"F2", VK_F2},         {L"F3", VK_F3},
    {L"F4", VK_F4},         {L"F5", VK_F5},       {L"F6", VK_F6},         {L"F7", VK_F7},
    {L"F8", VK_F8},         {L"F9", VK_F9},       {L"F10", VK_F10},       {L"F11", VK_F11},
    {L"F12", VK_F12},
};

template <size_t N>
UINT LookupKey(const KeyName (&table)[N], const CString& name) {
    for (const KeyName& entry : table) {
        if (name == entry.name) {
            return entry.code;
        }
    }
    return 0;
}

// A value that refers to itself would grow without end: a reference stays as written when it
// lies kMaxExpansionDepth values deep, when its value would take the text past
// kMaxExpandedLength, or once the expansion has read kMaxExpansionWork characters of values.
const size_t kMaxExpandedLength = 65536;
const size_t kMaxExpansionWork = 1 << 20;
const size_t kMaxExpansionDepth = 32;

typedef std::function<bool(const CString& name, CString& value)> StringLookup;

struct Expansion {
    const StringLookup& lookup;
    size_t depth = 0;                 // values being expanded around the current one
    size_t work = 0;                  // characters of values read so far
};

bool LookUpReference(Expansion& expansion, const std::wstring& name, std::wstring& value) {
    CString found;
    if (name.empty() || expansion.work > kMaxExpansionWork || expansion.depth >= kMaxExpansionDepth ||
        !expansion.lookup(CString(name.c_str()), found)) {
        return false;
    }
    value = found.GetString();
    expansion.work += value.size() + 1;
    return true;
}

// One pass over text from position from, appending to out. A value found is expanded the same
// way before it is appended, from its second character on: the search goes on after the "[" just
// replaced, so a reference at the very start of a value stays as written, and after an empty
// value the character that follows the reference is passed over. The first "]" after a "[" is
// kept in a position that only moves forward, and a name is looked up only when no other "["
// stands in it (no entry's name holds one), so that every character is read a bounded number of
// times.
void ExpandInto(Expansion& expansion, const std::wstring& text, size_t from, std::wstring& out) {
    size_t close = 0;
    size_t copied = 0;
    for (size_t at = text.find(L'[', from); at != std::wstring::npos; at = text.find(L'[', at + 1)) {
        if (close <= at && (close = text.find(L']', at + 1)) == std::wstring::npos) {
            break;
        }
        size_t nextOpen = text.find(L'[', at + 1);
        if (nextOpen < close) {
            continue;
        }
        std::wstring value;
        if (!LookUpReference(expansion, text.substr(at + 1, close - at - 1), value)) {
            continue;
        }
        std::wstring expanded;
        ++expansion.depth;
        ExpandInto(expansion, value, 1, expanded);
        --expansion.depth;
        size_t reference = close - at + 1;
        size_t length = out.size() + (at - copied) + expanded.size() + (text.size() - close - 1);
        if (expanded.size() > reference && length > kMaxExpandedLength) {
            continue;
        }
        out.append(text, copied, at - copied);
        out += expanded;
        copied = close + 1;
        at = expanded.empty() ? close + 1 : close;
    }
    out.append(text, copied, std::wstring::npos);
}

}  // namespace

UINT ParseHexDigits(LPCWSTR text, int count) {
    UINT value = 0;
    for (int i = 0; i < count && text[i] != 0; ++i) {
        int digit = HexValue(text[i]);
        if (digit < 0) {
            return 0;
        }
        value = value * 16 + UINT(digit);
    }
    return value;
}

DuiArgb ParseHexColor(const CString& text) {
    return Argb(0xFF, HexPair(text, 0), HexPair(text, 2), HexPair(text, 4));
}

COLORREF ParseHexColorRef(const CString& text) {
    return RGB(HexPair(text, 0), HexPair(text, 2), HexPair(text, 4));
}

DuiArgb ParseColor(const CString& text, DuiArgb defaultColor) {
    if (text.IsEmpty()) {
        return defaultColor;
    }
    int first = text.Find(L',');
    if (first < 0) {
        return ParseHexColor(text);
    }
    // Up to four parts; the second and third exist only when a second comma does.
    CString parts[4] = {text.Left(first)};
    int second = text.Find(L',', first + 1);
    if (second >= 0) {
        parts[1] = text.Mid(first + 1, second - first - 1);
        int third = text.Find(L',', second + 1);
        parts[2] = third < 0 ? text.Mid(second + 1) : text.Mid(second + 1, third - second - 1);
        if (third >= 0) {
            parts[3] = text.Mid(third + 1);
        }
    }
    if (!parts[3].IsEmpty()) {
        return Argb(DecimalByte(parts[0]), DecimalByte(parts[1]), DecimalByte(parts[2]),
                    DecimalByte(parts[3]));
    }
    return Argb(0xFF, DecimalByte(parts[0]), DecimalByte(parts[1]), DecimalByte(parts[2]));
}

void ParseHotKey(const CString& text, UINT& key, UINT& modifier) {
    key = 0;
    modifier = 0;
    CString upper = text;
    upper.Trim();
    upper.MakeUpper();
    int plus = upper.Find(L'+');
    CString modifierPart = plus < 0 ? CString() : upper.Left(plus);
    CString keyPart = plus < 0 ? upper : upper.Mid(plus + 1);
    modifierPart.Trim();
    keyPart.Trim();
    if (keyPart.IsEmpty()) {
        return;
    }
    modifier = LookupKey(kModifiers, modifierPart);
    key = LookupKey(kKeys, keyPart);
    WCHAR first = keyPart[0];
    if (key == 0 && ((first >= L'0' && first <= L'9') || (first >= L'A' && first <= L'Z'))) {
        key = first;
    }
}

void SubstituteString(CString& text) {
    // Never brings a released toolkit back: without a system object there is no string table.
    if (DuiSystem::IsCreated()) {
        DuiSystem::Instance()->ExpandStringRefs(text);
    }
}

void ExpandStringReferences(CString& text, const StringLookup& lookup) {
    Expansion expansion{lookup, 0, 0};
    std::wstring out;
    ExpandInto(expansion, std::wstring(text.GetString()), 0, out);
    text = out.c_str();
}

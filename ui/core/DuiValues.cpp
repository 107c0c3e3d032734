// Colour, hot-key and string-reference parsing for skin attributes.
#include "core/DuiValues.h"

#include "core/DuiSystem.h"
#include "core/SkinLoad.h"

#include <cwctype>
#include <set>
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

// A value that refers to itself would grow without end: a reference stays as written when
// replacing it would take the text past kMaxExpandedLength; the expansion stops, leaving the rest
// as written, once it has read kMaxExpansionWork characters of values or kMaxReplaceWork
// characters of text while replacing, or when a replacement would insert more characters than the
// calling thread's load of skin files has left (SkinLoad).
const size_t kMaxExpandedLength = 65536;
const size_t kMaxExpansionWork = 1 << 20;
const size_t kMaxReplaceWork = 1 << 22;

typedef std::function<bool(const CString& name, CString& value)> StringLookup;

struct Expansion {
    const StringLookup& lookup;
    size_t room;                        // characters the calling thread's load lets it insert
    size_t work = 0;                    // characters of values read so far
    size_t replaceWork = 0;             // characters of text read while replacing
    size_t inserted = 0;                // characters of values inserted
    std::set<std::wstring> tooLong;     // names whose replacement the length bound refused
    bool refused = false;               // the load's room refused a reference
};

bool LookUpReference(Expansion& expansion, const std::wstring& name, std::wstring& value) {
    CString found;
    if (name.empty() || expansion.work > kMaxExpansionWork || expansion.tooLong.count(name) != 0 ||
        !expansion.lookup(CString(name.c_str()), found)) {
        return false;
    }
    value = found.GetString();
    expansion.work += value.size() + 1;
    return true;
}

enum Replaced { REPLACED, TOO_LONG, NO_ROOM };

// Whether count steps of grow characters each take length no further than bound, asked without
// multiplying: a text of millions of references would wrap a 32-bit product.
bool Fits(size_t length, size_t count, size_t grow, size_t bound) {
    return length <= bound && (grow == 0 || count <= (bound - length) / grow);
}

// Every occurrence of the reference in the text replaced by the value at once; with the text as
// it was, TOO_LONG when that would pass the length bound, NO_ROOM when it would insert more than
// the expansion's room.
Replaced ReplaceEveryOccurrence(Expansion& expansion, std::wstring& text, const std::wstring& reference,
                                const std::wstring& value) {
    size_t count = 0;
    for (size_t at = text.find(reference); at != std::wstring::npos; at = text.find(reference, at + reference.size())) {
        ++count;
    }
    if (value.size() > reference.size() &&
        !Fits(text.size(), count, value.size() - reference.size(), kMaxExpandedLength)) {
        return TOO_LONG;
    }
    if (!Fits(expansion.inserted, count, value.size(), expansion.room)) {
        return NO_ROOM;
    }
    expansion.inserted += count * value.size();
    std::wstring out;
    out.reserve(text.size() + count * value.size());
    size_t copied = 0;
    for (size_t at = text.find(reference); at != std::wstring::npos; at = text.find(reference, copied)) {
        out.append(text, copied, at - copied);
        out += value;
        copied = at + reference.size();
    }
    out.append(text, copied, std::wstring::npos);
    text.swap(out);
    return REPLACED;
}

// For each "[" from the first, the name up to the first "]" after it is looked up; a name found
// has every occurrence of its reference replaced by its value, and the search goes on from the
// character after that "[" in the text as it now stands: inside the value just inserted, so
// that a value's own references are expanded too, except one at the very start of the value
// (that one only when a later occurrence of it is reached). After an empty value the character
// that followed the reference is passed over. The first "]" after a "[" is kept while the text
// does not change, and a name is looked up only when no other "[" stands in it (no entry's name
// holds one), so that a run of brackets is read once.
void Expand(Expansion& expansion, std::wstring& text) {
    size_t close = 0;
    size_t at = text.find(L'[');
    while (at != std::wstring::npos) {
        size_t next = text.find(L'[', at + 1);
        if (close <= at && (close = text.find(L']', at + 1)) == std::wstring::npos) {
            return;
        }
        std::wstring value;
        if (next < close || !LookUpReference(expansion, text.substr(at + 1, close - at - 1), value)) {
            at = next;
            continue;
        }
        expansion.replaceWork += text.size();
        if (expansion.replaceWork > kMaxReplaceWork) {
            return;
        }
        std::wstring reference = text.substr(at, close - at + 1);
        Replaced replaced = ReplaceEveryOccurrence(expansion, text, reference, value);
        if (replaced == NO_ROOM) {
            expansion.refused = true;
            return;
        }
        if (replaced == TOO_LONG) {
            expansion.tooLong.insert(text.substr(at + 1, close - at - 1));
            at = next;
            continue;
        }
        close = 0;
        at = text.find(L'[', at + 1);
    }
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
    if (text.Find(L'[') < 0) {
        return;
    }
    Expansion expansion{lookup, SkinLoad::ExpansionRoom()};
    if (expansion.room == 0) {
        SkinLoad::RefuseExpansion();
        return;
    }
    std::wstring expanded(text.GetString());
    Expand(expansion, expanded);
    SkinLoad::Expanded(expansion.inserted);
    if (expansion.refused) {
        SkinLoad::RefuseExpansion();
    }
    text = expanded.c_str();
}

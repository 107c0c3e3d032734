// The attribute chain walk and the readings of the shared value kinds.
#include "core/AttributeTable.h"

#include <shlwapi.h>

namespace Attr {

bool NumberKind::Read(const CString& text, int& value) {
    // StrToIntW reads leading decimal digits, so "12px" gives 12 and "abc" gives 0; like every
    // Read here, this never refuses a value.
    value = StrToIntW(text);
    return true;
}

bool PositiveOrTrueKind::Read(const CString& text, bool& value) {
    // The text test is exact, so "TRUE" reads false, and "true" gets through only by the text
    // comparison because its number reads as 0.
    value = StrToIntW(text) > 0 || text == L"true";
    return true;
}

bool PositiveKind::Read(const CString& text, bool& value) {
    value = StrToIntW(text) > 0;
    return true;
}

bool NonZeroKind::Read(const CString& text, bool& value) {
    value = StrToIntW(text) != 0;
    return true;
}

bool TrueTextKind::Read(const CString& text, bool& value) {
    value = text == L"true";
    return true;
}

bool TextKind::Read(const CString& text, CString& value) {
    value = text;
    return true;
}

bool StringRefKind::Read(const CString& text, CString& value) {
    value = text;
    // The substitution works on the copy in value; the caller's text is left unchanged.
    SubstituteString(value);
    return true;
}

bool ColorKind::Read(const CString& text, DuiArgb& value) {
    value = ParseColor(text, 0);
    return true;
}

bool HexColorKind::Read(const CString& text, DuiArgb& value) {
    value = ParseHexColor(text);
    return true;
}

bool HexColorRefKind::Read(const CString& text, COLORREF& value) {
    value = ParseHexColorRef(text);
    return true;
}

bool HotKeyKind::Read(const CString& text, HotKey& value) {
    ParseHotKey(text, value.key, value.modifier);
    return true;
}

namespace detail {

HRESULT Answered(unsigned answer, BOOL loading) {
    // Only the low two bits choose the answer, so RefuseEmpty (4) is ignored here, and AnswerOne
    // (0) and the unused value 3 both answer 1.
    switch (answer & 3u) {
    case AnswerZero: return 0;
    case AnswerLoading: return loading ? 1 : 0;
    default: return 1;
    }
}

}  // namespace detail
}  // namespace Attr

AttributeTable::AttributeTable(std::initializer_list<Entry> entries)
    : base_(nullptr), entries_(entries) {}

AttributeTable::AttributeTable(const AttributeTable& base, std::initializer_list<Entry> entries)
    : base_(&base), entries_(entries) {}

HRESULT AttributeTable::Apply(CDuiObject& object, const CString& name, const CString& value,
                              BOOL loading) const {
    // Base tables are asked first, so a base class's entry wins over a same-named derived entry.
    // Any answer except E_FAIL, 0 included, ends the walk. A base setter refusing its value also
    // gives E_FAIL, so the name is then offered to this table.
    if (base_ != nullptr) {
        HRESULT answer = base_->Apply(object, name, value, loading);
        if (answer != E_FAIL) {
            return answer;
        }
    }
    const int length = name.GetLength();
    LPCWSTR text = name.GetString();
    for (const Entry& entry : entries_) {
        // Length and first character are checked before wmemcmp, and the match is exact and
        // case-sensitive.
        if (entry.length == length && entry.name[0] == text[0] && wmemcmp(entry.name, text, size_t(length)) == 0) {
            // The first matching entry in declaration order takes the value.
            return entry.apply(object, value, loading);
        }
    }
    return E_FAIL;
}

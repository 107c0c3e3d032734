// How a skin element's attributes reach an object: each class declares its attributes once, in a
// table over its base class's table (name, how the value reads, the setter, what SetAttribute
// answers), and its SetAttribute is one call of Apply:
//
//     const AttributeTable& CDuiButton::Attributes() {
//         static const AttributeTable table(CControlBaseFont::Attributes(), {
//             {L"img-count", Attr::Number,   [](CDuiButton& b, int n) { b.strip_.SetFrames(n); }},
//             {L"animate",   Attr::TrueText, [](CDuiButton& b, bool on) { b.SetFade(on); }},
//         });
//         return table;
//     }
//     HRESULT CDuiButton::SetAttribute(const CString& name, const CString& value, BOOL loading) {
//         return Attributes().Apply(*this, name, value, loading);
//     }
//
// Apply offers the name to the base table first and looks at its own entries only when the base
// answered E_FAIL; a name no table knows answers E_FAIL. Names are compared exactly (by their
// length and first character before their text, as every control's attributes go through it).
// A setter returns void, or bool where false refuses the value (E_FAIL). With Attr::Raw the
// setter gets the text and the loading flag and gives the answer itself.
#pragma once

#include "platform/Platform.h"

#include "core/DuiObject.h"
#include "core/DuiValues.h"

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace Attr {

// What SetAttribute answers once an entry has taken the value; RefuseEmpty combines with the others.
enum Answer : unsigned {
    AnswerOne = 0,       // 1
    AnswerZero = 1,      // 0
    AnswerLoading = 2,   // 1 while loading from XML, 0 when code sets the attribute at run time
    RefuseEmpty = 4,     // an empty value answers E_FAIL and changes nothing
};

// A hot-key value: virtual-key codes, 0 meaning none.
struct HotKey {
    UINT key = 0;
    UINT modifier = 0;
};

// Value kinds. A kind names the setter's value type and reads the text into it; Read answering
// false refuses the value. Further kinds are structs of the same shape.
struct NumberKind {           // leading decimal integer as StrToIntW reads it, 0 without digits
    typedef int Value;
    static bool Read(const CString& text, int& value);
};
struct PositiveOrTrueKind {   // on for a number above 0 or the exact text "true"
    typedef bool Value;
    static bool Read(const CString& text, bool& value);
};
struct PositiveKind {         // on for a number above 0; "true" reads as 0
    typedef bool Value;
    static bool Read(const CString& text, bool& value);
};
struct NonZeroKind {          // on for any non-zero number; "true" reads as 0
    typedef bool Value;
    static bool Read(const CString& text, bool& value);
};
struct TrueTextKind {         // on only for the exact text "true"
    typedef bool Value;
    static bool Read(const CString& text, bool& value);
};
struct TextKind {             // the text as written
    typedef CString Value;
    static bool Read(const CString& text, CString& value);
};
struct StringRefKind {        // string references replaced from the skin's string table
    typedef CString Value;
    static bool Read(const CString& text, CString& value);
};
struct ColorKind {            // colour string, ParseColor with 0 for an empty text
    typedef DuiArgb Value;
    static bool Read(const CString& text, DuiArgb& value);
};
struct HexColorKind {         // six hexadecimal digits, opaque ARGB
    typedef DuiArgb Value;
    static bool Read(const CString& text, DuiArgb& value);
};
struct HexColorRefKind {      // six hexadecimal digits as a GDI colour
    typedef COLORREF Value;
    static bool Read(const CString& text, COLORREF& value);
};
struct HotKeyKind {           // hot-key text, ParseHotKey
    typedef HotKey Value;
    static bool Read(const CString& text, HotKey& value);
};
struct RawKind {};            // setter(owner, text, loading) -> HRESULT

inline constexpr NumberKind Number{};
inline constexpr PositiveOrTrueKind PositiveOrTrue{};
inline constexpr PositiveKind Positive{};
inline constexpr NonZeroKind NonZero{};
inline constexpr TrueTextKind TrueText{};
inline constexpr TextKind Text{};
inline constexpr StringRefKind StringRef{};
inline constexpr ColorKind Color{};
inline constexpr HexColorKind HexColor{};
inline constexpr HexColorRefKind HexColorRef{};
inline constexpr HotKeyKind HotKeyText{};
inline constexpr RawKind Raw{};

namespace detail {

// The class a setter works on and what it returns, from its first parameter (Owner&).
template <class F>
struct SetterTraits : SetterTraits<decltype(&F::operator())> {};
template <class C, class R, class O, class... A>
struct SetterTraits<R (C::*)(O&, A...) const> {
    typedef O Owner;
    typedef R Result;
};
template <class C, class R, class O, class... A>
struct SetterTraits<R (C::*)(O&, A...)> {
    typedef O Owner;
    typedef R Result;
};
template <class R, class O, class... A>
struct SetterTraits<R (*)(O&, A...)> {
    typedef O Owner;
    typedef R Result;
};

HRESULT Answered(unsigned answer, BOOL loading);

}  // namespace detail
}  // namespace Attr

class AttributeTable {
public:
    typedef std::function<HRESULT(CDuiObject& object, const CString& value, BOOL loading)> Applier;

    struct Entry {
        template <class Kind, class Setter>
        Entry(LPCWSTR attributeName, Kind kind, Setter setter, unsigned answer = Attr::AnswerOne);

        LPCWSTR name;
        int length;      // of name
        Applier apply;
    };

    // The root table (CDuiObject's).
    AttributeTable(std::initializer_list<Entry> entries);
    // A class's table over its base class's table; the base table must outlive it (both are
    // function-local statics).
    AttributeTable(const AttributeTable& base, std::initializer_list<Entry> entries);
    AttributeTable(const AttributeTable&) = delete;
    AttributeTable& operator=(const AttributeTable&) = delete;

    // The chain walk: base tables first, this table's entries only when they answered E_FAIL.
    HRESULT Apply(CDuiObject& object, const CString& name, const CString& value, BOOL loading) const;

private:
    const AttributeTable* base_;   // not owned
    std::vector<Entry> entries_;
};

template <class Kind, class Setter>
AttributeTable::Entry::Entry(LPCWSTR attributeName, Kind, Setter setter, unsigned answer)
    : name(attributeName), length(lstrlenW(attributeName)) {
    typedef typename Attr::detail::SetterTraits<Setter>::Owner Owner;
    typedef typename Attr::detail::SetterTraits<Setter>::Result Result;
    static_assert(std::is_base_of_v<CDuiObject, Owner>, "a setter's first parameter is the object");
    apply = [setter, answer](CDuiObject& object, const CString& text, BOOL loading) -> HRESULT {
        Owner& owner = static_cast<Owner&>(object);
        if constexpr (std::is_same_v<Kind, Attr::RawKind>) {
            return setter(owner, text, loading);
        } else {
            if ((answer & Attr::RefuseEmpty) != 0 && text.IsEmpty()) {
                return E_FAIL;
            }
            auto give = [&](const auto& value) -> HRESULT {
                if constexpr (std::is_same_v<Result, bool>) {
                    if (!setter(owner, value)) {
                        return E_FAIL;
                    }
                } else {
                    setter(owner, value);
                }
                return Attr::detail::Answered(answer, loading);
            };
            if constexpr (std::is_same_v<Kind, Attr::TextKind>) {
                return give(text);  // the text as written, without a copy
            } else {
                typename Kind::Value value{};
                return Kind::Read(text, value) ? give(value) : E_FAIL;
            }
        }
    };
}

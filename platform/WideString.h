// CString: the program's wide text, with the MFC string surface that GUI code is written against.
// Indexes and counts are in wide characters; Format/AppendFormat use Microsoft printf semantics.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) = default;
    CString(LPCWSTR text);  // null gives an empty text
    CString(LPCWSTR text, int count);
    CString(WCHAR ch, int repeat = 1);
    CString(LPCSTR text);  // narrow text in the system code page
    explicit CString(const std::wstring& text) : text_(text) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) = default;
    CString& operator=(LPCWSTR text);
    CString& operator=(WCHAR ch);
    CString& operator+=(const CString& text);
    CString& operator+=(LPCWSTR text);
    CString& operator+=(WCHAR ch);

    operator LPCWSTR() const { return text_.c_str(); }
    LPCWSTR GetString() const { return text_.c_str(); }
    const std::wstring& Str() const { return text_; }

    int GetLength() const { return int(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    WCHAR GetAt(int index) const { return text_.at(size_t(index)); }
    void SetAt(int index, WCHAR ch) { text_.at(size_t(index)) = ch; }
    WCHAR operator[](int index) const { return GetAt(index); }

    // Parts of the text; counts and positions are clamped to the text as MFC does.
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;
    CString SpanIncluding(LPCWSTR set) const;
    CString SpanExcluding(LPCWSTR set) const;
    CString Tokenize(LPCWSTR delimiters, int& start) const;  // start becomes -1 after the last token

    // Searching; -1 when not found.
    int Find(WCHAR ch, int start = 0) const;
    int Find(LPCWSTR sub, int start = 0) const;
    int ReverseFind(WCHAR ch) const;
    int FindOneOf(LPCWSTR set) const;

    // Changing; the counting ones return how many characters were replaced/removed, or the new length.
    int Replace(WCHAR from, WCHAR to);
    int Replace(LPCWSTR from, LPCWSTR to);
    int Remove(WCHAR ch);
    int Insert(int index, WCHAR ch);
    int Insert(int index, LPCWSTR text);
    int Delete(int index, int count = 1);
    CString& MakeLower();
    CString& MakeUpper();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(WCHAR ch);
    CString& Trim(LPCWSTR set);
    CString& TrimLeft();
    CString& TrimLeft(WCHAR ch);
    CString& TrimLeft(LPCWSTR set);
    CString& TrimRight();
    CString& TrimRight(WCHAR ch);
    CString& TrimRight(LPCWSTR set);

    int Compare(LPCWSTR other) const;
    int CompareNoCase(LPCWSTR other) const;

    // printf formatting: %s takes a wide string, %S a narrow one. Pass CString arguments as
    // (LPCWSTR) or GetString(): a class object cannot travel through "...".
    void Format(LPCWSTR format, ...);
    void AppendFormat(LPCWSTR format, ...);
    void FormatV(LPCWSTR format, va_list args);

    // Direct writing into the text. After writing, ReleaseBuffer cuts the text at the given length
    // or, with -1, at the first terminator.
    LPWSTR GetBuffer(int minLength = 0);
    LPWSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    CString& TrimSet(LPCWSTR set, bool left, bool right);

    std::wstring text_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCWSTR b);
CString operator+(LPCWSTR a, const CString& b);
CString operator+(const CString& a, WCHAR b);
CString operator+(WCHAR a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCWSTR b);
bool operator==(LPCWSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCWSTR b);
bool operator!=(LPCWSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator>=(const CString& a, const CString& b);

// CString as a key of unordered maps.
namespace std {
template <>
struct hash<CString> {
    size_t operator()(const CString& s) const { return hash<wstring>()(s.Str()); }
};
}  // namespace std

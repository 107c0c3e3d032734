// CString: the program's wide text (see WideString.h).
#include "platform/WideString.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "platform/WideFormat.h"

namespace {

// A position or count clamped into [0, limit].
size_t Clamp(int value, size_t limit) {
    // Clamp(7, 5) gives 5 and Clamp(-2, 5) gives 0, so callers may pass any int as a position or
    // count.
    if (value < 0) return 0;
    return std::min(size_t(value), limit);
}

// A null set matches nothing, and so does the character 0; without that check, wcschr would find
// the set's own terminator.
bool InSet(WCHAR ch, LPCWSTR set) {
    return set && ch && wcschr(set, ch);
}

}  // namespace

CString::CString(LPCWSTR text) {
    if (text) text_ = text;
}

CString::CString(LPCWSTR text, int count) {
    if (text && count > 0) text_.assign(text, size_t(count));
}

CString::CString(WCHAR ch, int repeat) {
    if (repeat > 0) text_.assign(size_t(repeat), ch);
}

CString::CString(LPCSTR text) {
    if (!text || !*text) return;
    // The first call only measures, counting the terminator. A result of 0 (conversion failed) or
    // 1 (empty text) leaves the string empty.
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1) return;
    text_.resize(size_t(n));
    MultiByteToWideChar(CP_ACP, 0, text, -1, &text_[0], n);
    // The conversion writes the terminator into the last slot, and this cut drops it again.
    text_.resize(size_t(n - 1));
}

CString& CString::operator=(LPCWSTR text) {
    if (text)
        text_ = text;
    else
        text_.clear();
    return *this;
}

CString& CString::operator=(WCHAR ch) {
    text_.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& text) {
    text_ += text.text_;
    return *this;
}

CString& CString::operator+=(LPCWSTR text) {
    if (text) text_ += text;
    return *this;
}

CString& CString::operator+=(WCHAR ch) {
    text_ += ch;
    return *this;
}

CString CString::Left(int count) const {
    return CString(text_.substr(0, Clamp(count, text_.size())));
}

CString CString::Mid(int first) const {
    return CString(text_.substr(Clamp(first, text_.size())));
}

CString CString::Mid(int first, int count) const {
    size_t from = Clamp(first, text_.size());
    // The count is clamped to what remains after the start: Mid(1, 10) on "abcd" starts at 1,
    // clamps the count to 3 and gives "bcd".
    return CString(text_.substr(from, Clamp(count, text_.size() - from)));
}

CString CString::Right(int count) const {
    // Right(2) on "abcd" gives n = 2 and takes the text from position 2, which is "cd". A count
    // past the length gives the whole text.
    size_t n = Clamp(count, text_.size());
    return CString(text_.substr(text_.size() - n));
}

CString CString::SpanIncluding(LPCWSTR set) const {
    size_t n = 0;
    while (n < text_.size() && InSet(text_[n], set))
        ++n;
    return Left(int(n));
}

CString CString::SpanExcluding(LPCWSTR set) const {
    size_t n = 0;
    while (n < text_.size() && !InSet(text_[n], set))
        ++n;
    return Left(int(n));
}

// Skips leading delimiters, takes characters up to the next delimiter, and moves start just past
// that delimiter. For "a,,b" with ",", start 0 gives "a" and start 2, then "b" and start 5, then
// an empty text and start -1.
CString CString::Tokenize(LPCWSTR delimiters, int& start) const {
    if (start < 0) return CString();
    size_t from = size_t(start);
    while (from < text_.size() && InSet(text_[from], delimiters))
        ++from;
    if (from >= text_.size()) {
        start = -1;
        return CString();
    }
    size_t end = from;
    while (end < text_.size() && !InSet(text_[end], delimiters))
        ++end;
    start = int(end + 1);
    return CString(text_.substr(from, end - from));
}

int CString::Find(WCHAR ch, int start) const {
    // Unlike Find(LPCWSTR), a start equal to the length answers -1 here; the text form accepts
    // that start, where an empty sub is found.
    if (start < 0 || size_t(start) >= text_.size()) return -1;
    size_t at = text_.find(ch, size_t(start));
    return at == std::wstring::npos ? -1 : int(at);
}

int CString::Find(LPCWSTR sub, int start) const {
    if (!sub || start < 0 || size_t(start) > text_.size()) return -1;
    size_t at = text_.find(sub, size_t(start));
    return at == std::wstring::npos ? -1 : int(at);
}

int CString::ReverseFind(WCHAR ch) const {
    size_t at = text_.rfind(ch);
    return at == std::wstring::npos ? -1 : int(at);
}

int CString::FindOneOf(LPCWSTR set) const {
    if (!set || !*set) return -1;
    size_t at = text_.find_first_of(set);
    return at == std::wstring::npos ? -1 : int(at);
}

int CString::Replace(WCHAR from, WCHAR to) {
    int count = 0;
    for (WCHAR& ch : text_) {
        if (ch == from) {
            ch = to;
            ++count;
        }
    }
    return count;
}

int CString::Replace(LPCWSTR from, LPCWSTR to) {
    if (!from || !*from) return 0;
    std::wstring with = to ? to : L"";
    size_t length = wcslen(from);
    int count = 0;
    // The next search starts after the inserted text, so a replacement that contains from is not
    // replaced again. Replacing "a" with "aa" in "aa" gives "aaaa" and a count of 2.
    for (size_t at = text_.find(from); at != std::wstring::npos; at = text_.find(from, at + with.size())) {
        text_.replace(at, length, with);
        ++count;
    }
    return count;
}

int CString::Remove(WCHAR ch) {
    size_t before = text_.size();
    // Erase-remove keeps the order of the other characters; the count is how much shorter the text
    // became.
    text_.erase(std::remove(text_.begin(), text_.end(), ch), text_.end());
    return int(before - text_.size());
}

int CString::Insert(int index, WCHAR ch) {
    // An index past the end appends, and a negative index inserts at the front.
    text_.insert(Clamp(index, text_.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, LPCWSTR text) {
    if (text) text_.insert(Clamp(index, text_.size()), text);
    return GetLength();
}

int CString::Delete(int index, int count) {
    size_t from = Clamp(index, text_.size());
    // Delete(2, 10) on "abcd" clamps the count to 2 and leaves "ab".
    text_.erase(from, Clamp(count, text_.size() - from));
    return GetLength();
}

CString& CString::MakeLower() {
    // Cases change in place with the system's mapping; an empty text needs no call.
    if (!text_.empty()) CharLowerBuffW(&text_[0], DWORD(text_.size()));
    return *this;
}

CString& CString::MakeUpper() {
    if (!text_.empty()) CharUpperBuffW(&text_[0], DWORD(text_.size()));
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(text_.begin(), text_.end());
    return *this;
}

CString& CString::TrimSet(LPCWSTR set, bool left, bool right) {
    // A null set means white space.
    auto trimmed = [set](WCHAR ch) { return set ? InSet(ch, set) : iswspace(ch) != 0; };
    // The right end is trimmed first, and the left scan stops at that end. A text made only of
    // trimmed characters becomes empty, and "  ab " becomes "ab".
    size_t end = text_.size();
    if (right) {
        while (end > 0 && trimmed(text_[end - 1]))
            --end;
    }
    size_t begin = 0;
    if (left) {
        while (begin < end && trimmed(text_[begin]))
            ++begin;
    }
    text_ = text_.substr(begin, end - begin);
    return *this;
}

CString& CString::Trim() {
    return TrimSet(nullptr, true, true);
}
CString& CString::TrimLeft() {
    return TrimSet(nullptr, true, false);
}
CString& CString::TrimRight() {
    return TrimSet(nullptr, false, true);
}
CString& CString::Trim(LPCWSTR set) {
    // A null set becomes the empty set, so nothing is trimmed; only the forms without an argument
    // pass null, which trims white space.
    return TrimSet(set ? set : L"", true, true);
}
CString& CString::TrimLeft(LPCWSTR set) {
    return TrimSet(set ? set : L"", true, false);
}
CString& CString::TrimRight(LPCWSTR set) {
    return TrimSet(set ? set : L"", false, true);
}

CString& CString::Trim(WCHAR ch) {
    // A one-character set with its terminator. The character 0 gives an empty set, which trims
    // nothing.
    WCHAR set[2] = {ch, 0};
    return Trim(set);
}

CString& CString::TrimLeft(WCHAR ch) {
    WCHAR set[2] = {ch, 0};
    return TrimLeft(set);
}

CString& CString::TrimRight(WCHAR ch) {
    WCHAR set[2] = {ch, 0};
    return TrimRight(set);
}

int CString::Compare(LPCWSTR other) const {
    // A null other compares as empty. wcscmp stops at the first 0 on both sides, so characters
    // after an embedded 0 do not count.
    return wcscmp(text_.c_str(), other ? other : L"");
}

int CString::CompareNoCase(LPCWSTR other) const {
    // _wcsicmp folds case by the C run-time's locale.
    return _wcsicmp(text_.c_str(), other ? other : L"");
}

void CString::Format(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    // A null format appends nothing, because FormatWideV then answers an empty text.
    text_ += FormatWideV(format, args);
    va_end(args);
}

void CString::FormatV(LPCWSTR format, va_list args) {
    text_ = FormatWideV(format, args);
}

LPWSTR CString::GetBuffer(int minLength) {
    // The new room is zero-filled, with one character more for the terminator the caller may write.
    if (minLength > 0 && size_t(minLength) > text_.size()) text_.resize(size_t(minLength) + 1);
    return &text_[0];
}

LPWSTR CString::GetBufferSetLength(int length) {
    // A negative length gives an empty text.
    text_.resize(Clamp(length, size_t(INT_MAX)));
    return &text_[0];
}

void CString::ReleaseBuffer(int newLength) {
    // With -1 the text is cut at its first 0, searched only within its current size. A larger
    // newLength is clamped, so ReleaseBuffer never grows the text.
    if (newLength < 0) newLength = int(wcsnlen(text_.c_str(), text_.size()));
    text_.resize(Clamp(newLength, text_.size()));
}

CString operator+(const CString& a, const CString& b) {
    // Copies the left operand and appends the right one, so neither operand changes.
    return CString(a) += b;
}
CString operator+(const CString& a, LPCWSTR b) {
    return CString(a) += b;
}
CString operator+(LPCWSTR a, const CString& b) {
    return CString(a) += b;
}
CString operator+(const CString& a, WCHAR b) {
    return CString(a) += b;
}
CString operator+(WCHAR a, const CString& b) {
    return CString(a) += b;
}

bool operator==(const CString& a, const CString& b) {
    // Compares every character, embedded zeros included, whereas the LPCWSTR forms go through
    // Compare and stop at the first 0.
    return a.Str() == b.Str();
}
bool operator==(const CString& a, LPCWSTR b) {
    return a.Compare(b) == 0;
}
bool operator==(LPCWSTR a, const CString& b) {
    return b.Compare(a) == 0;
}
bool operator!=(const CString& a, const CString& b) {
    return !(a == b);
}
bool operator!=(const CString& a, LPCWSTR b) {
    return !(a == b);
}
bool operator!=(LPCWSTR a, const CString& b) {
    return !(a == b);
}
bool operator<(const CString& a, const CString& b) {
    // Orders by wide character values, not by locale.
    return a.Str() < b.Str();
}
bool operator>(const CString& a, const CString& b) {
    return b < a;
}
bool operator<=(const CString& a, const CString& b) {
    return !(b < a);
}
bool operator>=(const CString& a, const CString& b) {
    return !(a < b);
}

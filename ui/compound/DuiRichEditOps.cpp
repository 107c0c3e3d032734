// The rich edit's operations: each a thin call into the text services (selection, text, formats,
// undo, lines, positions, scrolling, zoom, notifications and streams).
#include "compound/DuiRichEdit.h"

#include "compound/TxtWinHost.h"

#include <vector>

namespace {

const int kMostZoom = 64;
const UINT kUnicodeCodePage = 1200;

template <class T>
LPARAM AddressOf(T& value) {
    return reinterpret_cast<LPARAM>(&value);
}

// A text of up to `capacity` characters that a message writes into a buffer and counts.
class TextBuffer {
public:
    // Holds one more character than the capacity so the text services always have room for a
    // closing null. A negative capacity is treated as 0, which leaves a buffer of one null
    // character.
    explicit TextBuffer(LONG capacity) : chars_(size_t(capacity > 0 ? capacity : 0) + 1, L'\0') {}
    LPWSTR Data() { return chars_.data(); }
    LONG Capacity() const { return LONG(chars_.size()) - 1; }
    // The text written, cut at the count the message answered (within the buffer).
    CString Take(LRESULT count) const {
        // Keeps the count within 0 to Capacity(), so an error answer or an oversized count never
        // reads past the text written. For example, with a capacity of 10, an answer of 12 keeps
        // 10 characters and an answer of -1 keeps none.
        LONG length = count < 0 ? 0 : (count > Capacity() ? Capacity() : LONG(count));
        return CString(chars_.data(), length);
    }

private:
    std::vector<WCHAR> chars_;
};

}  // namespace

// Sends one message and returns only the message's own answer; the HRESULT of the send is dropped.
// The answer starts at 0, so callers read 0 when nothing writes it.
LRESULT CDuiRichEdit::Ask(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    SendToTextServices(msg, wParam, lParam, &result);
    return result;
}

// ---- text and selection ----

int CDuiRichEdit::GetTextLength(DWORD flags) {
    // Code page 1200 is UTF-16, so the count is in wide characters and matches the buffers that
    // GetText and GetTextRange allocate.
    GETTEXTLENGTHEX ask = {flags, kUnicodeCodePage};
    return int(Ask(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&ask)));
}

BOOL CDuiRichEdit::GetModify() {
    return Ask(EM_GETMODIFY) != 0;
}

void CDuiRichEdit::SetModify(BOOL modified) {
    Ask(EM_SETMODIFY, modified);
}

void CDuiRichEdit::GetSel(CHARRANGE& range) {
    // Cleared first so a send that writes nothing leaves an empty range at 0, not stack garbage.
    range = CHARRANGE{0, 0};
    Ask(EM_EXGETSEL, 0, AddressOf(range));
}

void CDuiRichEdit::GetSel(LONG& start, LONG& end) {
    CHARRANGE range;
    GetSel(range);
    start = range.cpMin;
    end = range.cpMax;
}

int CDuiRichEdit::SetSel(CHARRANGE& range) {
    return int(Ask(EM_EXSETSEL, 0, AddressOf(range)));
}

int CDuiRichEdit::SetSel(LONG start, LONG end) {
    CHARRANGE range = {start, end};
    return SetSel(range);
}

void CDuiRichEdit::ReplaceSel(LPCWSTR text, BOOL canUndo) {
    Ask(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
}

void CDuiRichEdit::SetSelAll() {
    // A range of 0 to -1 selects the whole text.
    SetSel(0, -1);
}

void CDuiRichEdit::SetSelNone() {
    // A start of -1 removes the selection rather than selecting anything.
    SetSel(-1, 0);
}

WORD CDuiRichEdit::GetSelectionType() {
    return WORD(Ask(EM_SELECTIONTYPE));
}

void CDuiRichEdit::HideSelection(BOOL hide, BOOL changeStyle) {
    Ask(EM_HIDESELECTION, hide, changeStyle);
}

int CDuiRichEdit::InsertText(LONG position, LPCWSTR text, BOOL canUndo) {
    // An empty range at the position places the caret there, so ReplaceSel inserts rather than
    // overwrites. The result is whatever EM_EXSETSEL answered.
    int at = SetSel(position, position);
    ReplaceSel(text, canUndo);
    return at;
}

int CDuiRichEdit::AppendText(LPCWSTR text, BOOL canUndo) {
    int at = SetSel(-1, -1);
    ReplaceSel(text, canUndo);
    return at;
}

void CDuiRichEdit::SetText(const CString& text) {
    // title_ is stored even without a host; the text services get the text only when a host
    // exists. The replacement is passed with canUndo FALSE, so it cannot be undone.
    title_ = text;
    if (host_ != nullptr) {
        SetSelAll();
        ReplaceSel(text, FALSE);
    }
}

CString CDuiRichEdit::GetText() {
    int length = GetTextLength();
    if (length <= 0) {
        return CString();
    }
    TextBuffer text(length);
    GETTEXTEX ask = {};
    // The size in bytes includes the terminator. For example, 5 characters give (5 + 1) * 2 = 12
    // bytes, which matches the buffer's capacity plus its null.
    ask.cb = DWORD(length + 1) * sizeof(WCHAR);
    ask.flags = GT_DEFAULT;
    ask.codepage = kUnicodeCodePage;
    return text.Take(Ask(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&ask), reinterpret_cast<LPARAM>(text.Data())));
}

// An end of -1 (or past the text) reads to the end of the text.
CString CDuiRichEdit::GetTextRange(LONG start, LONG end) {
    // For example, with a text of 10 characters, start 3 and end -1 become the range 3 to 10 and a
    // 7-character buffer. A start of -1, or a start at or after the end, gives an empty string
    // without a send.
    LONG length = GetTextLength();
    if (end < 0 || end > length) {
        end = length;
    }
    if (start < 0 || start >= end) {
        return CString();
    }
    TextBuffer text(end - start);
    TEXTRANGEW range = {{start, end}, text.Data()};
    return text.Take(Ask(EM_GETTEXTRANGE, 0, AddressOf(range)));
}

// The buffer's first word tells the text services how many characters it holds.
CString CDuiRichEdit::GetLine(int line, int maxLength) {
    // EM_GETLINE keeps the size in a single WORD, so a maxLength above 65535 is stored as 65535.
    // The answer is the count of characters copied; the line is not null-terminated, so Take cuts
    // the text at that count.
    if (maxLength <= 0) {
        return CString();
    }
    TextBuffer text(maxLength);
    *reinterpret_cast<WORD*>(text.Data()) = WORD(maxLength > 0xFFFF ? 0xFFFF : maxLength);
    return text.Take(Ask(EM_GETLINE, WPARAM(line), reinterpret_cast<LPARAM>(text.Data())));
}

CString CDuiRichEdit::GetSelText() {
    CHARRANGE range;
    GetSel(range);
    if (range.cpMax <= range.cpMin) {
        return CString();
    }
    // The buffer is sized to the selection length read just before, so the selected text fits
    // without truncation.
    TextBuffer text(range.cpMax - range.cpMin);
    return text.Take(Ask(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(text.Data())));
}

// ---- view and notifications ----

BOOL CDuiRichEdit::GetZoom(int& numerator, int& denominator) {
    // Both outputs are cleared first, so a failed call reports 0/0.
    numerator = denominator = 0;
    return Ask(EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator), AddressOf(denominator)) != 0;
}

BOOL CDuiRichEdit::SetZoom(int numerator, int denominator) {
    // Values above 64 are refused before any send. Values that are zero or negative are not
    // checked here and are left to the text services.
    if (numerator > kMostZoom || denominator > kMostZoom) {
        return FALSE;
    }
    return Ask(EM_SETZOOM, WPARAM(numerator), LPARAM(denominator)) != 0;
}

BOOL CDuiRichEdit::SetZoomOff() {
    // A ratio of 0/0 turns zooming off.
    return Ask(EM_SETZOOM, 0, 0) != 0;
}

BOOL CDuiRichEdit::GetAutoURLDetect() {
    return Ask(EM_GETAUTOURLDETECT) != 0;
}

// The text services answer 0 when they took the setting.
BOOL CDuiRichEdit::SetAutoURLDetect(BOOL on) {
    // Starts at E_FAIL so that a send which does not write an answer reads as failure, not as the
    // 0 that means success.
    LRESULT result = E_FAIL;
    return SendToTextServices(EM_AUTOURLDETECT, on, 0, &result) == S_OK && result == 0;
}

DWORD CDuiRichEdit::GetEventMask() {
    return DWORD(Ask(EM_GETEVENTMASK));
}

DWORD CDuiRichEdit::SetEventMask(DWORD mask) {
    return DWORD(Ask(EM_SETEVENTMASK, 0, LPARAM(mask)));
}

// Asks for link and dropped-file notifications only; TRUE when none were asked for before.
BOOL CDuiRichEdit::SetLinkAndDropEvents() {
    if (host_ == nullptr) {
        return FALSE;
    }
    // The new mask replaces whatever mask was set before. EM_SETEVENTMASK answers with the old
    // mask, so the result is TRUE only when the old mask was 0.
    return SetEventMask(ENM_LINK | ENM_DROPFILES) == 0;
}

// ---- formats ----

DWORD CDuiRichEdit::GetDefaultCharFormat(CHARFORMAT2W& format) {
    // The text services read cbSize to know which structure layout they were given, so it is set
    // on every call.
    format.cbSize = sizeof(format);
    return DWORD(Ask(EM_GETCHARFORMAT, SCF_DEFAULT, AddressOf(format)));
}

BOOL CDuiRichEdit::SetDefaultCharFormat(CHARFORMAT2W& format) {
    format.cbSize = sizeof(format);
    // Nothing is kept when the set fails. On success the format is read back through the selection
    // and handed to the host, so the host holds what the services actually applied.
    if (Ask(EM_SETCHARFORMAT, SCF_DEFAULT, AddressOf(format)) == 0) {
        return FALSE;
    }
    CHARFORMAT2W kept = {};
    kept.cbSize = sizeof(kept);
    Ask(EM_GETCHARFORMAT, SCF_SELECTION, AddressOf(kept));
    host_->KeepCharFormat(kept);
    return TRUE;
}

DWORD CDuiRichEdit::GetSelectionCharFormat(CHARFORMAT2W& format) {
    format.cbSize = sizeof(format);
    return DWORD(Ask(EM_GETCHARFORMAT, SCF_SELECTION, AddressOf(format)));
}

BOOL CDuiRichEdit::SetSelectionCharFormat(CHARFORMAT2W& format) {
    format.cbSize = sizeof(format);
    return Ask(EM_SETCHARFORMAT, SCF_SELECTION, AddressOf(format)) != 0;
}

BOOL CDuiRichEdit::SetWordCharFormat(CHARFORMAT2W& format) {
    format.cbSize = sizeof(format);
    // SCF_WORD widens the change to the whole word at the selection, or to the word at the caret
    // when nothing is selected.
    return Ask(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, AddressOf(format)) != 0;
}

DWORD CDuiRichEdit::GetParaFormat(PARAFORMAT2& format) {
    format.cbSize = sizeof(format);
    return DWORD(Ask(EM_GETPARAFORMAT, 0, AddressOf(format)));
}

BOOL CDuiRichEdit::SetParaFormat(PARAFORMAT2& format) {
    format.cbSize = sizeof(format);
    if (Ask(EM_SETPARAFORMAT, 0, AddressOf(format)) == 0) {
        return FALSE;
    }
    // Unlike SetDefaultCharFormat, the host keeps the structure as passed in, without reading it
    // back. A failed set keeps nothing.
    host_->KeepParaFormat(format);
    return TRUE;
}

// ---- editing and the undo buffer ----

BOOL CDuiRichEdit::Undo() {
    return Ask(EM_UNDO) != 0;
}

BOOL CDuiRichEdit::Redo() {
    return Ask(EM_REDO) != 0;
}

void CDuiRichEdit::Clear() {
    Ask(WM_CLEAR);
}

void CDuiRichEdit::Copy() {
    Ask(WM_COPY);
}

void CDuiRichEdit::Cut() {
    Ask(WM_CUT);
}

void CDuiRichEdit::Paste() {
    Ask(WM_PASTE);
}

void CDuiRichEdit::EmptyUndoBuffer() {
    Ask(EM_EMPTYUNDOBUFFER);
}

void CDuiRichEdit::SetUndoLimit(UINT limit) {
    Ask(EM_SETUNDOLIMIT, limit);
}

// ---- lines and positions ----

int CDuiRichEdit::GetLineCount() {
    return int(Ask(EM_GETLINECOUNT));
}

int CDuiRichEdit::LineIndex(int line) {
    return int(Ask(EM_LINEINDEX, WPARAM(line)));
}

int CDuiRichEdit::LineLength(int charIndex) {
    // Takes a character index, not a line number, and answers the length of the line that contains
    // that index.
    return int(Ask(EM_LINELENGTH, WPARAM(charIndex)));
}

int CDuiRichEdit::LineFromChar(LONG charIndex) {
    return int(Ask(EM_EXLINEFROMCHAR, 0, LPARAM(charIndex)));
}

// The point is written where wParam points; the character index goes in lParam.
CPoint CDuiRichEdit::PosFromChar(UINT charIndex) {
    POINTL point = {0, 0};
    Ask(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), LPARAM(charIndex));
    return CPoint(point.x, point.y);
}

int CDuiRichEdit::CharFromPos(CPoint point) {
    POINTL at = {point.x, point.y};
    // For a rich edit, lParam points to a POINTL rather than carrying packed coordinates.
    return int(Ask(EM_CHARFROMPOS, 0, AddressOf(at)));
}

// ---- scrolling ----

BOOL CDuiRichEdit::LineScroll(int lines, int chars) {
    // The message takes the horizontal count in wParam and the vertical count in lParam, which is
    // the reverse of this method's parameter order.
    return Ask(EM_LINESCROLL, WPARAM(chars), LPARAM(lines)) != 0;
}

void CDuiRichEdit::ScrollCaret() {
    Ask(EM_SCROLLCARET);
}

void CDuiRichEdit::LineUp() {
    Ask(WM_VSCROLL, SB_LINEUP);
}

void CDuiRichEdit::LineDown() {
    Ask(WM_VSCROLL, SB_LINEDOWN);
}

void CDuiRichEdit::PageUp() {
    Ask(WM_VSCROLL, SB_PAGEUP);
}

void CDuiRichEdit::PageDown() {
    Ask(WM_VSCROLL, SB_PAGEDOWN);
}

void CDuiRichEdit::HomeUp() {
    Ask(WM_VSCROLL, SB_TOP);
}

void CDuiRichEdit::EndDown() {
    Ask(WM_VSCROLL, SB_BOTTOM);
}

void CDuiRichEdit::LineLeft() {
    Ask(WM_HSCROLL, SB_LINELEFT);
}

void CDuiRichEdit::LineRight() {
    Ask(WM_HSCROLL, SB_LINERIGHT);
}

void CDuiRichEdit::PageLeft() {
    Ask(WM_HSCROLL, SB_PAGELEFT);
}

void CDuiRichEdit::PageRight() {
    Ask(WM_HSCROLL, SB_PAGERIGHT);
}

void CDuiRichEdit::HomeLeft() {
    Ask(WM_HSCROLL, SB_LEFT);
}

void CDuiRichEdit::EndRight() {
    Ask(WM_HSCROLL, SB_RIGHT);
}

// ---- streams and dropping ----

LONG CDuiRichEdit::StreamIn(int format, EDITSTREAM& stream) {
    // The answer is the count of characters read. The format holds SF_ flags, and the stream's
    // callback is called during the send.
    return LONG(Ask(EM_STREAMIN, WPARAM(format), AddressOf(stream)));
}

LONG CDuiRichEdit::StreamOut(int format, EDITSTREAM& stream) {
    return LONG(Ask(EM_STREAMOUT, WPARAM(format), AddressOf(stream)));
}

IDropTarget* CDuiRichEdit::GetDropTarget() {
    IDropTarget* target = nullptr;
    // Returns null when there is no host or when the text services report failure; otherwise it
    // returns the target the text services gave.
    if (host_ == nullptr || FAILED(host_->GetTextServices()->TxGetDropTarget(&target))) {
        return nullptr;
    }
    return target;
}

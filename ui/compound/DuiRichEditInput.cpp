// The rich edit's input: the mouse on its frame and small image (as an edit box), the focus,
// keys turned into characters by the keyboard layout, characters and input-method text routed
// from the owner window, and the text services' notifications sent on as WM_NOTIFY.
#include "compound/DuiRichEdit.h"

#include "compound/TxtWinHost.h"
#include "core/DuiSystem.h"

#include <imm.h>

namespace {

const WORD kChineseSimplified = 2052;
// The most characters one key types (a layout's ligature, or a dead key's accent and the key's
// own character); what a layout gives beyond it is dropped.
const int kMostCharactersOfAKey = 8;

BOOL IsFunctionKey(UINT key) {
    return key >= VK_F1 && key <= VK_F16;
}

BOOL KeyDown(int key) {
    return GetKeyState(key) < 0;
}

// Alt without Ctrl makes a shortcut.
BOOL AltShortcut() {
    return KeyDown(VK_MENU) && !KeyDown(VK_CONTROL);
}

// Ctrl and Alt together: how AltGr reaches the program, and a Ctrl+Alt shortcut, for which the
// layout gives no character.
BOOL AltGrDown() {
    return KeyDown(VK_MENU) && KeyDown(VK_CONTROL);
}

BOOL IsControlCode(WCHAR c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

BOOL HasPrintable(const WCHAR* typed, int count) {
    for (int i = 0; i < count; ++i) {
        if (!IsControlCode(typed[i])) {
            return TRUE;
        }
    }
    return FALSE;
}

int SystemKeyTranslator(UINT key, UINT scan, const BYTE* state, LPWSTR out, int size, HKL layout) {
    return ToUnicodeEx(key, scan, state, out, size, 0, layout);
}

CDuiRichEdit::KeyTranslator g_translateKey = &SystemKeyTranslator;

}  // namespace

// ---- states and mouse: the edit box's, without a native window ----

BOOL CDuiRichEdit::RepaintIfChanged(const EditStates& before) {
    if (!states_.LooksDiffer(before)) {
        return FALSE;
    }
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CDuiRichEdit::ReportPart(int part, int phase) {
    SendMessageToParent(MSG_SUBPART_CLICK, WPARAM(part), LPARAM(phase));
    return !IsRemoved();
}

BOOL CDuiRichEdit::OnSmallImage(CPoint point) const {
    return GetSmallImageRect().PtInRect(point);
}

EditStates::Spot CDuiRichEdit::SpotOf(CPoint point) const {
    return EditStates::Spot{rect_.PtInRect(point), OnSmallImage(point), smallImage_.HasStateFrames()};
}

BOOL CDuiRichEdit::HoverStateChanged(CPoint point) {
    return states_.HoverChanged(OnSmallImage(point));
}

BOOL CDuiRichEdit::OnControlMouseMove(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    EditStates before = states_;
    states_.Move(SpotOf(point));
    return RepaintIfChanged(before);
}

// Where the edit box shows its edit window for typing, the text services take the keyboard
// focus, so that the caret shows where the text goes (the dialog makes a box it holds directly
// its focus control without telling it).
BOOL CDuiRichEdit::OnControlLButtonDown(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    EditStates before = states_;
    EditStates::Part part = states_.Press(SpotOf(point));
    if (part == EditStates::PART_TEXT && host_ != nullptr && !servicesFocused_) {
        FocusTextServices(TRUE);
    }
    if (part != EditStates::PART_NONE && !ReportPart(part, EditStates::PHASE_PRESSED)) {
        return TRUE;
    }
    return RepaintIfChanged(before);
}

BOOL CDuiRichEdit::OnControlLButtonUp(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    EditStates before = states_;
    EditStates::Part part = states_.Release(SpotOf(point));
    if (part != EditStates::PART_NONE && !ReportPart(part, EditStates::PHASE_RELEASED)) {
        return TRUE;
    }
    return RepaintIfChanged(before);
}

// ---- focus and disabling ----

BOOL CDuiRichEdit::SetControlFocus(BOOL focus) {
    CDuiPanel::SetControlFocus(focus);
    EditStates before = states_;
    states_.Focus(focus);
    if (host_ != nullptr) {
        FocusTextServices(focus);
    }
    if (!states_.LooksDiffer(before)) {
        return FALSE;
    }
    CControlBase::InvalidateRect(&rect_, TRUE);
    return TRUE;
}

void CDuiRichEdit::FocusTextServices(BOOL focus) {
    ITextServices* services = host_->GetTextServices();
    if (focus && FAILED(services->OnTxInPlaceActivate(nullptr))) {
        host_->SetInPlaceActive(FALSE);
    }
    servicesFocused_ = focus;
    LRESULT result = 0;
    services->TxSendMessage(focus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, &result);
}

void CDuiRichEdit::SetControlDisable(BOOL disable) {
    if (BOOL(disabled_) == disable) {
        return;
    }
    CDuiPanel::SetControlDisable(disable);
    states_.Disable(disable);
    CControlBase::InvalidateRect(&rect_, TRUE);
    if (host_ != nullptr) {
        host_->SetDisabled(disable);
    }
}

// ---- keys and characters ----

// With a Chinese input method on the thread, keys it works on are left to it; they come back as
// characters through the owner window.
BOOL CDuiRichEdit::IsImeKey(UINT key) const {
    HKL layout = GetKeyboardLayout(0);
    if (LOWORD(reinterpret_cast<UINT_PTR>(layout)) != kChineseSimplified || !ImmIsIME(layout) ||
        ImmGetDescriptionW(layout, nullptr, 0) == 0) {
        return FALSE;
    }
    return key >= 0x80 || IsFunctionKey(key);
}

CDuiRichEdit::KeyTranslator CDuiRichEdit::SetKeyTranslator(KeyTranslator translator) {
    KeyTranslator before = g_translateKey;
    g_translateKey = translator != nullptr ? translator : &SystemKeyTranslator;
    return before;
}

// The layout translates the key as the message loop's TranslateMessage would, and like it keeps
// a dead key for the next key: a key translated here must never be translated again.
int CDuiRichEdit::KeyCharacters(UINT key, WCHAR* typed, int size) {
    BYTE state[256] = {};
    if (!GetKeyboardState(state)) {
        return 0;
    }
    HKL layout = GetKeyboardLayout(0);
    UINT scan = MapVirtualKeyExW(key, MAPVK_VK_TO_VSC, layout);
    int count = g_translateKey(key, scan, state, typed, size, layout);
    if (count > size) {
        DuiSystem::WriteLog(LOG_LEVEL_INFO, L"Key 0x%02X types %d characters, %d kept", key, count, size);
        count = size;
    }
    return count;
}

// A handler the text services' notifications reach may remove the box meanwhile: it then types
// no more.
void CDuiRichEdit::TypeCharacters(const WCHAR* typed, int count) {
    for (int i = 0; i < count && !IsRemoved(); ++i) {
        if (!IsControlCode(typed[i])) {
            LRESULT result = 0;
            SendToTextServices(WM_CHAR, typed[i], 0, &result);
        }
    }
}

// The key goes to the text services; what it types on the thread's keyboard layout with the keys
// held now follows, every character of it (a dead key's accent before a key it does not combine
// with, both halves of a surrogate pair). AltGr only types its character: the text services never
// see it as the Ctrl shortcut it looks like (AltGr+A is no "select all"). A Ctrl shortcut (no
// character, or a control code) and Alt alone type nothing, nor do the keys that edit or move
// (below "0", other than the space). Function keys type nothing: F5 in particular, whose key
// code is the letter "t"'s, is never passed on as a character. A key that typed, or that the
// layout holds, is handled, so that the message loop does not translate it again.
BOOL CDuiRichEdit::OnControlKeyDown(UINT key, UINT repeat, UINT) {
    if (!IsFocusControl() || IsImeKey(key)) {
        return FALSE;
    }
    LRESULT result = 0;
    if (IsFunctionKey(key)) {
        SendToTextServices(WM_KEYDOWN, key, repeat, &result);
        return FALSE;
    }
    if (AltShortcut() || (key < '0' && key != VK_SPACE)) {
        SendToTextServices(WM_KEYDOWN, key, repeat, &result);
        return TRUE;
    }
    WCHAR typed[kMostCharactersOfAKey] = {};
    int count = KeyCharacters(key, typed, kMostCharactersOfAKey);
    BOOL altGrTypes = AltGrDown() && (count < 0 || HasPrintable(typed, count));
    if (!altGrTypes) {
        SendToTextServices(WM_KEYDOWN, key, repeat, &result);
    }
    if (count < 0) {
        return TRUE;   // a dead key, now held by the layout for the next key
    }
    if (count == 0) {
        return KeyDown(VK_CONTROL) || key < 0x80;   // the system may still make something of the others
    }
    TypeCharacters(typed, count);
    return TRUE;
}

BOOL CDuiRichEdit::OnControlWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (host_ == nullptr || (msg != WM_CHAR && msg != WM_IME_CHAR)) {
        return FALSE;
    }
    SendToTextServices(WM_CHAR, wParam, lParam, result);
    return TRUE;
}

HRESULT CDuiRichEdit::SendToTextServices(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (host_ == nullptr) {
        return S_FALSE;
    }
    LRESULT ignored = 0;
    if (result == nullptr) {
        result = &ignored;
    }
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
        if (!wantReturn_ || (GetKeyState(VK_CONTROL) < 0 && !wantCtrlReturn_)) {
            return S_OK;
        }
        return SendEnter(result);
    }
    return host_->GetTextServices()->TxSendMessage(msg, wParam, lParam, result);
}

// Enter as its character; text services that break lines on the key instead get the key when
// the character changed nothing.
HRESULT CDuiRichEdit::SendEnter(LRESULT* result) {
    ITextServices* services = host_->GetTextServices();
    int before = GetTextLength();
    HRESULT sent = services->TxSendMessage(WM_CHAR, VK_RETURN, 0, result);
    if (!host_->IsReadOnly() && GetTextLength() == before) {
        sent = services->TxSendMessage(WM_KEYDOWN, VK_RETURN, 0, result);
    }
    return sent;
}

// ---- notifications ----

// The text services' notifications that carry a header go to the owner window, the header filled
// in with that window and its control id; those without one, and the box's own resize and
// input-method ones, stay with the box.
void CDuiRichEdit::ForwardTextNotify(DWORD code, void* data) {
    BOOL listed = code >= EN_MSGFILTER && code <= EN_DRAGDROPDONE && code != EN_REQUESTRESIZE &&
                  code != EN_CORRECTTEXT && code != EN_IMECHANGE;
    HWND owner = GetOwnerHwnd();
    if (!listed || data == nullptr || owner == nullptr) {
        return;
    }
    UINT_PTR id = UINT_PTR(GetWindowLongPtrW(owner, GWLP_ID));
    NMHDR* header = static_cast<NMHDR*>(data);
    *header = {owner, id, code};
    ::SendMessageW(owner, WM_NOTIFY, id, reinterpret_cast<LPARAM>(header));
}

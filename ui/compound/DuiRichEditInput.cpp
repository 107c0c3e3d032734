// The rich edit's input: the mouse on its frame and small image (as an edit box), the focus,
// keys turned into characters by the keyboard layout, characters and input-method text routed
// from the owner window, and the text services' notifications sent on as WM_NOTIFY.
#include "compound/DuiRichEdit.h"

#include "compound/TxtWinHost.h"

#include <imm.h>

namespace {

const WORD kChineseSimplified = 2052;

BOOL IsFunctionKey(UINT key) {
    return key >= VK_F1 && key <= VK_F16;
}

BOOL ModifierDown() {
    return GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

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

// ToUnicodeEx translates the key as the message loop's TranslateMessage would, and like it keeps
// a dead key on the layout for the next key: a key translated here must never be translated again.
int CDuiRichEdit::KeyCharacter(UINT key, WCHAR& typed) {
    typed = 0;
    BYTE state[256] = {};
    if (!GetKeyboardState(state)) {
        return 0;
    }
    HKL layout = GetKeyboardLayout(0);
    UINT scan = MapVirtualKeyExW(key, MAPVK_VK_TO_VSC, layout);
    WCHAR out[4] = {};
    int count = ToUnicodeEx(key, scan, state, out, 4, 0, layout);
    if (count == 1) {
        typed = out[0];
    }
    return count;
}

// The key goes to the text services; the character it types on the thread's keyboard layout
// follows, except while Ctrl or Alt is down (shortcuts) and for the keys that edit or move
// (below "0", other than the space). Function keys type nothing: F5 in particular, whose key
// code is the letter "t"'s, is never passed on as a character.
BOOL CDuiRichEdit::OnControlKeyDown(UINT key, UINT repeat, UINT) {
    if (!IsFocusControl() || IsImeKey(key)) {
        return FALSE;
    }
    LRESULT result = 0;
    SendToTextServices(WM_KEYDOWN, key, repeat, &result);
    if (IsFunctionKey(key)) {
        return FALSE;
    }
    if (ModifierDown() || (key < '0' && key != VK_SPACE)) {
        return TRUE;
    }
    WCHAR typed = 0;
    int count = KeyCharacter(key, typed);
    if (count < 0) {
        return TRUE;   // a dead key, now held by the layout for the next key: handled
    }
    if (typed == 0) {
        return key < 0x80;   // the system may still make something of the others
    }
    SendToTextServices(WM_CHAR, typed, 0, &result);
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

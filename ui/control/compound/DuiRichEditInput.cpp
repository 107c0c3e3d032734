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

// ---- states and mouse ----

BOOL CDuiRichEdit::StatesChanged(int imageBefore, int editBefore) {
    if (imageBefore == imageState_ && editBefore == editState_) {
        return FALSE;
    }
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CDuiRichEdit::OnSmallImage(CPoint point) const {
    return smallImage_.image != nullptr && SmallImageRect().PtInRect(point);
}

BOOL CDuiRichEdit::HoverStateChanged(CPoint point) {
    if (imageState_ == 2) {
        return FALSE;
    }
    return OnSmallImage(point) != (imageState_ != 0);
}

// While the box has the focus its frame keeps the focused look.
BOOL CDuiRichEdit::OnControlMouseMove(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    int imageBefore = imageState_;
    int editBefore = editState_;
    if (rect_.PtInRect(point)) {
        editState_ = active_ ? 2 : 1;
        if (imageState_ != 2) {
            imageState_ = OnSmallImage(point) ? 1 : 0;
        }
    } else if (imageState_ != 2) {
        imageState_ = 0;
        editState_ = active_ ? 2 : 0;
    }
    return StatesChanged(imageBefore, editBefore);
}

BOOL CDuiRichEdit::OnControlLButtonDown(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    int imageBefore = imageState_;
    int editBefore = editState_;
    if (!rect_.PtInRect(point)) {
        imageState_ = editState_ = 0;
    } else if (OnSmallImage(point)) {
        if (smallImage_.button) {
            imageJustPressed_ = 1;
            imageState_ = 2;
            SendMessageToParent(MSG_SUBPART_CLICK, 1, 1);
        }
    } else {
        SetControlFocus(TRUE);
        SendMessageToParent(MSG_SUBPART_CLICK, 2, 1);
    }
    return StatesChanged(imageBefore, editBefore);
}

BOOL CDuiRichEdit::OnControlLButtonUp(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    int imageBefore = imageState_;
    int editBefore = editState_;
    if (rect_.PtInRect(point)) {
        editState_ = active_ ? 2 : 1;
        if (OnSmallImage(point) && smallImage_.button) {
            imageState_ = 1;
            SendMessageToParent(MSG_SUBPART_CLICK, 1, 2);
        } else if (!OnSmallImage(point)) {
            imageState_ = 0;
            SendMessageToParent(MSG_SUBPART_CLICK, 2, 2);
        }
    } else if (!active_) {
        imageState_ = editState_ = 0;
    }
    imageJustPressed_ = 0;
    return StatesChanged(imageBefore, editBefore);
}

// ---- focus and disabling ----

BOOL CDuiRichEdit::SetControlFocus(BOOL focus) {
    CDuiPanel::SetControlFocus(focus);
    int imageBefore = imageState_;
    int editBefore = editState_;
    BOOL wasActive = active_;
    active_ = focus ? 1 : 0;
    imageState_ = editState_ = focus ? 2 : 0;
    if (host_ != nullptr && wasActive != active_) {
        ActivateTextServices(focus);
    }
    if (imageBefore == imageState_ && editBefore == editState_) {
        return FALSE;
    }
    CControlBase::InvalidateRect(&rect_, TRUE);
    return TRUE;
}

void CDuiRichEdit::ActivateTextServices(BOOL focus) {
    ITextServices* services = host_->GetTextServices();
    if (focus && FAILED(services->OnTxInPlaceActivate(nullptr))) {
        host_->SetInPlaceActive(FALSE);
    }
    LRESULT result = 0;
    services->TxSendMessage(focus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, &result);
}

void CDuiRichEdit::SetControlDisable(BOOL disable) {
    if (BOOL(disabled_) == disable) {
        return;
    }
    CDuiPanel::SetControlDisable(disable);
    imageState_ = editState_ = disable ? 3 : (active_ ? 2 : 0);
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

WCHAR CDuiRichEdit::KeyCharacter(UINT key) {
    BYTE state[256] = {};
    if (!GetKeyboardState(state)) {
        return 0;
    }
    HKL layout = GetKeyboardLayout(0);
    UINT scan = MapVirtualKeyExW(key, MAPVK_VK_TO_VSC, layout);
    WCHAR typed[4] = {};
    int count = ToUnicodeEx(key, scan, state, typed, 4, 0, layout);
    return count == 1 ? typed[0] : 0;
}

// The key goes to the text services; the character it types on the thread's keyboard layout
// follows, except while Ctrl or Alt is down (shortcuts) and for the keys that edit or move
// (below "0", other than the space).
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
    WCHAR typed = KeyCharacter(key);
    if (typed == 0) {
        return key < 0x80;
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

// The text services' notifications that carry a header go to the owner window as they are; a
// text change, which carries none, goes with a header of its own.
void CDuiRichEdit::ForwardTextNotify(DWORD code, void* data) {
    HWND owner = GetOwnerHwnd();
    if (owner == nullptr) {
        return;
    }
    UINT_PTR id = UINT_PTR(GetWindowLongPtrW(owner, GWLP_ID));
    BOOL listed = code >= EN_MSGFILTER && code <= EN_DRAGDROPDONE && code != EN_REQUESTRESIZE &&
                  code != EN_CORRECTTEXT && code != EN_IMECHANGE;
    NMHDR own = {owner, id, code};
    NMHDR* header = nullptr;
    if (listed && data != nullptr) {
        header = static_cast<NMHDR*>(data);
        *header = own;
    } else if (code == EN_CHANGE) {
        header = &own;
    }
    if (header != nullptr) {
        ::SendMessageW(owner, WM_NOTIFY, id, reinterpret_cast<LPARAM>(header));
    }
}

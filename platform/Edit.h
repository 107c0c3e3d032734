// CEdit: a system edit window bound to its object, with the edit messages a text box sends by name.
#pragma once

#include "platform/Wnd.h"

class CEdit : public CWnd {
public:
    // An edit window of the given style (WS_CHILD and the ES_ styles) at rect in the parent's
    // client area, with the child id. FALSE when no window was made.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetSel(int start, int end) { SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end)); }
    void ScrollCaret() { SendMessage(EM_SCROLLCARET); }
    void SetPasswordChar(wchar_t ch) { SendMessage(EM_SETPASSWORDCHAR, WPARAM(ch)); }
    void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, WPARAM(max)); }
    UINT GetLimitText() { return UINT(SendMessage(EM_GETLIMITTEXT)); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(readOnly))); }
};

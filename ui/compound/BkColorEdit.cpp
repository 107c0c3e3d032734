// The coloured native edit window (see BkColorEdit.h).
#include "compound/BkColorEdit.h"

CBkColorEdit::CBkColorEdit(COLORREF colour) : colour_(colour) {
    brush_.CreateSolidBrush(colour_);
}

void CBkColorEdit::SetBkColor(COLORREF colour) {
    colour_ = colour;
    brush_.DeleteObject();
    brush_.CreateSolidBrush(colour_);
    if (IsWindow()) {
        Invalidate(TRUE);
    }
}

// An editable window asks with WM_CTLCOLOREDIT, a read-only or disabled one with WM_CTLCOLORSTATIC.
BOOL CBkColorEdit::OnChildNotify(UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
    if (msg != WM_CTLCOLOREDIT && msg != WM_CTLCOLORSTATIC) {
        return FALSE;
    }
    ::SetBkColor(reinterpret_cast<HDC>(wParam), colour_);
    *result = reinterpret_cast<LRESULT>(HBRUSH(brush_));
    return TRUE;
}

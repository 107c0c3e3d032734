// The native edit window of an edit box that has a background colour: the window paints its text
// on that colour, through the brush it answers to its parent's WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC
// while it is read-only or disabled).
#pragma once

#include "platform/Platform.h"

class CBkColorEdit : public CEdit {
public:
    explicit CBkColorEdit(COLORREF colour);

    // A new colour: the brush of the old one goes, one of the new one is made.
    void SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return colour_; }

protected:
    // CWnd:
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    COLORREF colour_;
    CBrush brush_;
};

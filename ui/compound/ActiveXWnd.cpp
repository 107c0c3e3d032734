// The host window of a windowed ActiveX control.
#include "compound/ActiveXWnd.h"

#include "compound/ActiveXCtrl.h"
#include "compound/DuiActiveX.h"

// The message is marked unhandled, so default processing still runs. A click activates the control
// in place only when its misc status allows UI activation and it is not already in-place active.
LRESULT CActiveXWnd::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    IOleObject* control = site_->GetOwner() != nullptr ? site_->GetOwner()->GetOleObject() : nullptr;
    if (control == nullptr) {
        return 0;
    }
    DWORD status = 0;
    control->GetMiscStatus(DVASPECT_CONTENT, &status);
    if ((status & OLEMISC_NOUIACTIVATE) == 0 && !site_->IsInPlaceActive()) {
        site_->DoVerb(OLEIVERB_INPLACEACTIVATE);
    }
    return 0;
}

// The site records the focus first; the control is UI-activated only when it is not already
// UI-active.
LRESULT CActiveXWnd::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    site_->SetFocused(TRUE);
    if (!site_->IsUIActive()) {
        site_->DoVerb(OLEIVERB_UIACTIVATE);
    }
    return 0;
}

LRESULT CActiveXWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    site_->SetFocused(FALSE);
    return 0;
}

// The control draws the whole window: no erase while it has a view object.
LRESULT CActiveXWnd::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (site_->GetViewObject() == nullptr) {
        handled = FALSE;
    }
    // A nonzero answer tells Windows the background is erased. Without a view object, the
    // unhandled flag lets the default erase run.
    return 1;
}

// Begin/EndPaint only validate the update region, so WM_PAINT stops repeating; the control paints
// itself.
LRESULT CActiveXWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT paint;
    ::BeginPaint(hwnd_, &paint);
    ::EndPaint(hwnd_, &paint);
    return 0;
}

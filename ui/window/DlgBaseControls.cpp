// The dialog's controls: building them from the skin, finding them, and carrying the window's
// mouse and key input and their toolkit messages to them. All of it on the dialog's thread.
#include "DlgBase.h"

#include "ControlBase.h"
#include "DuiSystem.h"

namespace {

BOOL IsBackgroundElement(CControlBase* control) {
    return control->IsClass(L"area") || control->IsClass(L"frame");
}

CControlBase* FindTopLevel(const std::vector<CControlBase*>& controls, const CString& name) {
    for (CControlBase* control : controls) {
        if (control->GetName() == name) {
            return control;
        }
    }
    return nullptr;
}

CControlBase* FindTopLevel(const std::vector<CControlBase*>& controls, UINT id) {
    for (CControlBase* control : controls) {
        if (control->GetID() == id) {
            return control;
        }
    }
    return nullptr;
}

BOOL Matches(CControlBase* control, const CString& name) { return control->GetName() == name; }
BOOL Matches(CControlBase* control, UINT id) { return control->GetID() == id; }
CControlBase* FindBelow(CControlBase* control, const CString& name) { return control->FindControl(name); }
CControlBase* FindBelow(CControlBase* control, UINT id) { return control->FindControlById(id); }

// Each control, then its descendants, in list order.
template <class Key>
CControlBase* FindInTrees(const std::vector<CControlBase*>& controls, const Key& key) {
    for (CControlBase* control : controls) {
        if (Matches(control, key)) {
            return control;
        }
        if (CControlBase* found = FindBelow(control, key)) {
            return found;
        }
    }
    return nullptr;
}

// The modifier code of a key: Alt, else Shift, with Ctrl added.
UINT KeyModifier() {
    UINT modifier = 0;
    if (GetKeyState(VK_MENU) < 0) {
        modifier = VK_MENU;
    } else if (GetKeyState(VK_SHIFT) < 0) {
        modifier = VK_SHIFT;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        modifier |= VK_CONTROL;
    }
    return modifier;
}

}  // namespace

// ---- building and finding ----

CControlBase* CDlgBase::CreateControl(const CString& tag) {
    return DuiSystem::CreateControl(tag, m_hWnd, this);
}

void CDlgBase::BuildControls(DuiXmlNode parent, std::vector<CControlBase*>& controls,
                             std::vector<CControlBase*>& background) {
    if (!parent.IsValid()) {
        return;
    }
    for (DuiXmlNode element = parent.FirstChild(); element.IsValid(); element = element.NextSibling()) {
        CControlBase* control = CreateControl(element.Name());
        if (control == nullptr) {
            continue;
        }
        control->Load(element, TRUE);
        (IsBackgroundElement(control) ? background : controls).push_back(control);
    }
}

void CDlgBase::DeleteControls() {
    hotControl_ = nullptr;
    focusControl_ = nullptr;
    for (auto* list : {&backgroundControls_, &frameControls_, &bodyBackgroundControls_, &bodyControls_}) {
        for (CControlBase* control : *list) {
            delete control;
        }
        list->clear();
    }
}

CControlBase* CDlgBase::FindControl(const CString& name) {
    if (CControlBase* found = FindInTrees(bodyControls_, name)) {
        return found;
    }
    return FindInTrees(bodyBackgroundControls_, name);
}

CControlBase* CDlgBase::FindFrameControl(const CString& name) {
    if (CControlBase* found = FindTopLevel(frameControls_, name)) {
        return found;
    }
    return FindTopLevel(backgroundControls_, name);
}

CControlBase* CDlgBase::FindBodyControlById(UINT id) {
    if (CControlBase* found = FindInTrees(bodyControls_, id)) {
        return found;
    }
    return FindInTrees(bodyBackgroundControls_, id);
}

CControlBase* CDlgBase::FindControlById(UINT id) {
    if (CControlBase* found = FindBodyControlById(id)) {
        return found;
    }
    if (CControlBase* found = FindTopLevel(frameControls_, id)) {
        return found;
    }
    return FindTopLevel(backgroundControls_, id);
}

BOOL CDlgBase::HoldsControl(const CDuiObject* object) {
    for (auto* list : {&frameControls_, &backgroundControls_, &bodyControls_, &bodyBackgroundControls_}) {
        for (CControlBase* top : *list) {
            if (top->IsInSubtree(object)) {
                return TRUE;
            }
        }
    }
    return FALSE;
}

// ---- focus, removal, tooltip ----

void CDlgBase::SetFocusControl(CControlBase* control) {
    if (control == focusControl_) {
        return;
    }
    if (focusControl_ != nullptr) {
        focusControl_->SetControlFocus(FALSE);
    }
    if (control != nullptr) {
        control->SetControlFocus(TRUE);
    }
    focusControl_ = control;
}

void CDlgBase::ForgetControl(CControlBase* removed) {
    if (removed == nullptr) {
        return;
    }
    if (removed->IsInSubtree(hotControl_)) {
        hotControl_ = nullptr;
        leftDownOnControl_ = FALSE;
    }
    if (removed->IsInSubtree(focusControl_)) {
        focusControl_ = nullptr;
    }
    if (tooltipCtrlId_ != 0 &&
        (removed->GetID() == tooltipCtrlId_ || removed->FindControlById(tooltipCtrlId_) != nullptr)) {
        ClearTooltip();
    }
}

void CDlgBase::SetTooltip(CControlBase* control, const CString&, CRect, BOOL, int) {
    tooltipCtrlId_ = control != nullptr ? control->GetID() : 0;
}

void CDlgBase::ClearTooltip() {
    tooltipCtrlId_ = 0;
}

// ---- toolkit messages and repaints ----

LRESULT CDlgBase::OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    CControlBase* frame = FindTopLevel(frameControls_, id);
    if (frame == nullptr) {
        frame = FindTopLevel(backgroundControls_, id);
    }
    if (frame != nullptr) {
        return frame->OnControlMessage(id, msg, wParam, lParam);
    }
    LRESULT result = 0;
    for (CControlBase* control : bodyControls_) {
        if (control->GetID() == id) {
            result = control->OnControlMessage(id, msg, wParam, lParam);
        }
    }
    return result;
}

BOOL CDlgBase::OnUpdate(CRect rect, BOOL update, CDuiObject* control) {
    CControlBase* asking = dynamic_cast<CControlBase*>(control);
    if (asking == nullptr) {
        return FALSE;
    }
    if (update) {
        asking->SetUpdate(FALSE);
    }
    if (m_hWnd != nullptr) {
        ::InvalidateRect(m_hWnd, &rect, FALSE);
    }
    return TRUE;
}

void CDlgBase::OnTimerStep() {
    for (auto* list : {&frameControls_, &bodyControls_}) {
        for (CControlBase* control : *list) {
            control->OnTimer();
        }
    }
}

// ---- mouse ----

BOOL CDlgBase::HotControlTakes(UINT flags, CPoint point) {
    return hotControl_ != nullptr && hotControl_->GetVisible() && hotControl_->GetResponse() &&
           hotControl_->PtInControl(point) && hotControl_->OnCheckMouseResponse(flags, point);
}

void CDlgBase::OnMouseMove(UINT flags, CPoint point) {
    if (hotControl_ != nullptr &&
        ((hotControl_->PtInControl(point) && hotControl_->OnCheckMouseResponse(flags, point)) ||
         leftDownOnControl_)) {
        hotControl_->OnMouseMove(flags, point);
        return;
    }
    if (leftDownOnControl_) {
        return;
    }
    // Every control sees the move; the last one under the point that takes the mouse becomes the
    // hot control, a frame control before any body control.
    CControlBase* frameHit = nullptr;
    CControlBase* bodyHit = nullptr;
    for (auto* list : {&frameControls_, &bodyControls_}) {
        CControlBase*& hit = list == &frameControls_ ? frameHit : bodyHit;
        for (CControlBase* control : *list) {
            control->OnMouseMove(flags, point);
            if (control->PtInControl(point) && control->GetResponse()) {
                hit = control;
            }
        }
    }
    hotControl_ = frameHit != nullptr ? frameHit : bodyHit;
}

void CDlgBase::OnLButtonDown(UINT flags, CPoint point) {
    if (focusControl_ != nullptr && focusControl_ != hotControl_) {
        focusControl_->SetControlFocus(FALSE);
        focusControl_ = nullptr;
    }
    if (!HotControlTakes(flags, point)) {
        Default();
        return;
    }
    leftDownOnControl_ = TRUE;
    focusControl_ = hotControl_;
    hotControl_->OnLButtonDown(flags, point);
    if (!captured_ && (hotControl_ == nullptr || hotControl_->OnCheckMouseResponse(flags, point))) {
        SetCapture(m_hWnd);
        captured_ = TRUE;
    }
}

void CDlgBase::OnLButtonUp(UINT flags, CPoint point) {
    if (captured_) {
        captured_ = FALSE;
        ReleaseCapture();
    }
    leftDownOnControl_ = FALSE;
    if (hotControl_ != nullptr && hotControl_->GetVisible() && hotControl_->GetResponse()) {
        CRect before = hotControl_->GetRect();
        hotControl_->OnLButtonUp(flags, point);
        if (hotControl_ != nullptr && !before.PtInRect(point)) {
            hotControl_ = nullptr;
        }
    } else {
        hotControl_ = nullptr;
    }
    Default();
}

void CDlgBase::OnLButtonDblClk(UINT flags, CPoint point) {
    if (hotControl_ != nullptr && hotControl_->GetVisible() && hotControl_->GetResponse()) {
        hotControl_->OnLButtonDblClk(flags, point);
        if (hotControl_ != nullptr && !hotControl_->PtInControl(point)) {
            hotControl_ = nullptr;
        }
    } else {
        hotControl_ = nullptr;
    }
    Default();
}

void CDlgBase::OnRButtonDown(UINT flags, CPoint point) {
    if (focusControl_ != nullptr && focusControl_ != hotControl_) {
        focusControl_->SetControlFocus(FALSE);
        focusControl_ = nullptr;
    }
    if (HotControlTakes(flags, point)) {
        focusControl_ = hotControl_;
        hotControl_->OnRButtonDown(flags, point);
    }
    Default();
}

void CDlgBase::OnRButtonUp(UINT flags, CPoint point) {
    if (hotControl_ != nullptr && hotControl_->GetVisible() && hotControl_->GetResponse()) {
        CRect before = hotControl_->GetRect();
        hotControl_->OnRButtonUp(flags, point);
        if (hotControl_ != nullptr && !before.PtInRect(point)) {
            hotControl_ = nullptr;
        }
    }
    Default();
}

void CDlgBase::OnRButtonDblClk(UINT flags, CPoint point) {
    if (hotControl_ != nullptr && hotControl_->GetVisible() && hotControl_->GetResponse()) {
        hotControl_->OnRButtonDblClk(flags, point);
    }
    Default();
}

BOOL CDlgBase::OnMouseWheel(UINT, short delta, CPoint point) {
    ScreenToClient(&point);
    int notches = delta / WHEEL_DELTA;
    BOOL down = notches <= 0;
    BOOL taken = FALSE;
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        if (hotControl_ != nullptr && hotControl_->OnScroll(TRUE, down, point)) {
            taken = TRUE;
            continue;
        }
        for (auto* list : {&frameControls_, &bodyControls_}) {
            for (CControlBase* control : *list) {
                if (control->OnScroll(TRUE, down, point)) {
                    taken = TRUE;
                    break;
                }
            }
        }
    }
    return taken;
}

// ---- keys ----

// The hot control, then each frame control, then each body control; the first that takes it.
BOOL CDlgBase::OfferKey(UINT key, UINT modifier) {
    if (hotControl_ != nullptr && hotControl_->OnKeyDown(key, 1, modifier)) {
        return TRUE;
    }
    for (auto* list : {&frameControls_, &bodyControls_}) {
        for (CControlBase* control : *list) {
            if (control->OnKeyDown(key, 1, modifier)) {
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CDlgBase::PreTranslateMessage(MSG* msg) {
    if (msg->hwnd == m_hWnd && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)) {
        UINT key = UINT(msg->wParam);
        if (OfferKey(key, KeyModifier())) {
            return TRUE;
        }
        if (key == VK_ESCAPE || key == VK_RETURN) {
            return TRUE;   // neither ends a toolkit dialog by itself
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

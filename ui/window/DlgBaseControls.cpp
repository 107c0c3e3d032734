// The dialog's controls: building them from the skin, finding them, changing them through the
// dialog, their toolkit messages and repaint requests, and their animation step. All of it on the
// dialog's thread.
#include "window/DlgBase.h"

#include "control/ControlBase.h"
#include "control/ControlTree.h"
#include "core/DuiSystem.h"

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

}  // namespace

// ---- building and finding ----

CControlBase* CDlgBase::CreateControl(LPCWSTR tag) {
    return DuiSystem::CreateControl(tag, m_hWnd, this, nullptr);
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
        control->OnPlacedInList();
    }
}

void CDlgBase::DeleteControls() {
    repaints_.Clear();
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

// ---- toolkit messages and repaints ----

// The reserved frame buttons act on a click; any other control gets its message back, the one
// that sent it, not every control of the list that shares its id.
LRESULT CDlgBase::OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    CControlBase* frame = MessageTarget(frameControls_, id);
    if (frame == nullptr) {
        frame = MessageTarget(backgroundControls_, id);
    }
    if (frame != nullptr) {
        return OnFrameControlMessage(frame, id, msg, wParam, lParam);
    }
    if (FindBodyControlById(id) != nullptr) {
        return OnControlMessage(id, msg, wParam, lParam);
    }
    return 0;
}

LRESULT CDlgBase::OnFrameControlMessage(CControlBase* control, UINT id, UINT msg, WPARAM wParam,
                                        LPARAM lParam) {
    static const struct {
        UINT id;
        LPCWSTR name;
        void (*run)(CDlgBase& dialog, CControlBase& button);
    } kButtons[] = {
        {900, L"button.min", [](CDlgBase& d, CControlBase&) { d.OnButtonMin(); }},
        {901, L"button.max", [](CDlgBase& d, CControlBase&) { d.OnButtonMax(); }},
        {902, L"button.close", [](CDlgBase& d, CControlBase& b) { d.CloseBy(b); }},
        {904, L"button.skin", [](CDlgBase& d, CControlBase&) { d.OnButtonSkin(); }},
    };
    for (const auto& button : kButtons) {
        if (control->IsThisObject(button.id, button.name)) {
            if (msg == MSG_BUTTON_UP) {
                button.run(*this, *control);
            }
            return 0;
        }
    }
    return control->OnControlMessage(id, msg, wParam, lParam);
}

// The body control that sent the message (else the first with its id) gets it back, once.
LRESULT CDlgBase::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    CControlBase* control = MessageTarget(bodyControls_, id);
    return control != nullptr ? control->OnControlMessage(id, msg, wParam, lParam) : 0;
}

// The asking control is re-rendered; the visible controls drawn over it in the area join it
// before the next paint (SettleRepaints), all requests of that time in one walk.
BOOL CDlgBase::OnUpdate(CRect rect, BOOL update, CDuiObject* control) {
    CControlBase* asking = dynamic_cast<CControlBase*>(control);
    if (asking == nullptr) {
        return FALSE;
    }
    if (update) {
        asking->SetUpdate(FALSE, bkColour_);
    }
    if (!initialised_ || m_hWnd == nullptr) {
        return TRUE;
    }
    repaints_.Ask(*asking, rect);
    ::InvalidateRect(m_hWnd, &rect, FALSE);
    return TRUE;
}

void CDlgBase::SettleRepaints() {
    CRect area;
    repaints_.Settle({&bodyBackgroundControls_, &backgroundControls_, &bodyControls_, &frameControls_},
                     [&](CControlBase& control) {
                         control.SetUpdate(FALSE, bkColour_);
                         CRect rect = control.GetRect();
                         area.UnionRect(&area, &rect);
                     });
    if (!area.IsRectEmpty() && m_hWnd != nullptr) {
        ::InvalidateRect(m_hWnd, &area, FALSE);
    }
}

// ---- changes through the dialog ----

CControlBase* CDlgBase::SetControlRect(CControlBase* control, CRect rect) {
    return ChangeControl(control, [&](CControlBase& c) { c.SetRect(rect); });
}

CControlBase* CDlgBase::SetControlRect(UINT id, CRect rect) {
    return SetControlRect(FindControlById(id), rect);
}

CControlBase* CDlgBase::SetControlVisible(CControlBase* control, BOOL visible) {
    return ChangeControl(control, [&](CControlBase& c) { c.SetVisible(visible); });
}

CControlBase* CDlgBase::SetControlVisible(UINT id, BOOL visible) {
    return SetControlVisible(FindControlById(id), visible);
}

CControlBase* CDlgBase::SetControlDisable(CControlBase* control, BOOL disable) {
    return ChangeControl(control, [&](CControlBase& c) { c.SetDisable(disable); });
}

CControlBase* CDlgBase::SetControlDisable(UINT id, BOOL disable) {
    return SetControlDisable(FindControlById(id), disable);
}

// Each tick of the animation timer is the step of the controls' own timer work, frame controls
// first, then body controls; the step ends once none of them animates.
void CDlgBase::OnTimerStep() {
    for (auto* list : {&frameControls_, &bodyControls_}) {
        for (CControlBase* control : *list) {
            control->OnTimer();
        }
    }
    animationStep_.EndUnless([this] { return AnyControlAnimates(); });
}

BOOL CDlgBase::AnyControlAnimates() {
    return AnyAnimates(frameControls_) || AnyAnimates(bodyControls_);
}

// Before the window exists there is nothing to tick: the window starts the step when it is made
// if a control animates by then.
void CDlgBase::StartAnimationStep() {
    if (GetSafeHwnd() != nullptr) {
        animationStep_.Start();
    }
}

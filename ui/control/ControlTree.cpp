// The objects above a window object, the control a toolkit message is for, and the focus among
// a window object's controls.
#include "control/ControlTree.h"

#include "control/ControlBase.h"
#include "control/ControlHost.h"

CDuiObject* ParentOfWindowObject(CDuiObject* window) {
    CControlHost* host = dynamic_cast<CControlHost*>(window);
    return host != nullptr ? host->GetHostParent() : nullptr;
}

// A dlg or popup steps to its host's parent. A control steps to its parent, and anything else
// gives null, which ends a walk up the chain. The object must not be null.
CDuiObject* ObjectAbove(CDuiObject* object) {
    if (object->IsClass(L"dlg") || object->IsClass(L"popup")) {
        return ParentOfWindowObject(object);
    }
    CControlBase* control = dynamic_cast<CControlBase*>(object);
    return control != nullptr ? control->GetParent() : nullptr;
}

// Among controls sharing an id, the one now sending wins, so a control with a duplicate id gets
// its own message back. Otherwise the first with that id in the list wins, and null comes back
// when none has it.
CControlBase* MessageTarget(const std::vector<CControlBase*>& controls, UINT id) {
    const CControlBase* sending = CControlBase::SendingControl();
    CControlBase* first = nullptr;
    for (CControlBase* control : controls) {
        if (control->GetID() != id) {
            continue;
        }
        if (control == sending) {
            return control;
        }
        if (first == nullptr) {
            first = control;
        }
    }
    return first;
}

// Focus leaves the old control before the new one takes it. Passing the control already focused
// makes no calls, and null just clears the focus.
void MoveControlFocus(CControlBase*& focused, CControlBase* control) {
    if (control == focused) {
        return;
    }
    if (focused != nullptr) {
        focused->SetControlFocus(FALSE);
    }
    if (control != nullptr) {
        control->SetControlFocus(TRUE);
    }
    focused = control;
}

namespace {

BOOL IsTabCandidate(CControlBase* control) {
    return control->IsControlVisible() && !control->GetDisable() && control->IsTabStop();
}

}  // namespace

CControlBase* FindTabStop(const std::vector<CControlBase*>& controls, CControlBase* current,
                          CControlBase*& hot, BOOL forward, BOOL wrapFromFirst) {
    // The first pass returns the first candidate after current in the chosen direction. The second
    // pass starts again from the beginning, taking the first candidate when current was passed or
    // wrapFromFirst is set. Otherwise it asks hot for a stop inside it. For A, B, C going forward
    // from B, with C not a candidate, the second pass returns A. With no controls, the result is
    // null.
    size_t count = controls.size();
    auto at = [&](size_t step) { return controls[forward ? step : count - 1 - step]; };
    BOOL passed = FALSE;
    for (size_t step = 0; step < count; ++step) {
        CControlBase* control = at(step);
        if (passed && IsTabCandidate(control)) {
            return control;
        }
        if (control == current) {
            passed = TRUE;
        }
    }
    passed = passed || wrapFromFirst;
    for (size_t step = 0; step < count; ++step) {
        CControlBase* control = at(step);
        // An empty hot is set to the first control in walking order. Since hot is passed by
        // reference, the caller sees the change.
        if (hot == nullptr) {
            hot = control;
        }
        if (passed && IsTabCandidate(control)) {
            return control;
        }
        if (control == hot) {
            CControlBase* inner = forward ? control->GetNextTabControl(current)
                                          : control->GetPrevTabControl(current);
            if (inner != nullptr) {
                return inner;
            }
        }
    }
    return nullptr;
}

CControlBase* FindCurrentTabStop(const std::vector<CControlBase*>& controls, CControlBase* current,
                                 CControlBase* hot) {
    // Current itself is returned when it is in the list and can take a tab stop. Otherwise hot is
    // asked for its current stop inside it, and null comes back when there is no hot.
    if (current == nullptr) {
        return nullptr;
    }
    for (CControlBase* control : controls) {
        if (control == current && IsTabCandidate(control)) {
            return current;
        }
    }
    return hot != nullptr ? hot->GetCurrentTabControl(current) : nullptr;
}

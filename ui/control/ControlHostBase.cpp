// The hot and focus control, control search and the mouse routing dialogs and popups share.
#include "control/ControlHostBase.h"

#include "control/ControlBase.h"
#include "control/ControlTree.h"

#include <algorithm>

namespace {

// The point given to a control that is told the pointer has left or its press has ended.
const CPoint kNowhere(-1, -1);

BOOL Matches(CControlBase* control, const CString& name) { return control->GetName() == name; }
BOOL Matches(CControlBase* control, UINT id) { return control->GetID() == id; }
CControlBase* FindBelow(CControlBase* control, const CString& name) { return control->FindControl(name); }
CControlBase* FindBelow(CControlBase* control, UINT id) { return control->FindControlById(id); }

// Searches depth first: each control is tested, then its whole subtree, before the next one in the
// list. With duplicate names or ids, the earliest in that order wins.
template <class Key>
CControlBase* FindInTreesOf(const std::vector<CControlBase*>& controls, const Key& key) {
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

}  // namespace

void CControlHostBase::SetFocusControl(CControlBase* control) {
    MoveControlFocus(focusControl_, control);
}

void CControlHostBase::ForgetControl(CControlBase* removed) {
    if (removed == nullptr) {
        return;
    }
    // Removing a panel clears a hot or focused control anywhere inside it. A press in progress on
    // the hot control is forgotten along with it.
    if (removed->IsInSubtree(hotControl_)) {
        hotControl_ = nullptr;
        leftDownOnControl_ = FALSE;
    }
    if (removed->IsInSubtree(focusControl_)) {
        focusControl_ = nullptr;
    }
}

std::vector<CControlBase*>* CControlHostBase::ListHolding(ControlLists lists,
                                                         const CControlBase* control) {
    for (std::vector<CControlBase*>* list : lists) {
        // A linear search of each list in the order given; the first list that holds the control
        // wins.
        if (std::find(list->begin(), list->end(), control) != list->end()) {
            return list;
        }
    }
    return nullptr;
}

CControlBase* CControlHostBase::FindInTrees(const std::vector<CControlBase*>& controls,
                                            const CString& name) {
    return FindInTreesOf(controls, name);
}

CControlBase* CControlHostBase::FindInTrees(const std::vector<CControlBase*>& controls, UINT id) {
    return FindInTreesOf(controls, id);
}

BOOL CControlHostBase::AnyAnimates(const std::vector<CControlBase*>& controls) {
    for (CControlBase* control : controls) {
        if (control->NeedsAnimationStep()) {
            return TRUE;
        }
    }
    return FALSE;
}

CControlBase* CControlHostBase::MoveOver(const std::vector<CControlBase*>& controls, UINT flags,
                                         CPoint point) {
    // Every control gets the move, not only the one under the point. Where responding controls
    // overlap, the later one in the list becomes the hit.
    CControlBase* hit = nullptr;
    for (CControlBase* control : controls) {
        control->OnMouseMove(flags, point);
        if (control->PtInControl(point) && control->GetResponse()) {
            hit = control;
        }
    }
    return hit;
}

BOOL CControlHostBase::HotControlTakes(UINT flags, CPoint point) const {
    // The cheap visibility, response and hit tests run first, so OnCheckMouseResponse is only
    // asked about a point inside the control.
    return hotControl_ != nullptr && hotControl_->GetVisible() && hotControl_->GetResponse() &&
           hotControl_->PtInControl(point) && hotControl_->OnCheckMouseResponse(flags, point);
}

BOOL CControlHostBase::HotControlKeeps(UINT flags, CPoint point) const {
    // With no hot control, a press that is still recorded keeps the mouse.
    if (hotControl_ == nullptr) {
        return leftDownOnControl_;
    }
    return hotControl_->KeepsMouse(flags, point) || leftDownOnControl_;
}

void CControlHostBase::DropFocusForPress() {
    // A press on the focus control itself, when it is hot, keeps its focus.
    if (focusControl_ != nullptr && focusControl_ != hotControl_) {
        focusControl_->SetControlFocus(FALSE);
        focusControl_ = nullptr;
    }
}

BOOL CControlHostBase::LeaveHotControl() {
    // While the left button is down, the hot control stays hot even though the pointer left the
    // window.
    if (leftDownOnControl_ || hotControl_ == nullptr) {
        return FALSE;
    }
    hotControl_->OnMouseMove(0, kNowhere);
    hotControl_ = nullptr;
    return TRUE;
}

void CControlHostBase::EndHotControlInput() {
    if (hotControl_ != nullptr) {
        if (leftDownOnControl_) {
            // A pressed control gets a release at nowhere so it does not stay held down.
            hotControl_->OnLButtonUp(0, kNowhere);
        } else {
            hotControl_->OnMouseMove(0, kNowhere);
        }
    }
    leftDownOnControl_ = FALSE;
    hotControl_ = nullptr;
}

BOOL CControlHostBase::RouteWheel(short delta, CPoint point) {
    // Integer division drops partial notches. For example, 240 gives two notches up, -120 one
    // notch down, and 60 none, so FALSE is returned.
    int notches = delta / WHEEL_DELTA;
    BOOL down = notches <= 0;
    BOOL taken = FALSE;
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        // The hot control is read again for each notch. A notch it takes is not offered to the
        // host's lists.
        if (hotControl_ != nullptr && hotControl_->OnScroll(TRUE, down, point)) {
            taken = TRUE;
            continue;
        }
        if (OfferWheelNotch(down, point)) {
            taken = TRUE;
        }
    }
    return taken;
}

CControlBase* CControlHostBase::FindTabTarget(const std::vector<CControlBase*>& controls,
                                              BOOL forward) {
    // The last argument is TRUE only while no control holds the focus.
    return FindTabStop(controls, focusControl_, hotControl_, forward, focusControl_ == nullptr);
}

CControlBase* CControlHostBase::ChangeControl(CControlBase* control,
                                              const std::function<void(CControlBase&)>& change) {
    // A null control is answered as is, with no change and no refresh.
    if (control != nullptr) {
        change(*control);
        // The refresh follows the change, so the hot control is found from the control's new
        // rectangle and state.
        RefreshHotControl();
    }
    return control;
}

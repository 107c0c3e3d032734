// The repaints owed to the controls drawn over changed ones, settled once before a paint.
#include "control/OverlapRepaints.h"

#include "control/ControlBase.h"

namespace {

// The areas asked by the controls walked so far. Equal areas are kept once (a stack of controls
// changing together asks for one spot again and again); past a few distinct areas the rest are
// joined into one rectangle around them, so that a walk costs a bounded number of tests per
// control whatever changed.
class TouchedAreas {
public:
    void Add(const CRect& area) {
        if (area.IsRectEmpty()) {
            return;
        }
        bounds_.UnionRect(&bounds_, &area);
        for (const CRect& kept : areas_) {
            if (kept == area) {
                return;
            }
        }
        if (areas_.size() < kMaxAreas) {
            areas_.push_back(area);
        } else {
            joined_.UnionRect(&joined_, &area);
        }
    }

    bool Touches(const CRect& rect) const {
        CRect overlap;
        if (!overlap.IntersectRect(&bounds_, &rect)) {
            return false;
        }
        if (overlap.IntersectRect(&joined_, &rect)) {
            return true;
        }
        for (const CRect& area : areas_) {
            if (overlap.IntersectRect(&area, &rect)) {
                return true;
            }
        }
        return false;
    }

private:
    static const size_t kMaxAreas = 32;
    CRect bounds_;
    CRect joined_;
    std::vector<CRect> areas_;
};

}  // namespace

void OverlapRepaints::Ask(CControlBase& control, const CRect& area) {
    if (area.IsRectEmpty()) {
        return;
    }
    if (control.AddRepaintArea(area)) {
        ++askers_;
    }
    bounds_.UnionRect(&bounds_, &area);
}

void OverlapRepaints::Settle(Lists lists, const Mark& mark) {
    if (askers_ == 0) {
        return;
    }
    TouchedAreas touched;
    int found = 0;
    for (const std::vector<CControlBase*>* list : lists) {
        for (CControlBase* control : *list) {
            if (control->GetVisible() && touched.Touches(control->GetRect())) {
                mark(*control);
            }
            CRect asked = control->TakeRepaintArea();
            if (!asked.IsRectEmpty()) {
                touched.Add(asked);
                ++found;
            }
        }
    }
    if (found < askers_) {
        for (const std::vector<CControlBase*>* list : lists) {
            for (CControlBase* control : *list) {
                CRect overlap;
                CRect rect = control->GetRect();
                if (control->GetVisible() && overlap.IntersectRect(&rect, &bounds_)) {
                    mark(*control);
                }
            }
        }
    }
    Clear();
}

void OverlapRepaints::Clear() {
    askers_ = 0;
    bounds_.SetRectEmpty();
}

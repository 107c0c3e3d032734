// Which controls of one list a later control of the list hides wholly where a window is painted:
// a visible control that covers its rectangle (CControlBase::CoversItsRect) hides every earlier
// one whose part of the painted area lies inside its rectangle. Worked out once, from the last
// control down, the first time it is asked: a paint that asks nothing costs nothing.
#pragma once

#include "platform/Platform.h"

#include <vector>

class CControlBase;

class HiddenControls {
public:
    // controls must not change while this lives.
    HiddenControls(const std::vector<CControlBase*>& controls, const CRect& update);

    BOOL IsHidden(size_t index);

    enum {
        // Rectangles, none inside another, that earlier controls are tested against besides those of
        // exactly their own place: the later ones nearest the top.
        kMaxCovers = 64,
    };

private:
    void Find();

    const std::vector<CControlBase*>& controls_;
    CRect update_;
    bool found_ = false;
    std::vector<bool> hidden_;
};

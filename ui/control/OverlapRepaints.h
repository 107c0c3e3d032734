// The repaints a control host owes the controls drawn over a changed one. A control that changes
// asks its host to draw an area again; every later (upper) control of the host that touches the
// area must render itself again too, since its paint cache holds what lay under it. The host
// keeps each asked area with the control that asked (the control's repaint area) and settles all
// of them in one walk over its controls before it paints: a change costs one walk per paint, not
// one walk per change. Window thread only.
#pragma once

#include "platform/Platform.h"

#include <functional>
#include <initializer_list>
#include <vector>

class CControlBase;

class OverlapRepaints {
public:
    typedef std::initializer_list<const std::vector<CControlBase*>*> Lists;
    typedef std::function<void(CControlBase& control)> Mark;

    // control, one of the host's controls, asks for area to be drawn again.
    void Ask(CControlBase& control, const CRect& area);
    BOOL HasAsks() const { return askers_ != 0; }

    // Walks the lists in drawing order and hands mark every visible control drawn after an asking
    // one that touches the asked area; the asks are settled. An asking control that is no longer
    // in the lists (removed since) leaves its area to every control that touches it.
    void Settle(Lists lists, const Mark& mark);

    // Forgets the asks (the host's controls are going).
    void Clear();

private:
    int askers_ = 0;   // controls holding an area asked since the last settling
    CRect bounds_;     // every area asked since then
};

// A control of any kind that counts how often anyone asks whether a point lies in it or asks for
// its rectangle: the window tests use it to see how many hot-control searches and walks over the
// controls a layout or a pointer move makes.
#pragma once

#include "control/ControlBase.h"

namespace zt::test {

template <class Base>
class PointCounting : public Base {
public:
    using Base::Base;

    // CDuiObject:
    CRect GetRect() override {
        ++rectsAsked;
        return Base::GetRect();
    }

    // CControlBase:
    BOOL PtInControl(CPoint point) override {
        ++asked;
        return Base::PtInControl(point);
    }

    static inline long long asked = 0;
    static inline long long rectsAsked = 0;
};

}  // namespace zt::test

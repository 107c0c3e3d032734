// A control of any kind that counts how often anyone asks whether a point lies in it: the window
// tests use it to see how many hot-control searches a layout or a pointer move makes.
#pragma once

#include "control/ControlBase.h"

namespace zt::test {

template <class Base>
class PointCounting : public Base {
public:
    using Base::Base;

    // CControlBase:
    BOOL PtInControl(CPoint point) override {
        ++asked;
        return Base::PtInControl(point);
    }

    static inline long long asked = 0;
};

}  // namespace zt::test

// Starting and ending a window's animation step.
#include "window/AnimationStep.h"

// A step the window killed with all its timers (its end) counts as not running.
void AnimationStep::Start() {
    DuiLockGuard guard(lock_);
    if (timer_ != 0 && owner_.HasTimer(timer_)) {
        return;
    }
    timer_ = owner_.SetTimer(kPeriodMs);
}

void AnimationStep::EndUnless(const std::function<BOOL()>& animating) {
    DuiLockGuard guard(lock_);
    if (timer_ == 0 || animating()) {
        return;
    }
    owner_.KillTimer(timer_);
    timer_ = 0;
}

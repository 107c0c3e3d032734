// The 30 ms animation step of a window's controls. It runs only while a control animates: a
// control asks for it when its animation starts (from any thread), and the window ends it after
// a step in which no control animated any more. A window with nothing moving gets no ticks.
#pragma once

#include "platform/Platform.h"

#include "core/DuiLock.h"
#include "core/Timer.h"

#include <functional>

class AnimationStep {
public:
    enum { kPeriodMs = 30 };

    explicit AnimationStep(CTimer& owner) : owner_(owner) {}
    AnimationStep(const AnimationStep&) = delete;
    AnimationStep& operator=(const AnimationStep&) = delete;

    // Starts the step unless it runs. Any thread.
    void Start();
    // On the window's thread, after a step: ends the step unless animating() says a control
    // still animates. A start asked for meanwhile waits for the answer, so it is never lost.
    void EndUnless(const std::function<BOOL()>& animating);
    BOOL IsStep(UINT timerId) const { return timerId != 0 && timerId == timer_; }
    UINT GetTimer() const { return timer_; }

private:
    CTimer& owner_;
    DuiLock lock_;
    volatile UINT timer_ = 0;  // 0 while the step does not run
};

// The toolkit's timers on a clock the test moves on by hand, for the length of a scope: timers
// started meanwhile (a window's 30 ms step, a popup's animation, a named timer, an auto-close)
// tick only when Step says, so a test reads an animation at the step it wants, however slowly
// the machine runs. Timers started before the scope keep the system's clock.
#pragma once

#include <windows.h>

namespace zt::test {

class TestClock {
public:
    TestClock();
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    // Moves the clock on by ms and handles this thread's messages until every tick that fell due
    // has been handled by its window (bounded); false when one was not.
    bool Step(UINT ms);
};

}  // namespace zt::test

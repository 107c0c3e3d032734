// The test clock (see TestClock.h) over the toolkit timers' own.
#include "TestClock.h"

#include "TestKit.h"
#include "core/Timer.h"

namespace zt::test {

TestClock::TestClock()
{
    CTimer::UseTestClock(TRUE);
}

TestClock::~TestClock()
{
    CTimer::UseTestClock(FALSE);
}

bool TestClock::Step(UINT ms)
{
    CTimer::AdvanceTestClock(ms);
    return PumpUntil([] { return !CTimer::TestTickPending(); }, 20000);
}

}  // namespace zt::test

// Where the boot-time score reads the time: the milliseconds since the system started and a
// stamp of the current boot. The system's clock is used unless a test puts in its own.
#pragma once

#include "platform/Platform.h"

class IBootClock {
public:
    virtual ~IBootClock() = default;
    virtual DWORD MillisecondsSinceStart() = 0;
    // The system's boot time as upper-case hexadecimal ("%I64X"); empty when it cannot be read.
    virtual CString BootStamp() = 0;
};

// The clock in use. SetBootClock(nullptr) goes back to the system's; the clock is not owned.
IBootClock& CurrentBootClock();
void SetBootClock(IBootClock* clock);

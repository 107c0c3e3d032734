// The toolkit's lock for its shared lists: the platform's critical section and scope guard.
#pragma once

#include "platform/SectionLock.h"

typedef SectionLock DuiLock;
typedef SectionLockGuard DuiLockGuard;

// The shared memory of the second-instance hand-over, open to the current user only.
#pragma once

#include <windows.h>

// Creates or opens the hand-over mapping; null on failure.
HANDLE OpenHandOverMapping();

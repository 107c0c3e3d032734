// Waiting on a thread that has windows: the messages other threads send to those windows are
// served meanwhile, so a thread that this one waits for can never be blocked by the wait.
#pragma once

#include <windows.h>

// Waits until the handle is signalled (a null handle: only for the time), serving the sent
// messages. TRUE when the handle was signalled, FALSE when the time ran out.
BOOL WaitServingSentMessages(HANDLE handle, DWORD timeoutMs);

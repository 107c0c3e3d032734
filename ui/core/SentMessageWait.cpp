// Waiting while serving sent messages (see SentMessageWait.h).
#include "core/SentMessageWait.h"

// Each round recomputes the time left from the first tick, so time spent serving messages never
// stretches the total wait. The unsigned subtraction also stays right across a GetTickCount wrap.
BOOL WaitServingSentMessages(HANDLE handle, DWORD timeoutMs) {
    const DWORD count = handle != nullptr ? 1 : 0;
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD waited = GetTickCount() - start;
        DWORD left = timeoutMs == INFINITE ? INFINITE : (waited >= timeoutMs ? 0 : timeoutMs - waited);
        DWORD result = MsgWaitForMultipleObjects(count, count != 0 ? &handle : nullptr, FALSE, left,
                                                 QS_SENDMESSAGE);
        // Only the extra index WAIT_OBJECT_0 + count means sent messages are queued. A timeout,
        // abandonment or failure ends the wait, and only the handle's own index yields TRUE.
        if (result != WAIT_OBJECT_0 + count) {
            return count != 0 && result == WAIT_OBJECT_0;
        }
        MSG msg;
        // With PM_QS_SENDMESSAGE, this dispatches pending sent messages and leaves posted ones
        // queued.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

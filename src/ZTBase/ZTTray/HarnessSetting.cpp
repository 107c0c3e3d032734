// The test harness's figures, read from the process's environment (see HarnessSetting.h).
#include "HarnessSetting.h"

const wchar_t kHarnessCountdownTick[] = L"ZTTRAY_TEST_COUNTDOWN_TICK_MS";
const wchar_t kHarnessUptime[] = L"ZTTRAY_TEST_UPTIME_MS";

BOOL ReadHarnessSetting(LPCWSTR name, DWORD& value) {
    wchar_t text[16] = {0};
    DWORD length = GetEnvironmentVariableW(name, text, 16);
    // A value too long for the 16-character buffer makes the call return the size it needs, 16 or
    // more; 0 means unset or empty.
    if (length == 0 || length >= 16) return FALSE;
    ULONGLONG number = 0;
    for (DWORD i = 0; i < length; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return FALSE;
        number = number * 10 + ULONGLONG(text[i] - L'0');
        // Checked after each digit: "4294967296" passes MAXDWORD at its last digit and gives
        // FALSE, with value left untouched.
        if (number > MAXDWORD) return FALSE;
    }
    value = DWORD(number);
    return TRUE;
}

// Figures that only a test harness gives the program, through the environment it starts the
// program with: an end-to-end test shortens what a user would wait for (the alert's countdown
// step) or fixes what the machine decides (the time since the system started). No file that the
// program ships or a user edits holds them; without them the program does what it always does.
#pragma once

#include "platform/Platform.h"

// The alert's countdown step in ms (1 to 1000); the real step is 1000.
extern const wchar_t kHarnessCountdownTick[];   // "ZTTRAY_TEST_COUNTDOWN_TICK_MS"
// The milliseconds since the system started, in place of the system's count.
extern const wchar_t kHarnessUptime[];          // "ZTTRAY_TEST_UPTIME_MS"

// The decimal number the harness set under that name; FALSE when it set none or no number.
BOOL ReadHarnessSetting(LPCWSTR name, DWORD& value);

// Timed marks of the start-up's phases for the benchmark: with the environment variable
// "ZT_PHASE_LOG" naming a file, each mark appends a line "<ms since the process started> <phase>"
// to it; without it (as the program is shipped and run) a mark does nothing.
#pragma once

#include <windows.h>

namespace PhaseLog {

// Any thread may mark.
void Mark(LPCWSTR phase);

}  // namespace PhaseLog

// Starts one of the suite's programs from the tray program's own folder: the program file is
// named by its full path, so a missing one is never replaced by another found on the search path.
#pragma once

#include "platform/Platform.h"

class CSuiteProgram {
public:
    // program: relative to the program's folder ("Zantar.exe", "REVaroZur\\REVaroZur.exe");
    // arguments: the text after the program on its command line (may be empty). Nothing waits
    // for the started process. FALSE (and a log line) when it did not start.
    static BOOL Start(LPCWSTR program, LPCWSTR arguments);

    // The folder of the running program, ending with a backslash.
    static CString ProgramFolder();
};

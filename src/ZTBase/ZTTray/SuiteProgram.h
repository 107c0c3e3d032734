// Starts one of the suite's programs from the tray program's own folder: the program file is
// named by its full path, so a missing one is never replaced by another found on the search path
// or in the current folder. Also says where the program file lies, whatever the length of its path.
#pragma once

#include "platform/Platform.h"

class CSuiteProgram {
public:
    // program: relative to the program's folder ("Zantar.exe", "REVaroZur\\REVaroZur.exe");
    // arguments: the text after the program on its command line (may be empty). Nothing waits
    // for the started process. FALSE (and a log line) when it did not start, and when the
    // program's folder is not known: nothing is ever started from the current folder.
    static BOOL Start(LPCWSTR program, LPCWSTR arguments);

    // The running program file's full path, however long; empty when the system cannot tell.
    static CString ProgramPath();
    // The folder of the running program, ending with a backslash; empty when not known.
    static CString ProgramFolder();
};

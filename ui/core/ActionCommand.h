// What the "link:" and "run:" action texts do once their prefix is taken off: shared by the
// controls' action executor and the queued action task, so both start programs alike.
#pragma once

#include "platform/Platform.h"

// Opens the target with the shell's "open" verb; an empty target does nothing (FALSE).
BOOL OpenActionLink(const CString& target);

// A "run:" command taken apart: lower-cased; "admin@" in front asks for elevation; a first "&"
// that is the last character waits for the program; a name without ".exe" is looked up in the
// string table; "{platpath}" in front becomes the root folder; "|" separates program and
// parameters. A relative program lies in the executable's folder (never the current folder or
// the search path), and the path is made canonical. FALSE when no program is named.
struct RunCommand {
    CString program;
    CString parameters;
    BOOL elevated = FALSE;
    BOOL wait = FALSE;
};
BOOL ParseRunCommand(const CString& command, RunCommand& run);

// Starts a "run:" command; FALSE when it names no program or the start failed.
BOOL RunActionCommand(const CString& command);

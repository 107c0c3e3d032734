// The fault watch of every test program (and of the kit's tools): finds the faults (an access
// violation, an illegal instruction, a stack overflow, heap corruption and the like) raised in this
// process or in a program it started, including those the system swallowed and went on after, so
// that the case during which one was raised fails. The test kit's main installs it and fails the
// case (FaultListener in TestMain.cpp).
//
// Why: under Wine, as on 64-bit Windows, an exception inside a window procedure that the system
// called back (CreateWindow's WM_CREATE, SetWindowPos's WM_WINDOWPOS* messages, a message sent from
// another thread, ...) is caught by the system, which says "ignoring exception" on Wine's err:seh
// channel and goes on: a read of a freed object there would otherwise pass unseen.
//
// How, in this process: a vectored handler sees every exception first, before any frame's handler,
// and records the fatal ones (code, address, the address read or written, thread, the stack unwound
// from the fault's context); it handles nothing. When a case ends the records are judged:
//   - a fault at an address in a module of the build (any module outside the Windows folder), or in
//     no module at all (a call through a poisoned pointer), counts, whatever became of it after:
//     the project's code has no structured exception handlers, so none of its faults is meant.
//   - a fault inside a system module counts only when the system reports it swallowed or
//     unhandled (below): Wine's own code reads memory it is not sure of under handlers of its own
//     (IsBadReadPtr, lstrlenW given a bad pointer, ...) and handles what it raises. (In the suite's
//     runs Wine raised no such fault of its own; the exceptions it reports are C++ exceptions,
//     debug output and RPC's, none of them fatal codes.)
// For the programs this process started (and theirs), and for the swallowed faults of this one:
// the test bed runs every program with WINEDEBUG "+pid,err+seh,trace+seh", and scripts/wine-run
// gives all the Wine output of one run one file, named in the variable ZT_WINE_ERR. The watch reads
// what was written to it since it last looked: a "trace:seh:dispatch_exception code=... addr=..."
// line gives each exception's code and address, an "err:seh:... ignoring exception" line says the
// system swallowed the last exception of that thread, a "wine: Unhandled ..." line that it ended
// the process. Either counts, whatever the code (a C++ exception swallowed out of a window
// procedure is a fault too). Without ZT_WINE_ERR (a program run by hand) only this process's own
// faults at addresses of the build are found.
//
// A report names the code, the address, the thread and the process, and lists the stack as lines
// "#n <module>+0x<offset>"; scripts/wine-run adds the function, file and line from the build's debug
// information to each frame in a file of the build.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace zt::test {

// Installs the watch; again is harmless.
void WatchFaults();

// Every fault found since the last call, one report each (several lines); empty when none.
std::vector<std::string> TakeFaults();

// From now on, each fault found when LookForFaults runs on this thread goes to `report` at once
// (the test kit's main has it fail the running case). The kit's waiting helpers (WaitUntil,
// PumpUntil, PumpFor) look while they serve the messages, so a case fails where it waited for what
// the fault came with, inside its scoped traces (the row of a table of cases).
void ReportFaultsOnThisThread(void (*report)(const std::string& fault));

// Reports the faults found so far, when this is the reporting thread; cheap when there are none.
void LookForFaults();

// Names a started program in the reports of its faults (StartProgram does this).
void NoteStartedProgram(DWORD pid, const std::wstring& exe);

}  // namespace zt::test

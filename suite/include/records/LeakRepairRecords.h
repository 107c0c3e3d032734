// What passes between the tray program and the suite's leak-repair library "ZTLeak.dll": the
// task the library hands out, the two interfaces the program gives it back, the configuration
// record and the scan's result record. Both sides include this header, so the records' layouts
// are checked where they are built. The shipped 32-bit program's record is 1,060 bytes, with the
// two pointers at 1052 and 1056; a 64-bit build keeps the order with pointers of its own size.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// The program's side: the library reports a scan's events here, from a thread of its own.
struct ILeakRepairCallback {
    // eventType kLeakScanFinished: the scan has ended; record points to a LeakScanResult (or is
    // null when the library has no result). The program answers 1.
    virtual int __stdcall OnLeakEvent(int eventType, void* record) = 0;
};

// The program's side: the library's progress notes. The program keeps none of them.
struct ILog {
    virtual void __stdcall Write(int level, const wchar_t* text) = 0;
};

struct LeakRepairConfig;

// The library's side: one scan at a time.
struct ILeakRepairTask {
    // Reads the task configuration file named in the record and keeps the two interfaces.
    virtual int __stdcall Initialise(LeakRepairConfig* config) = 0;
    // Starts a scan (the program asks with mode 3); nonzero when it started. The end comes
    // through ILeakRepairCallback.
    virtual int __stdcall Start(int mode) = 0;
    // Called after the scan's end (or once the program stopped waiting for it): when it returns,
    // the library reports nothing more for that scan.
    virtual void __stdcall Finish() = 0;
};

const int kLeakScanFinished = 2;
const int kLeakScanMode = 3;
const int kLeakConfigPathChars = 526;

// Zeroed before it is filled.
struct LeakRepairConfig {
    wchar_t configFile[kLeakConfigPathChars];  // full path, zero-terminated
    ILeakRepairCallback* callback;
    ILog* log;
};

// The end report's record; the program reads only the number of vulnerabilities found.
struct LeakScanResult {
    int32_t reserved[2];  // the library's own
    int32_t found;
};

// The exported function of "ZTLeak.dll".
typedef ILeakRepairTask*(__cdecl* GetLeakRepairTaskFn)();

static_assert(sizeof(wchar_t) == 2, "the path is UTF-16");
static_assert(offsetof(LeakRepairConfig, callback) >= kLeakConfigPathChars * 2, "the path comes first");
static_assert(offsetof(LeakScanResult, found) == 8, "the count lies at byte 8");
#ifndef _WIN64
static_assert(sizeof(LeakRepairConfig) == 1060, "the library's record is 1,060 bytes");
static_assert(offsetof(LeakRepairConfig, callback) == 1052, "the callback lies at byte 1052");
static_assert(offsetof(LeakRepairConfig, log) == 1056, "the log lies at byte 1056");
#endif

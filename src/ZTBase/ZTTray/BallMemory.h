// What the memory ball reads and frees: the physical memory's load and available bytes, and the
// emptying of the running processes' working sets. The system's are used unless a test puts in
// its own.
#pragma once

#include "platform/Platform.h"

struct MemoryReading {
    UINT load = 0;            // percent of the physical memory in use
    ULONGLONG available = 0;  // available physical bytes
};

class IBallMemory {
public:
    virtual ~IBallMemory() = default;
    // FALSE, with the reading unchanged, when the status cannot be read.
    virtual BOOL Read(MemoryReading& reading) = 0;
    // Empties the working sets of the running processes; called on a worker thread.
    virtual BOOL Clean() = 0;
};

// The memory in use. SetBallMemory(nullptr) goes back to the system's; the object is not owned.
IBallMemory& CurrentBallMemory();
void SetBallMemory(IBallMemory* memory);

// The system's clean-up: every process that can be opened for its quota has its working set
// emptied; the others are skipped. The debug privilege is held by the calling thread only, for
// the length of the call. FALSE when the processes cannot be listed.
BOOL CleanMemory();

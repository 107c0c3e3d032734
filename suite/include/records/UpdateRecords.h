// What the tray program and the suite's update library "ZTUpdate.dll" pass each other: the
// entry points' types and the task record that GetTasksState fills. Both sides include this
// header, so the record's layout is fixed here once, the same in 32-bit and 64-bit builds.
//
// The library's promise on verification: a task counts as finished (state kTaskFinished) when
// its package has been downloaded completely, and its `verified` flag is set only when the
// package's signature has been checked against the suite's key. DozApplyUpdate checks the
// package again before it runs anything and answers non-zero on any failure, a failed check
// included.
#pragma once

#include <cstddef>
#include <cstdint>

namespace UpdateRecords {

// DozQueryUpdate's answers.
enum QueryAnswer : int32_t {
    kNewVersion = 0,
    kUpToDate = 5,
    kNewVersionToo = 7,
    kNewVersionToTake = 8,  // a new version that the periodic check takes without asking
};

// DozDownloadUpdate and DozApplyUpdate answer 0 for success.
const int32_t kSucceeded = 0;
// GetTasksState's answers: the size has been written (asked without a buffer), the buffer filled.
const int32_t kTasksSizeWritten = 2;
const int32_t kTasksFilled = 0;
// UpdateTaskState::state of a task whose package has been downloaded completely.
const int32_t kTaskFinished = 2;

// One task of the library, as GetTasksState writes it; records follow one another.
struct UpdateTaskState {
    char name[256];        // the package's name
    char url[1024];        // where it comes from
    char localPath[1024];  // where it is saved
    char digest[1024];     // the package's expected digest
    int32_t state;         // kTaskFinished when downloaded completely
    char stateText[128];   // what the library is doing, for its own log
    int32_t done;          // units downloaded
    int32_t total;         // units in all; 0 while not known
    uint8_t verified;      // 1: the package's signature checked out
    uint8_t resumed;       // 1: the download went on from an earlier part
    uint8_t restart;       // 1: the package asks for a restart of the suite
    uint8_t reserved;
};

static_assert(sizeof(UpdateTaskState) == 3472, "the task record is 3,472 bytes");
static_assert(offsetof(UpdateTaskState, url) == 256, "task record layout");
static_assert(offsetof(UpdateTaskState, localPath) == 1280, "task record layout");
static_assert(offsetof(UpdateTaskState, digest) == 2304, "task record layout");
static_assert(offsetof(UpdateTaskState, state) == 3328, "task record layout");
static_assert(offsetof(UpdateTaskState, stateText) == 3332, "task record layout");
static_assert(offsetof(UpdateTaskState, done) == 3460, "task record layout");
static_assert(offsetof(UpdateTaskState, total) == 3464, "task record layout");
static_assert(offsetof(UpdateTaskState, verified) == 3468, "task record layout");
static_assert(offsetof(UpdateTaskState, resumed) == 3469, "task record layout");
static_assert(offsetof(UpdateTaskState, restart) == 3470, "task record layout");

// The library's entry points (C calling convention).
typedef int(__cdecl* QueryUpdateFn)(const char* serverUrl, const char* currentVersion, int* detail);
typedef int(__cdecl* GetNewVersionInformationFn)(char* buffer, int* size);
typedef int(__cdecl* DownloadUpdateFn)(void* finishedEvent);
typedef int(__cdecl* GetTasksStateFn)(void* buffer, unsigned int* size);
typedef int(__cdecl* ApplyUpdateFn)(int* detail);
typedef int(__cdecl* UpdateCancelFn)();
typedef int(__cdecl* DestroyUpdaterFn)();

}  // namespace UpdateRecords

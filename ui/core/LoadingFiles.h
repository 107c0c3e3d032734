// The skin files a thread is loading, outermost first, against files that include themselves: a
// file met again while the same thread is still loading it includes itself. Dialogs are built on
// several threads at once; another thread loading the same file does not count. The files one
// outermost file brings in are bounded in depth and in number, so that no include graph (a file
// that includes the next one twice, level after level) costs more than a fixed amount of work.
#pragma once

#include "platform/Platform.h"

#include "core/DuiLock.h"

#include <utility>
#include <vector>

class LoadingFiles {
public:
    enum Answer { ADMITTED, INCLUDES_ITSELF, TOO_DEEP, TOO_MANY };

    // Files nest at most this deep below the outermost one, and one outermost file brings in at
    // most this many, counting a file each time it is met (a real skin needs a handful).
    static constexpr int kMaxDepth = 16;
    static constexpr int kMaxIncludes = 4096;

    // Whether the calling thread may start loading the file (by its key) now.
    Answer Admit(const CString& key);
    // The end of the log line that says why a file was refused ("the file includes itself").
    static LPCWSTR Refusal(Answer answer);
    // The calling thread starts and ends loading a file; Leave ends its innermost one.
    void Enter(const CString& key);
    void Leave();

private:
    struct Loading {
        DWORD thread;
        CString key;
    };
    struct Count {
        DWORD thread;
        int files;   // files entered since the thread's outermost one began
    };

    Count& CountOf(DWORD thread);   // the lock is held

    DuiLock lock_;
    std::vector<Loading> files_;
    std::vector<Count> counts_;   // threads that are loading
};

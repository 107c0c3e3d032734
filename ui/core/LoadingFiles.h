// The skin files a thread is loading, outermost first, against files that include themselves: a
// file met again while the same thread is still loading it includes itself. Dialogs are built on
// several threads at once; another thread loading the same file does not count. The files one
// load of the thread brings in (SkinLoad.h: the panels written in a dialog's body count together)
// are bounded in depth and in number, so that no include graph (a file that includes the next
// one twice, level after level) costs more than a fixed amount of work; and so is what they make
// (SkinBounds.h).
#pragma once

#include "platform/Platform.h"

#include "core/DuiLock.h"
#include "core/SkinBounds.h"

#include <vector>

class LoadingFiles {
public:
    // TOO_MUCH: the files have made all they may (Make).
    enum Answer { ADMITTED, INCLUDES_ITSELF, TOO_DEEP, TOO_MANY, TOO_MUCH };

    // Files nest at most this deep below the outermost one, and one load brings in at most this
    // many, counting a file each time it is met (a real skin needs a handful); what they make, at
    // most this many elements.
    static constexpr int kMaxDepth = SkinBounds::kMaxIncludeDepth;
    static constexpr int kMaxIncludes = SkinBounds::kMaxIncludes;
    static constexpr int kMaxMade = SkinBounds::kMaxIncludedElements;

    // Whether the calling thread may start loading the file (by its key) now.
    Answer Admit(const CString& key);
    // The calling thread is about to make one more element (a control, a row) of the files it
    // loads: ADMITTED, or TOO_MUCH once the files of its load have made kMaxMade, and from then
    // on until the load ends. While the thread loads no file, always ADMITTED, uncounted.
    static Answer Make();
    // Whether this is the first refusal of that kind in the thread's load (for one log line per
    // load).
    static BOOL FirstRefusal(Answer answer);
    // The key of the innermost file the calling thread loads; empty when none.
    CString Innermost();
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

    DuiLock lock_;
    std::vector<Loading> files_;
};

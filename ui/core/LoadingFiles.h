// The skin files a thread is loading, outermost first, against files that include themselves: a
// file met again while the same thread is still loading it includes itself. Dialogs are built on
// several threads at once; another thread loading the same file does not count.
#pragma once

#include "platform/Platform.h"

#include "core/DuiLock.h"

#include <utility>
#include <vector>

class LoadingFiles {
public:
    // TRUE when the calling thread is loading the file (by its key) now.
    BOOL IsLoading(const CString& key);
    // The calling thread starts and ends loading a file; Leave ends its innermost one.
    void Enter(const CString& key);
    void Leave();

private:
    DuiLock lock_;
    std::vector<std::pair<DWORD, CString>> files_;   // loading thread and file key
};

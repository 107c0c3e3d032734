// The files each thread is loading (see LoadingFiles.h).
#include "core/LoadingFiles.h"

#include <algorithm>

BOOL LoadingFiles::IsLoading(const CString& key) {
    const DWORD self = GetCurrentThreadId();
    DuiLockGuard guard(lock_);
    return std::any_of(files_.begin(), files_.end(),
                       [&](const std::pair<DWORD, CString>& f) { return f.first == self && f.second == key; });
}

void LoadingFiles::Enter(const CString& key) {
    DuiLockGuard guard(lock_);
    files_.emplace_back(GetCurrentThreadId(), key);
}

void LoadingFiles::Leave() {
    const DWORD self = GetCurrentThreadId();
    DuiLockGuard guard(lock_);
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
        if (it->first == self) {
            files_.erase(std::next(it).base());
            return;
        }
    }
}

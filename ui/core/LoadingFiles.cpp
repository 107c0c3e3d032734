// The files each thread is loading (see LoadingFiles.h).
#include "core/LoadingFiles.h"

#include <algorithm>

LoadingFiles::Answer LoadingFiles::Admit(const CString& key) {
    const DWORD self = GetCurrentThreadId();
    DuiLockGuard guard(lock_);
    int depth = 0;
    for (const Loading& file : files_) {
        if (file.thread != self) {
            continue;
        }
        if (file.key == key) {
            return INCLUDES_ITSELF;
        }
        ++depth;
    }
    if (depth > kMaxDepth) {
        return TOO_DEEP;
    }
    const Count& count = CountOf(self);
    if (count.files >= kMaxIncludes) {
        return TOO_MANY;
    }
    return count.made >= kMaxMade ? TOO_MUCH : ADMITTED;
}

LoadingFiles::Answer LoadingFiles::Make() {
    const DWORD self = GetCurrentThreadId();
    DuiLockGuard guard(lock_);
    bool loading = std::any_of(files_.begin(), files_.end(), [&](const Loading& f) { return f.thread == self; });
    if (!loading) {
        return ADMITTED;
    }
    Count& count = CountOf(self);
    if (count.made >= kMaxMade) {
        return TOO_MUCH;
    }
    ++count.made;
    return ADMITTED;
}

BOOL LoadingFiles::FirstRefusal(Answer answer) {
    DuiLockGuard guard(lock_);
    unsigned bit = 1u << unsigned(answer);
    Count& count = CountOf(GetCurrentThreadId());
    BOOL first = (count.refused & bit) == 0;
    count.refused |= bit;
    return first;
}

CString LoadingFiles::Innermost() {
    const DWORD self = GetCurrentThreadId();
    DuiLockGuard guard(lock_);
    auto innermost = std::find_if(files_.rbegin(), files_.rend(), [&](const Loading& f) { return f.thread == self; });
    return innermost != files_.rend() ? innermost->key : CString();
}

LPCWSTR LoadingFiles::Refusal(Answer answer) {
    static const LPCWSTR kReasons[] = {L"", L"the file includes itself", L"includes nested too deeply",
                                       L"too many includes", L"the files included make too many controls"};
    return kReasons[answer];
}

void LoadingFiles::Enter(const CString& key) {
    const DWORD self = GetCurrentThreadId();
    DuiLockGuard guard(lock_);
    files_.push_back({self, key});
    ++CountOf(self).files;
}

void LoadingFiles::Leave() {
    const DWORD self = GetCurrentThreadId();
    DuiLockGuard guard(lock_);
    auto innermost = std::find_if(files_.rbegin(), files_.rend(), [&](const Loading& f) { return f.thread == self; });
    if (innermost == files_.rend()) {
        return;
    }
    files_.erase(std::next(innermost).base());
    bool more = std::any_of(files_.begin(), files_.end(), [&](const Loading& f) { return f.thread == self; });
    if (!more) {
        counts_.erase(std::remove_if(counts_.begin(), counts_.end(), [&](const Count& c) { return c.thread == self; }),
                      counts_.end());
    }
}

LoadingFiles::Count& LoadingFiles::CountOf(DWORD thread) {
    auto it = std::find_if(counts_.begin(), counts_.end(), [&](const Count& c) { return c.thread == thread; });
    if (it != counts_.end()) {
        return *it;
    }
    counts_.push_back({thread, 0});
    return counts_.back();
}

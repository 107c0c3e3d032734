// The files each thread is loading (see LoadingFiles.h); what its load counts is the load's.
#include "core/LoadingFiles.h"

#include "core/SkinLoad.h"

#include <algorithm>

// The calling thread's own entries are checked under the lock: a matching key anywhere in its
// chain is a self-include. The lock is released before the per-load counts in SkinLoad are read.
LoadingFiles::Answer LoadingFiles::Admit(const CString& key) {
    const DWORD self = GetCurrentThreadId();
    {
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
        // depth is the number of files this thread has open, so the new file would sit depth
        // levels below the outermost. It is refused only once that exceeds kMaxDepth.
        if (depth > kMaxDepth) {
            return TOO_DEEP;
        }
    }
    if (SkinLoad::Includes() >= kMaxIncludes) {
        return TOO_MANY;
    }
    return SkinLoad::IncludedElements() >= kMaxMade ? TOO_MUCH : ADMITTED;
}

LoadingFiles::Answer LoadingFiles::Make() {
    if (!SkinLoad::InInclude()) {
        return ADMITTED;
    }
    // The limit is checked before counting, so the count stops at kMaxMade and every later call
    // keeps answering TOO_MUCH.
    if (SkinLoad::IncludedElements() >= kMaxMade) {
        return TOO_MUCH;
    }
    SkinLoad::MakeIncludedElement();
    return ADMITTED;
}

BOOL LoadingFiles::FirstRefusal(Answer answer) {
    static const struct {
        Answer answer;
        SkinLoad::Refusal kind;
    } kKinds[] = {{INCLUDES_ITSELF, SkinLoad::INCLUDED_ITSELF},
                  {TOO_DEEP, SkinLoad::INCLUDED_TOO_DEEP},
                  {TOO_MANY, SkinLoad::INCLUDED_TOO_OFTEN},
                  {TOO_MUCH, SkinLoad::INCLUDES_MADE_TOO_MUCH}};
    // ADMITTED has no refusal kind, so it falls through to TRUE.
    for (const auto& known : kKinds) {
        if (known.answer == answer) {
            return SkinLoad::FirstRefusal(known.kind);
        }
    }
    return TRUE;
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
    // The table is indexed by the Answer value, so its order must follow the enum.
    return kReasons[answer];
}

void LoadingFiles::Enter(const CString& key) {
    const DWORD self = GetCurrentThreadId();
    {
        DuiLockGuard guard(lock_);
        // Entries are appended, so a thread's innermost file is its last entry in the vector.
        files_.push_back({self, key});
    }
    SkinLoad::EnterInclude();
}

void LoadingFiles::Leave() {
    const DWORD self = GetCurrentThreadId();
    {
        DuiLockGuard guard(lock_);
        auto innermost =
            std::find_if(files_.rbegin(), files_.rend(), [&](const Loading& f) { return f.thread == self; });
        if (innermost == files_.rend()) {
            return;
        }
        // std::next(...).base() turns the reverse iterator into the forward one on the same entry.
        // A Leave with no matching Enter returns early and never calls LeaveInclude.
        files_.erase(std::next(innermost).base());
    }
    SkinLoad::LeaveInclude();
}

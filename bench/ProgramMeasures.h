// The installed program measured from outside, beside the bare program: start to ready, the
// cost of idling (its share of a core, the paints and timer messages of its window thread),
// its memory after start, and a second copy's hand-over ("-ball 0" until the ball is hidden).
#pragma once

#include <windows.h>

#include <string>

struct MessageCounts;

namespace bench {

// A program started by the benchmark, ended when the object goes.
class Started {
public:
    // With waitReady, waits until the program first waits for messages (ReadyMs).
    Started(const std::wstring& exe, const std::wstring& args, bool waitReady);
    ~Started();
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool Ok() const { return process_ != nullptr; }
    HANDLE Process() const { return process_; }
    DWORD Pid() const { return pid_; }
    // Ms from the start until the program's thread first waits for messages; -1 if it never did.
    double ReadyMs() const { return readyMs_; }

    // Puts the message counter into the thread of the program's windows.
    bool CountMessages(const std::wstring& counterDll);
    LONG Paints() const;
    LONG Timers() const;

    // CPU time used so far and memory now, from the process's system folder.
    double CpuMs() const;
    double WorkingSetMb() const;
    double PrivateMb() const;

private:
    std::wstring exe_;
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    double readyMs_ = -1;
    std::wstring proc_;  // the process's folder in the system's process folder (drive Z:)
    HANDLE countsMapping_ = nullptr;
    ::MessageCounts* counts_ = nullptr;
    HHOOK hooks_[2] = {};
};

// The first visible window of the process with that size; null when none.
HWND VisibleWindowSized(DWORD pid, int width, int height);

}  // namespace bench

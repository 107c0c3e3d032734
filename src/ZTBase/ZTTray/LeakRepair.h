// The background vulnerability scan through the suite's leak-repair library "ZTLeak.dll": three
// seconds after start and then every hour it starts a scan on its timer's thread, waits for the
// library's end report, and when vulnerabilities were found opens the result window "dlg_fixbug"
// on a thread of its own. Lives inside the main handler, which starts it at start-up and stops it
// on exit; stopping wakes a waiting scan and ends the open result windows.
#pragma once

#include "platform/Platform.h"

#include <atomic>
#include <memory>

#include "FixBugWindows.h"
#include "records/LeakRepairRecords.h"

namespace Poco {
class Timer;
}

class CLeakRepair : public ILeakRepairCallback, public ILog {
public:
    CLeakRepair();
    // Stops first: a scan still waiting is woken, the timer and the result windows end.
    ~CLeakRepair();
    CLeakRepair(const CLeakRepair&) = delete;
    CLeakRepair& operator=(const CLeakRepair&) = delete;

    // Loads the library's task, hands it the configuration and schedules the scans. On the UI thread.
    void Init();
    // Ends the scans and the result windows; may be called again. On the UI thread, never from
    // the timer's callback or a result window.
    void Stop();

    // The timer's callback: one scan.
    void OnTimer(Poco::Timer& timer);

    // ILeakRepairCallback (on the library's thread):
    int __stdcall OnLeakEvent(int eventType, void* record) override;

    // ILog: the library's notes are not kept.
    void __stdcall Write(int, const wchar_t*) override {}

private:
    BOOL FillConfig();

    ILeakRepairTask* task_ = nullptr;  // the library's; never freed
    std::unique_ptr<LeakRepairConfig> config_;
    std::unique_ptr<Poco::Timer> timer_;
    std::atomic<int> count_{0};  // the last scan's result
    HANDLE scanDone_ = nullptr;  // auto-reset; closed by the destructor only
    std::atomic<bool> stopped_{true};
    bool timerStarted_ = false;
    CFixBugWindows windows_;
};

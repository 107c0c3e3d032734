// Stand-in for the suite's leak-repair library: it scans nothing. A scan waits for the time its
// task file names and then reports, from a thread of its own, the number of vulnerabilities the
// file names; every call and report is recorded beside the library (see CallRecord.h):
//   <leakrepair><scan delay="1500" found="3"/></leakrepair>
// Finish cancels a scan that has not reported yet and returns only when its thread has ended,
// so nothing is reported after it.
#include <windows.h>

#include <process.h>

#include <string>

#include <pugixml.hpp>

#include "CallRecord.h"
#include "records/LeakRepairRecords.h"

namespace {

class StandInTask : public ILeakRepairTask {
public:
    int __stdcall Initialise(LeakRepairConfig* config) override;
    int __stdcall Start(int mode) override;
    void __stdcall Finish() override;

private:
    static unsigned __stdcall Scan(void* self);
    void ReadScript();

    std::wstring configFile_;
    ILeakRepairCallback* callback_ = nullptr;
    int delayMs_ = 1000;
    int found_ = 0;
    HANDLE cancel_ = nullptr;  // manual-reset
    HANDLE thread_ = nullptr;  // the running scan's
};

StandInTask g_task;

int __stdcall StandInTask::Initialise(LeakRepairConfig* config) {
    if (!config) return 0;
    configFile_.assign(config->configFile, wcsnlen(config->configFile, kLeakConfigPathChars));
    callback_ = config->callback;
    callrecord::RecordCall("Initialise", callrecord::ToUtf8(configFile_));
    if (!cancel_) cancel_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return cancel_ != nullptr;
}

// The script is read again for every scan, so a test may change it while the program runs.
void StandInTask::ReadScript() {
    pugi::xml_document document;
    if (!document.load_file(configFile_.c_str())) return;
    pugi::xml_node scan = document.child(L"leakrepair").child(L"scan");
    delayMs_ = scan.attribute(L"delay").as_int(delayMs_);
    found_ = scan.attribute(L"found").as_int(found_);
}

int __stdcall StandInTask::Start(int mode) {
    callrecord::RecordCall("Start", std::to_string(mode));
    if (!callback_ || !cancel_ || thread_) return 0;
    ReadScript();
    ResetEvent(cancel_);
    thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Scan, this, 0, nullptr));
    return thread_ != nullptr;
}

unsigned __stdcall StandInTask::Scan(void* self) {
    StandInTask* task = static_cast<StandInTask*>(self);
    if (WaitForSingleObject(task->cancel_, DWORD(task->delayMs_)) != WAIT_TIMEOUT) {
        callrecord::RecordCall("Cancelled", std::string());
        return 0;
    }
    LeakScanResult result = {{0, 0}, task->found_};
    callrecord::RecordCall("Report", std::to_string(result.found));
    task->callback_->OnLeakEvent(kLeakScanFinished, &result);
    return 0;
}

void __stdcall StandInTask::Finish() {
    if (thread_) {
        SetEvent(cancel_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    callrecord::RecordCall("Finish", std::string());
}

}  // namespace

extern "C" __declspec(dllexport) ILeakRepairTask* __cdecl GetLeakRepairTask() {
    callrecord::RecordCall("GetLeakRepairTask", std::string());
    return &g_task;
}

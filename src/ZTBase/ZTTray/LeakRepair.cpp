// The vulnerability scan (see LeakRepair.h).
// Poco's headers include the sockets header, which must come before the system header.
#include <winsock2.h>

#include "LeakRepair.h"

#include <Poco/Timer.h>
#include <shlwapi.h>

#include <new>

#include "SuiteLibrary.h"

namespace {

const long kFirstScanMs = 3000;
const long kScanPeriodMs = 3600000;

}  // namespace

CLeakRepair::CLeakRepair()
    : config_(new (std::nothrow) LeakRepairConfig), timer_(new Poco::Timer(kFirstScanMs, kScanPeriodMs)) {}

CLeakRepair::~CLeakRepair() {
    Stop();
    timer_.reset();
    if (scanDone_) CloseHandle(scanDone_);
}

void CLeakRepair::Init() {
    scanDone_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!scanDone_) return;
    auto getTask =
        reinterpret_cast<GetLeakRepairTaskFn>(CSuiteLibrary::Entry(L"ZTLeak.dll", "GetLeakRepairTask"));
    task_ = getTask ? getTask() : nullptr;
    if (!task_ || !config_ || !FillConfig()) {
        task_ = nullptr;
        return;
    }
    task_->Initialise(config_.get());
    count_ = 0;
    if (timer_) {
        stopped_ = false;
        timer_->start(Poco::TimerCallback<CLeakRepair>(*this, &CLeakRepair::OnTimer));
        timerStarted_ = true;
    }
}

// The task file for the system's processor beside the program, and the two interfaces.
BOOL CLeakRepair::FillConfig() {
    ZeroMemory(config_.get(), sizeof(LeakRepairConfig));
    WCHAR folder[MAX_PATH] = {0};
    DWORD n = GetModuleFileNameW(nullptr, folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || !PathRemoveFileSpecW(folder)) return FALSE;
    SYSTEM_INFO system = {};
    GetNativeSystemInfo(&system);
    WORD arch = system.wProcessorArchitecture;
    LPCWSTR file = arch == PROCESSOR_ARCHITECTURE_AMD64 || arch == PROCESSOR_ARCHITECTURE_IA64
                       ? L"ZTLeak_X64.xml"
                       : L"ZTLeak_X86.xml";
    if (!PathCombineW(config_->configFile, folder, file)) return FALSE;
    config_->callback = this;
    config_->log = this;
    return TRUE;
}

void CLeakRepair::Stop() {
    stopped_ = true;
    // Wake a scan that waits for its report first: the timer's stop waits for the callback.
    if (scanDone_) SetEvent(scanDone_);
    if (timerStarted_) {
        timer_->stop();
        timerStarted_ = false;
    }
    windows_.CloseAll();
}

void CLeakRepair::OnTimer(Poco::Timer&) {
    if (!task_ || stopped_) return;
    OutputDebugStringW(L"开始扫描漏洞");
    if (task_->Start(kLeakScanMode)) {
        OutputDebugStringW(L"等待扫描结果");
        WaitForSingleObject(scanDone_, INFINITE);
        task_->Finish();
    } else {
        OutputDebugStringW(L"启动扫描任务失败");
    }
    OutputDebugStringW(L"显示扫描结果");
    if (stopped_) return;
    int count = count_.exchange(0);
    if (count != 0) windows_.Open(count);
}

int __stdcall CLeakRepair::OnLeakEvent(int eventType, void* record) {
    if (eventType == kLeakScanFinished) {
        OutputDebugStringW(L"扫描结束");
        // Without a record the scan still ended: the wait ends, the count stays.
        if (record) count_ = static_cast<const LeakScanResult*>(record)->found;
        if (scanDone_) SetEvent(scanDone_);
    }
    return 1;
}

// The update checker (see CheckUpdate.h).
// Poco's headers bring in winsock2.h, which must come before windows.h.
#include <winsock2.h>

#include "CheckUpdate.h"

#include <Poco/Exception.h>
#include <Poco/Timer.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "FunLib.h"
#include "SuiteProgram.h"
#include "UiThreadTask.h"
#include "UpdateLibrary.h"
#include "core/DuiSystem.h"
#include "records/UpdateRecords.h"
#include "window/DlgBase.h"

namespace {

const long kFirstCheckMs = 180000;
const long kCheckPeriodMs = 14400000;
const DWORD kRequestedCheckDelayMs = 1000;
const DWORD kProgressStepMs = 1000;
const DWORD kEndBoundMs = 5000;
const UINT kQuestion = 33;  // OK and Cancel, question icon

enum DownloadOutcome { CANCELLED, FAILED, FINISHED };

}  // namespace

// What the worker threads share with the checker; each of them holds it while it runs, so a
// thread that outlives the checker touches nothing freed.
struct CCheckUpdate::Shared {
    CCheckUpdate* owner = nullptr;  // read and cleared on the UI thread only
    // The threads reach the toolkit (log lines, work handed to the UI thread) only through
    // Log and Post, which do nothing once the checker has begun to end: a thread that outlives
    // the end never touches the toolkit, which may be gone by then.
    std::mutex toolkitLock;
    bool toolkitGone = false;
    std::atomic<bool> checking{false};
    std::atomic<bool> downloading{false};
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);    // the checker ends
    HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // the download is cancelled
    std::string serverUrl;       // set before any thread starts, then only read
    std::string currentVersion;  // likewise

    ~Shared() {
        CloseHandle(stop);
        CloseHandle(cancel);
    }

    template <typename... Args>
    void Log(LPCWSTR format, Args... args) {
        std::lock_guard<std::mutex> hold(toolkitLock);
        if (!toolkitGone) DuiSystem::WriteLog(LOG_LEVEL_ERROR, format, args...);
    }
    void Post(std::function<void()> work) {
        std::lock_guard<std::mutex> hold(toolkitLock);
        if (!toolkitGone) CUiThreadTask::Post(std::move(work));
    }
    // Waits for a call into the toolkit that runs; none follows.
    void LeaveToolkit() {
        std::lock_guard<std::mutex> hold(toolkitLock);
        toolkitGone = true;
    }
};

// The library's updater: destroyed when its last holder lets it go, the checker at its end or
// the last of the checker's threads that outlived that end.
struct CCheckUpdate::Updater {
    Updater() = default;
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;
    ~Updater() { CUpdateLibrary::Destroy(); }
};

// What a worker thread holds while it runs.
struct CCheckUpdate::ThreadHold {
    std::shared_ptr<Shared> shared;
    std::shared_ptr<Updater> updater;
};

struct CCheckUpdate::CheckResult {
    int answer;
    CString description;
};

CCheckUpdate::CCheckUpdate() : shared_(std::make_shared<Shared>()), updater_(std::make_shared<Updater>()) {
    shared_->owner = this;
}

CCheckUpdate::~CCheckUpdate() {
    End();
}

// ---- start and end ----

void CCheckUpdate::Init(CDlgBase* mainDialog) {
    ReadVersionFile();
    shared_->currentVersion = CFunLib::WideToAnsi(currentVersion_.GetString());
    shared_->serverUrl = ServerUrl();
    dialog_.Create(mainDialog, currentVersion_);
    if (!autoUpdate_) return;
    try {
        timer_.reset(new Poco::Timer(kFirstCheckMs, kCheckPeriodMs));
        timer_->start(Poco::TimerCallback<CCheckUpdate>(*this, &CCheckUpdate::OnTimer));
    } catch (const Poco::Exception& error) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Start update timer failed, %s",
                            CFunLib::AnsiToWide(error.displayText()).c_str());
        timer_.reset();
    }
}

void CCheckUpdate::ReadVersionFile() {
    CString file = CSuiteProgram::ProgramFolder() + L"Version.ini";
    WCHAR version[MAX_PATH] = {0};
    GetPrivateProfileStringW(L"ROOT", L"VERSION", L"1.0.0.1", version, MAX_PATH, file);
    currentVersion_ = version;
    autoUpdate_ = GetPrivateProfileIntW(L"ROOT", L"AUTOUPDATE", 1, file) != 0;
}

// The skin's "updateServer"; only an HTTPS address is taken, downloads being code to run.
std::string CCheckUpdate::ServerUrl() const {
    DuiSystem* system = DuiSystem::Instance();
    CString url = system ? system->GetConfig(L"updateServer") : CString();
    if (url.Left(8).CompareNoCase(L"https://") != 0) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Update server %s refused, an https address is needed",
                            url.GetString());
        return std::string();
    }
    return CFunLib::WideToAnsi(url.GetString());
}

void CCheckUpdate::End() {
    if (ended_) return;
    ended_ = TRUE;
    // The timer's stop waits for a running periodic check, which never waits for this thread.
    if (timer_) timer_->stop();
    // What the threads would hand over now would find the checker gone.
    shared_->LeaveToolkit();
    BOOL downloadRunning = downloadThread_ && WaitForSingleObject(downloadThread_, 0) == WAIT_TIMEOUT;
    shared_->downloading = false;
    if (downloadRunning) CUpdateLibrary::Cancel();
    SetEvent(shared_->stop);
    JoinThreads();
    shared_->owner = nullptr;
    // The updater goes now, or when the last thread still running ends.
    updater_.reset();
}

// The library's updater goes only when no thread of the checker can call it any more: the
// threads hold it.
void CCheckUpdate::JoinThreads() {
    std::vector<HANDLE> threads;
    for (HANDLE thread : {checkThread_, downloadThread_}) {
        if (thread) threads.push_back(thread);
    }
    DWORD waited = threads.empty()
                       ? WAIT_OBJECT_0
                       : WaitForMultipleObjects(DWORD(threads.size()), threads.data(), TRUE, kEndBoundMs);
    if (waited == WAIT_TIMEOUT || waited == WAIT_FAILED) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR,
                            L"Update threads still running after %u ms, the updater goes when they end",
                            unsigned(kEndBoundMs));
    }
    for (HANDLE thread : threads)
        CloseHandle(thread);
    checkThread_ = downloadThread_ = nullptr;
}

// ---- requests and buttons (UI thread) ----

void CCheckUpdate::ShowAndCheck() {
    DuiSystem::WriteLog(LOG_LEVEL_DEBUG, L"CCheckUpdate::ShowAndCheck");
    dialog_.Show();
    SetState(CUpdateDialog::CHECKING);
    requestWaiting_ = TRUE;
    StartCheck();
}

void CCheckUpdate::OnUpgradeButton() {
    switch (dialog_.GetState()) {
        case CUpdateDialog::CHECKING:
        case CUpdateDialog::FAILED:
            if (AskToCancel()) {
                CancelDownload();
                dialog_.Hide();
            }
            break;
        case CUpdateDialog::NEW_VERSION:
            StartDownload();  // a second click before the progress shows changes nothing
            break;
        case CUpdateDialog::DOWNLOADING:
        case CUpdateDialog::INSTALLING:
        case CUpdateDialog::UP_TO_DATE:
            dialog_.Hide();
            break;
        default:
            break;
    }
}

void CCheckUpdate::OnClose() {
    if (dialog_.GetState() == CUpdateDialog::UP_TO_DATE) {
        dialog_.Hide();
    } else if (AskToCancel()) {
        CancelDownload();
        dialog_.Hide();
    }
}

void CCheckUpdate::OnRetry() {
    SetState(CUpdateDialog::CHECKING);
    requestWaiting_ = TRUE;
    StartCheck();
}

// The question is owned by the update dialog: the dialog stands topmost, and a box of no owner
// would open beneath it, out of the user's sight and reach.
BOOL CCheckUpdate::AskToCancel() {
    return DuiSystem::DuiMessageBox(dialog_.GetWindow(), L"您确定要取消更新吗？新版本会有更好的体验哦！", L"退出提示",
                                    kQuestion) == IDOK;
}

void CCheckUpdate::CancelDownload() {
    shared_->downloading = false;
    SetEvent(shared_->cancel);
    CUpdateLibrary::Cancel();
}

void CCheckUpdate::SetState(int state, int percent, const CString& description) {
    dialog_.SetState(state, percent, description);
}

// A periodic check that answers while a request waits answers that request.
void CCheckUpdate::ShowCheckResult(int answer, const CString& description, BOOL requested) {
    using namespace UpdateRecords;
    requested = requested || requestWaiting_;
    requestWaiting_ = FALSE;
    switch (answer) {
        case kNewVersion:
        case kNewVersionToo:
            dialog_.Show();
            SetState(CUpdateDialog::NEW_VERSION, 0, description);
            break;
        case kNewVersionToTake:
            if (requested) {
                SetState(CUpdateDialog::NEW_VERSION, 0, description);
            } else {
                StartDownload();  // taken without asking; the dialog stays as it is
            }
            break;
        case kUpToDate:
            SetState(CUpdateDialog::UP_TO_DATE);
            break;
        default:
            DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Update query failed, answer %d", answer);
            SetState(CUpdateDialog::FAILED);
            break;
    }
}

// A request while a check runs waits for that check's answer (its thread lowers the flag before
// it hands the answer over, so a request that finds the flag up always gets an answer).
void CCheckUpdate::StartCheck() {
    if (ended_ || shared_->checking.exchange(true)) return;
    StartThread(checkThread_, &CCheckUpdate::CheckThread);
}

// One download at a time; the previous thread, cancelled or done, is ended before the next.
void CCheckUpdate::StartDownload() {
    if (ended_ || shared_->downloading) return;
    ReapThread(downloadThread_);  // before the flag goes up: that thread lowers it as it ends
    shared_->downloading = true;
    ResetEvent(shared_->cancel);
    StartThread(downloadThread_, &CCheckUpdate::DownloadThread);
}

// A thread whose flag is down has ended or is about to.
void CCheckUpdate::ReapThread(HANDLE& handle) {
    if (!handle) return;
    WaitForSingleObject(handle, kEndBoundMs);
    CloseHandle(handle);
    handle = nullptr;
}

void CCheckUpdate::StartThread(HANDLE& handle, LPTHREAD_START_ROUTINE main) {
    ReapThread(handle);
    auto* holder = new ThreadHold{shared_, updater_};
    handle = CreateThread(nullptr, 0, main, holder, 0, nullptr);
    if (!handle) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Start update thread failed, error %u",
                            unsigned(GetLastError()));
        delete holder;
        shared_->checking = false;
        shared_->downloading = false;
    }
}

// ---- worker threads ----

void CCheckUpdate::PostToChecker(const std::shared_ptr<Shared>& shared,
                                 std::function<void(CCheckUpdate&)> work) {
    shared->Post([shared, work] {
        if (shared->owner) work(*shared->owner);
    });
}

void CCheckUpdate::PostState(const std::shared_ptr<Shared>& shared, int state, int percent) {
    PostToChecker(shared, [state, percent](CCheckUpdate& checker) { checker.SetState(state, percent); });
}

CCheckUpdate::CheckResult CCheckUpdate::Check(const Shared& shared) {
    if (shared.serverUrl.empty()) return CheckResult{CUpdateLibrary::FAILED, CString()};
    int answer = CUpdateLibrary::Query(shared.serverUrl, shared.currentVersion);
    return CheckResult{answer, CUpdateLibrary::NewVersionInformation()};
}

void CCheckUpdate::OnTimer(Poco::Timer&) {
    CheckSilently(shared_);
}

BOOL CCheckUpdate::GetPeriodicCheck(long& firstMs, long& periodMs) const {
    if (!timer_) return FALSE;
    firstMs = timer_->getStartInterval();
    periodMs = timer_->getPeriodicInterval();
    return TRUE;
}

void CCheckUpdate::CheckSilently(const std::shared_ptr<Shared>& shared) {
    if (shared->checking.exchange(true)) return;  // the running check answers for this one
    PostState(shared, CUpdateDialog::CHECKING);
    CheckResult result = Check(*shared);
    shared->checking = false;
    PostToChecker(shared, [result](CCheckUpdate& checker) {
        checker.ShowCheckResult(result.answer, result.description, FALSE);
    });
}

DWORD WINAPI CCheckUpdate::CheckThread(LPVOID parameter) {
    ThreadHold hold = std::move(*static_cast<ThreadHold*>(parameter));
    delete static_cast<ThreadHold*>(parameter);
    const std::shared_ptr<Shared>& shared = hold.shared;
    if (WaitForSingleObject(shared->stop, kRequestedCheckDelayMs) != WAIT_TIMEOUT) {
        shared->checking = false;
        return 0;
    }
    CheckResult result = Check(*shared);
    shared->checking = false;
    PostToChecker(shared, [result](CCheckUpdate& checker) {
        checker.ShowCheckResult(result.answer, result.description, TRUE);
    });
    return 0;
}

DWORD WINAPI CCheckUpdate::DownloadThread(LPVOID parameter) {
    ThreadHold hold = std::move(*static_cast<ThreadHold*>(parameter));
    delete static_cast<ThreadHold*>(parameter);
    const std::shared_ptr<Shared>& shared = hold.shared;
    HANDLE finished = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    int started = finished ? CUpdateLibrary::Download(finished) : CUpdateLibrary::FAILED;
    int outcome = FAILED;
    if (started != UpdateRecords::kSucceeded) {
        shared->Log(L"Update download did not start, answer %d", started);
    } else {
        outcome = WaitForDownload(shared, finished);
    }
    if (outcome == FINISHED) {
        Install(shared);
    } else if (outcome == FAILED) {
        PostState(shared, CUpdateDialog::FAILED);
    }
    shared->downloading = false;
    if (finished) CloseHandle(finished);
    return 0;
}

// Shows the progress about once a second until the library signals the end; FINISHED only when
// the first task then reports a complete and verified package.
int CCheckUpdate::WaitForDownload(const std::shared_ptr<Shared>& shared, HANDLE finished) {
    HANDLE events[] = {finished, shared->stop, shared->cancel};
    while (shared->downloading) {
        DWORD waited = WaitForMultipleObjects(3, events, FALSE, kProgressStepMs);
        if (waited == WAIT_TIMEOUT) {
            ReportProgress(shared, FALSE);
        } else if (waited == WAIT_OBJECT_0) {
            return ReportProgress(shared, TRUE) ? FINISHED : FAILED;
        } else if (waited == WAIT_OBJECT_0 + 1 || waited == WAIT_OBJECT_0 + 2) {
            return CANCELLED;
        } else {
            shared->Log(L"Update download wait failed, error %u", unsigned(GetLastError()));
            return FAILED;
        }
    }
    return CANCELLED;
}

BOOL CCheckUpdate::ReportProgress(const std::shared_ptr<Shared>& shared, BOOL signalled) {
    std::vector<UpdateTaskInfo> tasks = CUpdateLibrary::QueryTasks();
    if (tasks.empty()) return FALSE;
    const UpdateTaskInfo& first = tasks.front();
    BOOL complete = signalled && first.state == UpdateRecords::kTaskFinished;
    PostState(shared, CUpdateDialog::DOWNLOADING,
              complete ? 100 : CUpdateLibrary::DownloadPercent(first.done, first.total));
    if (signalled && !complete) {
        shared->Log(L"Update download ended unfinished, %d of %d", first.done, first.total);
    } else if (complete && !first.verified) {
        shared->Log(L"Update package %s failed its check", first.name.GetString());
        return FALSE;
    }
    return complete;
}

// The library installs only a package that passes its check; any failure shows as failed.
void CCheckUpdate::Install(const std::shared_ptr<Shared>& shared) {
    PostState(shared, CUpdateDialog::INSTALLING);
    int applied = CUpdateLibrary::Apply();
    if (applied != UpdateRecords::kSucceeded) {
        shared->Log(L"Update install failed, answer %d", applied);
    }
    PostState(shared,
              applied == UpdateRecords::kSucceeded ? CUpdateDialog::UP_TO_DATE : CUpdateDialog::FAILED);
}

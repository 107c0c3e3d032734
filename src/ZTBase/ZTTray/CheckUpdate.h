// The update checker: asks the suite's update library "ZTUpdate.dll" whether a newer version
// exists, offers it in "dlg_upgrade", downloads it with visible progress and installs it. It
// checks by itself three minutes after start and then every four hours (unless "Version.ini"
// turns that off), and on request from a second copy ("-upgrade"). Lives inside the main
// handler, which forwards the update dialog's buttons to it.
//
// Threads: the checks and downloads run on threads of their own (the periodic check on the
// timer's); only the UI thread touches the dialog, starts threads and ends them: the others
// hand their results over as UI tasks. One check and one download at most run at a time. A
// thread still running when the checker has ended touches nothing of the toolkit, and the
// library's updater is destroyed when the last such thread ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"

#include "UpdateDialog.h"

class CDlgBase;
namespace Poco {
class Timer;
}

class CCheckUpdate {
public:
    CCheckUpdate();
    // Ends the checker (see End).
    ~CCheckUpdate();
    CCheckUpdate(const CCheckUpdate&) = delete;
    CCheckUpdate& operator=(const CCheckUpdate&) = delete;

    // Reads "Version.ini", creates the hidden update dialog and starts the periodic check.
    void Init(CDlgBase* mainDialog);
    // Stops the timer, cancels a running download, waits a few seconds at most for the
    // checker's threads and destroys the library's updater, or leaves that to the last of the
    // threads when they run on. UI thread; once.
    void End();

    // Shows the update dialog and asks for a newer version at once.
    void ShowAndCheck();
    // The update dialog's buttons "button.upgrade", "button.exit_upgrade" and "button.retry".
    void OnUpgradeButton();
    void OnClose();
    void OnRetry();

    // The periodic check, on the timer's thread.
    void OnTimer(Poco::Timer& timer);
    // Whether the periodic check's timer runs, with its first delay and its period in ms.
    BOOL GetPeriodicCheck(long& firstMs, long& periodMs) const;

    const CUpdateDialog& GetDialog() const { return dialog_; }

private:
    struct Shared;
    struct Updater;
    struct ThreadHold;
    struct CheckResult;

    // Worker threads; each holds the shared part for as long as it runs.
    static void CheckSilently(const std::shared_ptr<Shared>& shared);
    static DWORD WINAPI CheckThread(LPVOID parameter);
    static DWORD WINAPI DownloadThread(LPVOID parameter);
    static CheckResult Check(const Shared& shared);
    static int WaitForDownload(const std::shared_ptr<Shared>& shared, HANDLE finished);
    static BOOL ReportProgress(const std::shared_ptr<Shared>& shared, BOOL signalled);
    static void Install(const std::shared_ptr<Shared>& shared);
    // Hands work for the checker to the UI thread; it is dropped when the checker has ended.
    static void PostToChecker(const std::shared_ptr<Shared>& shared, std::function<void(CCheckUpdate&)> work);
    static void PostState(const std::shared_ptr<Shared>& shared, int state, int percent = 0);

    // On the UI thread.
    void SetState(int state, int percent = 0, const CString& description = CString());
    void ShowCheckResult(int answer, const CString& description, BOOL requested);
    void StartCheck();
    void StartDownload();
    void CancelDownload();
    BOOL AskToCancel();
    void StartThread(HANDLE& handle, LPTHREAD_START_ROUTINE main);
    void ReapThread(HANDLE& handle);
    void ReadVersionFile();
    std::string ServerUrl() const;
    void JoinThreads();

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Updater> updater_;  // held by the threads too
    CUpdateDialog dialog_;
    HANDLE checkThread_ = nullptr;     // owned; the last requested check
    HANDLE downloadThread_ = nullptr;  // owned; the last download
    std::unique_ptr<Poco::Timer> timer_;
    CString currentVersion_ = L"1.0.0.0";
    BOOL autoUpdate_ = TRUE;
    BOOL ended_ = FALSE;
    // A request ("-upgrade" or retry) whose answer has not come: the next answer, whichever check
    // gives it, is shown as a requested check's.
    BOOL requestWaiting_ = FALSE;
};

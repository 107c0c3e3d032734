// The handler of the defence alert "dlg_defence": it shows what a captured operation is, counts
// down from 30 on "button.prevent" once a second and ends the alert when the count runs out; the
// verdict (block or allow, remembered or not) is what the radio pair and the check box hold when
// the alert ends, however it ends.
#pragma once

#include <atomic>
#include <string>

#include "core/DuiHandler.h"

class CDlgBase;

// The texts the alert shows of one captured operation.
struct DefenceEventInfo {
    std::wstring softName;  // the file-name part of the process path
    std::wstring description;
    std::wstring operation;
    std::wstring processPath;
    std::wstring firstString;
    std::wstring secondString;
    std::wstring valueText;
};

class CDuiHandlerDefence : public CDuiHandler {
public:
    CDuiHandlerDefence() = default;
    ~CDuiHandlerDefence() override;

    void SetEventInfo(const DefenceEventInfo& info) { info_ = info; }
    BOOL GetRememberFlag() const { return remember_; }
    BOOL GetBlockFlag() const { return block_; }
    UINT GetCountdownTimer() const { return timerId_; }

    // Takes the verdict from the alert's controls. On the alert's thread, after its loop ended
    // and before the dialog is deleted.
    void ReadVerdict();
    // Removes the countdown's timer by its id (never by its empty name, which the main
    // handler's timer shares); any thread, any number of times.
    void StopCountdown();

    // The countdown's step: 1000 ms, shorter only to drive the alert in tests.
    static void SetTickPeriod(UINT ms);
    static UINT GetTickPeriod();
    // Clicks within this time after the alert appears are not taken: a click meant for the
    // window that stood there before is no verdict.
    static const DWORD kInputGuardMs = 300;

    // CDuiHandler:
    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, CString strTimerName) override;

private:
    typedef void (CDuiHandlerDefence::*Action)();
    struct Route;
    static const Route kRoutes[];

    CDlgBase* OwnerDialog();
    void PlaceDialog(CDlgBase* dialog);
    int ShowSoftName(CDlgBase* dialog);
    void FillTexts();
    void ShowRegistryRows();
    void SetTitleAndTip(LPCWSTR control, const std::wstring& text);
    void ShowCount();
    void EndDialog(WPARAM how);

    // The alert window's procedure in front of the dialog's own, on the alert's thread.
    void WatchWindow(HWND window);
    static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

    // Actions of the message table.
    void OnDetail();
    void OnPreventButton();
    void OnAllowButton();
    void OnRemember();
    void OnPreventRadio();
    void OnAllowRadio();

    DefenceEventInfo info_;
    BOOL remember_ = FALSE;
    BOOL block_ = TRUE;
    std::atomic<UINT> timerId_{0};       // the named timer on the first dialog
    std::atomic<int> secondsLeft_{30};   // counted on the first dialog's thread
    std::atomic<HWND> window_{nullptr};  // the alert's window while it exists
    WNDPROC dialogProc_ = nullptr;       // the dialog's own window procedure
    DWORD shownAt_ = 0;
};

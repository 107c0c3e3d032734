// The handler of the hidden main dialog "dlg_main": the hub of the tray program. It sets up the
// tray icon, the exit and boot-time dialogs, the memory ball, the defence bridge, the update
// checker and the vulnerability scan; answers the tray icon, the tray menu's entries and the
// second copy's commands; and hears every message of the windows opened from the main dialog.
#pragma once

#include "core/DuiHandler.h"
#include "window/PopupRef.h"

#include "CheckUpdate.h"
#include "LeakRepair.h"

class CDlgBase;

class CDuiHandlerMain : public CDuiHandler {
public:
    CDuiHandlerMain() = default;
    // Ends the vulnerability scan, then the update checker.
    ~CDuiHandlerMain() override;

    void SetDialog(CDlgBase* dialog) { m_pDlg = dialog; }

    // CDuiHandler:
    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, CString strTimerName) override;

    // The set-up's steps after the tray icon and the application timer (the dialogs, the memory
    // ball, the boot time, the defence library, the update checker and the scan), which OnInit
    // leaves to the main loop; does nothing when they are done or OnInit has not run.
    void FinishSetUp();
    // Whether no step of the set-up waits for the main loop.
    BOOL IsSetUp() const;

    // The tray menu "menu_tray", its bottom edge at the cursor.
    void ShowTrayMenu();
    // Reads "Settings.ini" beside the program and scores the boot once per boot.
    void MeasureBootTime();
    // Fills the boot-time dialog for a boot of minutes:seconds; shows it for three minutes when bShow.
    void ShowBootTime(int minutes, int seconds, BOOL bShow);
    // A second copy's command line, from the hand-over record at lParam.
    LRESULT OnInterprocessCommand(LPARAM lParam);

    // After the main loop, before the toolkit is released: a set-up still waiting for the loop
    // is dropped, the scan and its result windows end, and open defence alerts answer the library.
    void EndBackgroundWork();

    BOOL IsBallShown() const { return showBall_; }
    CDlgPopup* GetBall() const { return ball_.Get(); }
    CDlgBase* GetExitDialog() const { return exitDialog_; }
    CDlgBase* GetBootTimeDialog() const { return bootDialog_; }

private:
    typedef void (CDuiHandlerMain::*Action)();
    struct Route;
    struct ProgramEntry;
    static const Route kRoutes[];
    static const ProgramEntry kPrograms[];

    BOOL RunRoute(const CString& name, UINT uMsg);
    BOOL StartProgramFor(const CString& name, UINT uMsg);

    // OnInit's steps.
    CDlgBase* CreateOwnDialog(LPCWSTR name);
    void PlaceBootTimeDialog();
    void OpenBall();
    // The defence library and its captured-event callback (DefenceBridge.h).
    void LoadDefenceApi();

    // Actions of the message table.
    void OnTrayClick();
    void OnToggleBall();
    void OnExit();
    void OnConfirmExit();
    void OnCancelExit();
    void OnPrevent();
    void OnAllow();
    void OnUpgrade();
    void OnExitUpgrade();
    void OnRetry();

    void ShowBall(BOOL show);
    void HideBootTimeDialog();
    BOOL LayOutBootDigits(int minutes, int seconds);
    void BringMainForward();
    // Whether the caller runs on the main dialog's thread, which makes the set-up's windows.
    BOOL OnSetUpThread() const;

    CDlgBase* m_pDlg = nullptr;  // not owned: "dlg_main", which lives for the whole run
    UINT timerId_ = 0;           // the 500 ms named timer
    BOOL showBall_ = TRUE;
    CDlgBase* exitDialog_ = nullptr;  // not owned: listed with the system object
    CDlgBase* bootDialog_ = nullptr;  // not owned: listed with the system object
    CPopupRef ball_;                  // cleared by the ball when its window goes
    CCheckUpdate update_;             // declared before the scan: it ends after it
    CLeakRepair scan_;
    void* quitCapturing_ = nullptr;  // the defence library's entry that ends its capture; never called
};

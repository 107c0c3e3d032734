// The handler of the hidden main dialog "dlg_main": the hub of the tray program. It hears every
// message of the main dialog and of the windows opened from it, and every named timer.
#pragma once

#include "core/DuiHandler.h"

class CDlgBase;

class CDuiHandlerMain : public CDuiHandler {
public:
    CDuiHandlerMain() = default;

    void SetDialog(CDlgBase* dialog) { m_pDlg = dialog; }

    // CDuiHandler:
    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT uTimerID, CString strTimerName) override;

private:
    CDlgBase* m_pDlg = nullptr;   // not owned: "dlg_main", which lives for the whole run
};

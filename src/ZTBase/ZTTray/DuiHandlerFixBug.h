// The handler of the vulnerability scan's result window "dlg_fixbug": shows how many
// vulnerabilities the scan found, at the bottom right of the screen, and opens the suite's main
// program on its repair page from "立即修复" or "查看详情". Runs on the window's own thread.
#pragma once

#include "core/DuiHandler.h"

class CFixBugWindows;

class CDuiHandlerFixBug : public CDuiHandler {
public:
    // windows: told when the window stands and may be ended from elsewhere; may be null.
    CDuiHandlerFixBug(int count, CFixBugWindows* windows);

    BOOL GetAutoFix() const { return autoFix_; }

    // CDuiHandler:
    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    typedef void (CDuiHandlerFixBug::*Action)();
    struct Route;
    static const Route kRoutes[];

    void OnAutoFix();
    void OnRepair();
    void OnSetting() {}

    int count_ = 0;
    BOOL autoFix_ = TRUE;
    CFixBugWindows* windows_;  // not owned; outlives the window's thread
};

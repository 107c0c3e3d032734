// The update checker: asks the suite's update library "ZTUpdate.dll" whether a newer version
// exists and offers it in "dlg_upgrade". Lives inside the main handler, which forwards the
// second copy's "-upgrade" and the update dialog's buttons to it. So far only its entry points
// and its end are here: a request is written to the toolkit log.
#pragma once

#include "platform/Platform.h"

class CDlgBase;

class CCheckUpdate {
public:
    CCheckUpdate() = default;
    // Tells the update library to destroy its updater.
    ~CCheckUpdate();
    CCheckUpdate(const CCheckUpdate&) = delete;
    CCheckUpdate& operator=(const CCheckUpdate&) = delete;

    void Init(CDlgBase* mainDialog);
    // Shows the update dialog and asks for a newer version at once.
    void ShowAndCheck();
    // The update dialog's buttons.
    void OnUpgradeButton();
    void OnClose();
    void OnRetry();

private:
    CDlgBase* mainDialog_ = nullptr;  // not owned: "dlg_main"
};

// The application object: decides whether this copy of the program stays (relaunch with "show",
// elevation, one running copy per skin), brings up the toolkit with the main dialog and its
// handler, runs the main dialog's loop as the program's main loop, and tears it all down.
#pragma once

#include "platform/Platform.h"

class CControlBase;

class CZTTrayApp : public CWinApp {
public:
    CZTTrayApp();

    // What a second copy ends with when the running copy did not take its command line.
    enum { kHandOverFailedExit = 3 };

    // CWinApp:
    BOOL InitInstance() override;
    int ExitInstance() override;

    // TRUE when this copy must stop at once: an empty command line (signal the service, or
    // start "show" and the service) or "showui" (start "show").
    BOOL RelaunchByCommandLine(const CString& cmdLine);
    // Whether a copy of the program at this path may run: FALSE for an unknown path and for one
    // of MAX_PATH characters or more (a line in the suite log beside it says so, when it can).
    static BOOL ProgramPathFits(const CString& programPath);
    // The verb the relaunch starts programs with: "runas" (elevation) above major version 5,
    // else the system's default verb (null).
    static LPCWSTR RelaunchVerb(int majorVersion);

private:
    BOOL HandOverToRunningCopy(const CString& key);

    BOOL handOverFailed_ = FALSE;
    void RunMainDialog();
};

// The application's own control type "myimg".
LPCWSTR GetMyImageTag();
CControlBase* CreateMyImageControl(LPCWSTR tag, HWND owner, CControlBase* parent);

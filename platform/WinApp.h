// CWinApp: the application object. The program defines exactly one (a global object); the entry
// point hands it the instance and command line and calls InitInstance, then Run while a main
// window exists, then ExitInstance.
#pragma once

#include <windows.h>

#include "platform/WideString.h"

class CWnd;

class CWinApp {
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    // CWinApp:
    // FALSE ends the program at once (after ExitInstance).
    virtual BOOL InitInstance() { return TRUE; }
    // The message loop, while there is a main window; answers the exit code.
    virtual int Run();
    virtual int ExitInstance() { return exitCode_; }

    // Where the application's settings go in the registry (HKCU\Software\<key>\<app name>).
    void SetRegistryKey(LPCWSTR key);

    HINSTANCE m_hInstance = nullptr;
    LPWSTR m_lpCmdLine = nullptr;  // the command line after the program's name
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCWSTR m_pszAppName = nullptr;
    LPCWSTR m_pszRegistryKey = nullptr;
    CWnd* m_pMainWnd = nullptr;  // not owned

private:
    friend int AfxWinMain(HINSTANCE, LPWSTR, int);

    CString appName_;
    CString registryKey_;
    int exitCode_ = 0;
};

// The one application object, or null before it is built.
CWinApp* AfxGetApp();
// The module whose resources the program uses.
HINSTANCE AfxGetInstanceHandle();
// Containment of ActiveX controls in dialogs: the toolkit's own sites and host windows do the
// containing; this starts OLE on the calling (window) thread for the controls they host (in-place
// activation, drag and drop, the clipboard). OLE stops when AfxWinMain ends.
void AfxEnableControlContainer();
// The program's life: InitInstance, Run, ExitInstance. Called by the entry point (wWinMain).
int AfxWinMain(HINSTANCE instance, LPWSTR cmdLine, int cmdShow);

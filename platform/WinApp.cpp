// CWinApp: the application object and the program's life (see WinApp.h).
#include "platform/WinApp.h"

#include "platform/Wnd.h"

#include <ole2.h>

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(LPCWSTR appName) {
    g_app = this;
    if (appName) appName_ = appName;
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() {
    return g_app;
}

HINSTANCE AfxGetInstanceHandle() {
    return g_app && g_app->m_hInstance ? g_app->m_hInstance : GetModuleHandleW(nullptr);
}

void CWinApp::SetRegistryKey(LPCWSTR key) {
    registryKey_ = key;
    m_pszRegistryKey = registryKey_;
}

int CWinApp::Run() {
    if (!m_pMainWnd) return ExitInstance();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        if (!CWnd::WalkPreTranslateTree(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    exitCode_ = int(msg.wParam);
    return ExitInstance();
}

namespace {

bool g_oleStarted = false;   // by AfxEnableControlContainer, on the program's thread

int StopOle(int exitCode) {
    if (g_oleStarted) {
        g_oleStarted = false;
        OleUninitialize();
    }
    return exitCode;
}

}  // namespace

void AfxEnableControlContainer() {
    if (!g_oleStarted) {
        g_oleStarted = SUCCEEDED(OleInitialize(nullptr));
    }
}

int AfxWinMain(HINSTANCE instance, LPWSTR cmdLine, int cmdShow) {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->m_hInstance = instance;
    app->m_lpCmdLine = cmdLine;
    app->m_nCmdShow = cmdShow;
    if (app->appName_.IsEmpty()) {
        // Like the class library: the program file's name without its extension.
        WCHAR path[MAX_PATH] = {0};
        GetModuleFileNameW(nullptr, path, MAX_PATH - 1);
        CString name(path);
        name = name.Mid(name.ReverseFind(L'\\') + 1);
        int dot = name.ReverseFind(L'.');
        app->appName_ = dot > 0 ? name.Left(dot) : name;
    }
    app->m_pszAppName = app->appName_;
    if (!app->InitInstance()) return StopOle(app->ExitInstance());
    return StopOle(app->Run());
}

// The program's entry point. It lives beside the application object so that every program that
// defines one links it.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int cmdShow) {
    return AfxWinMain(instance, cmdLine, cmdShow);
}

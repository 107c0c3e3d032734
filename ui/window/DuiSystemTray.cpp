// The system object's tray icon: added to the first dialog's window with its icon, tip and
// callback message, changed, removed, and added again when a new taskbar appears.
#include "core/DuiSystem.h"

#include "window/DlgBase.h"

namespace {

const UINT kTrayCallback = WM_USER + 4;
const UINT kAllFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;

DuiSystem::ShellNotifyProc g_shellNotify = Shell_NotifyIconW;

// An icon file found through the system object's icon loader (the skin folder, a path or the
// skin archive, any picture the loader reads), or an icon resource of the program.
HICON LoadTrayIconHandle(DuiSystem& system, const CString& name) {
    if (name.Find(L'.') < 0) {
        HINSTANCE module = system.GetInstance() != nullptr ? system.GetInstance() : GetModuleHandleW(nullptr);
        return LoadIconW(module, MAKEINTRESOURCEW(_wtoi(name)));
    }
    HICON icon = nullptr;
    return system.LoadIconFile(name, icon) ? icon : nullptr;   // a missing icon is not logged
}

void CopyTip(NOTIFYICONDATAW& record, const CString& tip) {
    lstrcpynW(record.szTip, tip, int(ARRAYSIZE(record.szTip)));
}

// A program that runs elevated does not get the shell's broadcast unless it lets it through.
void AllowTaskbarCreated(HWND window) {
    typedef BOOL(WINAPI * FilterExProc)(HWND, UINT, DWORD, void*);
    typedef BOOL(WINAPI * FilterProc)(UINT, DWORD);
    const DWORD kAllow = 1;   // MSGFLT_ALLOW, and MSGFLT_ADD for the older call
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) {
        return;
    }
    UINT message = DuiSystem::GetTaskbarCreatedMessage();
    if (auto filterEx = reinterpret_cast<FilterExProc>(
            reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilterEx")))) {
        filterEx(window, message, kAllow, nullptr);
    } else if (auto filter = reinterpret_cast<FilterProc>(
                   reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilter")))) {
        filter(message, kAllow);
    }
}

}  // namespace

DuiSystem::ShellNotifyProc DuiSystem::SetShellNotifyProc(ShellNotifyProc proc) {
    ShellNotifyProc previous = g_shellNotify;
    g_shellNotify = proc != nullptr ? proc : Shell_NotifyIconW;
    return previous;
}

UINT DuiSystem::GetTaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// Tries the call, and again up to retries more times while the shell refuses it.
BOOL DuiSystem::NotifyTray(DWORD message, int retries, DWORD pauseMs) {
    BOOL done = g_shellNotify(message, &trayIcon_);
    for (int i = 0; i < retries && !done; ++i) {
        if (pauseMs != 0) {
            Sleep(pauseMs);
        }
        done = g_shellNotify(message, &trayIcon_);
    }
    return done;
}

// On the UI thread.
BOOL DuiSystem::InitTrayIcon(UINT id, const CString& iconName, const CString& tip,
                             const CString& name) {
    CDlgBase* first = GetDuiDialogAt(0);
    if (first == nullptr) {
        return FALSE;
    }
    first->SetTrayIconInfo(id, name);
    HWND window = first->GetSafeHwnd();
    if (window == nullptr) {
        return FALSE;
    }
    CString icon = iconName.IsEmpty() ? GetImageFile(L"IDB_TRAY_ICON") : iconName;
    if (icon.IsEmpty()) {
        return FALSE;
    }
    if (trayIcon_.hIcon != nullptr) {
        DestroyIcon(trayIcon_.hIcon);
    }
    ZeroMemory(&trayIcon_, sizeof(trayIcon_));
    // This size carries a tip of 128 characters on every system from XP on.
    trayIcon_.cbSize = NOTIFYICONDATAW_V2_SIZE;
    trayIcon_.hWnd = window;
    trayIcon_.uID = 1;
    trayIcon_.uFlags = kAllFlags;
    trayIcon_.uCallbackMessage = kTrayCallback;
    trayIcon_.hIcon = LoadTrayIconHandle(*this, icon);
    CopyTip(trayIcon_, tip.IsEmpty() ? GetString(L"APP_NAME") : tip);
    AllowTaskbarCreated(window);
    return NotifyTray(NIM_ADD, 3, 100);
}

BOOL DuiSystem::SetTrayIcon(const CString& iconName) {
    if (trayIcon_.cbSize == 0) {
        return FALSE;
    }
    trayIcon_.uFlags = NIF_ICON;
    if (trayIcon_.hIcon != nullptr) {
        DestroyIcon(trayIcon_.hIcon);
    }
    trayIcon_.hIcon = LoadTrayIconHandle(*this, iconName);
    return NotifyTray(NIM_MODIFY, 10, 0);
}

BOOL DuiSystem::SetTrayTip(const CString& text) {
    if (trayIcon_.cbSize == 0) {
        return FALSE;
    }
    trayIcon_.uFlags = NIF_MESSAGE | NIF_TIP;
    CString tip = GetString(L"APP_NAME");
    if (!text.IsEmpty()) {
        tip += L"\n";
        tip += text;
    }
    CopyTip(trayIcon_, tip);
    return NotifyTray(NIM_MODIFY, 0, 0);
}

// Whatever flags the last change left, the icon comes back whole; a shell that still has it
// takes the data as a change.
BOOL DuiSystem::AddTrayIcon() {
    if (trayIcon_.cbSize == 0) {
        return FALSE;
    }
    trayIcon_.uFlags = kAllFlags;
    return g_shellNotify(NIM_ADD, &trayIcon_) || g_shellNotify(NIM_MODIFY, &trayIcon_);
}

void DuiSystem::RemoveTrayIcon() {
    if (trayIcon_.cbSize == 0) {
        return;
    }
    if (trayIcon_.hIcon != nullptr) {
        DestroyIcon(trayIcon_.hIcon);
    }
    g_shellNotify(NIM_DELETE, &trayIcon_);
    ZeroMemory(&trayIcon_, sizeof(trayIcon_));
}

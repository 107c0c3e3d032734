// Shared pieces of the popup and menu tests.
#include "MenuTestKit.h"

#include "MenuItem.h"

namespace zt::test {

namespace {

LPCWSTR MenuItemTag() {
    return L"menuitem";
}

CControlBase* CreateMenuItem(LPCWSTR tag, HWND owner, CControlBase* parent) {
    return lstrcmpW(tag, L"menuitem") == 0 ? new CMenuItem(owner, parent) : nullptr;
}

}  // namespace

LRESULT RecordingHandler::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM) {
    received.push_back(HandledMessage{uID, strName, uMsg, wParam});
    return 0;
}

const HandledMessage* RecordingHandler::Find(const CString& name, UINT msg) const {
    for (const HandledMessage& message : received) {
        if (message.name == name && message.msg == msg) {
            return &message;
        }
    }
    return nullptr;
}

std::wstring TestProgramDir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    return dir.substr(0, dir.rfind(L'\\') + 1);
}

std::wstring SkinDir() {
    return TestProgramDir() + L"menu_fixtures\\skin\\";
}

WindowScope::WindowScope() {
    DuiSystem::SetRootPath(SkinDir().c_str());
    DuiSystem* system = new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", 11161, 102);
    // Entries are built by a factory registered after the built-in table.
    system->RegisterControlFactory(new ControlFactoryInfo{MenuItemTag, CreateMenuItem, nullptr});
    handler = new RecordingHandler;
    system->AddHandler(handler);
}

WindowScope::~WindowScope() {
    DuiSystem::Release();
    DuiSystem::SetRootPath(L"");
}

int OwnerDialog::closedNotices = 0;
int OwnerDialog::otherNotices = 0;
WNDPROC OwnerDialog::previous_ = nullptr;

OwnerDialog::OwnerDialog() {
    closedNotices = 0;
    otherNotices = 0;
    dialog = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg><body/></dlg>", nullptr, L"", FALSE);
    if (dialog != nullptr) {
        dialog->SetWindowPos(nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
        dialog->ShowWindow(SW_SHOW);
        previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            dialog->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OwnerDialog::Record)));
    }
}

OwnerDialog::~OwnerDialog() {
    if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr) {
        SetWindowLongPtrW(dialog->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    }
}

LRESULT CALLBACK OwnerDialog::Record(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 20) {
        (wParam == 1 && lParam == 0 ? closedNotices : otherNotices)++;
    }
    return CallWindowProcW(previous_, window, msg, wParam, lParam);
}

void MoveMouse(HWND window, int x, int y) {
    POINT screen = {x, y};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

void ClickAt(HWND window, int x, int y) {
    MoveMouse(window, x, y);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!CWnd::WalkPreTranslateTree(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (condition()) {
            return true;
        }
        if (GetTickCount() - start > timeoutMs) {
            return false;
        }
        Sleep(10);
    }
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

}  // namespace zt::test

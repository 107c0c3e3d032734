// Shared pieces of the popup and menu tests.
#include "MenuTestKit.h"

#include "window/MenuItem.h"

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


}  // namespace zt::test

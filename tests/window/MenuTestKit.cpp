// Shared pieces of the popup and menu tests.
#include "MenuTestKit.h"

#include "control/MenuItem.h"
#include "TestFactory.h"

namespace zt::test {

namespace {

// CMenuItem entries are registered under this tag through the factory below; it is a function
// because a string literal cannot be passed as a template argument.
LPCWSTR MenuItemTag() {
    return L"menuitem";
}

}  // namespace

std::wstring SkinDir() {
    return FixtureDir(L"menu_fixtures\\skin");
}

WindowScope::WindowScope() : SystemScope(SkinDir(), L"xml\\resource.xml", 2052, 11161) {
    // Entries are built by a factory registered after the built-in table.
    (*this)->RegisterControlFactory(NewFactory<CMenuItem, MenuItemTag>());
    // Kept here so tests can read what was reported after AddHandler hands it to the system
    // object.
    handler = new RecordingHandler;
    (*this)->AddHandler(handler);
}

// These statics are shared by every OwnerDialog, so Record forwards to the procedure of whichever
// dialog was subclassed last.
int OwnerDialog::closedNotices = 0;
int OwnerDialog::otherNotices = 0;
WNDPROC OwnerDialog::previous_ = nullptr;

OwnerDialog::OwnerDialog(const std::wstring& body) {
    // Reset so each dialog's counts start from zero.
    closedNotices = 0;
    otherNotices = 0;
    std::wstring xml = L"<?xml version=\"1.0\"?><dlg><body>" + body + L"</body></dlg>";
    dialog = DuiSystem::CreateDuiDialog(xml.c_str(), nullptr, L"", FALSE);
    if (dialog != nullptr) {
        dialog->SetWindowPos(nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
        dialog->ShowWindow(SW_SHOW);
        // Subclassed only after the dialog is shown, so messages from creation and showing are not
        // counted.
        previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            dialog->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OwnerDialog::Record)));
    }
}

OwnerDialog::~OwnerDialog() {
    if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr) {
        // Puts the previous procedure back before the dialog goes, so Record no longer runs for
        // its window.
        SetWindowLongPtrW(dialog->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    }
}

LRESULT CALLBACK OwnerDialog::Record(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // For example, wParam 1 with lParam 0 counts as a closed notice, and wParam 1 with lParam 5
    // counts as another notice.
    if (msg == WM_USER + 20) {
        (wParam == 1 && lParam == 0 ? closedNotices : otherNotices)++;
    }
    // Every message, counted or not, still reaches the dialog's own procedure.
    return CallWindowProcW(previous_, window, msg, wParam, lParam);
}


}  // namespace zt::test

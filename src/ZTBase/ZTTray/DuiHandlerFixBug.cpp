// The scan result window's handler (see DuiHandlerFixBug.h).
#include "DuiHandlerFixBug.h"

#include "FixBugWindows.h"
#include "SuiteProgram.h"
#include "control/CheckButton.h"
#include "platform/WideFormat.h"
#include "window/DlgBase.h"

namespace {

const UINT kClicked = 2;
const int kRightMargin = 10;
const int kBottomMargin = 50;

}  // namespace

// A control's click and what it does; every one of them is answered.
struct CDuiHandlerFixBug::Route {
    LPCWSTR name;
    Action action;
};

const CDuiHandlerFixBug::Route CDuiHandlerFixBug::kRoutes[] = {
    {L"chkbtn.autofix", &CDuiHandlerFixBug::OnAutoFix},
    {L"button.fixbug", &CDuiHandlerFixBug::OnRepair},
    {L"button.bug_detail", &CDuiHandlerFixBug::OnRepair},
    {L"button.setting", &CDuiHandlerFixBug::OnSetting},
};

CDuiHandlerFixBug::CDuiHandlerFixBug(int count, CFixBugWindows* windows) : count_(count), windows_(windows) {}

// At its own size at the bottom right of the screen, with the count and the auto-fix switch.
void CDuiHandlerFixBug::OnInit() {
    CDlgBase* dialog = dynamic_cast<CDlgBase*>(GetDuiObject());
    if (!dialog) return;
    CRect window;
    dialog->GetWindowRect(&window);
    int x = GetSystemMetrics(SM_CXSCREEN) - window.Width() - kRightMargin;
    int y = GetSystemMetrics(SM_CYSCREEN) - window.Height() - kBottomMargin;
    dialog->MoveWindow(CRect(x, y, x + window.Width(), y + window.Height()), TRUE);
    SetTitle(L"text.bug_count", FormatWide(L"%d", count_).c_str());
    CControlBase* check = GetControl(L"chkbtn.autofix");
    if (check && check->IsClass(L"chkbtn")) static_cast<CCheckButton*>(check)->SetCheck(autoFix_);
    if (windows_) windows_->Shown(dialog->GetSafeHwnd());
}

LRESULT CDuiHandlerFixBug::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LogMessage(L"CDuiHandlerFixBug", uID, strName, uMsg, wParam, lParam);
    if (uMsg != kClicked) return 0;
    for (const Route& route : kRoutes) {
        if (strName == route.name) {
            (this->*route.action)();
            return 1;
        }
    }
    return 0;
}

void CDuiHandlerFixBug::OnAutoFix() {
    CControlBase* check = GetControl(L"chkbtn.autofix");
    if (check && check->IsClass(L"chkbtn")) autoFix_ = static_cast<CCheckButton*>(check)->GetCheck();
}

// The suite's main program on its repair page; the window stays.
void CDuiHandlerFixBug::OnRepair() {
    CSuiteProgram::Start(L"Zantar.exe", L"1");
}

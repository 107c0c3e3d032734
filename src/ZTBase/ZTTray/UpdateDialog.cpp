// The update dialog's states (see UpdateDialog.h).
#include "UpdateDialog.h"

#include "control/ControlBaseFont.h"
#include "control/DuiAnimateImage.h"
#include "control/DuiProgress.h"
#include "core/DuiSystem.h"
#include "platform/WideFormat.h"
#include "window/DlgBase.h"

namespace {

const int kMaxShown = 5;

// Hidden before a state that differs from the current one is applied.
const LPCWSTR kStateControls[] = {
    L"ani.scanning",       L"div.checking_version", L"img.icon",           L"text.upgrade_tips",
    L"div.new_version",    L"text.lastest_version", L"text.network_error", L"button.retry",
    L"progress.upgrading", L"text.current_version",
};

const wchar_t kBackground[] = L"skins\\upgrade\\bkgnd.png";
const wchar_t kWarningBackground[] = L"skins\\upgrade\\bkgnd_warning.png";
const wchar_t kIconYes[] = L"skins\\upgrade\\icon_yes.png";
const wchar_t kIconWarning[] = L"skins\\upgrade\\icon_warning.png";
const wchar_t kCancel[] = L"skins\\upgrade\\bt_cancel.png";
const wchar_t kUpgrade[] = L"skins\\upgrade\\bt_upgrade.png";
const wchar_t kInBackground[] = L"skins\\upgrade\\bt_upgrade_bkgnd.png";
const wchar_t kConfirm[] = L"skins\\upgrade\\bt_confirm.png";

}  // namespace

// What a state shows. Null texts and pictures are left as they are.
struct CUpdateDialog::Look {
    BOOL onlyOnChange;  // applied only when the state changes
    LPCWSTR background;
    LPCWSTR icon;         // "img.icon"
    LPCWSTR tips;         // "text.upgrade_tips"
    LPCWSTR loadingTips;  // "text.loading_tips"
    LPCWSTR button;       // "button.upgrade"
    LPCWSTR shown[kMaxShown];
};

const CUpdateDialog::Look CUpdateDialog::kLooks[] = {
    // CHECKING
    {TRUE,
     kBackground,
     nullptr,
     nullptr,
     L"获取新版本中...",
     kCancel,
     {L"ani.scanning", L"div.checking_version", L"text.current_version"}},
    // NEW_VERSION
    {FALSE,
     kBackground,
     kIconYes,
     L"发现新版本",
     nullptr,
     kUpgrade,
     {L"img.icon", L"text.upgrade_tips", L"div.new_version", L"text.current_version"}},
    // DOWNLOADING (its texts and progress follow on every call)
    {TRUE,
     kBackground,
     kIconYes,
     nullptr,
     nullptr,
     kInBackground,
     {L"img.icon", L"text.upgrade_tips", L"div.new_version", L"progress.upgrading"}},
    // INSTALLING
    {TRUE,
     kBackground,
     nullptr,
     nullptr,
     L"正在更新文件...",
     kInBackground,
     {L"ani.scanning", L"div.checking_version", L"text.current_version"}},
    // FAILED
    {FALSE,
     kWarningBackground,
     kIconWarning,
     L"升级未成功",
     nullptr,
     kCancel,
     {L"img.icon", L"text.upgrade_tips", L"text.network_error", L"button.retry", L"text.current_version"}},
    // UP_TO_DATE
    {FALSE,
     kBackground,
     kIconYes,
     L"已是最新版本",
     nullptr,
     kConfirm,
     {L"img.icon", L"text.upgrade_tips", L"text.lastest_version", L"text.current_version"}},
};

BOOL CUpdateDialog::Create(CDlgBase* mainDialog, const CString& currentVersion) {
    // Made without its window, which then starts hidden: it never flashes up at start.
    dialog_ = DuiSystem::CreateDuiDialog(L"dlg_upgrade", mainDialog, L"", TRUE, 0, TRUE);
    if (!dialog_) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create dialog %s failed", L"dlg_upgrade");
        return FALSE;
    }
    dialog_->CreateHidden();
    dialog_->ShowWindow(SW_HIDE);
    SetTitle(L"text.current_version", FormatWide(L"当前版本：Ver%s", currentVersion.GetString()).c_str());
    return TRUE;
}

void CUpdateDialog::Show() {
    if (dialog_) dialog_->ShowWindow(SW_SHOW);
}

void CUpdateDialog::Hide() {
    if (dialog_) dialog_->ShowWindow(SW_HIDE);
}

void CUpdateDialog::SetState(int state, int percent, const CString& description) {
    BOOL changed = state != state_;
    state_ = state;
    DuiSystem::WriteLog(LOG_LEVEL_DEBUG, L"CUpdateDialog::SetState state=%d, percent=%d", state,
                        state == DOWNLOADING ? percent : 0);
    if (!dialog_ || state < CHECKING || state >= NONE) return;
    const Look& look = kLooks[state];
    if (changed) HideStateControls();
    if (changed || !look.onlyOnChange) ApplyLook(look);
    if (state == NEW_VERSION && !description.IsEmpty()) SetTitle(L"text.upgrade_log", description);
    if (state == DOWNLOADING) ShowDownloadProgress(percent);
}

void CUpdateDialog::ApplyLook(const Look& look) {
    dialog_->SetBackgroundImage(look.background);
    if (look.icon) SetPicture(L"img.icon", look.icon);
    if (look.tips) SetTitle(L"text.upgrade_tips", look.tips);
    if (look.loadingTips) SetTitle(L"text.loading_tips", look.loadingTips);
    SetPicture(L"button.upgrade", look.button);
    for (LPCWSTR name : look.shown) {
        if (name) SetVisible(name, TRUE);
    }
    dialog_->InvalidateAll();
}

void CUpdateDialog::ShowDownloadProgress(int percent) {
    int p = percent % 101;
    if (p < 0) p = 0;
    LPCWSTR format = p == 100 ? L"下载完成：%d%%" : L"正在下载更新包：%d%%";
    SetTitle(L"text.upgrade_tips", FormatWide(format, p).c_str());
    if (auto* progress = dynamic_cast<CDuiProgress*>(Find(L"progress.upgrading"))) progress->SetProgress(p);
}

void CUpdateDialog::HideStateControls() {
    for (LPCWSTR name : kStateControls)
        SetVisible(name, FALSE);
}

// The scanning animation runs only while it shows.
void CUpdateDialog::SetVisible(LPCWSTR name, BOOL visible) {
    CControlBase* control = Find(name);
    if (!control) return;
    dialog_->SetControlVisible(control, visible);
    if (auto* animation = dynamic_cast<CDuiAnimateImage*>(control)) animation->SetRun(visible);
}

void CUpdateDialog::SetTitle(LPCWSTR name, const CString& text) {
    if (auto* control = dynamic_cast<CControlBaseFont*>(Find(name))) control->SetControlTitle(text);
}

void CUpdateDialog::SetPicture(LPCWSTR name, LPCWSTR file) {
    if (auto* control = dynamic_cast<CControlBaseFont*>(Find(name))) {
        control->SetImageReference(file);
        control->UpdateControl(TRUE, TRUE);
    }
}

CControlBase* CUpdateDialog::Find(LPCWSTR name) {
    return dialog_ ? dialog_->FindControl(CString(name)) : nullptr;
}

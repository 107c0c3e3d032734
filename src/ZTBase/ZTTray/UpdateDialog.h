// The update dialog "dlg_upgrade" and its six states: checking, new version found, downloading,
// installing, failed and up to date. Each state shows its own controls, texts and pictures; the
// dialog is created once and only shown and hidden afterwards. Runs on the dialog's thread only.
#pragma once

#include "platform/Platform.h"

class CDlgBase;
class CControlBase;

class CUpdateDialog {
public:
    enum State {
        CHECKING = 0,
        NEW_VERSION = 1,
        DOWNLOADING = 2,
        INSTALLING = 3,
        FAILED = 4,
        UP_TO_DATE = 5,
        NONE = 6,
    };

    // Creates "dlg_upgrade" hidden, with the main dialog as parent, and writes the current
    // version into it. FALSE when the skin has no such dialog.
    BOOL Create(CDlgBase* mainDialog, const CString& currentVersion);
    BOOL Exists() const { return dialog_ != nullptr; }
    // The dialog's window object, or null before Create.
    CDlgBase* GetWindow() const { return dialog_; }
    void Show();
    void Hide();
    int GetState() const { return state_; }

    // Applies a state: the percentage is that of DOWNLOADING, the description that of NEW_VERSION
    // (kept when empty). Other numbers change nothing but the stored state.
    void SetState(int state, int percent = 0, const CString& description = CString());

private:
    struct Look;
    static const Look kLooks[];

    void ApplyLook(const Look& look);
    void ShowDownloadProgress(int percent);
    void HideStateControls();
    void SetVisible(LPCWSTR name, BOOL visible);
    void SetTitle(LPCWSTR name, const CString& text);
    void SetPicture(LPCWSTR name, LPCWSTR file);
    CControlBase* Find(LPCWSTR name);

    CDlgBase* dialog_ = nullptr;  // not owned: listed with the system object
    int state_ = NONE;
};

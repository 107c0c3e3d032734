// A toolkit dialog window: a dialog made from the program's dialog template whose content comes
// from a skin XML description, with multimedia timers (ticks handled on the dialog's thread), a
// 30 ms animation step, queued tasks run for the worker, and the tray icon's callback.
#pragma once

#include "Platform.h"

#include "DuiObject.h"
#include "Timer.h"

class CDlgBase : public CDialog, public CTimer, public CDuiObject {
public:
    enum {
        WM_DUI_RUNTASK = WM_USER + 3,   // wParam a task, lParam its queue
        WM_DUI_TRAYICON = WM_USER + 4,  // lParam the mouse message on the tray icon
        WM_DUI_ENDDIALOG = WM_USER + 5, // 1 OK, 2 cancel, other values end the modal loop with it
    };

    explicit CDlgBase(UINT templateId, CDlgBase* parentDialog = nullptr);
    ~CDlgBase() override;

    // A toolkit dialog's timers are the multimedia ones.
    using CTimer::SetTimer;
    using CTimer::KillTimer;

    void SetParentObject(CDuiObject* parent) { parentObject_ = parent; }
    CDuiObject* GetParentObject() const { return parentObject_; }
    void SetXmlFile(const CString& file) { xmlFile_ = file; }
    void SetXmlContent(const CString& content) { xmlContent_ = content; }
    const CString& GetXmlFile() const { return xmlFile_; }
    UINT GetIDTemplate() const { return GetTemplateId(); }

    // Second-instance hand-over: only the first dialog takes it, and only from a copy of the same
    // application with the same single-instance key.
    LRESULT OnAppMessage(WPARAM wParam, LPARAM lParam);
    // Runs the task the worker is handing over (only that one); the answer is the task's Run.
    LRESULT OnRunTaskMessage(WPARAM wParam, LPARAM lParam);
    // Tray icon clicks become action tasks for control 800 "tray.icon".
    LRESULT OnTrayIconMessage(WPARAM wParam, LPARAM lParam);
    UINT GetAnimationTimer() const { return animationTimer_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR classTag) override;

    // CTimer:
    void OnTimer(UINT timerId) override;
    void OnTimer(UINT timerId, const CString& timerName) override;

protected:
    // CDialog:
    BOOL OnInitDialog() override;

    // CWnd:
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    BOOL IsFirstDialog() const;
    void LoadSkin();
    BOOL OnToolkitMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    LRESULT OnEndDialogMessage(WPARAM wParam, LPARAM lParam);
    void BringForward();

    CDlgBase* parentDialog_;             // not owned
    CDuiObject* parentObject_ = nullptr; // not owned; the object that opened this dialog
    CString xmlFile_;
    CString xmlContent_;
    UINT animationTimer_ = 0;            // the 30 ms step of the controls
};

// A toolkit dialog window: a dialog made from the program's dialog template whose content comes
// from a skin XML description, with multimedia timers (ticks handled on the dialog's thread), a
// 30 ms animation step, queued tasks run for the worker, and the tray icon's callback.
#pragma once

#include "Platform.h"

#include "DuiObject.h"
#include "Timer.h"

#include <vector>

class CControlBase;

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

    // Controls: the frame ("base") and body ("body") controls of the skin, each with a list of
    // the "area" and "frame" elements beside it. The dialog owns them all.
    CControlBase* CreateControl(const CString& tag);
    // By name: the body controls with their descendants, then the body background controls.
    CControlBase* FindControl(const CString& name);
    // By name among the frame controls, then the background controls, without descending.
    CControlBase* FindFrameControl(const CString& name);
    // By id: the body search (with descendants), then the frame search (top level only).
    CControlBase* FindControlById(UINT id);
    CControlBase* FindBodyControlById(UINT id);
    // TRUE when the control lies anywhere in this dialog's trees (compared by address only).
    BOOL HoldsControl(const CDuiObject* object);

    // The control under the mouse and the control with the keyboard focus; not owned.
    CControlBase* GetHotControl() const { return hotControl_; }
    CControlBase* GetFocusControl() const { return focusControl_; }
    void SetFocusControl(CControlBase* control);
    // A control is being removed: nothing here may keep pointing into its subtree.
    void ForgetControl(CControlBase* removed);

    // The tooltip shown for a control, by the control's id.
    void SetTooltip(CControlBase* control, const CString& text, CRect rect, BOOL useControlWidth,
                    int width);
    void ClearTooltip();
    void SetTooltipCtrlID(UINT id) { tooltipCtrlId_ = id; }
    UINT GetTooltipCtrlID() const { return tooltipCtrlId_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR classTag) override;
    LRESULT OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnUpdate(CRect rect, BOOL update, CDuiObject* control) override;

    // CTimer:
    void OnTimer(UINT timerId) override;
    void OnTimer(UINT timerId, const CString& timerName) override;

protected:
    // CDialog:
    BOOL OnInitDialog() override;

    // CWnd:
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

private:
    BOOL IsFirstDialog() const;
    void LoadSkin();
    BOOL OnToolkitMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    LRESULT OnEndDialogMessage(WPARAM wParam, LPARAM lParam);
    void BringForward();
    void BuildControls(DuiXmlNode parent, std::vector<CControlBase*>& controls,
                       std::vector<CControlBase*>& background);
    void DeleteControls();
    BOOL HotControlTakes(UINT flags, CPoint point);
    BOOL OfferKey(UINT key, UINT modifier);
    void OnTimerStep();

    CDlgBase* parentDialog_;             // not owned
    CDuiObject* parentObject_ = nullptr; // not owned; the object that opened this dialog
    CString xmlFile_;
    CString xmlContent_;
    UINT animationTimer_ = 0;            // the 30 ms step of the controls
    std::vector<CControlBase*> frameControls_;
    std::vector<CControlBase*> backgroundControls_;
    std::vector<CControlBase*> bodyControls_;
    std::vector<CControlBase*> bodyBackgroundControls_;
    CControlBase* hotControl_ = nullptr;     // not owned; one of the controls above, or null
    CControlBase* focusControl_ = nullptr;   // not owned
    BOOL leftDownOnControl_ = FALSE;
    BOOL captured_ = FALSE;
    UINT tooltipCtrlId_ = 0;
};

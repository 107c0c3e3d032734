// A toolkit dialog window: a dialog made from the program's dialog template whose whole window,
// frame included, is drawn from a skin XML description ("base" frame controls, "body" controls)
// over a background picture or colour, with optional translucency or colour key; it routes mouse
// and keys to its controls, runs their 30 ms animation step, queued tasks and tray clicks on its
// thread, and takes the second-copy hand-over when it is the first dialog.
#pragma once

#include "platform/Platform.h"

#include "core/DuiObject.h"
#include "core/DuiObjectRef.h"
#include "core/Timer.h"
#include "control/OverlapRepaints.h"
#include "window/ControlHostWindow.h"
#include "window/PopupRef.h"
#include "window/AnimationStep.h"
#include "window/WndShadow.h"

#include <gdiplus.h>

#include <cstdint>
#include <vector>

class CControlBase;
class CDlgPopup;

class CDlgBase : public CDialog, public CTimer, public CDuiObject, public CControlHostWindow {
public:
    enum {
        WM_DUI_SKINCHOSEN = WM_USER + 1, // wParam 1001 a record, 1002 the file dialog, 1003 the
                                         // saved background changed: read it again
        WM_DUI_RUNTASK = WM_USER + 3,    // wParam a task, lParam its queue
        WM_DUI_TRAYICON = WM_USER + 4,   // lParam the mouse message on the tray icon
        WM_DUI_ENDDIALOG = WM_USER + 5,  // 1 OK, 2 cancel, other values end the modal loop with it
    };

    // What the skin chooser reports: kind 1 a colour (its first and third bytes swapped), kind 0
    // the index of a "SKIN_PIC_%d" picture. The chooser fills the record of the dialog that
    // opened it (GetSkinChoice) and passes its address with WM_USER+1 and 1001.
    struct SkinChoice {
        int32_t kind;
        uint32_t colour;
        int32_t pictureIndex;
    };

    explicit CDlgBase(UINT templateId, CDlgBase* parentDialog = nullptr);
    ~CDlgBase() override;

    // A toolkit dialog's timers are the multimedia ones.
    using CTimer::SetTimer;
    using CTimer::KillTimer;

    void SetParentObject(CDuiObject* parent) { parentObject_.Set(parent); }
    // The object that opened this dialog while it lives, else null.
    virtual CDuiObject* GetParentObject() const { return parentObject_.Get(); }
    void SetXmlFile(const CString& file) { xmlFile_ = file; }
    void SetXmlContent(const CString& content) { xmlContent_ = content; }
    const CString& GetXmlFile() const { return xmlFile_; }
    UINT GetIDTemplate() const { return GetTemplateId(); }
    BOOL IsInitialised() const { return initialised_; }

    // A value for a control (or, with an empty control name, "width"/"height" of the dialog),
    // applied when the window is built: "visible", "disable", "title", "image", "check", "value".
    void SetControlValue(const CString& controlName, const CString& attribute, const CString& value);
    void SetMinSize(int width, int height);
    CSize GetMinSize() const { return CSize(minWidth_, minHeight_); }
    // Logs "TestMainThread failed" when called from a thread other than the creating one.
    void TestMainThread() override;

    // Background: a plain colour, or a picture prepared with faded right and bottom edges. The
    // skin's or the saved picture of a window not shown is prepared when it is first painted or
    // its colour asked for: a dialog that stays hidden keeps no picture.
    void SetBkColor(COLORREF colour);
    COLORREF GetBkColor();
    void SetBackgroundImage(const CString& image);
    void InitWindowBackground();
    BOOL LoadBackgroundFromFile(const CString& file);
    BOOL LoadBackgroundFromResource(UINT id);
    // A picture file the user chose becomes the background of every dialog and is saved with the
    // first handler; a picture that does not load changes nothing. FALSE then.
    BOOL TakeBackgroundFile(const CString& file);
    CSize GetBackgroundFade() const { return CSize(fadeWidth_, fadeHeight_); }

    // Controls: the frame ("base") and body ("body") controls of the skin, each with a list of
    // the "area" and "frame" elements beside it. The dialog owns them all.
    CControlBase* CreateControl(LPCWSTR tag);
    // By name: the body controls with their descendants, then the body background controls.
    CControlBase* FindControl(const CString& name);
    // By name among the frame controls, then the background controls, without descending.
    CControlBase* FindFrameControl(const CString& name);
    // By id: the body search (with descendants), then the frame search (top level only).
    CControlBase* FindControlById(UINT id);
    CControlBase* FindBodyControlById(UINT id);
    // TRUE when the control lies anywhere in this dialog's trees (compared by address only).
    BOOL HoldsControl(const CDuiObject* object);
    // The thread that made the dialog: it alone builds, changes and deletes its controls.
    BOOL MadeOnThisThread() const { return GetCurrentThreadId() == creatingThread_; }
    DWORD GetCreatingThread() const { return creatingThread_; }
    // Change a control through the dialog: the hot control follows the cursor afterwards.
    virtual CControlBase* SetControlRect(CControlBase* control, CRect rect);
    virtual CControlBase* SetControlRect(UINT id, CRect rect);
    virtual CControlBase* SetControlVisible(CControlBase* control, BOOL visible);
    virtual CControlBase* SetControlVisible(UINT id, BOOL visible);
    virtual CControlBase* SetControlDisable(CControlBase* control, BOOL disable);
    virtual CControlBase* SetControlDisable(UINT id, BOOL disable);
    virtual void InvalidateAll();

    // A control is being removed: nothing here may keep pointing into its subtree.
    void ForgetControl(CControlBase* removed) override;

    // After ms the dialog hides (bHide) or ends with cancel; the delay waits while the mouse is
    // over the dialog. 0 stops it.
    void SetAutoClose(UINT ms, BOOL hide);
    UINT GetAutoCloseTimer() const { return autoCloseTimer_; }

    // The popup this dialog opened last, while its window lives (not owned: a popup deletes
    // itself with its window, whoever closed it). OpenPopup closes the previous one, makes the
    // popup's window at rect (client coordinates) owned by this dialog and shows it when asked;
    // FALSE when no window could be made (the popup then stays the caller's to delete).
    BOOL OpenPopup(CDlgPopup* popup, CRect rect, UINT notifyMessage, BOOL show);
    CDlgPopup* GetOpenPopup() const { return openPopup_.Get(); }
    void ClosePopup();
    SkinChoice* GetSkinChoice() { return &skinChoice_; }

    // The tooltip shown for a control, by the control's id.
    void SetTooltip(CControlBase* control, const CString& text, CRect rect, BOOL useControlWidth,
                    int width) override;
    void ClearTooltip() override;
    void SetTooltipCtrlID(UINT id) override { tooltipCtrlId_ = id; }
    UINT GetTooltipCtrlID() const override { return tooltipCtrlId_; }

    // CControlHost:
    HWND GetHostWindow() override { return GetSafeHwnd(); }
    UINT GetHostTemplate() const override { return GetIDTemplate(); }
    std::vector<CControlBase*>* GetListHolding(const CControlBase* control) override {
        return ListHolding({&frameControls_, &backgroundControls_, &bodyControls_,
                            &bodyBackgroundControls_}, control);
    }
    CDuiObject* GetHostObject() override { return this; }
    CDuiObject* GetHostParent() override { return GetParentObject(); }
    void StartAnimationStep() override;

    // Second-instance hand-over: only the first dialog takes it, and only from a copy of the same
    // application with the same single-instance key.
    LRESULT OnAppMessage(WPARAM wParam, LPARAM lParam);
    // Runs the task the worker is handing over (only that one); the answer is the task's Run.
    LRESULT OnRunTaskMessage(WPARAM wParam, LPARAM lParam);
    // Tray icon clicks become action tasks for control 800 "tray.icon".
    LRESULT OnTrayIconMessage(WPARAM wParam, LPARAM lParam);
    // The skin chooser's result; only the record this dialog owns is read.
    LRESULT OnSkinMessage(WPARAM wParam, LPARAM lParam);
    // The drop shadow's window, null while the dialog has none.
    HWND GetShadowWindow() const { return shadow_.GetShadowWindow(); }
    // The animation step's timer; 0 while no control animates.
    UINT GetAnimationTimer() const { return animationStep_.GetTimer(); }
    // A dialog that starts hidden (the main dialog, the notification box) is not shown when its
    // window is made; set before the window is created.
    void SetStartHidden(BOOL hidden) { startHidden_ = hidden; }
    // The window made modeless with the dialog's template and started hidden: it never flashes
    // up before it is shown. FALSE when it could not be made.
    BOOL CreateHidden() {
        SetStartHidden(TRUE);
        return Create(GetIDTemplate(), nullptr);
    }

    // What the tray icon was added with (DuiSystem::InitTrayIcon), kept by the first dialog.
    void SetTrayIconInfo(UINT id, const CString& name) {
        trayIconId_ = id;
        trayIconName_ = name;
    }
    UINT GetTrayIconID() const { return trayIconId_; }
    const CString& GetTrayIconName() const { return trayIconName_; }

    // The dialog ends once its queue reaches the request: with OK (1), cancel (2), yes (6) or no
    // (7). A modal dialog's loop returns that value.
    void DoOK();
    void DoCancel();
    void DoYes();
    void DoNo();

    // The reserved buttons.
    virtual void OnButtonClose();
    virtual void OnButtonMin();
    virtual BOOL OnButtonMax();
    virtual void OnButtonSkin();
    virtual LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam);

    // CDuiObject:
    BOOL IsClass(LPCWSTR classTag) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    LRESULT OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnUpdate(CRect rect, BOOL update, CDuiObject* control) override;

    // CTimer:
    void OnTimer(UINT timerId) override;
    void OnTimer(UINT timerId, const CString& timerName) override;

protected:
    static const AttributeTable& Attributes();

    // Builds the frame picture and the body controls; then the size-change hook.
    virtual void InitUI(CRect client, DuiXmlNode body);
    virtual void OnWindowSized(CRect) {}
    virtual void DrawControls(CDC& dc, const CRect& update);

    // CDialog:
    BOOL OnInitDialog() override;

    // CWnd: each message, and each key offered before it is dispatched, is one DispatchScope.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(HDC dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnClose() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

    // CControlHostWindow: a press no control takes drags the window, a left double-click on the
    // caption maximises or restores it, and the auto-close waits while the mouse is over it.
    CControlBase* HitControl(UINT flags, CPoint point) override;
    void OnMouseTracked() override;
    void OnMouseRouted(UINT msg, CPoint point) override;
    void OnPressEnded(UINT msg, BOOL taken, BOOL answered, CPoint point) override;
    void OnMouseLeft() override;
    void PassMouseOn() override { Default(); }

private:
    struct PendingValue {
        CString control;
        CString attribute;
        CString value;
    };

    // Creation and skin.
    BOOL IsFirstDialog() const;
    BOOL LoadSkinDocument(DuiXmlDocument& document);
    void ApplyPendingSize();
    void ApplyPendingValues();
    void ApplyPendingValue(const PendingValue& pending);
    void CreateAppFont();
    void SetIconFromSkin();
    HRESULT LoadShadowImage(const CString& value);
    void ApplyWindowStyle();
    void ApplyLayered();
    void AllowTaskbarCreated();
    CControlBase* MakeFramePicture(CRect client, const CString& image);
    void ConfigureFramePicture(CControlBase* picture, const CString& image);
    void SetTitleText();
    void PlaceAtSkinSize();
    CPoint CentredPlace(CSize size) const;
    void CenterOnOwner();
    void ApplySize(UINT type);
    void BuildControls(DuiXmlNode parent, std::vector<CControlBase*>& controls,
                       std::vector<CControlBase*>& background);
    void DeleteControls();
    // The controls drawn over changed ones are marked for re-rendering and their area joins
    // the coming paint; run before the paint begins.
    void SettleRepaints();

    // Background.
    BOOL LoadBackgroundBitmap(CBitmap& bitmap, CSize size);
    BOOL PrepareBackground(HBITMAP picture, CSize size, COLORREF average);
    void LoadBackgroundImageName(CString name);
    void ApplySavedBackground();
    // The skin's or the saved picture: loaded now when the window shows, else when it is needed.
    void ShowBackgroundFile(const CString& file);
    void ShowBackgroundResource(UINT id);
    void LoadPendingBackground();

    // Messages.
    BOOL OnToolkitMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    LRESULT OnEndDialogMessage(WPARAM wParam, LPARAM lParam);
    void CloseBy(CControlBase& button);
    LRESULT OnFrameControlMessage(CControlBase* control, UINT id, UINT msg, WPARAM wParam,
                                  LPARAM lParam);
    LRESULT OnNcHitTest(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam);
    LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
    // With "enableDragFile" 1 the window accepts dropped files.
    void AcceptDroppedFiles();
    LRESULT OnTaskbarCreated(WPARAM wParam, LPARAM lParam);
    void BringForward();
    void ChooseBackgroundFile();
    void TakePicture(int index);
    void AttachShadow();
    void StartAutoCloseTimer();
    BOOL IsCursorOver();
    void OnTimerStep();
    BOOL AnyControlAnimates();

    // Input.
    // CControlHostBase: the frame list, then the body list; each stops at its first taker.
    BOOL OfferWheelNotch(BOOL down, CPoint point) override;
    void StartCaptionDrag(CPoint point);
    CControlBase* FindCaption();
    BOOL OfferKey(UINT key, UINT modifier);
    BOOL HandleTab(BOOL forward);
    void RelayToTooltip(MSG* msg);
    void CreateTooltip();

    DuiObjectRef<CDlgBase> parentDialog_;     // null once that dialog is deleted
    DuiObjectRef<CDuiObject> parentObject_;   // the object that opened this dialog; null once deleted
    CString xmlFile_;
    CString xmlContent_;
    DWORD creatingThread_;
    BOOL initialised_ = FALSE;
    BOOL skinSized_ = FALSE;             // the window took the skin's size: size changes apply
    BOOL sizeApplied_ = FALSE;           // a size change applied since the window took that size
    CRect placed_;                       // where the window was put when it took that size
    AnimationStep animationStep_{*this}; // the 30 ms step of the controls, while one animates
    OverlapRepaints repaints_;           // asked since the last paint
    BOOL startHidden_ = FALSE;
    UINT autoCloseTimer_ = 0;
    BOOL autoCloseEnd_ = FALSE;
    BOOL autoCloseHide_ = FALSE;
    UINT autoCloseDelay_ = 0;

    // Skin values ("dlg" attributes).
    int appWindow_ = 0;
    CString title_;
    int minWidth_ = 0;
    int minHeight_ = 0;
    int resize_ = 0;
    int topmost_ = 0;
    CString frame_;
    int frameSize_ = 3;
    int frameCorners_[4] = {0, 0, 0, 0};   // width-lt, height-lt, width-rb, height-rb
    CString bkImage_;
    COLORREF configuredColour_ = 0;
    COLORREF transparentColour_ = 0xFFFFFF;
    int alpha_ = 255;
    int imageColourManagement_ = 0;
    int shadowEdges_[5] = {0, 0, 0, 0, 0}; // wlt, hlt, wrb, hrb, size
    Gdiplus::Image* shadowImage_ = nullptr; // owned; drawn by the shadow, which goes with the window
    CSize shadowImageSize_;
    CWndShadow shadow_;

    // Window state.
    CFont font_;
    HICON icon_ = nullptr;               // owned
    COLORREF bkColour_ = 0xEFE2BA;
    CSize bkSize_ = CSize(100, 100);
    CDC bkDC_;
    CBitmap bkBitmap_;
    HGDIOBJ bkReplaced_ = nullptr;
    BOOL bkReady_ = FALSE;
    struct PendingBackground {
        int kind = 0;  // 0 none, 1 a file, 2 a "PNG" resource
        CString file;
        UINT id = 0;
    } bkPending_;
    int borderWidth_ = 3;
    int borderHeight_ = 3;
    int fadeWidth_ = 100;
    int fadeHeight_ = 100;
    std::vector<PendingValue> pending_;

    // Controls.
    std::vector<CControlBase*> frameControls_;
    std::vector<CControlBase*> backgroundControls_;
    std::vector<CControlBase*> bodyControls_;
    std::vector<CControlBase*> bodyBackgroundControls_;

    BOOL active_ = FALSE;

    CPopupRef openPopup_;                // cleared by the popup when its window goes
    SkinChoice skinChoice_ = {0, 0, 0};
    UINT trayIconId_ = 0;
    CString trayIconName_;
    HWND tooltip_ = nullptr;             // the tooltip window, destroyed with the dialog's window
    UINT tooltipCtrlId_ = 0;
};

// A floating, borderless tool window that draws itself with per-pixel alpha (a layered window),
// holds controls from a "popup" XML description or from code, closes itself when it loses the
// activation, tells its owner window when it closes and deletes itself once its window is gone.
// Openers hold a CPopupRef (or, for a control, its open-popup pointer): both are cleared when the
// window is destroyed, so nobody keeps a pointer to a popup that may already be freed.
#pragma once

#include "platform/Platform.h"

#include "core/DuiObject.h"
#include "core/DuiObjectRef.h"
#include "window/PopupRef.h"
#include "core/Timer.h"
#include "control/OverlapRepaints.h"
#include "window/ControlHostWindow.h"
#include "window/AnimationStep.h"

#include <gdiplus.h>
#include <vector>

class CControlBase;
class CDlgBase;

class CDlgPopup : public CWnd, public CTimer, public CDuiObject, public CControlHostWindow {
public:
    enum BkMode { BKMODE_IMAGE = 0, BKMODE_FRAME = 1, BKMODE_MID = 2 };

    CDlgPopup();
    ~CDlgPopup() override;

    // Before Create. Both answer TRUE; a missing description leaves the popup as it was.
    BOOL LoadXmlFile(const CString& name);
    BOOL LoadXmlContent(const CString& text);
    // Makes the window at rect (screen coordinates), owned by owner; the notification message
    // goes to the owner window with wParam 1 when the popup closes. FALSE when no window exists.
    BOOL Create(HWND owner, CRect rect, UINT notifyMessage);
    // The same with a background (a file name, or a "PNG" resource id); the rectangle's size is used.
    BOOL Create(HWND owner, CRect rect, UINT notifyMessage, int bkMode, int frameSize,
                const CString& imageFile);
    BOOL Create(HWND owner, CRect rect, UINT notifyMessage, int bkMode, int frameSize,
                UINT imageResource);

    void SetBackgroundImage(const CString& file);
    void SetBackgroundImageResource(UINT id);
    void SetBkMode(int mode);
    int GetBkMode() const { return bkMode_; }
    void SetFrameSize(int size);
    void SetParentObject(CDuiObject* object) { ownerObject_.Set(object); }
    // The control that opened this popup as its own (CControlBase::OpenPopup); it is told when
    // the popup goes. Forgetting it also stops reports to it as the parent object.
    void SetOpener(CControlBase* opener);
    void ForgetOpener(CControlBase* opener);
    // The popup stops reporting to its owner object; an owner control that keeps it as its open
    // popup lets go of it.
    void ForgetOwnerObject();
    void SetAutoCloseFlag(BOOL autoClose) { autoClose_ = autoClose; }
    BOOL GetAutoCloseFlag() const { return autoClose_; }
    BOOL IsOpen() const { return open_; }
    void PostCloseMessage();
    const CString& GetXmlFile() const { return xmlFile_; }
    HWND GetOwnerWindow() const { return ownerWindow_; }
    // The message the owner window gets when the popup closes (and any other report to it).
    UINT GetNotifyMessage() const { return notifyMessage_; }

    // Controls: the input controls, then the background ones, each with its descendants.
    CControlBase* FindControl(const CString& name);
    CControlBase* FindControl(UINT id);
    std::vector<CControlBase*>& GetControls() { return controls_; }

    // CControlHost:
    HWND GetHostWindow() override { return GetSafeHwnd(); }
    std::vector<CControlBase*>* GetListHolding(const CControlBase* control) override {
        return ListHolding({&controls_, &backgroundControls_}, control);
    }
    CDuiObject* GetHostObject() override { return this; }
    CDuiObject* GetHostParent() override { return GetParentObject(); }
    void StartAnimationStep() override;

    // A toolkit message with the popup's id to the owner object, through its control-message
    // road (a dialog's, a popup's or a control's OnControlMessage); 0 without an owner.
    LRESULT SendMessageToParent(UINT msg, WPARAM wParam, LPARAM lParam);
    // A window message to the owner window, sent or posted; 0 or FALSE without one.
    LRESULT SendMessageToParentWnd(UINT msg, WPARAM wParam, LPARAM lParam);
    BOOL PostMessageToParentWnd(UINT msg, WPARAM wParam, LPARAM lParam);
    // The controls Tab and Shift+Tab would give the focus to, searched as a dialog searches its
    // body (a control looked at while nothing is hot becomes hot). Nothing in the popup calls
    // them: Tab reaches a popup's controls as an ordinary key.
    CControlBase* GetNextFocusControl() { return FindTabTarget(controls_, TRUE); }
    CControlBase* GetPrevFocusControl() { return FindTabTarget(controls_, FALSE); }
    // Draws the popup into its layered window.
    void DrawLayered();

    // The dialog that owns the chain of objects above start (controls, popups and their openers).
    static CDlgBase* FindOwningDialog(CDuiObject* start);
    // An image reference of the skin: "skin:" and an image-table name, a file name (with "."), or
    // a "PNG" resource id. Null when it cannot be found or decoded; the caller owns the image.
    static Gdiplus::Image* LoadImageRef(const CString& value, BOOL useColourManagement);
    // The popup whose window this is, while it lives.
    static CDlgPopup* FromWindow(HWND window);

    // Operations each popup may refine, in this order.
    virtual CDuiObject* GetParentObject();
    virtual void OnInitWindow(CRect client);
    virtual void InitUI(CRect rect, DuiXmlNode element);
    virtual void DrawWindow(CDC& dc, CRect client);
    virtual void DrawWindowEx(CDC& dc, CRect client);
    virtual BOOL OnWindowMouseMove(CPoint point);
    virtual BOOL OnWindowLButtonDown(CPoint point);
    virtual BOOL OnWindowLButtonUp(CPoint point);
    virtual BOOL OnWindowLButtonDblClk(CPoint point);
    virtual BOOL OnWindowRButtonDown(CPoint point);
    virtual BOOL OnWindowRButtonUp(CPoint point);
    virtual BOOL OnWindowRButtonDblClk(CPoint point);
    virtual BOOL OnWindowKeyDown(UINT key, UINT repeat, UINT flags);
    virtual LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual BOOL CloseWindow();
    virtual void SetControlRect(CControlBase* control, CRect rect);
    virtual void SetControlRect(UINT id, CRect rect);
    virtual void SetControlVisible(CControlBase* control, BOOL visible);
    virtual void SetControlVisible(UINT id, BOOL visible);
    virtual void SetControlDisable(CControlBase* control, BOOL disable);
    virtual void SetControlDisable(UINT id, BOOL disable);
    virtual void InvalidateAll();

    // CDuiObject:
    BOOL IsClass(LPCWSTR classTag) override;
    LRESULT OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnUpdate(CRect rect, BOOL update, CDuiObject* control) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL Load(DuiXmlNode element, BOOL loadSubControl = TRUE) override;

    // A popup's timers are the multimedia ones.
    using CTimer::SetTimer;
    using CTimer::KillTimer;

    // CTimer:
    void OnTimer(UINT timerId) override;
    using CTimer::OnTimer;

protected:
    static const AttributeTable& Attributes();

    // Makes the control for an element (through the factories), loads it and files it in the
    // control or background list; a control that fails to load is deleted. TRUE when kept.
    BOOL AddControlFromXml(DuiXmlNode element);
    void DeleteControls();
    // For destructors: the window (when it still exists) goes now, without a deletion of its own.
    void DestroyBeforeDelete();

    // CWnd: each message is one DispatchScope.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

    // CControlHostWindow: only the control list takes the mouse; after each message the window
    // hook of that message runs. The controls that changed have asked for their own repaint.
    CControlBase* HitControl(UINT flags, CPoint point) override;
    void OnMouseRouted(UINT msg, CPoint point) override;
    void OnPressEnded(UINT, BOOL, BOOL, CPoint) override {}   // a press gets no default handling
    void PassMouseOn() override { Default(); }

    int posX_ = 0;
    int posY_ = 0;
    int width_ = 0;
    int height_ = 0;
    BOOL open_ = FALSE;
    BOOL autoClose_ = TRUE;
    CString xmlFile_;
    CString xmlContent_;
    std::vector<CControlBase*> controls_;            // owned, take input
    std::vector<CControlBase*> backgroundControls_;  // owned "area" and "frame", drawn first

private:
    friend class CPopupRef;

    BOOL CreateWindowAt(HWND owner, CRect rect, UINT notifyMessage, BOOL useRectSize);
    BOOL LoadDocument(DuiXmlDocument& document);
    BOOL OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    LRESULT OnCreateMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroyMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaintMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcActivateMessage(WPARAM wParam, LPARAM lParam);
    void DrawBackground(HDC dc, HBITMAP dib, const CRect& client);
    static void MakeOpaque(HBITMAP dib);
    void RunHook(BOOL (CDlgPopup::*hook)(CPoint), CPoint point, BOOL invalidate);
    // CControlHostBase: a fresh copy of the control list for each notch.
    BOOL OfferWheelNotch(BOOL down, CPoint point) override;
    void ForgetOpeners();
    void SetImage(Gdiplus::Image* image);
    HRESULT SetBkModeText(const CString& text);
    HRESULT SetBkImageText(const CString& text);

    DuiObjectRef<CDuiObject> ownerObject_;     // the opener; null once it is deleted
    DuiObjectRef<CControlBase> opener_;        // forgotten when it closes the popup; null once deleted
    HWND ownerWindow_ = nullptr;
    UINT notifyMessage_ = 0;
    Gdiplus::Image* image_ = nullptr;          // owned background
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    int bkMode_ = BKMODE_FRAME;
    int bkAlpha_ = 1;
    int translucent_ = 255;
    int frameSize_ = 4;
    int cornerLeft_ = 0;
    int cornerTop_ = 0;
    int cornerRight_ = 0;
    int cornerBottom_ = 0;
    BOOL layered_ = FALSE;
    BOOL topmost_ = TRUE;
    int imageColourManagement_ = 0;
    BOOL active_ = FALSE;
    AnimationStep animationStep_{*this};   // the 30 ms step of the controls, while one animates
    OverlapRepaints repaints_;                 // asked since the last drawing
    std::vector<CPopupRef*> refs_;             // weak references to clear at destruction
    BOOL deleting_ = FALSE;                    // the object is being deleted by its owner
    BOOL closing_ = FALSE;                     // the window is going; it closes once
};

// An ActiveX control embedded in a dialog ("activex"): created by class id from a module under the
// skin folder or through COM, sited on a CActiveXCtrl and activated in place. A windowed control
// lives in a host child window that follows the element's rectangle; a windowless one is drawn
// by the element into the dialog.
#pragma once

#include "control/ControlBase.h"

#include <ocidl.h>

class CActiveXCtrl;

class CDuiActiveX : public CControlBase {
public:
    CDuiActiveX(HWND owner, CDuiObject* parent);
    ~CDuiActiveX() override;

    // "clsid": a class id in braces or a ProgID; FALSE when it names no class.
    BOOL SetClsid(const CString& text);
    BOOL SetClsidValue(const CLSID& clsid);
    const CLSID& GetClsid() const { return clsid_; }
    void SetModuleName(const CString& name) { moduleName_ = name; }
    void SetDelayCreate(BOOL delay);
    BOOL GetDelayCreate() const { return delayCreate_; }
    void SetUrl(const CString& url);
    const CString& GetUrl() const { return url_; }
    BOOL ShowsContextMenu() const { return showContextMenu_; }
    BOOL ShowsScroll() const { return showScroll_; }

    // The hosted control's interface: E_POINTER for a null out, E_PENDING without a control.
    HRESULT GetControlInterface(REFIID iid, void** object);
    IOleObject* GetOleObject() const { return control_; }
    CActiveXCtrl* GetSite() const { return site_; }
    void SetNativeHwnd(HWND hwnd) { nativeWnd_ = hwnd; }
    void ReleaseControl();
    // Hands a window message of the dialog to a windowless control; FALSE when it did not take it.
    BOOL OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"activex"); }
    LPCWSTR GetClassTag() override { return L"activex"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    void SetControlRect(CRect rect) override;
    void SetControlWndVisible(BOOL show) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

protected:
    // Steps of creation each kind of element refines.
    virtual void OnBeforeCreate() {}
    virtual void OnCreated(IUnknown*) {}
    virtual CActiveXCtrl* CreateSite();
    virtual void OnAfterCreate() {}
    virtual BOOL LoadUrl(const CString&) { return TRUE; }

    static const AttributeTable& Attributes();
    BOOL CreateHostedControl();
    // A media file named by the skin: "skin:" an image-table entry, a name with "." a file of the
    // skin folder (unless it holds ":"), anything else as it is.
    static CString ResolveMediaUrl(const CString& url);

    CLSID clsid_ = {};
    CString moduleName_;
    CString url_;
    BYTE created_ = 0;
    BYTE delayCreate_ = 0;
    BYTE showContextMenu_ = 1;
    BYTE showScroll_ = 1;
    IOleObject* control_ = nullptr;                // one reference
    IConnectionPoint* eventPoint_ = nullptr;       // one reference: the web browser's events
    DWORD adviseCookie_ = 0;
    CActiveXCtrl* site_ = nullptr;                 // one reference

private:
    IUnknown* CreateFromModule();
    IUnknown* CreateFromSystem();
    BOOL SiteAndActivate();
    HRESULT SetDelayCreateText(const CString& value, BOOL loading);
    BOOL RouteMouse(UINT msg, UINT flags, CPoint point);
};

// The container site an ActiveX element gives its hosted control: the client site, the in-place
// site (windowed and windowless), the control site, the container and the web page's host
// answers, all on one reference count. It makes the host window of a windowed control.
#pragma once

#include "platform/Platform.h"

#include <ocidl.h>
#include <mshtmhst.h>

class CActiveXWnd;
class CDuiActiveX;

class CActiveXCtrl : public IOleClientSite,
                     public IOleInPlaceSiteWindowless,
                     public IOleControlSite,
                     public IObjectWithSite,
                     public IOleContainer,
                     public IDocHostUIHandler {
public:
    CActiveXCtrl();
    CActiveXCtrl(const CActiveXCtrl&) = delete;
    CActiveXCtrl& operator=(const CActiveXCtrl&) = delete;

    // The element that uses the site; not owned, cleared by the element before it lets go.
    void SetOwner(CDuiActiveX* owner) { owner_ = owner; }
    CDuiActiveX* GetOwner() const { return owner_; }
    // Takes its own reference; null lets go of the one it holds.
    void SetViewObject(IViewObject* view);
    IViewObject* GetViewObject() const { return viewObject_; }
    IOleInPlaceObject* GetInPlaceObject() const { return inPlaceObject_; }
    BOOL IsWindowless() const { return windowless_; }
    BOOL IsInPlaceActive() const { return inPlaceActive_; }
    BOOL IsUIActive() const { return uiActive_; }
    void SetFocused(BOOL focused) { focused_ = focused ? 1 : 0; }
    // Lets go of what the site holds of the control (view and in-place objects, host window), so
    // that the control's last reference goes while the site is whole.
    void ForgetControl();
    // The host window of a windowed control, made once (E_OUTOFMEMORY / E_FAIL when it cannot be).
    HRESULT MakeHostWindow();
    // DoVerb on the owner's control with this site, the host window and the owner's rectangle.
    HRESULT DoVerb(LONG verb);

    // IUnknown:
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IOleClientSite:
    STDMETHOD(SaveObject)() override;
    STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) override;
    STDMETHOD(GetContainer)(IOleContainer** container) override;
    STDMETHOD(ShowObject)() override;
    STDMETHOD(OnShowWindow)(BOOL show) override;
    STDMETHOD(RequestNewObjectLayout)() override;

    // IOleWindow:
    STDMETHOD(GetWindow)(HWND* hwnd) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
    // IOleInPlaceSite:
    STDMETHOD(CanInPlaceActivate)() override;
    STDMETHOD(OnInPlaceActivate)() override;
    STDMETHOD(OnUIActivate)() override;
    STDMETHOD(GetWindowContext)(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) override;
    STDMETHOD(Scroll)(SIZE extent) override;
    STDMETHOD(OnUIDeactivate)(BOOL undoable) override;
    STDMETHOD(OnInPlaceDeactivate)() override;
    STDMETHOD(DiscardUndoState)() override;
    STDMETHOD(DeactivateAndUndo)() override;
    STDMETHOD(OnPosRectChange)(LPCRECT position) override;
    // IOleInPlaceSiteEx:
    STDMETHOD(OnInPlaceActivateEx)(BOOL* noRedraw, DWORD flags) override;
    STDMETHOD(OnInPlaceDeactivateEx)(BOOL noRedraw) override;
    STDMETHOD(RequestUIActivate)() override;
    // IOleInPlaceSiteWindowless:
    STDMETHOD(CanWindowlessActivate)() override;
    STDMETHOD(GetCapture)() override;
    STDMETHOD(SetCapture)(BOOL capture) override;
    STDMETHOD(GetFocus)() override;
    STDMETHOD(SetFocus)(BOOL focus) override;
    STDMETHOD(GetDC)(LPCRECT rect, DWORD flags, HDC* dc) override;
    STDMETHOD(ReleaseDC)(HDC dc) override;
    STDMETHOD(InvalidateRect)(LPCRECT rect, BOOL erase) override;
    STDMETHOD(InvalidateRgn)(HRGN region, BOOL erase) override;
    STDMETHOD(ScrollRect)(INT dx, INT dy, LPCRECT scroll, LPCRECT clip) override;
    STDMETHOD(AdjustRect)(LPRECT rect) override;
    STDMETHOD(OnDefWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // IOleControlSite:
    STDMETHOD(OnControlInfoChanged)() override;
    STDMETHOD(LockInPlaceActive)(BOOL lock) override;
    STDMETHOD(GetExtendedControl)(IDispatch** control) override;
    STDMETHOD(TransformCoords)(POINTL* himetric, POINTF* container, DWORD flags) override;
    STDMETHOD(TranslateAccelerator)(MSG* msg, DWORD modifiers) override;
    STDMETHOD(OnFocus)(BOOL gotFocus) override;
    STDMETHOD(ShowPropertyFrame)() override;

    // IObjectWithSite:
    STDMETHOD(SetSite)(IUnknown* site) override;
    STDMETHOD(GetSite)(REFIID iid, void** site) override;

    // IOleContainer:
    STDMETHOD(ParseDisplayName)(IBindCtx* context, LPOLESTR name, ULONG* eaten, IMoniker** moniker) override;
    STDMETHOD(EnumObjects)(DWORD flags, IEnumUnknown** objects) override;
    STDMETHOD(LockContainer)(BOOL lock) override;

    // IDocHostUIHandler:
    STDMETHOD(ShowContextMenu)(DWORD id, POINT* point, IUnknown* target, IDispatch* object) override;
    STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* info) override;
    STDMETHOD(ShowUI)(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target,
                      IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) override;
    STDMETHOD(HideUI)() override;
    STDMETHOD(UpdateUI)() override;
    STDMETHOD(EnableModeless)(BOOL enable) override;
    STDMETHOD(OnDocWindowActivate)(BOOL activate) override;
    STDMETHOD(OnFrameWindowActivate)(BOOL activate) override;
    STDMETHOD(ResizeBorder)(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
    STDMETHOD(TranslateAccelerator)(LPMSG msg, const GUID* group, DWORD command) override;
    STDMETHOD(GetOptionKeyPath)(LPOLESTR* key, DWORD reserved) override;
    STDMETHOD(GetDropTarget)(IDropTarget* dropTarget, IDropTarget** replacement) override;
    STDMETHOD(GetExternal)(IDispatch** external) override;
    STDMETHOD(TranslateUrl)(DWORD translate, LPWSTR url, LPWSTR* translated) override;
    STDMETHOD(FilterDataObject)(IDataObject* data, IDataObject** replacement) override;

protected:
    // Deleted through Release only.
    virtual ~CActiveXCtrl();

private:
    // The owner's control and dialog window; null without an owner.
    IOleObject* Control() const;
    HWND DialogWindow() const;
    // No owner answers E_UNEXPECTED, a hidden owner E_FAIL; S_OK otherwise.
    HRESULT CheckVisibleOwner() const;
    void DestroyHostWindow();
    // The accelerator table of one empty entry the frame information carries, made once.
    HACCEL Accelerators();

    LONG refs_ = 1;
    CDuiActiveX* owner_ = nullptr;            // not owned
    CActiveXWnd* hostWindow_ = nullptr;       // owned
    IUnknown* siteOfSite_ = nullptr;          // one reference
    IViewObject* viewObject_ = nullptr;       // one reference
    IOleInPlaceObject* inPlaceObject_ = nullptr;   // one reference (the windowless one when windowless)
    HACCEL accelerators_ = nullptr;           // owned: the one empty entry handed out with the frame
    BYTE locked_ = 0;
    BYTE focused_ = 0;
    BYTE captured_ = 0;
    BYTE uiActive_ = 0;
    BYTE inPlaceActive_ = 0;
    BYTE windowless_ = 0;
};

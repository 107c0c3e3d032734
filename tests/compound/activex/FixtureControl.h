// The fixture's control: a small ActiveX control that logs every call the container makes,
// keeps the references it is given and lets them go, and shows a flat colour, in a window of
// its own (windowed) or drawn into the container's (windowless).
#pragma once

#include "FixtureLog.h"

#include <ocidl.h>

#include <string>

// Each control is one object with one reference count behind all of these bases. Derived controls
// add interfaces through QueryMore and delayed work through PostToWindow and OnPosted. A windowed
// control paints through its own window's WM_PAINT, a windowless one through Draw.
class FixtureControl : public IOleObject,
                       public IOleInPlaceObjectWindowless,
                       public IOleControl,
                       public IViewObject2,
                       public IPersistStreamInit {
public:
    // name: the log's prefix; colour: what it shows; windowless: asks to be activated without a window.
    FixtureControl(const wchar_t* name, COLORREF colour, bool windowless, DWORD miscStatus);
    // Virtual, because Release deletes through a FixtureControl pointer and the derived part must
    // go too.
    virtual ~FixtureControl();

    // IUnknown:
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IOleObject:
    STDMETHOD(SetClientSite)(IOleClientSite* site) override;
    STDMETHOD(GetClientSite)(IOleClientSite** site) override;
    STDMETHOD(SetHostNames)(LPCOLESTR app, LPCOLESTR object) override;
    STDMETHOD(Close)(DWORD option) override;
    // Moniker and data-transfer members only log and answer E_NOTIMPL.
    STDMETHOD(SetMoniker)(DWORD, IMoniker*) override { return Call(L"SetMoniker", E_NOTIMPL); }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker**) override { return Call(L"GetMoniker", E_NOTIMPL); }
    STDMETHOD(InitFromData)(IDataObject*, BOOL, DWORD) override { return Call(L"InitFromData", E_NOTIMPL); }
    STDMETHOD(GetClipboardData)(DWORD, IDataObject**) override { return Call(L"GetClipboardData", E_NOTIMPL); }
    STDMETHOD(DoVerb)(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT rect) override;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB**) override { return Call(L"EnumVerbs", E_NOTIMPL); }
    // Update and IsUpToDate always succeed; no data is kept that could be stale.
    STDMETHOD(Update)() override { return Call(L"Update", S_OK); }
    STDMETHOD(IsUpToDate)() override { return Call(L"IsUpToDate", S_OK); }
    STDMETHOD(GetUserClassID)(CLSID*) override { return Call(L"GetUserClassID", E_NOTIMPL); }
    STDMETHOD(GetUserType)(DWORD, LPOLESTR*) override { return Call(L"GetUserType", E_NOTIMPL); }
    STDMETHOD(SetExtent)(DWORD aspect, SIZEL* size) override;
    STDMETHOD(GetExtent)(DWORD, SIZEL*) override { return Call(L"GetExtent", E_NOTIMPL); }
    // Advise sinks are not taken, so view or object changes are never reported to the container.
    STDMETHOD(Advise)(IAdviseSink*, DWORD*) override { return Call(L"Advise", E_NOTIMPL); }
    STDMETHOD(Unadvise)(DWORD) override { return Call(L"Unadvise", E_NOTIMPL); }
    STDMETHOD(EnumAdvise)(IEnumSTATDATA**) override { return Call(L"EnumAdvise", E_NOTIMPL); }
    STDMETHOD(GetMiscStatus)(DWORD aspect, DWORD* status) override;
    STDMETHOD(SetColorScheme)(LOGPALETTE*) override { return Call(L"SetColorScheme", E_NOTIMPL); }

    // IOleWindow:
    STDMETHOD(GetWindow)(HWND* hwnd) override;
    // Context help is logged and accepted without any effect.
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return Call(L"ContextSensitiveHelp", S_OK); }
    // IOleInPlaceObject:
    STDMETHOD(InPlaceDeactivate)() override;
    // No UI-active state is kept. UI deactivation is only logged, and DoVerb treats the
    // UI-activate verb like in-place activation.
    STDMETHOD(UIDeactivate)() override { return Call(L"UIDeactivate", S_OK); }
    STDMETHOD(SetObjectRects)(LPCRECT position, LPCRECT clip) override;
    STDMETHOD(ReactivateAndUndo)() override { return Call(L"ReactivateAndUndo", E_NOTIMPL); }
    // IOleInPlaceObjectWindowless:
    STDMETHOD(OnWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // No drop target is offered; a windowless drag onto the control is not supported.
    STDMETHOD(GetDropTarget)(IDropTarget**) override { return Call(L"GetDropTarget", E_NOTIMPL); }

    // IOleControl:
    STDMETHOD(GetControlInfo)(CONTROLINFO*) override { return Call(L"GetControlInfo", E_NOTIMPL); }
    STDMETHOD(OnMnemonic)(MSG*) override { return Call(L"OnMnemonic", E_NOTIMPL); }
    // Ambient property changes are logged and not read back from the site.
    STDMETHOD(OnAmbientPropertyChange)(DISPID) override { return Call(L"OnAmbientPropertyChange", S_OK); }
    STDMETHOD(FreezeEvents)(BOOL) override { return Call(L"FreezeEvents", S_OK); }

    // IViewObject, IViewObject2:
    STDMETHOD(Draw)(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC target, HDC dc,
                    LPCRECTL bounds, LPCRECTL windowBounds, BOOL(STDMETHODCALLTYPE* cont)(ULONG_PTR),
                    ULONG_PTR contArgument) override;
    // The view methods other than Draw only log and answer E_NOTIMPL.
    STDMETHOD(GetColorSet)(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return Call(L"GetColorSet", E_NOTIMPL); }
    STDMETHOD(Freeze)(DWORD, LONG, void*, DWORD*) override { return Call(L"Freeze", E_NOTIMPL); }
    STDMETHOD(Unfreeze)(DWORD) override { return Call(L"Unfreeze", E_NOTIMPL); }
    STDMETHOD(SetAdvise)(DWORD, DWORD, IAdviseSink*) override { return Call(L"SetAdvise", E_NOTIMPL); }
    STDMETHOD(GetAdvise)(DWORD*, DWORD*, IAdviseSink**) override { return Call(L"GetAdvise", E_NOTIMPL); }
    // Logged as ViewGetExtent so the log tells it apart from IOleObject::GetExtent, which has the
    // same name.
    STDMETHOD(GetExtent)(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return Call(L"ViewGetExtent", E_NOTIMPL); }

    // IPersist, IPersistStreamInit:
    STDMETHOD(GetClassID)(CLSID*) override { return Call(L"GetClassID", E_NOTIMPL); }
    // Never dirty, and loading or saving from a stream fails. InitNew succeeds, so a container can
    // start the control fresh.
    STDMETHOD(IsDirty)() override { return Call(L"IsDirty", S_FALSE); }
    STDMETHOD(Load)(LPSTREAM) override { return Call(L"Load", E_NOTIMPL); }
    STDMETHOD(Save)(LPSTREAM, BOOL) override { return Call(L"Save", E_NOTIMPL); }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER*) override { return Call(L"GetSizeMax", E_NOTIMPL); }
    STDMETHOD(InitNew)() override { return Call(L"InitNew", S_OK); }

protected:
    // The interfaces a kind of control adds; null for none.
    virtual void* QueryMore(REFIID) { return nullptr; }
    // Runs later, from the control window's messages (as a real control's asynchronous work).
    bool PostToWindow() const { return window_ != nullptr && PostMessageW(window_, WM_APP + 1, 0, 0) != FALSE; }
    // Empty by default; only controls that post work override it.
    virtual void OnPosted() {}
    // Logs "<name>.<call>" and answers the result.
    HRESULT Call(const wchar_t* call, HRESULT result);
    // Lets callers pass a formatted std::wstring directly.
    HRESULT Call(const std::wstring& call, HRESULT result) { return Call(call.c_str(), result); }
    // Borrowed pointer, not AddRef'd; it is valid only while the control still holds the site.
    IOleClientSite* ClientSite() const { return clientSite_; }
    const std::wstring& Name() const { return name_; }

private:
    HRESULT ActivateInPlace(HWND parent);
    HRESULT ActivateWindowless(IOleInPlaceSite* site);
    HRESULT ActivateWindowed(IOleInPlaceSite* site);
    void MakeWindow(HWND parent);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void FillWith(HDC dc, const RECT& rect) const;

    // Starts at 1 for the creator's reference, so no AddRef is needed after new.
    ULONG refs_ = 1;
    std::wstring name_;
    // Set at construction and never changed: the fill colour, the activation kind and the status
    // GetMiscStatus answers.
    COLORREF colour_;
    bool windowless_;
    DWORD miscStatus_;
    IOleClientSite* clientSite_ = nullptr;   // one reference
    IOleInPlaceSite* inPlaceSite_ = nullptr; // one reference while active in place
    HWND window_ = nullptr;                  // windowed only
    // The last rectangle from SetObjectRects, used when the window is made.
    RECT position_ = {};
};

// The fixture's browser-like control: the web browser's automation interface (navigation calls
// are logged, the rest answer E_NOTIMPL) and its event connection. Navigate fires
// BeforeNavigate2, NavigateComplete2, DocumentComplete and FileDownload, and logs what the
// container's page host answers.
#pragma once

#include "FixtureControl.h"

#include <exdisp.h>

#include <vector>

// One COM object carries FixtureControl's OLE plumbing and the browser interfaces, and is also its
// own connection point container and connection point. Every IUnknown path goes through
// FixtureControl. Its QueryInterface answers the shared OLE interfaces itself and asks QueryMore
// for the rest.
class FakeBrowser : public FixtureControl,
                    public IWebBrowser2,
                    public IConnectionPointContainer,
                    public IConnectionPoint {
public:
    FakeBrowser();
    ~FakeBrowser() override;

    // IUnknown:
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override { return FixtureControl::QueryInterface(iid, object); }
    // AddRef and Release from every base land on FixtureControl's single count. A reference taken
    // through IWebBrowser2 may therefore be dropped through IOleObject or IConnectionPoint.
    STDMETHOD_(ULONG, AddRef)() override { return FixtureControl::AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return FixtureControl::Release(); }

    // IDispatch:
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return Unsupported(L"GetTypeInfoCount"); }
    // All four IDispatch entry points fail with a logged E_NOTIMPL. The browser can be driven only
    // through its vtable, never by name or DISPID.
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return Unsupported(L"GetTypeInfo"); }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return Unsupported(L"GetIDsOfNames"); }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return Unsupported(L"Invoke"); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
    // IWebBrowser:
    STDMETHOD(GoBack)() override;
    // GoBack, GoForward, Navigate, Refresh and Stop have out-of-line bodies. GoHome and GoSearch
    // only log and fail.
    STDMETHOD(GoForward)() override;
    STDMETHOD(GoHome)() override { return Unsupported(L"GoHome"); }
    STDMETHOD(GoSearch)() override { return Unsupported(L"GoSearch"); }
    // Only this BSTR form is served. Navigate2, which takes the URL as a VARIANT, logs, answers
    // E_NOTIMPL and fires nothing.
    STDMETHOD(Navigate)(BSTR URL, VARIANT *Flags, VARIANT *TargetFrameName, VARIANT *PostData, VARIANT *Headers) override;
    STDMETHOD(Refresh)() override;
    // Refresh2 is not served even though plain Refresh is.
    STDMETHOD(Refresh2)(VARIANT *Level) override { return Unsupported(L"Refresh2"); }
    STDMETHOD(Stop)() override;
    // These object-model queries answer E_NOTIMPL and leave their out parameters untouched, so a
    // caller must check the result before reading them.
    STDMETHOD(get_Application)(IDispatch **ppDisp) override { return Unsupported(L"get_Application"); }
    STDMETHOD(get_Parent)(IDispatch **ppDisp) override { return Unsupported(L"get_Parent"); }
    STDMETHOD(get_Container)(IDispatch **ppDisp) override { return Unsupported(L"get_Container"); }
    STDMETHOD(get_Document)(IDispatch **ppDisp) override { return Unsupported(L"get_Document"); }
    STDMETHOD(get_TopLevelContainer)(VARIANT_BOOL *pBool) override { return Unsupported(L"get_TopLevelContainer"); }
    STDMETHOD(get_Type)(BSTR *Type) override { return Unsupported(L"get_Type"); }
    // Geometry is not exposed through these properties. The position the control uses is the one
    // FixtureControl stores from SetObjectRects.
    STDMETHOD(get_Left)(LONG *pl) override { return Unsupported(L"get_Left"); }
    STDMETHOD(put_Left)(LONG Left) override { return Unsupported(L"put_Left"); }
    STDMETHOD(get_Top)(LONG *pl) override { return Unsupported(L"get_Top"); }
    STDMETHOD(put_Top)(LONG Top) override { return Unsupported(L"put_Top"); }
    STDMETHOD(get_Width)(LONG *pl) override { return Unsupported(L"get_Width"); }
    STDMETHOD(put_Width)(LONG Width) override { return Unsupported(L"put_Width"); }
    STDMETHOD(get_Height)(LONG *pl) override { return Unsupported(L"get_Height"); }
    STDMETHOD(put_Height)(LONG Height) override { return Unsupported(L"put_Height"); }
    // Of the location and status getters, only get_LocationURL and get_Busy have bodies of their
    // own.
    STDMETHOD(get_LocationName)(BSTR *LocationName) override { return Unsupported(L"get_LocationName"); }
    STDMETHOD(get_LocationURL)(BSTR *LocationURL) override;
    STDMETHOD(get_Busy)(VARIANT_BOOL *pBool) override;
    // IWebBrowserApp:
    STDMETHOD(Quit)() override { return Unsupported(L"Quit"); }
    // The application-level members from Quit to put_FullScreen all answer E_NOTIMPL without
    // writing their out parameters.
    STDMETHOD(ClientToWindow)(int *pcx, int *pcy) override { return Unsupported(L"ClientToWindow"); }
    STDMETHOD(PutProperty)(BSTR Property, VARIANT vtValue) override { return Unsupported(L"PutProperty"); }
    STDMETHOD(GetProperty)(BSTR Property, VARIANT *pvtValue) override { return Unsupported(L"GetProperty"); }
    STDMETHOD(get_Name)(BSTR *Name) override { return Unsupported(L"get_Name"); }
    STDMETHOD(get_HWND)(SHANDLE_PTR *pHWND) override { return Unsupported(L"get_HWND"); }
    STDMETHOD(get_FullName)(BSTR *FullName) override { return Unsupported(L"get_FullName"); }
    STDMETHOD(get_Path)(BSTR *Path) override { return Unsupported(L"get_Path"); }
    STDMETHOD(get_Visible)(VARIANT_BOOL *pBool) override { return Unsupported(L"get_Visible"); }
    STDMETHOD(put_Visible)(VARIANT_BOOL Value) override { return Unsupported(L"put_Visible"); }
    STDMETHOD(get_StatusBar)(VARIANT_BOOL *pBool) override { return Unsupported(L"get_StatusBar"); }
    STDMETHOD(put_StatusBar)(VARIANT_BOOL Value) override { return Unsupported(L"put_StatusBar"); }
    STDMETHOD(get_StatusText)(BSTR *StatusText) override { return Unsupported(L"get_StatusText"); }
    STDMETHOD(put_StatusText)(BSTR StatusText) override { return Unsupported(L"put_StatusText"); }
    STDMETHOD(get_ToolBar)(int *Value) override { return Unsupported(L"get_ToolBar"); }
    STDMETHOD(put_ToolBar)(int Value) override { return Unsupported(L"put_ToolBar"); }
    STDMETHOD(get_MenuBar)(VARIANT_BOOL *Value) override { return Unsupported(L"get_MenuBar"); }
    STDMETHOD(put_MenuBar)(VARIANT_BOOL Value) override { return Unsupported(L"put_MenuBar"); }
    STDMETHOD(get_FullScreen)(VARIANT_BOOL *pbFullScreen) override { return Unsupported(L"get_FullScreen"); }
    STDMETHOD(put_FullScreen)(VARIANT_BOOL bFullScreen) override { return Unsupported(L"put_FullScreen"); }
    // IWebBrowser2:
    STDMETHOD(Navigate2)(VARIANT *URL, VARIANT *Flags, VARIANT *TargetFrameName, VARIANT *PostData, VARIANT *Headers) override { return Unsupported(L"Navigate2"); }
    // Command routing through QueryStatusWB and ExecWB is not served, so commands sent this way
    // are logged and fail.
    STDMETHOD(QueryStatusWB)(OLECMDID cmdID, OLECMDF *pcmdf) override { return Unsupported(L"QueryStatusWB"); }
    STDMETHOD(ExecWB)(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT *pvaIn, VARIANT *pvaOut) override { return Unsupported(L"ExecWB"); }
    STDMETHOD(ShowBrowserBar)(VARIANT *pvaClsid, VARIANT *pvarShow, VARIANT *pvarSize) override { return Unsupported(L"ShowBrowserBar"); }
    // Readiness is not reported through get_ReadyState; get_Busy is the only state query with a
    // body.
    STDMETHOD(get_ReadyState)(READYSTATE *plReadyState) override { return Unsupported(L"get_ReadyState"); }
    STDMETHOD(get_Offline)(VARIANT_BOOL *pbOffline) override { return Unsupported(L"get_Offline"); }
    STDMETHOD(put_Offline)(VARIANT_BOOL bOffline) override { return Unsupported(L"put_Offline"); }
    STDMETHOD(get_Silent)(VARIANT_BOOL *pbSilent) override { return Unsupported(L"get_Silent"); }
    STDMETHOD(put_Silent)(VARIANT_BOOL bSilent) override { return Unsupported(L"put_Silent"); }
    STDMETHOD(get_RegisterAsBrowser)(VARIANT_BOOL *pbRegister) override { return Unsupported(L"get_RegisterAsBrowser"); }
    STDMETHOD(put_RegisterAsBrowser)(VARIANT_BOOL bRegister) override { return Unsupported(L"put_RegisterAsBrowser"); }
    STDMETHOD(get_RegisterAsDropTarget)(VARIANT_BOOL *pbRegister) override { return Unsupported(L"get_RegisterAsDropTarget"); }
    STDMETHOD(put_RegisterAsDropTarget)(VARIANT_BOOL bRegister) override { return Unsupported(L"put_RegisterAsDropTarget"); }
    STDMETHOD(get_TheaterMode)(VARIANT_BOOL *pbRegister) override { return Unsupported(L"get_TheaterMode"); }
    STDMETHOD(put_TheaterMode)(VARIANT_BOOL bRegister) override { return Unsupported(L"put_TheaterMode"); }
    STDMETHOD(get_AddressBar)(VARIANT_BOOL *Value) override { return Unsupported(L"get_AddressBar"); }
    STDMETHOD(put_AddressBar)(VARIANT_BOOL Value) override { return Unsupported(L"put_AddressBar"); }
    STDMETHOD(get_Resizable)(VARIANT_BOOL *Value) override { return Unsupported(L"get_Resizable"); }
    STDMETHOD(put_Resizable)(VARIANT_BOOL Value) override { return Unsupported(L"put_Resizable"); }
#pragma GCC diagnostic pop

    // IConnectionPointContainer:
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints**) override { return Unsupported(L"EnumConnectionPoints"); }
    STDMETHOD(FindConnectionPoint)(REFIID iid, IConnectionPoint** point) override;

    // IConnectionPoint (Unadvise serves IOleObject's too):
    STDMETHOD(GetConnectionInterface)(IID*) override { return Unsupported(L"GetConnectionInterface"); }
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer**) override { return Unsupported(L"GetConnectionPointContainer"); }
    // Its parameter types differ from IOleObject::Advise, so this overrides only the
    // connection-point Advise. IOleObject::Advise keeps FixtureControl's logged E_NOTIMPL, whereas
    // Unadvise has an identical signature in both bases and one body serves both.
    STDMETHOD(Advise)(IUnknown* sink, DWORD* cookie) override;
    STDMETHOD(Unadvise)(DWORD cookie) override;
    STDMETHOD(EnumConnections)(IEnumConnections**) override { return Unsupported(L"EnumConnections"); }

protected:
    // FixtureControl:
    void* QueryMore(REFIID iid) override;
    // Reached only through the WM_APP + 1 message that PostToWindow posts. That message needs the
    // control's own window, so this runs only after a windowed activation.
    void OnPosted() override;

private:
    // Logs the call under the control's name and answers E_NOTIMPL; no out parameter is written.
    HRESULT Unsupported(const wchar_t* call) { return Call(call, E_NOTIMPL); }
    void AskPageHost();
    void Fire(DISPID id, std::vector<VARIANT>& arguments);

    std::vector<IDispatch*> sinks_;   // one reference each; the cookie is the index + 1
    std::wstring location_;
};

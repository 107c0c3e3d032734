// The browser-like fixture control: navigation calls, the event connection and the events fired
// on Navigate, and the page host's answers.
#include "FakeBrowser.h"

#include <exdispid.h>
#include <mshtmhst.h>
#include <olectl.h>

namespace {

VARIANT Dispatch(IDispatch* object) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    return value;
}

VARIANT ByRef(VARIANT* target) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_VARIANT | VT_BYREF;
    value.pvarVal = target;
    return value;
}

VARIANT BoolByRef(VARIANT_BOOL* target) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL | VT_BYREF;
    value.pboolVal = target;
    return value;
}

}  // namespace

// Log entries get the "Browser" prefix, the control paints in the green the test looks for, and
// OLEMISC_SETCLIENTSITEFIRST asks for the client site before InitNew.
FakeBrowser::FakeBrowser() : FixtureControl(L"Browser", RGB(0, 160, 0), false, OLEMISC_SETCLIENTSITEFIRST) {}

// Any sink still held here was never unadvised; each one is logged as "SinkLeftAdvised" before it
// is released, and the test checks that none was.
FakeBrowser::~FakeBrowser() {
    for (IDispatch* sink : sinks_) {
        if (sink != nullptr) {
            Call(L"SinkLeftAdvised", S_OK);
            sink->Release();
        }
    }
}

// All four browser interfaces and IDispatch resolve to the IWebBrowser2 part, and any other
// interface asked for here gets null.
void* FakeBrowser::QueryMore(REFIID iid) {
    if (IsEqualIID(iid, IID_IWebBrowser2) || IsEqualIID(iid, IID_IWebBrowserApp) ||
        IsEqualIID(iid, IID_IWebBrowser) || IsEqualIID(iid, IID_IDispatch)) {
        return static_cast<IWebBrowser2*>(this);
    }
    if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
        return static_cast<IConnectionPointContainer*>(this);
    }
    return nullptr;
}

// The object is its own connection point, and only for DWebBrowserEvents2; the pointer handed out
// carries an added reference.
STDMETHODIMP FakeBrowser::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (point == nullptr) {
        return E_POINTER;
    }
    *point = nullptr;
    if (!IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
        return Call(L"FindConnectionPoint other", CONNECT_E_NOCONNECTION);
    }
    *point = static_cast<IConnectionPoint*>(this);
    AddRef();
    return Call(L"FindConnectionPoint DWebBrowserEvents2", S_OK);
}

// The sink's DWebBrowserEvents2 pointer comes from QueryInterface and holds a reference until
// Unadvise or destruction; the cookie is the slot index plus one, so the first sink gets 1.
STDMETHODIMP FakeBrowser::Advise(IUnknown* sink, DWORD* cookie) {
    if (sink == nullptr || cookie == nullptr) {
        return E_POINTER;
    }
    IDispatch* events = nullptr;
    if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&events)))) {
        return Call(L"Advise without events", CONNECT_E_CANNOTCONNECT);
    }
    sinks_.push_back(events);
    *cookie = DWORD(sinks_.size());
    return Call(fixture::Format(L"Advise %lu", *cookie), S_OK);
}

// Rejects cookie 0, one past the list, and one already unadvised; the slot is set to null, not
// erased, so the other cookies keep their slots.
STDMETHODIMP FakeBrowser::Unadvise(DWORD cookie) {
    if (cookie == 0 || cookie > sinks_.size() || sinks_[cookie - 1] == nullptr) {
        return Call(fixture::Format(L"Unadvise %lu unknown", cookie), CONNECT_E_NOCONNECTION);
    }
    sinks_[cookie - 1]->Release();
    sinks_[cookie - 1] = nullptr;
    return Call(fixture::Format(L"Unadvise %lu", cookie), S_OK);
}

// The page host's answers are logged: its flags, its context menu, its external object.
void FakeBrowser::AskPageHost() {
    // Without a client site or its IDocHostUIHandler, only "NoPageHost" is logged.
    IDocHostUIHandler* host = nullptr;
    if (ClientSite() == nullptr ||
        FAILED(ClientSite()->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&host)))) {
        Call(L"NoPageHost", S_OK);
        return;
    }
    DOCHOSTUIINFO info = {};
    info.cbSize = sizeof(info);
    HRESULT result = host->GetHostInfo(&info);
    Call(fixture::Format(L"HostInfo 0x%08lX flags=0x%lX", result, info.dwFlags), S_OK);
    POINT point = {1, 1};
    Call(fixture::Format(L"ShowContextMenu 0x%08lX", host->ShowContextMenu(CONTEXT_MENU_DEFAULT, &point, nullptr, nullptr)), S_OK);
    IDispatch* external = nullptr;
    result = host->GetExternal(&external);
    if (SUCCEEDED(result) && external != nullptr) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(L"anything")};
        DISPID id = 0;
        HRESULT named = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        HRESULT invoked = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
        // Set to a non-null value first, so null=1 in the log shows that GetTypeInfo itself wrote
        // null.
        ITypeInfo* typeInfo = reinterpret_cast<ITypeInfo*>(1);
        HRESULT typed = external->GetTypeInfo(0, LOCALE_USER_DEFAULT, &typeInfo);
        Call(fixture::Format(L"External 0x%08lX id=%ld invoke=0x%08lX typeinfo=0x%08lX null=%d", named, id, invoked,
                             typed, typeInfo == nullptr ? 1 : 0), S_OK);
        external->Release();
    } else {
        Call(fixture::Format(L"External 0x%08lX", result), S_OK);
    }
    host->Release();
}

void FakeBrowser::Fire(DISPID id, std::vector<VARIANT>& arguments) {
    DISPPARAMS params = {arguments.data(), nullptr, UINT(arguments.size()), 0};
    // Iterates over a copy, so a sink that unadvises from inside Invoke cannot alter the list
    // being walked.
    for (IDispatch* sink : std::vector<IDispatch*>(sinks_)) {
        if (sink != nullptr) {
            VARIANT result;
            VariantInit(&result);
            HRESULT answer = sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                                          nullptr, nullptr);
            Call(fixture::Format(L"Fired %ld 0x%08lX", id, answer), S_OK);
        }
    }
}

// The page host is asked at once; the events come later, as a browser's do.
STDMETHODIMP FakeBrowser::Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    // A null url is kept as an empty location.
    location_ = url != nullptr ? url : L"";
    Call(L"Navigate " + location_, S_OK);
    AskPageHost();
    // Navigation fails with E_FAIL when the message that later runs OnPosted cannot be posted.
    return PostToWindow() ? S_OK : E_FAIL;
}

// Arguments go in reverse order, as a dispatch call carries them.
void FakeBrowser::OnPosted() {
    // The variants only point at these locals and at this object without references, so they must
    // not outlive this call; only address owns memory, freed at the end.
    IDispatch* self = static_cast<IWebBrowser2*>(this);
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(location_.c_str());
    VARIANT empty;
    VariantInit(&empty);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // BeforeNavigate2's last parameter, the cancel flag, comes first in the array, and the browser
    // itself comes last; the four optional arguments share one empty variant.
    std::vector<VARIANT> before = {BoolByRef(&cancel), ByRef(&empty), ByRef(&empty), ByRef(&empty),
                                   ByRef(&empty),      ByRef(&address), Dispatch(self)};
    Fire(DISPID_BEFORENAVIGATE2, before);
    std::vector<VARIANT> complete = {ByRef(&address), Dispatch(self)};
    Fire(DISPID_NAVIGATECOMPLETE2, complete);
    Fire(DISPID_DOCUMENTCOMPLETE, complete);
    // Starts as VARIANT_TRUE; the value left after the sinks run is what gets logged.
    VARIANT_BOOL downloadCancel = VARIANT_TRUE;
    VARIANT active;
    VariantInit(&active);
    active.vt = VT_BOOL;
    active.boolVal = VARIANT_TRUE;
    std::vector<VARIANT> download = {BoolByRef(&downloadCancel), active};
    Fire(DISPID_FILEDOWNLOAD, download);
    Call(fixture::Format(L"FileDownload cancel=%d", downloadCancel == VARIANT_TRUE ? 1 : 0), S_OK);
    VariantClear(&address);
}

STDMETHODIMP FakeBrowser::get_LocationURL(BSTR* location) {
    if (location == nullptr) {
        return E_POINTER;
    }
    *location = SysAllocString(location_.c_str());
    return Call(L"get_LocationURL", S_OK);
}

STDMETHODIMP FakeBrowser::get_Busy(VARIANT_BOOL* busy) {
    if (busy == nullptr) {
        return E_POINTER;
    }
    *busy = VARIANT_FALSE;
    return Call(L"get_Busy", S_OK);
}

STDMETHODIMP FakeBrowser::GoBack() { return Call(L"GoBack", S_OK); }
STDMETHODIMP FakeBrowser::GoForward() { return Call(L"GoForward", S_OK); }
STDMETHODIMP FakeBrowser::Refresh() { return Call(L"Refresh", S_OK); }
STDMETHODIMP FakeBrowser::Stop() { return Call(L"Stop", S_OK); }

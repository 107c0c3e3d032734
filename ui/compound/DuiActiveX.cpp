// The ActiveX element: creating the hosted control (from a module of the skin or through COM),
// siting and activating it, following the element's rectangle and visibility, drawing a
// windowless control, and letting every reference go when the control is released.
#include "compound/DuiActiveX.h"

#include "compound/ActiveXCtrl.h"
#include "core/DuiSystem.h"

#include <shlwapi.h>

namespace {

// These are the contexts CreateFromSystem passes: in-process server, in-process handler or local
// server, with no remote server.
const DWORD kCreateContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
const int kMaxClsidText = 99;

// Clearing the pointer after the release means a second call, or a later check for null, never
// touches the released object.
template <class T>
void ReleaseAndClear(T*& pointer) {
    if (pointer != nullptr) {
        pointer->Release();
        pointer = nullptr;
    }
}

// The text is empty when the conversion fails; it is used only in the log message.
CString ClsidText(const CLSID& clsid) {
    LPOLESTR text = nullptr;
    CString result;
    if (SUCCEEDED(StringFromCLSID(clsid, &text))) {
        result = text;
        CoTaskMemFree(text);
    }
    return result;
}

// One inch is 2540 HIMETRIC units (hundredths of a millimetre). For example, 96 pixels at 96 per
// inch give MulDiv(96, 2540, 96) = 2540, and MulDiv rounds the result.
LONG PixelsToHimetric(int pixels, int perInch) {
    return MulDiv(pixels, 2540, perInch);
}

}  // namespace

CDuiActiveX::CDuiActiveX(HWND owner, CDuiObject* parent) : CControlBase(owner, parent) {}

CDuiActiveX::~CDuiActiveX() {
    ReleaseControl();
}

// The table is built once, on first use, and chains the base element's attributes before these.
const AttributeTable& CDuiActiveX::Attributes() {
    using namespace Attr;
    typedef CDuiActiveX C;
    static const AttributeTable table(CControlBase::Attributes(), {
        {L"clsid",            Text,           [](C& c, const CString& v) { c.SetClsid(v); }, AnswerLoading | RefuseEmpty},
        {L"modulename",       StringRef,      [](C& c, const CString& v) { c.SetModuleName(v); }, AnswerLoading},
        {L"url",              Text,           [](C& c, const CString& v) { c.SetUrl(v); }, AnswerLoading | RefuseEmpty},
        {L"delaycreate",      Raw,            [](C& c, const CString& v, BOOL loading) { return c.SetDelayCreateText(v, loading); }},
        {L"show-contextmenu", PositiveOrTrue, [](C& c, bool on) { c.showContextMenu_ = on ? 1 : 0; }, AnswerLoading},
        {L"show-scroll",      PositiveOrTrue, [](C& c, bool on) { c.showScroll_ = on ? 1 : 0; }, AnswerLoading},
    });
    return table;
}

HRESULT CDuiActiveX::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// An empty value answers E_FAIL. Only the exact text "true" delays creation; any other text turns
// delay off. The result is 1 (S_FALSE's value) while loading and S_OK otherwise.
HRESULT CDuiActiveX::SetDelayCreateText(const CString& value, BOOL loading) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    SetDelayCreate(value == L"true");
    return loading ? 1 : 0;
}

// At most 99 characters are read. Text starting with "{" is parsed as a CLSID and anything else as
// a ProgID. When parsing fails the class becomes GUID_NULL, which SetClsidValue refuses.
BOOL CDuiActiveX::SetClsid(const CString& text) {
    CString clsidText = text.Left(kMaxClsidText);
    CLSID clsid = {};
    HRESULT parsed = clsidText.Left(1) == L"{" ? CLSIDFromString(clsidText, &clsid)
                                               : CLSIDFromProgID(clsidText, &clsid);
    if (FAILED(parsed)) {
        clsid = CLSID();
    }
    return SetClsidValue(clsid);
}

// Clearing created_ lets a delayed control be created later by SetControlRect. Without delay it is
// created at once.
BOOL CDuiActiveX::SetClsidValue(const CLSID& clsid) {
    if (IsEqualGUID(clsid, GUID_NULL)) {
        return FALSE;
    }
    clsid_ = clsid;
    created_ = 0;
    if (!delayCreate_) {
        CreateHostedControl();
    }
    return TRUE;
}

void CDuiActiveX::SetDelayCreate(BOOL delay) {
    // Turning delay off creates the control now, but only when a class is already set and nothing
    // has been created for it yet.
    if (delayCreate_ && !delay && !created_ && !IsEqualGUID(clsid_, GUID_NULL)) {
        delayCreate_ = 0;
        CreateHostedControl();
    }
    delayCreate_ = delay ? 1 : 0;
}

// With a site already present the url opens now; otherwise SiteAndActivate opens it once the
// control is sited.
void CDuiActiveX::SetUrl(const CString& url) {
    url_ = url;
    if (site_ != nullptr) {
        LoadUrl(url_);
    }
}

HRESULT CDuiActiveX::GetControlInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // E_PENDING means there is no control yet, either because creation is delayed or because it
    // failed.
    return control_ != nullptr ? control_->QueryInterface(iid, object) : E_PENDING;
}

// ---- creation ----

BOOL CDuiActiveX::CreateHostedControl() {
    // Any previous control is released first, so a second creation replaces it. created_ is set
    // before the attempts, so a failed creation is not retried on every SetControlRect.
    ReleaseControl();
    OnBeforeCreate();
    created_ = 1;
    IUnknown* created = CreateFromModule();
    if (created == nullptr) {
        created = CreateFromSystem();
    }
    // OnCreated is told of failures too, with null.
    OnCreated(created);
    if (created == nullptr) {
        return FALSE;
    }
    // The control keeps its own reference through this query, so the reference from the factory
    // can go.
    HRESULT asked = created->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&control_));
    created->Release();
    if (FAILED(asked)) {
        control_ = nullptr;
        return FALSE;
    }
    return SiteAndActivate();
}

// The module is taken only by its full path under the skin's (or the program's) folder; it stays
// loaded. Null when there is no module or it makes no control of the class.
IUnknown* CDuiActiveX::CreateFromModule() {
    if (moduleName_.IsEmpty()) {
        return nullptr;
    }
    CString path = DuiSystem::Instance() != nullptr ? DuiSystem::Instance()->ResolvePluginPath(moduleName_)
                                                   : CString();
    HMODULE module = path.IsEmpty() ? nullptr : LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Load ActiveX module %s failed", moduleName_.GetString());
        return nullptr;
    }
    typedef HRESULT(STDAPICALLTYPE * GetClassObjectFunc)(REFCLSID, REFIID, LPVOID*);
    GetClassObjectFunc getClassObject = reinterpret_cast<GetClassObjectFunc>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    // When the module has no factory for the class, null comes back and the caller falls back to
    // CreateFromSystem.
    IClassFactory* factory = nullptr;
    if (getClassObject == nullptr ||
        FAILED(getClassObject(clsid_, IID_IClassFactory, reinterpret_cast<void**>(&factory))) ||
        factory == nullptr) {
        return nullptr;
    }
    IUnknown* created = nullptr;
    if (FAILED(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&created)))) {
        created = nullptr;
    }
    // The factory is released whether or not CreateInstance succeeded.
    factory->Release();
    return created;
}

// In-process or on this machine, never remote.
IUnknown* CDuiActiveX::CreateFromSystem() {
    IUnknown* created = nullptr;
    HRESULT result = CoCreateInstance(clsid_, nullptr, kCreateContext, IID_IOleControl,
                                      reinterpret_cast<void**>(&created));
    if (FAILED(result) || created == nullptr) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"CoCreateInstance %s failed", ClsidText(clsid_).GetString());
        return nullptr;
    }
    return created;
}

// Gives the control its site and client site, initialises it, activates it in place in the
// dialog and opens the url. TRUE when the last step that answers succeeded.
BOOL CDuiActiveX::SiteAndActivate() {
    site_ = CreateSite();
    if (site_ == nullptr) {
        return FALSE;
    }
    site_->SetOwner(this);
    DWORD status = 0;
    control_->GetMiscStatus(DVASPECT_CONTENT, &status);
    IOleClientSite* clientSite = nullptr;
    site_->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&clientSite));
    // A control whose misc status has OLEMISC_SETCLIENTSITEFIRST gets its client site before
    // InitNew; any other control gets it after.
    if ((status & OLEMISC_SETCLIENTSITEFIRST) != 0) {
        control_->SetClientSite(clientSite);
    }
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(control_->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
        HRESULT initialised = persist->InitNew();
        persist->Release();
        // A failed InitNew ends siting with FALSE. site_ stays set and is let go by
        // ReleaseControl.
        if (FAILED(initialised)) {
            clientSite->Release();
            return FALSE;
        }
    }
    if ((status & OLEMISC_SETCLIENTSITEFIRST) == 0) {
        control_->SetClientSite(clientSite);
    }
    IViewObject* view = nullptr;
    // The richest view interface the control offers is taken: IViewObjectEx, then IViewObject2,
    // then IViewObject.
    HRESULT result = control_->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&view));
    if (FAILED(result)) result = control_->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&view));
    if (FAILED(result)) result = control_->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    if (SUCCEEDED(result)) {
        // SetViewObject takes its own reference, so the local one is released.
        site_->SetViewObject(view);
        view->Release();
    }
    control_->SetHostNames(L"UIActiveX", nullptr);
    // A control that is invisible at run time is never activated. In that case result still holds
    // the outcome of the view query.
    if ((status & OLEMISC_INVISIBLEATRUNTIME) == 0) {
        CRect rect = rect_;
        result = control_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, GetHWND(), &rect);
    }
    IObjectWithSite* withSite = nullptr;
    if (SUCCEEDED(control_->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite)))) {
        // The site is passed as its IOleClientSite face.
        withSite->SetSite(static_cast<IOleClientSite*>(site_));
        withSite->Release();
    }
    OnAfterCreate();
    if (!url_.IsEmpty()) {
        LoadUrl(url_);
    }
    clientSite->Release();
    return SUCCEEDED(result);
}

CActiveXCtrl* CDuiActiveX::CreateSite() {
    return new (std::nothrow) CActiveXCtrl();
}

// The order matters: events are unadvised, the control's site is cleared, the control is closed
// without saving and loses its client site, and the site lets go of what it holds. Only then is
// the control released, so its last reference goes while the site is whole. The site's owner is
// cleared before the element's own reference is released.
void CDuiActiveX::ReleaseControl() {
    if (eventPoint_ != nullptr) {
        eventPoint_->Unadvise(adviseCookie_);
        adviseCookie_ = 0;
        ReleaseAndClear(eventPoint_);
    }
    nativeWnd_ = nullptr;
    if (control_ != nullptr) {
        IObjectWithSite* withSite = nullptr;
        if (SUCCEEDED(control_->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite)))) {
            withSite->SetSite(nullptr);
            withSite->Release();
        }
        control_->Close(OLECLOSE_NOSAVE);
        control_->SetClientSite(nullptr);
        if (site_ != nullptr) {
            site_->ForgetControl();
        }
        ReleaseAndClear(control_);
    }
    if (site_ != nullptr) {
        site_->SetOwner(nullptr);
        ReleaseAndClear(site_);
    }
}

// ---- place, visibility, drawing ----

void CDuiActiveX::SetControlRect(CRect rect) {
    // On first placement, a control that has not been created yet (for example one that was
    // delayed) is created.
    rect_ = rect;
    if (!created_) {
        CreateHostedControl();
    }
    if (control_ == nullptr || site_ == nullptr) {
        return;
    }
    HDC screen = ::GetDC(nullptr);
    // The size is given to the control in HIMETRIC units, measured with the screen's pixels per
    // inch.
    SIZEL extent = {PixelsToHimetric(rect.Width(), GetDeviceCaps(screen, LOGPIXELSX)),
                    PixelsToHimetric(rect.Height(), GetDeviceCaps(screen, LOGPIXELSY))};
    ::ReleaseDC(nullptr, screen);
    control_->SetExtent(DVASPECT_CONTENT, &extent);
    BOOL windowless = site_->IsWindowless();
    if (IOleInPlaceObject* inPlace = site_->GetInPlaceObject()) {
        // A windowless control gets its rectangle in the dialog's coordinates. A windowed one gets
        // it relative to its own window, which is then moved. For example, (10,20,110,70) becomes
        // (0,0,100,50).
        CRect place = windowless ? rect : CRect(0, 0, rect.Width(), rect.Height());
        inPlace->SetObjectRects(&place, &place);
    }
    if (!windowless && nativeWnd_ != nullptr) {
        ::MoveWindow(nativeWnd_, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    }
}

void CDuiActiveX::SetControlWndVisible(BOOL show) {
    if (nativeWnd_ != nullptr) {
        ::ShowWindow(nativeWnd_, show ? SW_SHOW : SW_HIDE);
    }
}

// A windowless control draws into the dialog; a windowed one paints its own window.
void CDuiActiveX::DrawControl(CDC& dc, const CRect& update) {
    CRect overlap;
    // Nothing is drawn unless the update area overlaps the element.
    if (site_ == nullptr || !site_->IsWindowless() || site_->GetViewObject() == nullptr ||
        !overlap.IntersectRect(&rect_, &update)) {
        return;
    }
    RECTL bounds = {rect_.left, rect_.top, rect_.right, rect_.bottom};
    // An lindex of -1 asks for the whole content; the control draws into the element's rectangle
    // on the given DC.
    site_->GetViewObject()->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc.GetSafeHdc(),
                                 &bounds, &bounds, nullptr, 0);
}

// ---- input of a windowless control ----
// A windowed control gets its clicks through its own window; a windowless one has no window, so
// the element passes the left button on to it. Which of the two a control chooses is its own
// choice, and without this a control that chose to be windowless could never be clicked.

BOOL CDuiActiveX::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    // The in-place object is used as the windowless interface only while the site reports a
    // windowless control.
    if (site_ == nullptr || !site_->IsWindowless() || site_->GetInPlaceObject() == nullptr) {
        return FALSE;
    }
    IOleInPlaceObjectWindowless* windowless =
        static_cast<IOleInPlaceObjectWindowless*>(site_->GetInPlaceObject());
    // Only S_OK counts as handled; S_FALSE and errors return FALSE.
    return windowless->OnWindowMessage(msg, wParam, lParam, &result) == S_OK;
}

BOOL CDuiActiveX::RouteMouse(UINT msg, UINT flags, CPoint point) {
    LRESULT result = 0;
    // The point is packed into lParam and the key flags go in wParam, the layout mouse messages
    // carry.
    return OnWindowMessage(msg, flags, MAKELPARAM(point.x, point.y), result);
}

BOOL CDuiActiveX::OnControlLButtonDown(UINT flags, CPoint point) {
    return RouteMouse(WM_LBUTTONDOWN, flags, point);
}

BOOL CDuiActiveX::OnControlLButtonUp(UINT flags, CPoint point) {
    return RouteMouse(WM_LBUTTONUP, flags, point);
}

// ---- media urls ----

CString CDuiActiveX::ResolveMediaUrl(const CString& url) {
    // A "skin:" url names a file of the skin, looked up without the prefix. For example,
    // "skin:intro.swf" asks GetImageFile for "intro.swf".
    if (url.Left(5) == L"skin:") {
        DuiSystem* system = DuiSystem::Instance();
        return system != nullptr ? system->GetImageFile(url.Mid(5)) : CString();
    }
    if (url.Find(L'.') >= 0 && url.Find(L':') < 0) {
        return DuiSystem::GetRootPath() + url;
    }
    return url;
}

// The fixture control's container road: sites kept and released, in-place activation with and
// without a window, and the flat colour it shows.
#include "FixtureControl.h"

namespace {

// Registered on the first windowed activation. Later registrations of the same name fail and are
// ignored.
const wchar_t kWindowClass[] = L"ZTFixtureControlWnd";

// Nulling after the release lets the same pointer be passed again safely, for example from the
// destructor after InPlaceDeactivate has already let the site go.
template <class T>
void ReleaseAndClear(T*& pointer) {
    if (pointer != nullptr) {
        pointer->Release();
        pointer = nullptr;
    }
}

}  // namespace

FixtureControl::FixtureControl(const wchar_t* name, COLORREF colour, bool windowless, DWORD miscStatus)
    : name_(name), colour_(colour), windowless_(windowless), miscStatus_(miscStatus) {
    // Paired with ObjectGone in the destructor, so the fixture can count live controls.
    fixture::ObjectMade();
    Call(L"Created", S_OK);
}

FixtureControl::~FixtureControl() {
    Call(L"Deleted", S_OK);
    // DestroyWindow sends WM_NCDESTROY, which clears window_ through WindowProc. The window goes
    // before the sites are released.
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
    ReleaseAndClear(inPlaceSite_);
    ReleaseAndClear(clientSite_);
    fixture::ObjectGone();
}

HRESULT FixtureControl::Call(const wchar_t* call, HRESULT result) {
    // Each log line is the control's name, a dot and the call, e.g. "Flash.GetWindow".
    fixture::Log(name_ + L"." + call);
    return result;
}

STDMETHODIMP FixtureControl::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        // The out pointer is nulled first so that every failure path leaves it null.
        return E_POINTER;
    }
    *object = nullptr;
    // IUnknown and IOleObject share one pointer, so IUnknown identity stays stable. IOleWindow and
    // IOleInPlaceObject come out as the IOleInPlaceObjectWindowless pointer, which begins with
    // their methods. IOleInPlaceObjectWindowless itself is answered only for a windowless control,
    // so a windowed one refuses it.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject)) {
        *object = static_cast<IOleObject*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject) ||
               (windowless_ && IsEqualIID(iid, IID_IOleInPlaceObjectWindowless))) {
        *object = static_cast<IOleInPlaceObjectWindowless*>(this);
    } else if (IsEqualIID(iid, IID_IOleControl)) {
        *object = static_cast<IOleControl*>(this);
    } else if (IsEqualIID(iid, IID_IViewObject) || IsEqualIID(iid, IID_IViewObject2)) {
        *object = static_cast<IViewObject2*>(this);
    } else if (IsEqualIID(iid, IID_IPersistStreamInit)) {
        *object = static_cast<IPersistStreamInit*>(this);
    } else {
        *object = QueryMore(iid);
        // Interfaces beyond the shared set come from the derived control; without one the call
        // fails with E_NOINTERFACE.
        if (*object == nullptr) {
            return E_NOINTERFACE;
        }
    }
    // The reference is taken on the one shared count, whichever interface was returned.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) FixtureControl::AddRef() {
    return ++refs_;
}

// A release beyond the last reference is logged, never acted on.
STDMETHODIMP_(ULONG) FixtureControl::Release() {
    if (refs_ == 0) {
        Call(L"OverRelease", S_OK);
        return 0;
    }
    // The count is copied to a local because after delete this no member may be read.
    ULONG refs = --refs_;
    if (refs == 0) {
        delete this;
    }
    return refs;
}

STDMETHODIMP FixtureControl::SetClientSite(IOleClientSite* site) {
    Call(site != nullptr ? L"SetClientSite" : L"SetClientSite(null)", S_OK);
    if (site != nullptr) {
        // The new site is AddRef'd before the old one is released, so passing the current site
        // again does not drop it to zero in between.
        site->AddRef();
    }
    ReleaseAndClear(clientSite_);
    clientSite_ = site;
    return S_OK;
}

STDMETHODIMP FixtureControl::GetClientSite(IOleClientSite** site) {
    if (site == nullptr) {
        return E_POINTER;
    }
    *site = clientSite_;
    // A null site is handed out as null with S_OK. Otherwise the caller owns the added reference.
    if (clientSite_ != nullptr) {
        clientSite_->AddRef();
    }
    return Call(L"GetClientSite", S_OK);
}

STDMETHODIMP FixtureControl::SetHostNames(LPCOLESTR app, LPCOLESTR) {
    // Only the application name is logged; the object name is ignored.
    return Call(fixture::Format(L"SetHostNames %s", app != nullptr ? app : L"(null)"), S_OK);
}

STDMETHODIMP FixtureControl::Close(DWORD option) {
    Call(fixture::Format(L"Close %lu", option), S_OK);
    // Close tears down in-place activation whatever the option; it always answers S_OK.
    InPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP FixtureControl::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT) {
    Call(fixture::Format(L"DoVerb %ld", verb), S_OK);
    // Only the in-place, show and UI-activate verbs are served; any other verb is logged and
    // answers E_NOTIMPL.
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE) {
        return E_NOTIMPL;
    }
    // Already active in place means nothing more to do, so repeated DoVerb calls activate once.
    return inPlaceSite_ != nullptr ? S_OK : ActivateInPlace(parent);
}

HRESULT FixtureControl::ActivateInPlace(HWND) {
    // The parent argument is not used. A windowed control takes its parent from the site's
    // GetWindow.
    if (clientSite_ == nullptr) {
        return E_UNEXPECTED;
    }
    IOleInPlaceSite* site = nullptr;
    // The client site given through SetClientSite must also be an IOleInPlaceSite.
    if (FAILED(clientSite_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site)))) {
        return E_NOINTERFACE;
    }
    HRESULT result = windowless_ ? ActivateWindowless(site) : ActivateWindowed(site);
    if (FAILED(result)) {
        // On failure the site's reference is dropped and inPlaceSite_ stays null, so a later
        // DoVerb tries again.
        site->Release();
        return result;
    }
    // Keeps the reference from QueryInterface until InPlaceDeactivate or the destructor.
    inPlaceSite_ = site;
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT position = {}, clip = {};
    OLEINPLACEFRAMEINFO info = {};
    info.cb = sizeof(info);
    // The window context's result is only logged. A failure here does not undo the activation
    // already made.
    HRESULT context = site->GetWindowContext(&frame, &document, &position, &clip, &info);
    fixture::KeepAccelerators(info.haccel);
    fixture::Log(fixture::Format(L"%s.WindowContext 0x%08lX frame=%d accel=%d entries=%u table=%d", name_.c_str(),
                                 context, frame != nullptr ? 1 : 0, info.haccel != nullptr ? 1 : 0,
                                 info.cAccelEntries, FixtureAcceleratorEntries()));
    // Frame and document are needed only to log their presence, so they are released at once.
    ReleaseAndClear(frame);
    ReleaseAndClear(document);
    return S_OK;
}

HRESULT FixtureControl::ActivateWindowless(IOleInPlaceSite* site) {
    IOleInPlaceSiteWindowless* windowless = nullptr;
    if (FAILED(site->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&windowless)))) {
        return E_NOINTERFACE;
    }
    // Only S_OK counts as consent. Any other answer is logged and returned unchanged, and
    // ActivateInPlace rejects it only if it is a failure code.
    HRESULT result = windowless->CanWindowlessActivate();
    if (result == S_OK) {
        BOOL noRedraw = FALSE;
        result = windowless->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
    }
    windowless->Release();
    fixture::Log(fixture::Format(L"%s.ActivatedWindowless 0x%08lX", name_.c_str(), result));
    return result;
}

HRESULT FixtureControl::ActivateWindowed(IOleInPlaceSite* site) {
    HRESULT result = site->CanInPlaceActivate();
    if (result == S_OK) {
        result = site->OnInPlaceActivate();
    }
    HWND parent = nullptr;
    // Each step runs only if the one before succeeded, and the window is made only once the site
    // has handed over its window.
    if (SUCCEEDED(result)) {
        result = site->GetWindow(&parent);
    }
    if (SUCCEEDED(result)) {
        MakeWindow(parent);
    }
    fixture::Log(fixture::Format(L"%s.ActivatedWindowed 0x%08lX", name_.c_str(), result));
    // The answer depends on whether a window exists, not on the logged result.
    return window_ != nullptr ? S_OK : E_FAIL;
}

void FixtureControl::MakeWindow(HWND parent) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = fixture::Module();
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = kWindowClass;
    RegisterClassW(&wc);
    // Size and place come from the last SetObjectRects; before any, the window is zero-sized at
    // 0,0. this is passed as the create parameter for WindowProc to pick up.
    window_ = CreateWindowExW(0, kWindowClass, name_.c_str(), WS_CHILD | WS_VISIBLE, position_.left,
                              position_.top, position_.right - position_.left,
                              position_.bottom - position_.top, parent, nullptr, fixture::Module(), this);
}

LRESULT CALLBACK FixtureControl::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The control pointer is stored on WM_NCCREATE. Messages that arrive before it find no control
    // and go to DefWindowProcW.
    if (msg == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<LPCREATESTRUCTW>(lParam)->lpCreateParams));
    }
    FixtureControl* control = reinterpret_cast<FixtureControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (control == nullptr) {
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        control->FillWith(dc, client);
        EndPaint(hwnd, &paint);
        return 0;
    }
    if (msg == WM_LBUTTONDOWN) {
        // Coordinates are cast to short so that negative client positions keep their sign.
        control->Call(fixture::Format(L"Click %d,%d", short(LOWORD(lParam)), short(HIWORD(lParam))), S_OK);
        return 0;
    }
    // The message PostToWindow posts; it calls the derived control's hook.
    if (msg == WM_APP + 1) {
        control->OnPosted();
        return 0;
    }
    if (msg == WM_NCDESTROY) {
        // Clears window_ however the window dies, so GetWindow then reports E_FAIL and the
        // destructor does not destroy it a second time.
        control->window_ = nullptr;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void FixtureControl::FillWith(HDC dc, const RECT& rect) const {
    // A brush is made and deleted for each fill, so no GDI object outlives the call.
    HBRUSH brush = CreateSolidBrush(colour_);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

STDMETHODIMP FixtureControl::SetExtent(DWORD aspect, SIZEL* size) {
    // A null size is logged as -1x-1; the extent is never stored.
    return Call(fixture::Format(L"SetExtent %lu %ldx%ld", aspect, size != nullptr ? size->cx : -1,
                                size != nullptr ? size->cy : -1), S_OK);
}

STDMETHODIMP FixtureControl::GetMiscStatus(DWORD, DWORD* status) {
    if (status == nullptr) {
        return E_POINTER;
    }
    *status = miscStatus_;
    return Call(L"GetMiscStatus", S_OK);
}

STDMETHODIMP FixtureControl::GetWindow(HWND* hwnd) {
    if (hwnd == nullptr) {
        return E_POINTER;
    }
    *hwnd = window_;
    // With no window, whether windowless or not yet active, the answer is null and E_FAIL.
    return Call(L"GetWindow", window_ != nullptr ? S_OK : E_FAIL);
}

// Leaves the site: the window goes first, then the site hears of it and is released.
STDMETHODIMP FixtureControl::InPlaceDeactivate() {
    Call(L"InPlaceDeactivate", S_OK);
    // Not active means nothing to undo, so Close on an inactive control still answers S_OK.
    if (inPlaceSite_ == nullptr) {
        return S_OK;
    }
    if (window_ != nullptr) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    IOleInPlaceSiteEx* siteEx = nullptr;
    // A windowless control tells the site through OnInPlaceDeactivateEx when the site offers
    // IOleInPlaceSiteEx. A windowed control, or a site without it, gets plain OnInPlaceDeactivate.
    if (windowless_ && SUCCEEDED(inPlaceSite_->QueryInterface(IID_IOleInPlaceSiteEx, reinterpret_cast<void**>(&siteEx)))) {
        siteEx->OnInPlaceDeactivateEx(TRUE);
        siteEx->Release();
    } else {
        inPlaceSite_->OnInPlaceDeactivate();
    }
    ReleaseAndClear(inPlaceSite_);
    return S_OK;
}

STDMETHODIMP FixtureControl::SetObjectRects(LPCRECT position, LPCRECT) {
    if (position == nullptr) {
        return E_POINTER;
    }
    // Stored even before a window exists, so MakeWindow can place the window later. The clip
    // rectangle is ignored.
    position_ = *position;
    Call(fixture::Format(L"SetObjectRects %ld,%ld,%ld,%ld", position->left, position->top, position->right,
                         position->bottom), S_OK);
    if (window_ != nullptr) {
        MoveWindow(window_, position->left, position->top, position->right - position->left,
                   position->bottom - position->top, TRUE);
    }
    return S_OK;
}

STDMETHODIMP FixtureControl::OnWindowMessage(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
    // The result is zeroed whether or not the message is handled.
    if (result != nullptr) {
        *result = 0;
    }
    if (msg == WM_LBUTTONDOWN) {
        return Call(fixture::Format(L"Click %d,%d", short(LOWORD(lParam)), short(HIWORD(lParam))), S_OK);
    }
    // S_FALSE tells the container the message was not handled here.
    return S_FALSE;
}

// Windowless, the control fills the bounds it is given in the container's DC; the window bounds
// it is given are logged.
STDMETHODIMP FixtureControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                                  LPCRECTL windowBounds, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    // The call is logged before the arguments are checked, so rejected draws still appear in the
    // log.
    std::wstring window = windowBounds == nullptr
                              ? L"null"
                              : fixture::Format(L"%ld,%ld,%ld,%ld", windowBounds->left, windowBounds->top,
                                                windowBounds->right, windowBounds->bottom);
    Call(fixture::Format(L"Draw %lu windowbounds=%s", aspect, window.c_str()), S_OK);
    if (dc == nullptr || bounds == nullptr) {
        return E_INVALIDARG;
    }
    // RECTL and RECT share their LONG fields, so the bounds are copied field by field.
    RECT rect = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    FillWith(dc, rect);
    return S_OK;
}

// The container site of an ActiveX element: what it answers a hosted control, per interface.
#include "compound/ActiveXCtrl.h"

#include "compound/ActiveXSiteObjects.h"
#include "compound/ActiveXWnd.h"
#include "compound/DuiActiveX.h"

#include <new>

namespace {

// The host window is a visible child of the dialog that keeps out of its siblings' and children's
// areas when painting.
const DWORD kHostWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// The pointer is taken by reference so the member is nulled after its release; a null pointer is
// left alone, so repeated calls do nothing.
template <class T>
void ReleaseAndClear(T*& pointer) {
    if (pointer != nullptr) {
        pointer->Release();
        pointer = nullptr;
    }
}

}  // namespace

CActiveXCtrl::CActiveXCtrl() = default;

CActiveXCtrl::~CActiveXCtrl() {
    // The control side goes first (host window, view and in-place object), then the outer site;
    // the accelerator table is destroyed only if Accelerators ever made it.
    ForgetControl();
    ReleaseAndClear(siteOfSite_);
    if (accelerators_ != nullptr) {
        DestroyAcceleratorTable(accelerators_);
    }
}

void CActiveXCtrl::ForgetControl() {
    // The owner and the outer site are kept; only the control's in-place state, host window and
    // view are dropped.
    inPlaceActive_ = 0;
    DestroyHostWindow();
    ReleaseAndClear(viewObject_);
    ReleaseAndClear(inPlaceObject_);
}

IOleObject* CActiveXCtrl::Control() const {
    // The control is asked of the owner on every call, so it is null whenever no owner is set.
    return owner_ != nullptr ? owner_->GetOleObject() : nullptr;
}

HWND CActiveXCtrl::DialogWindow() const {
    return owner_ != nullptr ? owner_->GetHWND() : nullptr;
}

HRESULT CActiveXCtrl::CheckVisibleOwner() const {
    // Callers tell three answers apart: E_UNEXPECTED with no owner, E_FAIL while the owner is
    // hidden, and S_OK while it is shown.
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    return owner_->IsControlVisible() ? S_OK : E_FAIL;
}

HACCEL CActiveXCtrl::Accelerators() {
    // The table is made on first use from one zeroed ACCEL entry and kept until the destructor,
    // which matches the one entry GetWindowContext reports.
    if (accelerators_ == nullptr) {
        ACCEL empty = {};
        accelerators_ = CreateAcceleratorTableW(&empty, 1);
    }
    return accelerators_;
}

void CActiveXCtrl::SetViewObject(IViewObject* view) {
    // AddRef comes before the old pointer's release, so passing in the pointer already held cannot
    // free it in between.
    if (view != nullptr) {
        view->AddRef();
    }
    ReleaseAndClear(viewObject_);
    viewObject_ = view;
}

HRESULT CActiveXCtrl::MakeHostWindow() {
    // Repeated calls keep the first window and answer S_OK.
    if (hostWindow_ != nullptr) {
        return S_OK;
    }
    hostWindow_ = new (std::nothrow) CActiveXWnd(this);
    if (hostWindow_ == nullptr) {
        return E_OUTOFMEMORY;
    }
    // The window starts at zero size under the dialog. Its handle goes to the owner even when
    // null, so a failed creation clears the owner's native window.
    HWND hwnd = hostWindow_->CreateNativeWindow(DialogWindow(), L"DuiActiveX", kHostWindowStyle, 0, 0, 0, 0, 0);
    if (owner_ != nullptr) {
        owner_->SetNativeHwnd(hwnd);
    }
    return hwnd != nullptr ? S_OK : E_FAIL;
}

void CActiveXCtrl::DestroyHostWindow() {
    if (hostWindow_ == nullptr) {
        return;
    }
    hostWindow_->DestroyNativeWindow();
    delete hostWindow_;
    hostWindow_ = nullptr;
}

HRESULT CActiveXCtrl::DoVerb(LONG verb) {
    // Control() is non-null only when there is an owner, so owner_ is set below. If no host window
    // exists yet, the verb gets a null parent window.
    IOleObject* control = Control();
    if (control == nullptr) {
        return E_UNEXPECTED;
    }
    CRect rect = owner_->GetRect();
    HWND hwnd = hostWindow_ != nullptr ? hostWindow_->GetHWND() : nullptr;
    return control->DoVerb(verb, nullptr, static_cast<IOleClientSite*>(this), 0, hwnd, &rect);
}

// ---- IUnknown ----

STDMETHODIMP CActiveXCtrl::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // IUnknown and every in-place site interface go out through one base pointer, so all of them
    // give the same IUnknown identity; each success adds a reference.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleInPlaceSiteWindowless) ||
        IsEqualIID(iid, IID_IOleInPlaceSiteEx) || IsEqualIID(iid, IID_IOleInPlaceSite) ||
        IsEqualIID(iid, IID_IOleWindow)) {
        *object = static_cast<IOleInPlaceSiteWindowless*>(this);
    } else if (IsEqualIID(iid, IID_IOleClientSite)) {
        *object = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleControlSite)) {
        *object = static_cast<IOleControlSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleContainer)) {
        *object = static_cast<IOleContainer*>(this);
    } else if (IsEqualIID(iid, IID_IObjectWithSite)) {
        *object = static_cast<IObjectWithSite*>(this);
    } else if (IsEqualIID(iid, IID_IDocHostUIHandler)) {
        *object = static_cast<IDocHostUIHandler*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCtrl::AddRef() {
    return ++refs_;
}

// While its element holds it, the site outlives a hosted control that releases it once too often
// (Wine's media player does, when it closes): the element's own last release ends it.
STDMETHODIMP_(ULONG) CActiveXCtrl::Release() {
    // With an owner set, the count may reach zero or go below without deleting: from 1, two
    // releases leave -1 and answer 0. Only with no owner does reaching zero delete the site.
    LONG refs = --refs_;
    if (refs <= 0 && owner_ == nullptr) {
        delete this;
        return 0;
    }
    return refs > 0 ? ULONG(refs) : 0;
}

// ---- IOleClientSite ----

STDMETHODIMP CActiveXCtrl::SaveObject() { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker != nullptr) {
        *moniker = nullptr;
    }
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetContainer(IOleContainer** container) {
    if (container == nullptr) {
        return E_POINTER;
    }
    *container = nullptr;
    // The outer site's container is preferred; without an outer site, or if it offers no
    // container, the site offers itself.
    if (siteOfSite_ != nullptr &&
        SUCCEEDED(siteOfSite_->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container)))) {
        return S_OK;
    }
    return QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container));
}

STDMETHODIMP CActiveXCtrl::ShowObject() {
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    // The view is drawn once, straight onto the dialog's screen DC at the owner's rectangle; with
    // no view nothing is drawn and S_OK still comes back.
    if (viewObject_ != nullptr) {
        HWND dialog = DialogWindow();
        HDC dc = ::GetDC(dialog);
        CRect rect = owner_->GetRect();
        RECTL bounds = {rect.left, rect.top, rect.right, rect.bottom};
        viewObject_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
        ::ReleaseDC(dialog, dc);
    }
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnShowWindow(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::RequestNewObjectLayout() { return E_NOTIMPL; }

// ---- IOleWindow, IOleInPlaceSite ----

// A hidden element hands out no window (the caller must not take a window it did not get).
STDMETHODIMP CActiveXCtrl::GetWindow(HWND* hwnd) {
    if (hwnd == nullptr) {
        return E_POINTER;
    }
    *hwnd = nullptr;
    HRESULT visible = CheckVisibleOwner();
    if (visible != S_OK) {
        return visible;
    }
    // The host window is made on demand here; if that fails, the owner still has no window and the
    // answer is E_FAIL.
    if (owner_->GetNativeHwnd() == nullptr) {
        MakeHostWindow();
    }
    *hwnd = owner_->GetNativeHwnd();
    return *hwnd != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ContextSensitiveHelp(BOOL) { return S_OK; }
STDMETHODIMP CActiveXCtrl::CanInPlaceActivate() { return S_OK; }

STDMETHODIMP CActiveXCtrl::OnInPlaceActivate() {
    // Plain activation is the windowed case: flags of 0 make OnInPlaceActivateEx build a host
    // window.
    BOOL noRedraw = FALSE;
    return OnInPlaceActivateEx(&noRedraw, 0);
}

STDMETHODIMP CActiveXCtrl::OnUIActivate() {
    uiActive_ = 1;
    return S_OK;
}

// The frame is the dialog's window with a table of one empty accelerator; the control has no
// document window.
STDMETHODIMP CActiveXCtrl::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                            LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) {
    // Every out-parameter is required. Frame and document are nulled before the owner is checked,
    // so a later failure leaves no stale pointers.
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
        frameInfo == nullptr) {
        return E_POINTER;
    }
    *frame = nullptr;
    *document = nullptr;
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    *position = owner_->GetRect();
    *clip = *position;
    *frame = new (std::nothrow) CActiveXFrameWnd(owner_);
    if (*frame == nullptr) {
        return E_OUTOFMEMORY;
    }
    // A new frame object is made on every call; position and clip are both the owner's rectangle.
    frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = DialogWindow();
    frameInfo->haccel = Accelerators();
    frameInfo->cAccelEntries = 1;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::Scroll(SIZE) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::OnUIDeactivate(BOOL) {
    uiActive_ = 0;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivate() {
    return OnInPlaceDeactivateEx(TRUE);
}

STDMETHODIMP CActiveXCtrl::DiscardUndoState() { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::DeactivateAndUndo() { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::OnPosRectChange(LPCRECT) { return E_NOTIMPL; }

// ---- IOleInPlaceSiteEx ----

STDMETHODIMP CActiveXCtrl::OnInPlaceActivateEx(BOOL*, DWORD flags) {
    IOleObject* control = Control();
    if (control == nullptr) {
        return E_UNEXPECTED;
    }
    // The control is locked in its running state before any in-place object is asked for.
    OleLockRunning(control, TRUE, FALSE);
    HRESULT result;
    // Any previous in-place object is released, so reactivating does not hold two.
    ReleaseAndClear(inPlaceObject_);
    if ((flags & ACTIVATE_WINDOWLESS) != 0) {
        windowless_ = 1;
        result = control->QueryInterface(IID_IOleInPlaceObjectWindowless, reinterpret_cast<void**>(&inPlaceObject_));
        owner_->SetNativeHwnd(DialogWindow());
        MakeHostWindow();
    } else {
        windowless_ = 0;
        HRESULT made = MakeHostWindow();
        result = control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlaceObject_));
        // In the windowed case a failed host window overrides a successful query, so activation
        // reports failure.
        if (SUCCEEDED(result) && FAILED(made)) {
            result = made;
        }
    }
    if (FAILED(result)) {
        inPlaceObject_ = nullptr;
    }
    if (inPlaceObject_ != nullptr) {
        CRect rect = owner_->GetRect();
        // A windowless control gets the owner's rectangle as it is. A windowed one sits in its own
        // host window, so (10,20,110,70) becomes (0,0,100,50).
        CRect place = windowless_ ? rect : CRect(0, 0, rect.Width(), rect.Height());
        result = inPlaceObject_->SetObjectRects(&place, &place);
    }
    // The flag follows the last step, so a failing SetObjectRects leaves the site inactive.
    inPlaceActive_ = SUCCEEDED(result) ? 1 : 0;
    return result;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivateEx(BOOL) {
    // Activation is undone in reverse: the in-place object, then the host window, then the owner's
    // record of a native window.
    inPlaceActive_ = 0;
    ReleaseAndClear(inPlaceObject_);
    DestroyHostWindow();
    if (owner_ != nullptr) {
        owner_->SetNativeHwnd(nullptr);
    }
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::RequestUIActivate() { return S_OK; }

// ---- IOleInPlaceSiteWindowless ----

STDMETHODIMP CActiveXCtrl::CanWindowlessActivate() { return S_OK; }

STDMETHODIMP CActiveXCtrl::GetCapture() {
    // Capture is reported only while the owner is visible, even if the flag is still set.
    return CheckVisibleOwner() == S_OK && captured_ ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetCapture(BOOL capture) {
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    // Capture is taken for the dialog window, not the host window; the flag is what GetCapture
    // reads.
    captured_ = capture ? 1 : 0;
    if (capture) {
        ::SetCapture(DialogWindow());
    } else {
        ::ReleaseCapture();
    }
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetFocus() {
    return CheckVisibleOwner() == S_OK && focused_ ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetFocus(BOOL focus) {
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    // Only gaining focus is passed on to the owner; losing focus just clears the flag that
    // GetFocus and OnFocus share.
    if (focus) {
        owner_->SetControlFocus(TRUE);
    }
    focused_ = focus ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetDC(LPCRECT, DWORD flags, HDC* dc) {
    if (dc == nullptr) {
        return E_POINTER;
    }
    *dc = nullptr;
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    *dc = ::GetDC(DialogWindow());
    // With OLEDC_PAINTBKGND, the owner's area is filled with the system window colour; for a
    // windowed control the rectangle is first moved to the origin, as (10,20,110,70) becomes
    // (0,0,100,50).
    if ((flags & OLEDC_PAINTBKGND) != 0) {
        CRect rect = owner_->GetRect();
        if (!windowless_) {
            rect.OffsetRect(-rect.left, -rect.top);
        }
        ::FillRect(*dc, &rect, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    return S_OK;
}

// The DC is released against the dialog window, the same window GetDC took it from.
STDMETHODIMP CActiveXCtrl::ReleaseDC(HDC dc) {
    ::ReleaseDC(DialogWindow(), dc);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRect(LPCRECT, BOOL) {
    // A hidden owner answers S_FALSE, no owner E_UNEXPECTED and no native window E_FAIL; otherwise
    // the whole control is updated, whatever rectangle was passed.
    HRESULT visible = CheckVisibleOwner();
    if (visible != S_OK) {
        return visible == E_UNEXPECTED ? visible : S_FALSE;
    }
    if (owner_->GetNativeHwnd() == nullptr) {
        return E_FAIL;
    }
    owner_->UpdateControl(FALSE, FALSE);
    return S_OK;
}

// The region goes straight to the dialog window, with no translation for a windowed control.
STDMETHODIMP CActiveXCtrl::InvalidateRgn(HRGN region, BOOL erase) {
    ::InvalidateRgn(DialogWindow(), region, erase);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ScrollRect(INT, INT, LPCRECT, LPCRECT) { return S_OK; }
STDMETHODIMP CActiveXCtrl::AdjustRect(LPRECT) { return S_OK; }

STDMETHODIMP CActiveXCtrl::OnDefWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Default processing runs against the dialog window, and S_OK comes back whatever it answers.
    LRESULT answer = ::DefWindowProcW(DialogWindow(), msg, wParam, lParam);
    if (result != nullptr) {
        *result = answer;
    }
    return S_OK;
}

// ---- IOleControlSite ----

STDMETHODIMP CActiveXCtrl::OnControlInfoChanged() { return S_OK; }
STDMETHODIMP CActiveXCtrl::LockInPlaceActive(BOOL) { return S_OK; }

STDMETHODIMP CActiveXCtrl::GetExtendedControl(IDispatch** control) {
    if (control == nullptr) {
        return E_POINTER;
    }
    *control = nullptr;
    IOleObject* object = Control();
    if (object == nullptr) {
        return E_UNEXPECTED;
    }
    // The extended control is the control's own IDispatch.
    return object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(control));
}

STDMETHODIMP CActiveXCtrl::TransformCoords(POINTL*, POINTF*, DWORD) { return S_OK; }
STDMETHODIMP CActiveXCtrl::TranslateAccelerator(MSG*, DWORD) { return S_FALSE; }

STDMETHODIMP CActiveXCtrl::OnFocus(BOOL gotFocus) {
    // This shares its flag with SetFocus, so focus changes the control reports are seen by
    // GetFocus.
    focused_ = gotFocus ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowPropertyFrame() { return E_NOTIMPL; }

// ---- IObjectWithSite ----

STDMETHODIMP CActiveXCtrl::SetSite(IUnknown* site) {
    // The order is the same as in SetViewObject: the new site is held before the old one is
    // released, and it is kept until replaced or until the destructor runs.
    if (site != nullptr) {
        site->AddRef();
    }
    ReleaseAndClear(siteOfSite_);
    siteOfSite_ = site;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetSite(REFIID iid, void** site) {
    if (site == nullptr) {
        return E_POINTER;
    }
    *site = nullptr;
    // Without an outer site there is nothing to query, hence E_FAIL.
    return siteOfSite_ != nullptr ? siteOfSite_->QueryInterface(iid, site) : E_FAIL;
}

// ---- IOleContainer ----

STDMETHODIMP CActiveXCtrl::ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::EnumObjects(DWORD, IEnumUnknown** objects) {
    if (objects == nullptr) {
        return E_POINTER;
    }
    *objects = nullptr;
    // A fresh enumerator is made on each call over the control, which must exist.
    IOleObject* control = Control();
    if (control == nullptr) {
        return E_UNEXPECTED;
    }
    *objects = new (std::nothrow) CActiveXEnum(control);
    return *objects != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CActiveXCtrl::LockContainer(BOOL lock) {
    // The lock is only recorded.
    locked_ = lock ? 1 : 0;
    return S_OK;
}

// ---- IDocHostUIHandler ----

// S_OK means the host has handled it: no menu shows.
STDMETHODIMP CActiveXCtrl::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
    // With no owner the answer is E_NOTIMPL; an owner that shows context menus answers S_FALSE, so
    // the browser shows its own menu.
    if (owner_ == nullptr) {
        return E_NOTIMPL;
    }
    return owner_->ShowsContextMenu() ? S_FALSE : S_OK;
}

STDMETHODIMP CActiveXCtrl::GetHostInfo(DOCHOSTUIINFO* info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    // Flags are ORed into what the caller set, so its own flags stay; scrollbars are turned off
    // only when an owner is set and does not show scroll.
    info->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER;
    if (owner_ != nullptr && !owner_->ShowsScroll()) {
        info->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
    }
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                  IOleInPlaceUIWindow*) {
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::HideUI() { return S_OK; }
STDMETHODIMP CActiveXCtrl::UpdateUI() { return S_OK; }
STDMETHODIMP CActiveXCtrl::EnableModeless(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }
STDMETHODIMP CActiveXCtrl::GetOptionKeyPath(LPOLESTR*, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CActiveXCtrl::GetDropTarget(IDropTarget*, IDropTarget**) { return E_NOTIMPL; }

STDMETHODIMP CActiveXCtrl::GetExternal(IDispatch** external) {
    // Each call hands out a new command handler as the external object.
    if (external == nullptr) {
        return E_POINTER;
    }
    *external = new (std::nothrow) CActiveXCommandHandler();
    return *external != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CActiveXCtrl::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) {
    // A null translation together with E_NOTIMPL keeps the URL as given.
    if (translated != nullptr) {
        *translated = nullptr;
    }
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::FilterDataObject(IDataObject*, IDataObject** replacement) {
    if (replacement != nullptr) {
        *replacement = nullptr;
    }
    return E_NOTIMPL;
}

// The enumerator, the in-place frame and the external object of an ActiveX site.
#include "compound/ActiveXSiteObjects.h"

#include "compound/DuiActiveX.h"

// ---- enumerator ----

CActiveXEnum::CActiveXEnum(IUnknown* object) : object_(object) {
    // The reference taken here is given back only by the destructor, so the enumerated object
    // lives at least as long as the enumerator.
    object_->AddRef();
}

CActiveXEnum::~CActiveXEnum() {
    object_->Release();
}

// The output is cleared before the interface check, so a caller that gets E_NOINTERFACE sees null
// rather than a stale pointer.
STDMETHODIMP CActiveXEnum::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IEnumUnknown)) {
        return E_NOINTERFACE;
    }
    *object = static_cast<IEnumUnknown*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXEnum::AddRef() {
    return ++refs_;
}

// The count after the decrement is returned; at zero the enumerator deletes itself, which also
// releases the enumerated object through the destructor.
STDMETHODIMP_(ULONG) CActiveXEnum::Release() {
    ULONG refs = --refs_;
    if (refs == 0) {
        delete this;
    }
    return refs;
}

// There is one object: the first call gives it, later ones give nothing.
STDMETHODIMP CActiveXEnum::Next(ULONG count, IUnknown** objects, ULONG* fetched) {
    // The fetched count is zeroed first, so every return path leaves it defined. A request for
    // more than one object needs that count. For example, Next(2, array, &fetched) from the start
    // gives array[0] with its own reference (the caller owns it), sets fetched to 1 and answers
    // S_FALSE because fewer were given than asked.
    if (fetched != nullptr) {
        *fetched = 0;
    }
    if (objects == nullptr || (count > 1 && fetched == nullptr)) {
        return objects == nullptr ? E_POINTER : E_INVALIDARG;
    }
    if (count == 0) {
        return S_OK;
    }
    if (position_ > 0) {
        return S_FALSE;
    }
    ++position_;
    objects[0] = object_;
    object_->AddRef();
    if (fetched != nullptr) {
        *fetched = 1;
    }
    return count == 1 ? S_OK : S_FALSE;
}

// Skip(1) from the start moves to 1 and answers S_OK, after which Next gives S_FALSE; Skip(2)
// moves to 2 and answers S_FALSE.
STDMETHODIMP CActiveXEnum::Skip(ULONG count) {
    position_ += count;
    return position_ <= 1 ? S_OK : S_FALSE;
}

// Back at 0, the next Next hands out the one object again.
STDMETHODIMP CActiveXEnum::Reset() {
    position_ = 0;
    return S_OK;
}

STDMETHODIMP CActiveXEnum::Clone(IEnumUnknown**) {
    return E_NOTIMPL;
}

// ---- in-place frame ----

CActiveXFrameWnd::~CActiveXFrameWnd() {
    // This gives back the reference held for the last object passed to SetActiveObject.
    if (active_ != nullptr) {
        active_->Release();
    }
}

STDMETHODIMP CActiveXFrameWnd::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOleWindow) &&
        !IsEqualIID(iid, IID_IOleInPlaceUIWindow) && !IsEqualIID(iid, IID_IOleInPlaceFrame)) {
        return E_NOINTERFACE;
    }
    *object = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::AddRef() {
    return ++refs_;
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::Release() {
    ULONG refs = --refs_;
    if (refs == 0) {
        delete this;
    }
    return refs;
}

// The frame's window is the owner element's window. It is null with E_UNEXPECTED when no owner was
// given.
STDMETHODIMP CActiveXFrameWnd::GetWindow(HWND* hwnd) {
    if (hwnd == nullptr) {
        return E_POINTER;
    }
    *hwnd = nullptr;
    if (owner_ == nullptr) {
        return E_UNEXPECTED;
    }
    *hwnd = owner_->GetHWND();
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::ContextSensitiveHelp(BOOL) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::GetBorder(LPRECT) { return S_OK; }
// The control is told that the frame gives it no space for toolbars.
STDMETHODIMP CActiveXFrameWnd::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP CActiveXFrameWnd::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }

// The new object is AddRef'd before the old one is released, so passing the same pointer twice
// never drops it to zero in between. Passing null clears the held object.
STDMETHODIMP CActiveXFrameWnd::SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) {
    if (active != nullptr) {
        active->AddRef();
    }
    if (active_ != nullptr) {
        active_->Release();
    }
    active_ = active;
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::RemoveMenus(HMENU) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP CActiveXFrameWnd::EnableModeless(BOOL) { return S_OK; }
// S_FALSE tells the control that the frame did not handle the keystroke.
STDMETHODIMP CActiveXFrameWnd::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

// ---- external object ----

CActiveXCommandHandler::~CActiveXCommandHandler() {
    SysFreeString(lastName_);
}

STDMETHODIMP CActiveXCommandHandler::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IDispatch)) {
        return E_NOINTERFACE;
    }
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCommandHandler::AddRef() {
    // The count changes through interlocked operations, so AddRef and Release may come from
    // different threads.
    return ULONG(InterlockedIncrement(&refs_));
}

STDMETHODIMP_(ULONG) CActiveXCommandHandler::Release() {
    LONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) {
        delete this;
    }
    return ULONG(refs);
}

STDMETHODIMP CActiveXCommandHandler::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

// There are no type infos.
STDMETHODIMP CActiveXCommandHandler::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    *info = nullptr;
    return DISP_E_BADINDEX;
}

// Every method is known as id 1; argument names are not.
STDMETHODIMP CActiveXCommandHandler::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    // Each call with names replaces the copy kept in lastName_ with the first name asked for. For
    // example, the names {"run", "arg"} give ids {1, DISPID_UNKNOWN}. A count of zero leaves
    // lastName_ and ids untouched.
    if (names == nullptr || ids == nullptr) {
        return E_POINTER;
    }
    if (count == 0) {
        return S_OK;
    }
    SysFreeString(lastName_);
    lastName_ = SysAllocString(names[0]);
    ids[0] = 1;
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
    }
    return S_OK;
}

// Every call, whatever the id, answers S_OK and leaves the result untouched.
STDMETHODIMP CActiveXCommandHandler::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                            EXCEPINFO*, UINT*) {
    return S_OK;
}

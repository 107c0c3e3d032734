// The small COM objects an ActiveX site hands out: the enumerator of the container's one control,
// the in-place frame, and the do-nothing external object of a web page.
#pragma once

#include "platform/Platform.h"

#include <ocidl.h>

class CDuiActiveX;

// Enumerates one object: the container's control.
class CActiveXEnum final : public IEnumUnknown {
public:
    explicit CActiveXEnum(IUnknown* object);   // takes its own reference

    // IUnknown:
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IEnumUnknown:
    STDMETHOD(Next)(ULONG count, IUnknown** objects, ULONG* fetched) override;
    STDMETHOD(Skip)(ULONG count) override;
    STDMETHOD(Reset)() override;
    STDMETHOD(Clone)(IEnumUnknown** copy) override;

private:
    ~CActiveXEnum();

    ULONG refs_ = 1;
    ULONG position_ = 0;
    IUnknown* object_;   // one reference
};

// The frame window of an in-place control: the dialog's window.
class CActiveXFrameWnd final : public IOleInPlaceFrame {
public:
    explicit CActiveXFrameWnd(CDuiActiveX* owner) : owner_(owner) {}

    // IUnknown:
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IOleWindow:
    STDMETHOD(GetWindow)(HWND* hwnd) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;

    // IOleInPlaceUIWindow:
    STDMETHOD(GetBorder)(LPRECT border) override;
    STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS widths) override;
    STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS widths) override;
    STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* active, LPCOLESTR name) override;

    // IOleInPlaceFrame:
    STDMETHOD(InsertMenus)(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
    STDMETHOD(SetMenu)(HMENU shared, HOLEMENU descriptor, HWND activeObject) override;
    STDMETHOD(RemoveMenus)(HMENU shared) override;
    STDMETHOD(SetStatusText)(LPCOLESTR text) override;
    STDMETHOD(EnableModeless)(BOOL enable) override;
    STDMETHOD(TranslateAccelerator)(LPMSG msg, WORD id) override;

private:
    ~CActiveXFrameWnd();

    ULONG refs_ = 1;
    CDuiActiveX* owner_;                           // not owned; the element outlives its controls' calls
    IOleInPlaceActiveObject* active_ = nullptr;    // one reference
};

// The web page's external object: every method name is known and every call does nothing.
class CActiveXCommandHandler final : public IDispatch {
public:
    // IUnknown:
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // IDispatch:
    STDMETHOD(GetTypeInfoCount)(UINT* count) override;
    STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    ~CActiveXCommandHandler();

    LONG refs_ = 1;
    BSTR lastName_ = nullptr;   // the last method name asked for
};

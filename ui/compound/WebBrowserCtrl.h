// The site of a web browser control: a container site that also receives the browser's events
// and hands them to its element's handlers when the element asks for them ("invoke").
#pragma once

#include "compound/ActiveXCtrl.h"

#include <exdisp.h>

class CWebBrowserCtrl : public CActiveXCtrl, public DWebBrowserEvents2 {
public:
    CWebBrowserCtrl() = default;

    // IUnknown:
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override { return CActiveXCtrl::AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return CActiveXCtrl::Release(); }

    // IDispatch (DWebBrowserEvents2):
    STDMETHOD(GetTypeInfoCount)(UINT* count) override;
    STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    ~CWebBrowserCtrl() override = default;
};

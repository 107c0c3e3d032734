// The fixture's Flash-like control: an automation interface that knows Movie, Play, WMode and
// AllowScriptAccess by name and logs what it is asked and given.
#pragma once

#include "FixtureControl.h"

class FakeFlash : public FixtureControl, public IDispatch {
public:
    FakeFlash();

    // IUnknown:
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override { return FixtureControl::QueryInterface(iid, object); }
    STDMETHOD_(ULONG, AddRef)() override { return FixtureControl::AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return FixtureControl::Release(); }

    // IDispatch:
    STDMETHOD(GetTypeInfoCount)(UINT* count) override;
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return Call(L"GetTypeInfo", E_NOTIMPL); }
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHOD(Invoke)(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argumentError) override;

protected:
    // FixtureControl:
    void* QueryMore(REFIID iid) override;
};

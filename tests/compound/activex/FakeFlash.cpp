// The Flash-like fixture control.
#include "FakeFlash.h"

namespace {

// The table order fixes the DISPIDs. GetIDsOfNames hands out index + 1 and Invoke maps back with
// id - 1, so Movie is 1 and AllowScriptAccess is 4. Reordering the table changes every DISPID
// handed out.
const wchar_t* const kMembers[] = {L"Movie", L"Play", L"WMode", L"AllowScriptAccess"};
const int kMemberCount = int(sizeof(kMembers) / sizeof(kMembers[0]));

}  // namespace

// Windowed, with miscellaneous status 0, so it is activated through ActivateWindowed and gets its
// own child window.
FakeFlash::FakeFlash() : FixtureControl(L"Flash", RGB(200, 120, 0), false, 0) {}

void* FakeFlash::QueryMore(REFIID iid) {
    // IDispatch is the only interface added; IUnknown and the OLE interfaces come from
    // FixtureControl.
    return IsEqualIID(iid, IID_IDispatch) ? static_cast<IDispatch*>(this) : nullptr;
}

STDMETHODIMP FakeFlash::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    // Reports no type information, and GetTypeInfo answers E_NOTIMPL in any case.
    return Call(L"GetTypeInfoCount", S_OK);
}

// Members are numbered from 1 in table order.
STDMETHODIMP FakeFlash::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    // Only single-name lookups are accepted. A request that also names arguments, with count above
    // 1, is refused with E_INVALIDARG.
    if (names == nullptr || ids == nullptr || count != 1) {
        return E_INVALIDARG;
    }
    // The name is logged before matching, so unknown names appear in the log too.
    Call(fixture::Format(L"GetIDsOfNames %s", names[0]), S_OK);
    for (int i = 0; i < kMemberCount; ++i) {
        // lstrcmpW is case-sensitive, so "movie" is not found and gets DISP_E_UNKNOWNNAME.
        if (lstrcmpW(names[0], kMembers[i]) == 0) {
            ids[0] = i + 1;
            return S_OK;
        }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP FakeFlash::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                               UINT*) {
    // Valid DISPIDs run from 1 to kMemberCount; DISPID_UNKNOWN and anything outside that range are
    // rejected.
    if (id < 1 || id > kMemberCount) {
        return DISP_E_MEMBERNOTFOUND;
    }
    const wchar_t* member = kMembers[id - 1];
    if ((flags & DISPATCH_PROPERTYPUT) != 0) {
        // A property put needs exactly one BSTR argument. For example, putting WMode to
        // "transparent" logs "Flash.WMode=transparent".
        if (params == nullptr || params->cArgs != 1 || params->rgvarg[0].vt != VT_BSTR) {
            return DISP_E_TYPEMISMATCH;
        }
        return Call(fixture::Format(L"%s=%s", member, params->rgvarg[0].bstrVal), S_OK);
    }
    // Method calls and property gets only log the member name; the result VARIANT is never filled.
    return Call(member, S_OK);
}

// The media-player-like fixture control.
#include "FakePlayer.h"

FakePlayer::FakePlayer() : FixtureControl(L"Player", RGB(160, 0, 160), false, 0) {}

void* FakePlayer::QueryMore(REFIID iid) {
    // IWMPPlayer4 derives from IWMPCore through IWMPCore3 and IWMPCore2, and from IDispatch. All
    // three IIDs can therefore share one pointer. IWMPCore2 and IWMPCore3 are not answered.
    if (IsEqualIID(iid, __uuidof(IWMPPlayer4)) || IsEqualIID(iid, __uuidof(IWMPCore)) ||
        IsEqualIID(iid, IID_IDispatch)) {
        return static_cast<IWMPPlayer4*>(this);
    }
    return nullptr;
}

STDMETHODIMP FakePlayer::close() {
    return Call(L"close", fixture::Option(L"player-close-fails") ? E_NOTIMPL : S_OK);
}

STDMETHODIMP FakePlayer::put_URL(BSTR url) {
    // A null BSTR is logged as an empty URL; the URL is not kept.
    return Call(fixture::Format(L"put_URL %s", url != nullptr ? url : L""), S_OK);
}

STDMETHODIMP FakePlayer::put_uiMode(BSTR mode) {
    // The mode is logged and not stored.
    return Call(fixture::Format(L"put_uiMode %s", mode != nullptr ? mode : L""),
                fixture::Option(L"player-close-fails") ? E_NOTIMPL : S_OK);
}

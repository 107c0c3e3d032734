// The fixture's media-player-like control: the player's interface in which close, put_URL and
// put_uiMode are logged ("player-close-fails" makes close fail as Wine's player does); the rest
// answer E_NOTIMPL.
#pragma once

#include "FixtureControl.h"

#include <wmp.h>

// FixtureControl supplies the OLE interfaces and the reference count, and QueryMore adds the
// player interface on top.
class FakePlayer : public FixtureControl, public IWMPPlayer4 {
public:
    FakePlayer();

    // IUnknown:
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override { return FixtureControl::QueryInterface(iid, object); }
    // Both members forward to FixtureControl, so all interfaces share one count.
    STDMETHOD_(ULONG, AddRef)() override { return FixtureControl::AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return FixtureControl::Release(); }

    // IDispatch:
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return Unsupported(L"GetTypeInfoCount"); }
    // Unlike the Flash-like control, no name resolves here, so the player can be used only through
    // early-bound IWMPPlayer4 calls.
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return Unsupported(L"GetTypeInfo"); }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return Unsupported(L"GetIDsOfNames"); }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return Unsupported(L"Invoke"); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
    // IWMPCore:
    STDMETHOD(close)() override;
    // get_URL is not served although put_URL is, so a URL set through put_URL cannot be read back.
    STDMETHOD(get_URL)(BSTR *pbstrURL) override { return Unsupported(L"get_URL"); }
    STDMETHOD(put_URL)(BSTR pbstrURL) override;
    // Open and play state are not reported; a caller that polls them gets E_NOTIMPL each time.
    STDMETHOD(get_openState)(WMPOpenState *pwmpos) override { return Unsupported(L"get_openState"); }
    STDMETHOD(get_playState)(WMPPlayState *pwmpps) override { return Unsupported(L"get_playState"); }
    // Sub-objects such as controls and settings are not provided, and the out pointer is left as
    // the caller set it.
    STDMETHOD(get_controls)(IWMPControls **ppControl) override { return Unsupported(L"get_controls"); }
    STDMETHOD(get_settings)(IWMPSettings **ppSettings) override { return Unsupported(L"get_settings"); }
    STDMETHOD(get_currentMedia)(IWMPMedia **ppMedia) override { return Unsupported(L"get_currentMedia"); }
    STDMETHOD(put_currentMedia)(IWMPMedia *ppMedia) override { return Unsupported(L"put_currentMedia"); }
    STDMETHOD(get_mediaCollection)(IWMPMediaCollection **ppMediaCollection) override { return Unsupported(L"get_mediaCollection"); }
    STDMETHOD(get_playlistCollection)(IWMPPlaylistCollection **ppPlaylistCollection) override { return Unsupported(L"get_playlistCollection"); }
    STDMETHOD(get_versionInfo)(BSTR *pbstrVersionInfo) override { return Unsupported(L"get_versionInfo"); }
    STDMETHOD(launchURL)(BSTR bstrURL) override { return Unsupported(L"launchURL"); }
    STDMETHOD(get_network)(IWMPNetwork **ppQNI) override { return Unsupported(L"get_network"); }
    STDMETHOD(get_currentPlaylist)(IWMPPlaylist **ppPL) override { return Unsupported(L"get_currentPlaylist"); }
    STDMETHOD(put_currentPlaylist)(IWMPPlaylist *ppPL) override { return Unsupported(L"put_currentPlaylist"); }
    STDMETHOD(get_cdromCollection)(IWMPCdromCollection **ppCdromCollection) override { return Unsupported(L"get_cdromCollection"); }
    STDMETHOD(get_closedCaption)(IWMPClosedCaption **ppClosedCaption) override { return Unsupported(L"get_closedCaption"); }
    STDMETHOD(get_isOnline)(VARIANT_BOOL *pfOnline) override { return Unsupported(L"get_isOnline"); }
    STDMETHOD(get_Error)(IWMPError **ppError) override { return Unsupported(L"get_Error"); }
    STDMETHOD(get_status)(BSTR *pbstrStatus) override { return Unsupported(L"get_status"); }
    // IWMPCore2:
    STDMETHOD(get_dvd)(IWMPDVD **ppDVD) override { return Unsupported(L"get_dvd"); }
    // IWMPCore3:
    STDMETHOD(newPlaylist)(BSTR bstrName, BSTR bstrURL, IWMPPlaylist **ppPlaylist) override { return Unsupported(L"newPlaylist"); }
    // Playlists and media objects cannot be created through the player.
    STDMETHOD(newMedia)(BSTR bstrURL, IWMPMedia **ppMedia) override { return Unsupported(L"newMedia"); }
    // IWMPPlayer4:
    STDMETHOD(get_enabled)(VARIANT_BOOL *pbEnabled) override { return Unsupported(L"get_enabled"); }
    // None of the player's view settings are readable or writable, apart from put_uiMode.
    STDMETHOD(put_enabled)(VARIANT_BOOL pbEnabled) override { return Unsupported(L"put_enabled"); }
    STDMETHOD(get_fullScreen)(VARIANT_BOOL *pbFullScreen) override { return Unsupported(L"get_fullScreen"); }
    STDMETHOD(put_fullScreen)(VARIANT_BOOL pbFullScreen) override { return Unsupported(L"put_fullScreen"); }
    STDMETHOD(get_enableContextMenu)(VARIANT_BOOL *pbEnableContextMenu) override { return Unsupported(L"get_enableContextMenu"); }
    STDMETHOD(put_enableContextMenu)(VARIANT_BOOL pbEnableContextMenu) override { return Unsupported(L"put_enableContextMenu"); }
    STDMETHOD(put_uiMode)(BSTR pbstrMode) override;
    // The mode given to put_uiMode is not stored, and reading it back fails.
    STDMETHOD(get_uiMode)(BSTR *pbstrMode) override { return Unsupported(L"get_uiMode"); }
    STDMETHOD(get_stretchToFit)(VARIANT_BOOL *pbEnabled) override { return Unsupported(L"get_stretchToFit"); }
    STDMETHOD(put_stretchToFit)(VARIANT_BOOL pbEnabled) override { return Unsupported(L"put_stretchToFit"); }
    // This is the player's own video setting, unrelated to FixtureControl's windowless flag, which
    // FakePlayer's constructor sets to false.
    STDMETHOD(get_windowlessVideo)(VARIANT_BOOL *pbEnabled) override { return Unsupported(L"get_windowlessVideo"); }
    STDMETHOD(put_windowlessVideo)(VARIANT_BOOL pbEnabled) override { return Unsupported(L"put_windowlessVideo"); }
    STDMETHOD(get_isRemote)(VARIANT_BOOL *pvarfIsRemote) override { return Unsupported(L"get_isRemote"); }
    STDMETHOD(get_playerApplication)(IWMPPlayerApplication **ppIWMPPlayerApplication) override { return Unsupported(L"get_playerApplication"); }
    STDMETHOD(openPlayer)(BSTR bstrURL) override { return Unsupported(L"openPlayer"); }
#pragma GCC diagnostic pop

protected:
    // FixtureControl:
    void* QueryMore(REFIID iid) override;

private:
    // Logs the call under the control's name and answers E_NOTIMPL; out parameters are never
    // written.
    HRESULT Unsupported(const wchar_t* call) { return Call(call, E_NOTIMPL); }
};

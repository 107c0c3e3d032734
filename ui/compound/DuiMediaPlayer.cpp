// The media player element: its class, its player interface, opening a url and its user
// interface mode. A failed player call is logged and the element goes on.
#include "compound/DuiMediaPlayer.h"

#include "core/DuiSystem.h"

#include <wmp.h>

namespace {

const wchar_t kPlayerClsid[] = L"{6BF52A52-394A-11D3-B153-00C04F79FAA6}";

HRESULT Logged(HRESULT result, LPCWSTR call) {
    if (FAILED(result)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Media player %s failed, result 0x%08X", call, unsigned(result));
    }
    return result;
}

}  // namespace

CDuiMediaPlayer::CDuiMediaPlayer(HWND owner, CDuiObject* parent) : CDuiActiveX(owner, parent) {}

CDuiMediaPlayer::~CDuiMediaPlayer() {
    ReleasePlayer();
}

void CDuiMediaPlayer::ReleasePlayer() {
    if (player_ != nullptr) {
        player_->Release();
        player_ = nullptr;
    }
}

BOOL CDuiMediaPlayer::IsClass(LPCWSTR tag) {
    return SameTagName(tag, L"mediaplayer") || CDuiActiveX::IsClass(tag);
}

void CDuiMediaPlayer::OnBeforeCreate() {
    CLSIDFromString(kPlayerClsid, &clsid_);
}

void CDuiMediaPlayer::OnCreated(IUnknown* control) {
    ReleasePlayer();
    if (control != nullptr &&
        FAILED(control->QueryInterface(__uuidof(IWMPPlayer4), reinterpret_cast<void**>(&player_)))) {
        player_ = nullptr;
    }
}

BOOL CDuiMediaPlayer::LoadUrl(const CString& url) {
    if (player_ == nullptr) {
        return TRUE;
    }
    Logged(player_->close(), L"close");
    if (url.IsEmpty()) {
        return TRUE;
    }
    url_ = url;
    BSTR file = SysAllocString(ResolveMediaUrl(url));
    HRESULT result = Logged(player_->put_URL(file), L"put_URL");
    SysFreeString(file);
    return SUCCEEDED(result);
}

void CDuiMediaPlayer::SetUiMode(LPCWSTR mode) {
    BSTR text = SysAllocString(mode);
    Logged(player_->put_uiMode(text), L"put_uiMode");
    SysFreeString(text);
}

// Hidden, the player keeps its window and shows no user interface.
void CDuiMediaPlayer::SetControlWndVisible(BOOL show) {
    if (nativeWnd_ == nullptr || player_ == nullptr) {
        return;
    }
    if (show) {
        ::ShowWindow(nativeWnd_, SW_SHOW);
        SetUiMode(L"full");
    } else {
        SetUiMode(L"Invisible");
    }
}

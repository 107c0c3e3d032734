// The web browser element: its class, its event connection, and navigation.
#include "compound/DuiWebBrowserCtrl.h"

#include "compound/WebBrowserCtrl.h"
#include "core/DuiSystem.h"

#include <new>

namespace {

const wchar_t kBrowserClsid[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";
const wchar_t kFileScheme[] = L"file://";

}  // namespace

CDuiWebBrowserCtrl::CDuiWebBrowserCtrl(HWND owner, CDuiObject* parent) : CDuiActiveX(owner, parent) {}

BOOL CDuiWebBrowserCtrl::IsClass(LPCWSTR tag) {
    return SameTagName(tag, L"webbrowser") || CDuiActiveX::IsClass(tag);
}

BOOL CDuiWebBrowserCtrl::SetMessageFilter(const CString& name) {
    if (name == L"invoke") {
        invoke_ = 1;
        return TRUE;
    }
    return CDuiActiveX::SetMessageFilter(name);
}

void CDuiWebBrowserCtrl::OnBeforeCreate() {
    CLSIDFromString(kBrowserClsid, &clsid_);
}

CActiveXCtrl* CDuiWebBrowserCtrl::CreateSite() {
    return new (std::nothrow) CWebBrowserCtrl();
}

// Connects the site's event sink to the browser.
void CDuiWebBrowserCtrl::OnAfterCreate() {
    IConnectionPointContainer* container = nullptr;
    if (FAILED(GetControlInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
        return;
    }
    if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &eventPoint_))) {
        IUnknown* sink = nullptr;
        site_->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&sink));
        if (sink == nullptr || FAILED(eventPoint_->Advise(sink, &adviseCookie_))) {
            eventPoint_->Release();
            eventPoint_ = nullptr;
            adviseCookie_ = 0;
        }
        if (sink != nullptr) {
            sink->Release();
        }
    } else {
        eventPoint_ = nullptr;
    }
    container->Release();
}

// What follows "file://" is read as the browser reads it: a leading slash or backslash (a third
// slash, a UNC name) or a server before the first "/" makes an absolute url, which the browser
// opens only as written; a path with a drive it opens without the scheme. A name without any of
// these (bare, or with backslashes) is a page of the skin folder.
CString CDuiWebBrowserCtrl::ResolvePageUrl(const CString& url) {
    if (url.Left(lstrlenW(kFileScheme)) != kFileScheme) {
        return url;
    }
    CString rest = url.Mid(lstrlenW(kFileScheme));
    if (!rest.IsEmpty() && (rest[0] == L'/' || rest[0] == L'\\')) {
        return url;
    }
    if (rest.Find(L':') >= 0) {
        return rest;
    }
    int slash = rest.Find(L'/');
    int backslash = rest.Find(L'\\');
    if (slash >= 0 && (backslash < 0 || slash < backslash)) {
        return url;   // file://server/share/...
    }
    return DuiSystem::GetRootPath() + rest;
}

BOOL CDuiWebBrowserCtrl::LoadUrl(const CString& url) {
    IWebBrowser2* browser = GetWebBrowser2();
    if (browser == nullptr) {
        return -1;
    }
    BSTR target = SysAllocString(ResolvePageUrl(url));
    VARIANT empty;
    VariantInit(&empty);
    HRESULT result = browser->Navigate(target, &empty, &empty, &empty, &empty);
    SysFreeString(target);
    browser->Release();
    return result;
}

IWebBrowser2* CDuiWebBrowserCtrl::GetWebBrowser2() {
    IWebBrowser2* browser = nullptr;
    return SUCCEEDED(GetControlInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) ? browser
                                                                                                : nullptr;
}

template <class Call>
HRESULT CDuiWebBrowserCtrl::WithBrowser(Call call) {
    IWebBrowser2* browser = GetWebBrowser2();
    if (browser == nullptr) {
        return -1;
    }
    HRESULT result = call(browser);
    browser->Release();
    return result;
}

HRESULT CDuiWebBrowserCtrl::GoBack() {
    return WithBrowser([](IWebBrowser2* b) { return b->GoBack(); });
}

HRESULT CDuiWebBrowserCtrl::GoForward() {
    return WithBrowser([](IWebBrowser2* b) { return b->GoForward(); });
}

HRESULT CDuiWebBrowserCtrl::Refresh() {
    return WithBrowser([](IWebBrowser2* b) { return b->Refresh(); });
}

HRESULT CDuiWebBrowserCtrl::Stop() {
    return WithBrowser([](IWebBrowser2* b) { return b->Stop(); });
}

BOOL CDuiWebBrowserCtrl::IsBusy(BOOL& busy) {
    VARIANT_BOOL answer = VARIANT_FALSE;
    HRESULT result = WithBrowser([&](IWebBrowser2* b) { return b->get_Busy(&answer); });
    busy = answer == VARIANT_TRUE;
    return SUCCEEDED(result);
}

CString CDuiWebBrowserCtrl::GetLocationURL() {
    BSTR location = nullptr;
    CString text;
    if (SUCCEEDED(WithBrowser([&](IWebBrowser2* b) { return b->get_LocationURL(&location); })) &&
        location != nullptr) {
        text = location;
    }
    SysFreeString(location);
    return text;
}

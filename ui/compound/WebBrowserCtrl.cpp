// The web browser's site: its event sink.
#include "compound/WebBrowserCtrl.h"

#include "compound/DuiWebBrowserCtrl.h"

#include <exdispid.h>

namespace {

// The events the site knows and lets pass unchanged when nobody asked for them.
const DISPID kQuietEvents[] = {
    DISPID_STATUSTEXTCHANGE, DISPID_DOWNLOADCOMPLETE, DISPID_COMMANDSTATECHANGE, DISPID_DOWNLOADBEGIN,
    DISPID_PROGRESSCHANGE,   DISPID_PROPERTYCHANGE,   DISPID_TITLECHANGE,        DISPID_BEFORENAVIGATE2,
    DISPID_NEWWINDOW2,       DISPID_NAVIGATECOMPLETE2, DISPID_ONQUIT,            DISPID_DOCUMENTCOMPLETE,
    DISPID_NEWWINDOW3,
};

// FileDownload's arguments: (ActiveDocument, Cancel by reference), the last one first.
void LetDownloadProceed(DISPPARAMS* params) {
    // Nothing is written when there is no argument.
    if (params == nullptr || params->cArgs < 1) {
        return;
    }
    // The arguments are stored in reverse order, so index 0 is the last argument, Cancel.
    VARIANT& cancel = params->rgvarg[0];
    // Only a by-reference boolean is written, which clears Cancel so the download goes ahead.
    if (cancel.vt == (VT_BOOL | VT_BYREF) && cancel.pboolVal != nullptr) {
        *cancel.pboolVal = VARIANT_FALSE;
    }
}

}  // namespace

STDMETHODIMP CWebBrowserCtrl::QueryInterface(REFIID iid, void** object) {
    // A null out-pointer, or any other interface, is left to the container site.
    if (object != nullptr && (IsEqualIID(iid, DIID_DWebBrowserEvents2) || IsEqualIID(iid, IID_IDispatch))) {
        *object = static_cast<DWebBrowserEvents2*>(this);
        AddRef();
        return S_OK;
    }
    return CActiveXCtrl::QueryInterface(iid, object);
}

STDMETHODIMP CWebBrowserCtrl::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserCtrl::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP CWebBrowserCtrl::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CWebBrowserCtrl::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) {
    CDuiWebBrowserCtrl* browser = dynamic_cast<CDuiWebBrowserCtrl*>(GetOwner());
    // When the element asks for events, the event id goes to the parent as the message, with the
    // parameters as wParam and the result as lParam, and the answer is cast back to an HRESULT.
    if (browser != nullptr && browser->GetInvoke()) {
        return HRESULT(browser->SendMessageToParent(UINT(id), reinterpret_cast<WPARAM>(params),
                                                    reinterpret_cast<LPARAM>(result)));
    }
    if (id == DISPID_FILEDOWNLOAD) {
        LetDownloadProceed(params);
        return S_OK;
    }
    // Known events are accepted and left unchanged; anything else gets E_NOTIMPL.
    for (DISPID quiet : kQuietEvents) {
        if (quiet == id) {
            return S_OK;
        }
    }
    return E_NOTIMPL;
}

// The system web browser in a dialog ("webbrowser"): opens "url" (a "file://" name relative to the
// skin folder too) and, with "invoke" in "duimsg", hands every browser event to the handlers as
// a message numbered by the event's dispatch id.
#pragma once

#include "compound/DuiActiveX.h"

#include <exdisp.h>

class CDuiWebBrowserCtrl : public CDuiActiveX {
public:
    CDuiWebBrowserCtrl(HWND owner, CDuiObject* parent);

    BOOL GetInvoke() const { return invoke_ != 0; }
    // The browser with a reference of the caller's, or null.
    IWebBrowser2* GetWebBrowser2();
    // Each answers the browser's result, or -1 without a browser.
    HRESULT GoBack();
    HRESULT GoForward();
    HRESULT Refresh();
    HRESULT Stop();
    BOOL IsBusy(BOOL& busy);
    CString GetLocationURL();
    // Where a "url" leads: "file://" and a name (bare, or with backslashes) is that page of the
    // skin folder; "file://" and a path with a drive is that path; any other "file://" url (three
    // slashes, a UNC name, a server) and any other text stay as they are.
    static CString ResolvePageUrl(const CString& url);

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return L"webbrowser"; }
    LPCWSTR GetBaseClassTag() override { return L"activex"; }

    // CControlBase:
    BOOL SetMessageFilter(const CString& name) override;

protected:
    // CDuiActiveX:
    void OnBeforeCreate() override;
    CActiveXCtrl* CreateSite() override;
    void OnAfterCreate() override;
    BOOL LoadUrl(const CString& url) override;

private:
    // Runs a call on the browser; -1 without one.
    template <class Call>
    HRESULT WithBrowser(Call call);

    int invoke_ = 0;   // every browser event goes to the handlers
};

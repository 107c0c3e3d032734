// A native window of the system placed in the drawn tree ("nativewnd"): the control moves, shows
// and hides the window it hosts and passes Enter and Esc on to it; it draws nothing itself.
#pragma once

#include "control/ControlBase.h"

class CWnd;

class CDuiNativeWnd : public CControlBase {
public:
    CDuiNativeWnd(HWND owner, CDuiObject* parent);
    ~CDuiNativeWnd() override;

    // Hosts the window in place of the current one (which is destroyed): hidden, and moved to the
    // control's position text. FALSE for a null handle or one that is no window.
    BOOL AttachWindow(HWND window);
    // The same for a window object, which the control owns once hosted.
    BOOL AttachWnd(CWnd* window);
    CWnd* GetWindowObject() const { return window_; }
    BOOL IsDelayCreate() const { return delayCreate_ != 0; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"nativewnd"); }
    LPCWSTR GetClassTag() override { return L"nativewnd"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC&, const CRect&) override {}
    void SetControlRect(CRect rect) override;
    void SetControlWndVisible(BOOL show) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;

protected:
    static const AttributeTable& Attributes();

private:
    BOOL HostsWindow() const { return nativeWnd_ != nullptr && ::IsWindow(nativeWnd_); }
    void DestroyHosted();
    HRESULT SetDelayCreate(const CString& value, BOOL loading);

    CWnd* window_ = nullptr;   // owned; its window is the hosted one
    BYTE created_ = 0;
    BYTE delayCreate_ = 0;     // "delaycreate"
};

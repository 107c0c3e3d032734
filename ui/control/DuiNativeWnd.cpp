// The native-window host: attaching the hosted window, following the control's rectangle and
// visibility, and handing Enter and Esc to it.
#include "control/DuiNativeWnd.h"

#include "platform/Wnd.h"

CDuiNativeWnd::CDuiNativeWnd(HWND owner, CDuiObject* parent) : CControlBase(owner, parent) {}

CDuiNativeWnd::~CDuiNativeWnd() {
    DestroyHosted();
}

const AttributeTable& CDuiNativeWnd::Attributes() {
    using namespace Attr;
    typedef CDuiNativeWnd C;
    static const AttributeTable table(CControlBase::Attributes(), {
        {L"delaycreate", Raw, [](C& c, const CString& v, BOOL loading) { return c.SetDelayCreate(v, loading); }},
    });
    return table;
}

HRESULT CDuiNativeWnd::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// Only "true" sets the flag; a change forgets that the window was created.
HRESULT CDuiNativeWnd::SetDelayCreate(const CString& value, BOOL loading) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    // The comparison is exact and case-sensitive, so "TRUE", "1" or "yes" all clear the flag.
    BYTE delay = value == L"true" ? 1 : 0;
    if (delay != delayCreate_) {
        delayCreate_ = delay;
        created_ = 0;
    }
    return loading ? 1 : 0;
}

void CDuiNativeWnd::DestroyHosted() {
    // A handle that is null or no longer a window is left alone; only the object and the stored
    // handle are cleared below.
    if (HostsWindow()) {
        // When a window object is hosted, its window is destroyed through the object, so the
        // object's own teardown runs before it is deleted.
        if (window_ != nullptr) {
            window_->DestroyWindow();
        } else {
            ::DestroyWindow(nativeWnd_);
        }
    }
    delete window_;
    window_ = nullptr;
    nativeWnd_ = nullptr;
}

BOOL CDuiNativeWnd::AttachWindow(HWND window) {
    if (window == nullptr) {
        return FALSE;
    }
    // The current window and object are gone before the new handle is checked, so a failed attach
    // still leaves the control without its previous window.
    DestroyHosted();
    nativeWnd_ = window;
    if (!::IsWindow(window)) {
        return FALSE;
    }
    // The window is hidden first and then placed from the control's position text, so it does not
    // show at a stale place.
    SetControlWndVisible(FALSE);
    SetPosStr(positionText_, FALSE);
    return TRUE;
}

BOOL CDuiNativeWnd::AttachWnd(CWnd* window) {
    // Passing the object already hosted is refused. window_ is set only after AttachWindow
    // succeeds, and the previous object is deleted inside it, so after a failure the control owns
    // no object and the caller keeps the one passed.
    if (window == nullptr || window == window_ || !AttachWindow(window->GetSafeHwnd())) {
        return FALSE;
    }
    window_ = window;
    return TRUE;
}

void CDuiNativeWnd::SetControlRect(CRect rect) {
    // The rectangle is stored even when nothing is hosted.
    rect_ = rect;
    if (HostsWindow()) {
        ::MoveWindow(nativeWnd_, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    }
}

void CDuiNativeWnd::SetControlWndVisible(BOOL show) {
    if (HostsWindow()) {
        ::ShowWindow(nativeWnd_, show ? SW_SHOW : SW_HIDE);
    }
}

BOOL CDuiNativeWnd::OnControlKeyDown(UINT key, UINT, UINT modifier) {
    // Every key other than Enter and Esc is left to other handlers. These two are sent as WM_CHAR,
    // with the key code as the character and the modifier as lParam; a nonzero answer from the
    // window counts as handled.
    if ((key != VK_RETURN && key != VK_ESCAPE) || !HostsWindow()) {
        return FALSE;
    }
    return ::SendMessageW(nativeWnd_, WM_CHAR, key, modifier) != 0;
}

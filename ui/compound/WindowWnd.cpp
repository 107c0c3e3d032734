// The native-window wrapper: class registration, creation and the two window procedures (the
// object in the window's user data, or in the property "WndX" for a superclass).
#include "compound/WindowWnd.h"

#include "core/DuiSystem.h"

#include <algorithm>

namespace {

// The property that links a superclassed or subclassed window to its object, because those
// windows' user data is not used here.
const wchar_t kObjectProperty[] = L"WndX";

}  // namespace

HINSTANCE CWindowWnd::Instance() {
    DuiSystem* system = DuiSystem::Instance();
    // Without the system object, the executable's own module is used.
    return system != nullptr ? system->GetInstance() : ::GetModuleHandleW(nullptr);
}

HWND CWindowWnd::CreateNativeWindow(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle,
                                    const RECT& rect, HMENU menu) {
    return CreateNativeWindow(parent, name, style, exStyle, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, menu);
}

HWND CWindowWnd::CreateNativeWindow(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, int x,
                                    int y, int width, int height, HMENU menu) {
    // A class with a superclass name is built from that class; any other is registered with its
    // own procedure.
    BOOL registered = QuerySuperclassName() != nullptr ? RegisterAsSuperclass() : RegisterOwnClass();
    if (!registered) {
        return nullptr;
    }
    // this travels in the creation parameters and is picked up at WM_NCCREATE.
    hwnd_ = ::CreateWindowExW(exStyle, QueryClassName(), name, style, x, y, width, height, parent,
                              menu, Instance(), this);
    return hwnd_;
}

BOOL CWindowWnd::RegisterOwnClass() {
    WNDCLASSW wc = {};
    wc.style = QueryClassStyle();
    wc.lpfnWndProc = StaticWndProc;
    wc.hInstance = Instance();
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));   // IDC_ARROW
    wc.lpszClassName = QueryClassName();
    // A class that is already registered counts as success, so creating a second window does not
    // fail.
    return ::RegisterClassW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The superclass's information comes from the system's classes first, then the module's own.
BOOL CWindowWnd::RegisterAsSuperclass() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // A null instance looks up the system's classes, then the module's own classes are searched.
    if (!::GetClassInfoExW(nullptr, QuerySuperclassName(), &wc) &&
        !::GetClassInfoExW(Instance(), QuerySuperclassName(), &wc)) {
        return FALSE;
    }
    // The base class's procedure is kept for CallPrevious and WM_NCDESTROY.
    previousProc_ = wc.lpfnWndProc;
    wc.lpfnWndProc = StaticSuperclassProc;
    wc.hInstance = Instance();
    wc.lpszClassName = QueryClassName();
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

LRESULT CALLBACK CWindowWnd::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* window;
    // Messages before WM_NCCREATE find no object and go to DefWindowProcW through Dispatch.
    if (msg == WM_NCCREATE) {
        window = static_cast<CWindowWnd*>(reinterpret_cast<LPCREATESTRUCTW>(lParam)->lpCreateParams);
        window->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    } else {
        window = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    return Dispatch(window, hwnd, msg, wParam, lParam, FALSE);
}

LRESULT CALLBACK CWindowWnd::StaticSuperclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* window;
    if (msg == WM_NCCREATE) {
        window = static_cast<CWindowWnd*>(reinterpret_cast<LPCREATESTRUCTW>(lParam)->lpCreateParams);
        window->hwnd_ = hwnd;
        ::SetPropW(hwnd, kObjectProperty, window);
    } else {
        window = static_cast<CWindowWnd*>(::GetPropW(hwnd, kObjectProperty));
    }
    return Dispatch(window, hwnd, msg, wParam, lParam, TRUE);
}

LRESULT CWindowWnd::Dispatch(CWindowWnd* window, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                             BOOL byProperty) {
    // A window with no linked object gets default handling.
    if (window == nullptr) {
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    // WM_NCDESTROY never reaches the handlers; every other message goes through ProcessMessage.
    if (msg != WM_NCDESTROY) {
        return window->ProcessMessage(msg, wParam, lParam);
    }
    // The previous procedure sees WM_NCDESTROY first, and only then is the link to the object
    // removed.
    LRESULT result = ::CallWindowProcW(window->previousProc_, hwnd, msg, wParam, lParam);
    if (byProperty) {
        ::RemovePropW(hwnd, kObjectProperty);
    } else {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    if (window->subclassed_) {
        window->Unsubclass();
    }
    window->hwnd_ = nullptr;
    // Called last, once the window no longer reaches the object and hwnd_ is null.
    window->OnWindowGone(hwnd);
    return result;
}

HWND CWindowWnd::Subclass(HWND hwnd) {
    // A null handle, a window that does not exist, or an object already subclassing something is
    // refused.
    if (hwnd == nullptr || !::IsWindow(hwnd) || subclassed_) {
        return nullptr;
    }
    previousProc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaticSuperclassProc)));
    // A null previous procedure is taken as failure, and the default procedure is restored in its
    // place.
    if (previousProc_ == nullptr) {
        previousProc_ = ::DefWindowProcW;
        return nullptr;
    }
    ::SetPropW(hwnd, kObjectProperty, this);
    subclassed_ = TRUE;
    hwnd_ = hwnd;
    return hwnd;
}

void CWindowWnd::Unsubclass() {
    if (!subclassed_) {
        return;
    }
    // The procedure is restored only while the window still exists; the object is reset either
    // way.
    if (hwnd_ != nullptr && ::IsWindow(hwnd_)) {
        ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
        ::RemovePropW(hwnd_, kObjectProperty);
    }
    previousProc_ = ::DefWindowProcW;
    subclassed_ = FALSE;
    hwnd_ = nullptr;
}

void CWindowWnd::ShowWindow(BOOL show, BOOL takeFocus) {
    if (::IsWindow(hwnd_)) {
        ::ShowWindow(hwnd_, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
    }
}

UINT CWindowWnd::ShowModal() {
    if (!::IsWindow(hwnd_)) {
        return UINT(-1);
    }
    // The owner is disabled for as long as the window lives, and enabled and focused again
    // afterwards.
    HWND owner = ::GetWindow(hwnd_, GW_OWNER);
    ::ShowWindow(hwnd_, SW_SHOWNORMAL);
    ::EnableWindow(owner, FALSE);
    MSG msg = {};
    BOOL quit = FALSE;
    while (::IsWindow(hwnd_)) {
        // On WM_QUIT or an error the loop stops, and the quit is posted again so the outer loop
        // ends too.
        if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            quit = TRUE;
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::EnableWindow(owner, TRUE);
    ::SetFocus(owner);
    if (quit) {
        ::PostQuitMessage(int(msg.wParam));
    }
    // This is the wParam of the last message taken, which is the exit code only when the loop
    // ended on a quit.
    return UINT(msg.wParam);
}

void CWindowWnd::Close() {
    PostMessage(WM_CLOSE);
}

void CWindowWnd::DestroyNativeWindow() {
    if (::IsWindow(hwnd_)) {
        ::DestroyWindow(hwnd_);
    }
}

// Over the owner when it has one, else over the work area; kept inside the work area.
void CWindowWnd::CenterWindow() {
    RECT window = {}, area = {};
    ::GetWindowRect(hwnd_, &window);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT centre = area;
    HWND owner = ::GetWindow(hwnd_, GW_OWNER);
    if (owner != nullptr) {
        ::GetWindowRect(owner, &centre);
    }
    int width = window.right - window.left, height = window.bottom - window.top;
    // With a 1920×1040 work area, no owner and an 800×600 window: x = (1920 − 800) / 2 = 560 and y
    // = (1040 − 600) / 2 = 220.
    int x = (centre.left + centre.right - width) / 2, y = (centre.top + centre.bottom - height) / 2;
    // Kept inside the work area; when the window is wider than the area, its left edge wins.
    x = std::max(int(area.left), std::min(x, int(area.right) - width));
    y = std::max(int(area.top), std::min(y, int(area.bottom) - height));
    ::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::ResizeClient(int width, int height) {
    RECT rect = {};
    if (!::GetClientRect(hwnd_, &rect)) {
        return;
    }
    // -1 keeps the current size; the client rectangle starts at 0,0, so right and bottom are the
    // width and height.
    if (width != -1) rect.right = width;
    if (height != -1) rect.bottom = height;
    ::AdjustWindowRectEx(&rect, DWORD(::GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                         DWORD(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    ::SetWindowPos(hwnd_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT resourceId) {
    // The big and small icons are each loaded from the same resource at the system's size for
    // them.
    HICON big = static_cast<HICON>(::LoadImageW(Instance(), MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
    HICON small = static_cast<HICON>(::LoadImageW(Instance(), MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                                  ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

LRESULT CWindowWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(hwnd_, msg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(hwnd_, msg, wParam, lParam);
}

LRESULT CWindowWnd::CallPrevious(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::CallWindowProcW(previousProc_, hwnd_, msg, wParam, lParam);
}

// The five messages of the handlers; a handler that clears handled lets the previous procedure
// run too.
LRESULT CWindowWnd::ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    typedef LRESULT (CWindowWnd::*Handler)(UINT, WPARAM, LPARAM, BOOL&);
    static const struct {
        UINT msg;
        Handler handler;
    } kHandlers[] = {
        {WM_SETFOCUS, &CWindowWnd::OnSetFocus},       {WM_KILLFOCUS, &CWindowWnd::OnKillFocus},
        {WM_PAINT, &CWindowWnd::OnPaint},             {WM_ERASEBKGND, &CWindowWnd::OnEraseBkgnd},
        {WM_MOUSEACTIVATE, &CWindowWnd::OnMouseActivate},
    };
    for (const auto& entry : kHandlers) {
        if (entry.msg == msg) {
            // A handler that sets handled to FALSE lets CallPrevious produce the result instead.
            BOOL handled = TRUE;
            LRESULT result = (this->*entry.handler)(msg, wParam, lParam, handled);
            return handled ? result : CallPrevious(msg, wParam, lParam);
        }
    }
    // Any message not in the table goes straight to the previous procedure.
    return CallPrevious(msg, wParam, lParam);
}

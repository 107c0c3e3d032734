// CWnd: window objects, the process-wide handle map and the message routing (see Wnd.h).
#include "platform/Wnd.h"

#include "platform/SectionLock.h"

#include <unordered_map>

namespace {

// The one map from window handle to window object, shared by every thread.
class HandleMap {
public:
    // Overwrites any object already registered for the handle.
    void Set(HWND hWnd, CWnd* wnd) {
        SectionLockGuard guard(lock_);
        map_[hWnd] = wnd;
    }
    void Erase(HWND hWnd) {
        SectionLockGuard guard(lock_);
        map_.erase(hWnd);
    }
    // Every method takes the lock, so threads can bind, unbind and look up windows at the same
    // time.
    CWnd* Get(HWND hWnd) {
        SectionLockGuard guard(lock_);
        auto it = map_.find(hWnd);
        return it == map_.end() ? nullptr : it->second;
    }

private:
    SectionLock lock_;
    std::unordered_map<HWND, CWnd*> map_;
};

HandleMap& Handles() {
    // A function-local static is built on first use, which gives the map a defined construction
    // order across threads and files.
    static HandleMap map;
    return map;
}

// The window creation under way on this thread: the object that the next new window binds to.
thread_local CWnd* t_creating = nullptr;
// One CBT hook per thread; it is installed by HookCreation and removed by UnhookCreation.
thread_local HHOOK t_hook = nullptr;

const wchar_t kPlainClass[] = L"RadIrurarWnd";

void RegisterPlainClass() {
    WNDCLASSEXW wc = {sizeof(wc)};
    // The class is registered once per module; later calls find it and return.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kPlainClass, &wc)) return;
    wc.style = CS_DBLCLKS;
    // Instances start on the system's default procedure; Bind replaces it with StaticWndProc.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kPlainClass;
    RegisterClassExW(&wc);
}

// Changes a window's style or extended style; with flags, the frame follows through SetWindowPos.
BOOL ChangeStyle(HWND hWnd, int index, DWORD remove, DWORD add, UINT flags) {
    DWORD style = DWORD(GetWindowLongPtrW(hWnd, index));
    DWORD changed = (style & ~remove) | add;
    // Removing WS_BORDER from a style without it leaves the style unchanged, so the call answers
    // FALSE and neither writes the style nor moves the frame.
    if (changed == style) return FALSE;
    SetWindowLongPtrW(hWnd, index, LONG_PTR(changed));
    if (flags) {
        // Flags such as SWP_FRAMECHANGED make the system recompute the frame for the new style;
        // the other flags keep size, position, Z order and activation.
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    }
    return TRUE;
}

}  // namespace

// Binds a window to the object waiting for it as soon as the system announces its creation,
// so that WM_NCCREATE and WM_CREATE already reach the object.
class WndBinding {
public:
    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
        // HCBT_CREATEWND arrives before WM_NCCREATE. Clearing t_creating first binds only the
        // first window created after HookCreation; windows made later on the thread, such as
        // children created during the creation messages, stay unbound.
        if (code == HCBT_CREATEWND && t_creating) {
            CWnd* wnd = t_creating;
            t_creating = nullptr;
            wnd->Bind(reinterpret_cast<HWND>(wParam));
        }
        return CallNextHookEx(t_hook, code, wParam, lParam);
    }
};

CWnd::~CWnd() {
    if (!m_hWnd) return;
    // A window still alive loses its object: destroy it on its own thread, else just unbind.
    if (GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId()) {
        ::DestroyWindow(m_hWnd);
    }
    // On its own thread, DestroyWindow leads to WM_NCDESTROY, whose Dispatch already unbinds and
    // clears m_hWnd. A window of another thread is only unbound and stays alive.
    if (m_hWnd) Unbind();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    return hWnd ? Handles().Get(hWnd) : nullptr;
}

void CWnd::HookCreation() {
    t_creating = this;
    // The thread's hook is installed once and reused while it is still set.
    if (!t_hook) t_hook = SetWindowsHookExW(WH_CBT, WndBinding::CbtProc, nullptr, GetCurrentThreadId());
}

void CWnd::UnhookCreation() {
    t_creating = nullptr;
    if (t_hook) UnhookWindowsHookEx(t_hook);
    t_hook = nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
    // One object holds at most one window.
    if (m_hWnd) return FALSE;
    if (!className) {
        RegisterPlainClass();
        className = kPlainClass;
    }
    HookCreation();
    HWND hWnd =
        CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                        reinterpret_cast<HMENU>(UINT_PTR(id)), GetModuleHandleW(nullptr), param);
    // The hook goes right after the call, whether or not creation succeeded. m_hWnd was already
    // set by Bind inside the hook, not from this return value.
    UnhookCreation();
    return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd && ::DestroyWindow(m_hWnd);
}

void CWnd::Bind(HWND hWnd) {
    m_hWnd = hWnd;
    // The map entry comes before the subclassing, so StaticWndProc finds the object for the first
    // message through it. previousProc_ keeps the class procedure for DefWindowProc.
    Handles().Set(hWnd, this);
    previousProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaticWndProc)));
    PreSubclassWindow();
}

void CWnd::Unbind() {
    // The old procedure is put back only while the window still exists.
    if (previousProc_ && ::IsWindow(m_hWnd))
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
    Handles().Erase(m_hWnd);
    m_hWnd = nullptr;
}

LRESULT CALLBACK CWnd::StaticWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = FromHandlePermanent(hWnd);
    // Handles that are not in the map get default processing.
    if (!wnd) return ::DefWindowProcW(hWnd, msg, wParam, lParam);
    return wnd->Dispatch(msg, wParam, lParam);
}

thread_local const MSG* CWnd::current_ = nullptr;

LRESULT CWnd::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    MSG message = {m_hWnd, msg, wParam, lParam, 0, {0, 0}};
    // The outer message is saved and restored, so a message sent while a handler runs does not
    // change what Default() replays for that outer handler.
    const MSG* outer = current_;
    current_ = &message;
    LRESULT result = WindowProc(msg, wParam, lParam);
    current_ = outer;
    // Unbinding comes after the handler, so a handler for WM_NCDESTROY still sees a bound object.
    if (msg == WM_NCDESTROY) {
        Unbind();
        PostNcDestroy();  // may delete this object: nothing after it
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (OnWndMsg(msg, wParam, lParam, &result)) return result;
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (previousProc_) return CallWindowProcW(previousProc_, m_hWnd, msg, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

LRESULT CWnd::Default() {
    // Default() replays the message now being handled to the previous procedure; called outside a
    // handler, or for another window, it answers 0.
    if (!current_ || current_->hwnd != m_hWnd) return 0;
    return DefWindowProc(current_->message, current_->wParam, current_->lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(MSG* msg) {
    // Walks from the target window through its parents until PreTranslateMessage claims the
    // message, stopping after the first window without WS_CHILD. For an edit in a dialog, the edit
    // and then the dialog are asked.
    for (HWND hWnd = msg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* wnd = FromHandlePermanent(hWnd);
        if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
        if (!(::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD)) break;
    }
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

// The mouse messages that carry key flags and a client point, with the handler of each.
BOOL CWnd::OnMouseMsg(UINT msg, UINT flags, CPoint point) {
    // Each mouse handler gets wParam as key flags and lParam as a point.
    static const struct {
        UINT msg;
        void (CWnd::*handle)(UINT, CPoint);
    } kMouse[] = {
        {WM_MOUSEMOVE, &CWnd::OnMouseMove},         {WM_LBUTTONDOWN, &CWnd::OnLButtonDown},
        {WM_LBUTTONUP, &CWnd::OnLButtonUp},         {WM_LBUTTONDBLCLK, &CWnd::OnLButtonDblClk},
        {WM_RBUTTONDOWN, &CWnd::OnRButtonDown},     {WM_RBUTTONUP, &CWnd::OnRButtonUp},
        {WM_RBUTTONDBLCLK, &CWnd::OnRButtonDblClk},
    };
    for (const auto& entry : kMouse) {
        if (entry.msg == msg) {
            (this->*entry.handle)(flags, point);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The point and flags are derived for every message but are only passed on for the mouse
    // messages and the wheel; for the wheel, the system gives the point in screen coordinates.
    CPoint point(lParam);
    UINT flags = UINT(wParam);
    if (OnMouseMsg(msg, flags, point)) {
        return TRUE;
    }
    switch (msg) {
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            // The control's handle comes in lParam; its own object can answer through
            // OnChildNotify. Unclaimed messages go to default processing.
            CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
            return child && child != this && child->OnChildNotify(msg, wParam, lParam, result);
        }
        case WM_CREATE:
            *result = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
            return TRUE;
        case WM_DESTROY:
            OnDestroy();
            return TRUE;
        case WM_CLOSE:
            OnClose();
            return TRUE;
        case WM_PAINT:
            OnPaint();
            return TRUE;
        case WM_ERASEBKGND:
            *result = OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
            return TRUE;
        case WM_SIZE:
            OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
            return TRUE;
        case WM_TIMER:
            OnTimer(UINT_PTR(wParam));
            return TRUE;
        case WM_MOUSEWHEEL:
            *result = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), point);
            return TRUE;
        case WM_KEYDOWN:
            OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
            return TRUE;
        default:
            // Returning FALSE sends the message to DefWindowProc through WindowProc.
            return FALSE;
    }
}

// The base handlers replay the current message through Default(); an override that does not call
// the base handler suppresses default processing.
int CWnd::OnCreate(LPCREATESTRUCT) {
    return int(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(HDC) {
    return BOOL(Default());
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return BOOL(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}

void CWnd::GetWindowText(CString& text) const {
    // length + 1 leaves room for the terminator, and ReleaseBuffer cuts the text at the first 0
    // that GetWindowTextW wrote.
    int length = ::GetWindowTextLengthW(m_hWnd);
    ::GetWindowTextW(m_hWnd, text.GetBuffer(length + 1), length + 1);
    text.ReleaseBuffer();
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

// A RECT is laid out as two POINTs, so mapping two points converts both corners.
void CWnd::ClientToScreen(LPRECT rect) const {
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::ScreenToClient(LPRECT rect) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

// FALSE when the style already matches; nothing is written then.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    return ChangeStyle(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    return ChangeStyle(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

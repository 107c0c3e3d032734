// CWnd: a window object bound to its window handle. Every message of the window reaches the
// virtual WindowProc; the common ones are passed on to the virtual On... handlers below, whose
// default is the window's previous procedure (Default). Handle-to-object lookups go through one
// process-wide, locked map.
#pragma once

#include <windows.h>

#include "platform/Geometry.h"
#include "platform/WideString.h"

class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    // The object bound to a window, or null (windows not made through CWnd have none).
    static CWnd* FromHandlePermanent(HWND hWnd);
    static CWnd* FromHandle(HWND hWnd) { return FromHandlePermanent(hWnd); }

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // A window of the given class (the library's own plain class when className is null),
    // bound to this object from its very first message.
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    // Thin forwards to the window functions of the same name.
    BOOL ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::PostMessageW(m_hWnd, msg, wParam, lParam);
    }
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageW(m_hWnd, msg, wParam, lParam);
    }
    void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
    void GetWindowText(CString& text) const;
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
    void ScreenToClient(LPRECT rect) const;
    DWORD GetStyle() const { return DWORD(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return DWORD(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, WPARAM(font), redraw); }
    void ShowScrollBar(UINT bar, BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, int(bar), show); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

    // Called for a queued message of this window's thread before it is dispatched; TRUE eats it.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Offers a queued message to the bound windows from its target up to the top-level one;
    // TRUE when one of them ate it. Every message loop calls this before dispatching.
    static BOOL WalkPreTranslateTree(MSG* msg);

    HWND m_hWnd = nullptr;

protected:
    // The window's message procedure; the base passes the common messages to OnWndMsg.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // TRUE when a handler took the message, its answer in *result.
    virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The window's previous procedure (the class's own, or the system's default).
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The previous procedure with the message being handled now.
    LRESULT Default();
    // The button and move messages to their handlers; FALSE for any other message.
    BOOL OnMouseMsg(UINT msg, UINT flags, CPoint point);
    // Called once the window is gone and unbound; a self-owning window deletes itself here.
    virtual void PostNcDestroy() {}
    // Called right after the window is bound, before its first message.
    virtual void PreSubclassWindow() {}
    // A notification the parent got about this child (WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC), offered
    // to the child first; TRUE when the child answered it, its answer in *result.
    virtual BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Message handlers; each one's default is Default().
    virtual int OnCreate(LPCREATESTRUCT create);
    virtual void OnDestroy();
    virtual void OnClose();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(HDC dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);

    // Makes the next window created on this thread this object's window (see Wnd.cpp).
    void HookCreation();
    static void UnhookCreation();

private:
    friend class WndBinding;
    static LRESULT CALLBACK StaticWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    void Bind(HWND hWnd);
    void Unbind();

    WNDPROC previousProc_ = nullptr;  // the procedure the window had before it was bound
    // The message this thread is handling, for Default(). Kept per thread, not in the object, so
    // that nothing writes to a window object after PostNcDestroy may have deleted it.
    static thread_local const MSG* current_;
};

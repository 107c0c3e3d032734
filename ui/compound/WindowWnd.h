// A thin wrapper over a native window of our own class: registers the class (or a superclass of an
// existing one), creates the window with the object as its creation parameter and routes the
// window's messages to the object's ProcessMessage until the window is gone.
#pragma once

#include "platform/Platform.h"

class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd() = default;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return hwnd_; }
    operator HWND() const { return hwnd_; }

    // Registers the class and creates the window; null on failure.
    HWND CreateNativeWindow(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, int x, int y,
                            int width, int height, HMENU menu = nullptr);
    HWND CreateNativeWindow(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, const RECT& rect,
                            HMENU menu = nullptr);
    // Routes the messages of a window made elsewhere through this object, and gives them back.
    HWND Subclass(HWND hwnd);
    void Unsubclass();
    void ShowWindow(BOOL show = TRUE, BOOL takeFocus = TRUE);
    // Runs a loop until the window goes or WM_QUIT, with the owner disabled meanwhile.
    UINT ShowModal();
    void Close();
    void DestroyNativeWindow();
    void CenterWindow();
    void ResizeClient(int width = -1, int height = -1);
    void SetIcon(UINT resourceId);
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual LPCWSTR QueryClassName() { return nullptr; }
    virtual LPCWSTR QuerySuperclassName() { return nullptr; }
    virtual UINT QueryClassStyle() { return 0; }
    virtual LRESULT ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // The window is gone (its handle is already cleared); an object may delete itself here.
    virtual void OnWindowGone(HWND) {}

    // Handlers of ProcessMessage; each gets handled set to TRUE and clears it to have the
    // previous window procedure run as well.
    virtual LRESULT OnMouseActivate(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    virtual LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    virtual LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    virtual LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    virtual LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

    BOOL RegisterOwnClass();
    BOOL RegisterAsSuperclass();
    LRESULT CallPrevious(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    WNDPROC previousProc_ = ::DefWindowProcW;
    BOOL subclassed_ = FALSE;

private:
    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK StaticSuperclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The common road of both procedures once the object is known.
    static LRESULT Dispatch(CWindowWnd* window, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                            BOOL byProperty);
    static HINSTANCE Instance();
};

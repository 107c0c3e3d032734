// A toolkit dialog's soft drop shadow: a layered window of its own ("VantaShadowWnd"), owned by
// the dialog and transparent to the mouse, drawn from the dialog's shape with a soft edge or from
// a shadow picture stretched in nine parts. It follows the dialog by watching the dialog's window
// messages: it moves, hides, shows and goes with it.
// Everything runs on the thread of the dialog's window; only the process-wide list of attached
// dialogs is shared, under a lock, since dialogs are made on several threads.
#pragma once

#include "platform/Platform.h"

#include "window/ShadowBitmap.h"

#include <gdiplus.h>

class CWndShadow {
public:
    CWndShadow() = default;
    virtual ~CWndShadow();
    CWndShadow(const CWndShadow&) = delete;
    CWndShadow& operator=(const CWndShadow&) = delete;

    // Once per process: registers the window class. FALSE when done already or when the system
    // has no layered-window update.
    static BOOL Setup(HINSTANCE module);
    // Whether shadows can be made in this process (Setup succeeded once).
    static BOOL IsSetUp();

    // Makes the shadow window and starts following the dialog; a visible dialog gets its shadow
    // at once, so the looks are best set before. Nothing without Setup, or a second time.
    void AttachToParent(HWND dialog);

    // Each refuses a value outside its range with FALSE and keeps the old one; a shown shadow
    // is redrawn at once.
    BOOL SetShadowSize(int size);            // -20..20
    BOOL SetBlur(int blur);                  // 0..20
    BOOL SetOpacity(int opacity);            // 0..255
    BOOL SetOffset(int x, int y);            // -20..20 each
    BOOL SetShadowColor(COLORREF colour);
    // The shadow becomes the picture (not owned: it must outlive the shadow window) stretched
    // in nine parts with those borders.
    BOOL SetImageShadow(Gdiplus::Image* image, int left, int top, int right, int bottom);

    // Rebuilds the shadow's pixels and puts them on the screen.
    void Redraw(HWND dialog);
    // Where the shadow window stands for a dialog at that screen rectangle.
    CRect ShadowRect(const CRect& dialog) const;

    static uint32_t PremultiplyColor(COLORREF colour, BYTE alpha);
    HWND GetShadowWindow() const { return shadow_; }

private:
    enum Status { STATUS_ENABLED = 1, STATUS_SHOWN = 2, STATUS_PARENT_SHOWN = 4 };

    static LRESULT CALLBACK ParentProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnParentMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnParentSize(HWND dialog, WPARAM type, LPARAM size);
    void OnParentShow(HWND dialog, BOOL showing);
    void Show();
    void Hide();
    BOOL ChangeLook(int& field, int value, int low, int high);
    void RedrawIfShown();
    BOOL FillPixels(HWND dialog, void* bits, const CSize& size);
    void Detach();

    HWND shadow_ = nullptr;
    HWND parent_ = nullptr;
    WNDPROC previousProc_ = nullptr;
    BYTE status_ = 0;
    ShadowLook look_;
    DWORD lastSize_ = 0;
    BOOL redrawPending_ = FALSE;
    Gdiplus::Image* image_ = nullptr;   // not owned
    int borders_[4] = {0, 0, 0, 0};     // left, top, right, bottom
};

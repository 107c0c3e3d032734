// The two COM-style interfaces between a panel and a plug-in module it loads ("plugin"): the
// panel's IDuiHostWnd, through which the plug-in asks for the application's identity and the
// window it lives in, and the plug-in's IDuiPluginPanel, which draws and takes input in the panel.
// Both use the stdcall convention of COM; texts handed out are BSTRs the caller frees.
#pragma once

#include <windows.h>

#include <oleauto.h>
#include <unknwn.h>

// {d722924f-a7f8-4329-9605-1aac02e1a243}
inline constexpr IID IID_IDuiHostWnd = {
    0xd722924f, 0xa7f8, 0x4329, {0x96, 0x05, 0x1a, 0xac, 0x02, 0xe1, 0xa2, 0x43}};

// What a panel offers the plug-in in it. QueryInterface answers IUnknown and IID_IDuiHostWnd;
// Release only counts down: the panel belongs to its parent and is never deleted through it.
struct IDuiHostWnd : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetAppName(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAppPath(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAppVersion(BSTR* text) = 0;
    virtual DWORD STDMETHODCALLTYPE GetLanguageID() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAppRegistry(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAppCopyright(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAppHomeUrl(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAppDownloadUrl(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved1() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved2() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
    virtual DWORD STDMETHODCALLTYPE GetAppID() = 0;
    // The window background the first handler keeps: type 0 a resource id, 1 a colour, 2 a file.
    virtual BOOL STDMETHODCALLTYPE GetWindowBkSkin(int* type, UINT* resourceId, COLORREF* colour,
                                                   BSTR* file) = 0;
    virtual BOOL STDMETHODCALLTYPE SetWindowBkSkin(int type, UINT resourceId, COLORREF colour,
                                                   LPCWSTR file) = 0;
    virtual BOOL STDMETHODCALLTYPE ClientToScreen(POINT* point) = 0;
    virtual HWND STDMETHODCALLTYPE GetHWND() = 0;
    virtual void STDMETHODCALLTYPE SetTooltip(UINT controlId, LPCWSTR text, const RECT* rect,
                                              int width) = 0;
    virtual void STDMETHODCALLTYPE ClearTooltip() = 0;
    virtual void STDMETHODCALLTYPE SetTooltipCtrlID(UINT id) = 0;
    virtual UINT STDMETHODCALLTYPE GetTooltipCtrlID() = 0;
};

// What a plug-in module's "CreateObject" gives for the type "IDuiPluginPanel". Points and
// rectangles are in the coordinates of the panel's window.
struct IDuiPluginPanel : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;
    // The host is handed over without a reference; a plug-in that keeps it past the call AddRefs it.
    virtual BOOL STDMETHODCALLTYPE OnInit(UINT dialogTemplateId, HWND dialog, LPCWSTR panelName,
                                          int left, int top, int right, int bottom,
                                          IDuiHostWnd* host) = 0;
    virtual void STDMETHODCALLTYPE SetRect(int left, int top, int right, int bottom) = 0;
    virtual void STDMETHODCALLTYPE SetVisible(BOOL visible) = 0;
    virtual void STDMETHODCALLTYPE SetDisable(BOOL disable) = 0;
    virtual BOOL STDMETHODCALLTYPE SetFocus(BOOL focus) = 0;
    virtual void STDMETHODCALLTYPE Draw(HDC dc, int left, int top, int right, int bottom) = 0;
    virtual BOOL STDMETHODCALLTYPE OnTimer(UINT timerId, LPCWSTR timerName) = 0;
    virtual LRESULT STDMETHODCALLTYPE OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual BOOL STDMETHODCALLTYPE AdjustPoint(POINT* point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnCheckMouseResponse(UINT flags, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnMouseMove(UINT flags, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnLButtonDown(UINT flags, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnLButtonUp(UINT flags, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnScroll(BOOL vertical, UINT down, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnKeyDown(UINT key, UINT repeat, UINT modifier) = 0;
    virtual BOOL STDMETHODCALLTYPE OnLButtonDblClk(UINT flags, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE SetUpdate(BOOL update, COLORREF colour) = 0;
    virtual BOOL STDMETHODCALLTYPE OnRButtonDown(UINT flags, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnRButtonUp(UINT flags, POINT point) = 0;
    virtual BOOL STDMETHODCALLTYPE OnRButtonDblClk(UINT flags, POINT point) = 0;
};

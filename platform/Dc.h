// Device contexts: CDC owns an HDC (a memory DC or one attached to it) and wraps the GDI calls
// that painting code uses; CPaintDC, CClientDC and CWindowDC borrow a window's DC for their scope.
#pragma once

#include <windows.h>

#include "platform/GdiObject.h"
#include "platform/Geometry.h"
#include "platform/WideString.h"
#include "platform/OwnedHandle.h"

class CWnd;

class CDC {
public:
    CDC() = default;
    virtual ~CDC();  // deletes the DC it holds (a borrowed one is released by its subclass)
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Takes ownership of a DC; FALSE when this object already holds one or the DC is null.
    BOOL Attach(HDC dc) { return OwnedHandle::Attach(m_hDC, dc); }
    // Gives the DC up without deleting it.
    HDC Detach() { return OwnedHandle::Detach(m_hDC); }
    BOOL CreateCompatibleDC(CDC* dc);  // dc null: compatible with the screen
    BOOL DeleteDC() { return OwnedHandle::Delete(m_hDC, ::DeleteDC); }

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    // Selection: returns the handle that was selected before, to be selected back.
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    HGDIOBJ SelectObject(CGdiObject* object) { return SelectObject(object->GetSafeHandle()); }
    HGDIOBJ SelectStockObject(int index) { return SelectObject(::GetStockObject(index)); }
    int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr); }
    int IntersectClipRect(LPCRECT rect);
    int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

    // Copies between DCs.
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, DWORD rop);
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }

    // Filling and lines.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, *brush); }
    void FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, *brush); }
    BOOL Rectangle(LPCRECT rect) {
        return ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
    }
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }

    // Text.
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    int DrawText(const CString& text, LPRECT rect, UINT format);
    BOOL TextOut(int x, int y, const CString& text);
    CSize GetTextExtent(const CString& text) const;

    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    HDC m_hDC = nullptr;
};

// The DC of a window's WM_PAINT, between BeginPaint and EndPaint.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(HWND window);
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps = {};

private:
    HWND window_;
};

// A window's client-area DC (GetDC / ReleaseDC); a null window gives the screen's DC.
class CClientDC : public CDC {
public:
    explicit CClientDC(HWND window);
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

private:
    HWND window_;
};

// A window's whole-window DC, non-client area included (GetWindowDC / ReleaseDC).
class CWindowDC : public CDC {
public:
    explicit CWindowDC(HWND window);
    explicit CWindowDC(CWnd* window);
    ~CWindowDC() override;

private:
    HWND window_;
};

// Device contexts owned or borrowed for a scope.
#include "platform/Dc.h"

#include "platform/Wnd.h"

namespace {

// A null CWnd gives a null HWND. For CClientDC that means the screen's DC, since ::GetDC(NULL)
// returns it.
HWND HandleOf(CWnd* window) {
    return window != nullptr ? window->GetSafeHwnd() : nullptr;
}

}  // namespace

// This runs after any subclass destructor. Those destructors detach the borrowed window DC first,
// so ::DeleteDC here only ever meets a DC this object created or attached.
CDC::~CDC() {
    DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    // A null dc passes a null HDC, which makes the new memory DC compatible with the screen.
    HDC created = ::CreateCompatibleDC(dc != nullptr ? dc->m_hDC : nullptr);
    // The new DC is handed over together with ::DeleteDC as the way to free it.
    return OwnedHandle::AttachCreated(m_hDC, created, ::DeleteDC);
}

// rect is dereferenced, so it must not be null.
int CDC::IntersectClipRect(LPCRECT rect) {
    return ::IntersectClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop) {
    // A null source passes a null HDC. That only suits raster operations that read no source, such
    // as PATCOPY or BLACKNESS.
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY,
                        sourceWidth, sourceHeight, rop);
}

// As in the class library: an opaque ExtTextOut with no text fills with the background colour,
// which is put back afterwards.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    // The previous background colour is kept and put back, so later text drawing on this DC is
    // unchanged.
    COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
    // Width and height become an exclusive right and bottom: x 10 and width 5 give left 10, right
    // 15.
    RECT rect = {x, y, x + width, y + height};
    FillSolidRect(&rect, color);
}

CPoint CDC::MoveTo(int x, int y) {
    // Returns the position that was current before the move, so a caller can move back to it.
    POINT previous = {0, 0};
    ::MoveToEx(m_hDC, x, y, &previous);
    return CPoint(previous);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
    return ::DrawTextW(m_hDC, text, text.GetLength(), rect, format);
}

BOOL CDC::TextOut(int x, int y, const CString& text) {
    return ::TextOutW(m_hDC, x, y, text, text.GetLength());
}

// The size starts at zero, so a failed measurement answers 0 by 0.
CSize CDC::GetTextExtent(const CString& text) const {
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(m_hDC, text, text.GetLength(), &size);
    return CSize(size);
}

// m_ps and window_ are set before the body runs, and EndPaint later needs the same HWND and
// PAINTSTRUCT that BeginPaint used.
CPaintDC::CPaintDC(HWND window) : window_(window) {
    Attach(::BeginPaint(window, &m_ps));
}

CPaintDC::CPaintDC(CWnd* window) : CPaintDC(HandleOf(window)) {}

// Detach comes first so the base destructor finds no DC to delete; EndPaint then gives the
// BeginPaint DC back.
CPaintDC::~CPaintDC() {
    Detach();
    ::EndPaint(window_, &m_ps);
}

CClientDC::CClientDC(HWND window) : window_(window) {
    Attach(::GetDC(window));
}

CClientDC::CClientDC(CWnd* window) : CClientDC(HandleOf(window)) {}

// Detach clears the member and returns the handle, which goes back to the window it was taken
// from.
CClientDC::~CClientDC() {
    ::ReleaseDC(window_, Detach());
}

CWindowDC::CWindowDC(HWND window) : window_(window) {
    Attach(::GetWindowDC(window));
}

CWindowDC::CWindowDC(CWnd* window) : CWindowDC(HandleOf(window)) {}

// As for CClientDC: detached first, so the base destructor never deletes a window DC.
CWindowDC::~CWindowDC() {
    ::ReleaseDC(window_, Detach());
}

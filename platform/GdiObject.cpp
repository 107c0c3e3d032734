// GDI objects owned by a C++ object.
#include "platform/GdiObject.h"

#include "platform/Dc.h"

// Deletes only a handle still held; a handle taken by Detach is left alone.
CGdiObject::~CGdiObject() {
    DeleteObject();
}

// Each Create call here passes the new handle to AttachCreated, so creating on an object that
// already holds a handle answers FALSE and the new handle is deleted again.
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return AttachCreated(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    // dc is dereferenced, so it must not be null.
    return AttachCreated(::CreateCompatibleBitmap(dc->GetSafeHdc(), width, height));
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return AttachCreated(::CreateSolidBrush(color));
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    return AttachCreated(::CreatePen(style, width, color));
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* font) {
    return AttachCreated(::CreateFontIndirectW(font));
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return AttachCreated(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
    return AttachCreated(::CreateRectRgnIndirect(rect));
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    return AttachCreated(::CreateRoundRectRgn(left, top, right, bottom, ellipseWidth, ellipseHeight));
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    // The result goes into this object's region, which must already exist. b may be null, as suits
    // RGN_COPY where only a is read.
    return ::CombineRgn(*this, *a, b != nullptr ? HRGN(*b) : nullptr, mode);
}

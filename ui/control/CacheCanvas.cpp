// Drawing into a control's paint cache.
#include "control/CacheCanvas.h"

#include "control/ControlBase.h"

CacheCanvas::CacheCanvas(CControlBase& control) {
    void* bits = control.GetCachePixels();
    CSize size = control.GetCacheSize();
    if (bits != nullptr && size.cx > 0 && size.cy > 0) {
        // What GDI drew into the cache so far is in its pixels before GDI+ draws over them.
        ::GdiFlush();
        pixels_ = std::make_unique<Gdiplus::Bitmap>(size.cx, size.cy, size.cx * 4, PixelFormat32bppRGB,
                                                    static_cast<BYTE*>(bits));
        graphics_ = std::make_unique<Gdiplus::Graphics>(pixels_.get());
    } else {
        graphics_ = std::make_unique<Gdiplus::Graphics>(control.GetCacheDC().GetSafeHdc());
    }
}

// GDI+ drawing into a control's paint cache. A cache with pixels of its own is drawn into
// straight in memory; any other through its DC (where each picture drawn costs the system a DC
// and a copy of the pixels). The GDI+ graphics is made on first use, with the text rendering every
// control uses: a canvas that only shows lines of text the skin's glyph pictures can draw (see
// GlyphText) makes none. Drawing takes the cache's coordinates also where the cache holds only a
// part of them (made for one paint, see CControlBase::UpdateMemDC).
#pragma once

#include "platform/Platform.h"

#include <gdiplus.h>

#include <memory>

#include "core/DuiValues.h"

class CControlBase;

class CacheCanvas {
public:
    explicit CacheCanvas(CControlBase& control);
    CacheCanvas(const CacheCanvas&) = delete;
    CacheCanvas& operator=(const CacheCanvas&) = delete;

    Gdiplus::Graphics& Graphics();
    // Draws text in rect as the graphics' DrawString does with a solid brush of colour; format
    // may be null.
    void DrawString(const CString& text, const Gdiplus::Font& font, const Gdiplus::RectF& rect, DuiArgb colour,
                    const Gdiplus::StringFormat* format);

private:
    CControlBase& control_;
    void* bits_ = nullptr;  // the cache's own pixels, or null
    CSize size_;
    CPoint origin_;  // where the cache's pixels start in its coordinates
    std::unique_ptr<Gdiplus::Bitmap> pixels_;  // over the cache's own pixels, or null
    std::unique_ptr<Gdiplus::Graphics> graphics_;
};

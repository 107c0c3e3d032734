// Drawing into a control's paint cache.
#include "control/CacheCanvas.h"

#include "control/ControlBase.h"
#include "core/DuiSystem.h"

// The cache's size and origin are read once, so a canvas describes the cache as it was when the
// canvas was made.
CacheCanvas::CacheCanvas(CControlBase& control)
    : control_(control), size_(control.GetCacheSize()), origin_(control.GetCacheOrigin()) {
    // Only a cache of positive width and height is drawn into in memory; for any other, bits_
    // stays null and Graphics() wraps the cache DC instead.
    bits_ = size_.cx > 0 && size_.cy > 0 ? control.GetCachePixels() : nullptr;
    if (bits_ != nullptr) {
        // What GDI drew into the cache so far is in its pixels before anything draws over them.
        ::GdiFlush();
    }
}

Gdiplus::Graphics& CacheCanvas::Graphics() {
    if (graphics_ == nullptr) {
        if (bits_ != nullptr) {
            // The stride is width times four because the cache's own pixels are 32-bit rows with
            // no padding, so the bitmap draws straight onto them.
            pixels_ = std::make_unique<Gdiplus::Bitmap>(size_.cx, size_.cy, size_.cx * 4, PixelFormat32bppRGB,
                                                        static_cast<BYTE*>(bits_));
            graphics_ = std::make_unique<Gdiplus::Graphics>(pixels_.get());
        } else {
            graphics_ = std::make_unique<Gdiplus::Graphics>(control_.GetCacheDC().GetSafeHdc());
        }
        graphics_->SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        graphics_->SetPageUnit(Gdiplus::UnitPixel);
        // Moving by minus the origin lets callers keep the cache's coordinates: with origin
        // (100,40), a point at (110,50) lands on pixel (10,10) of a partial cache.
        if (origin_ != CPoint(0, 0)) {
            graphics_->TranslateTransform(Gdiplus::REAL(-origin_.x), Gdiplus::REAL(-origin_.y));
        }
    }
    return *graphics_;
}

void CacheCanvas::DrawString(const CString& text, const Gdiplus::Font& font, const Gdiplus::RectF& rect,
                             DuiArgb colour, const Gdiplus::StringFormat* format) {
    if (text.IsEmpty()) {
        return;
    }
    DuiSystem* system = DuiSystem::Instance();
    if (bits_ != nullptr && system != nullptr) {
        if (graphics_ != nullptr) {
            // GDI+ drawing still pending is pushed into the pixels first, so the glyph text lands
            // on top of it.
            graphics_->Flush(Gdiplus::FlushIntentionSync);
        }
        GlyphText::Pixels target;
        target.bits = static_cast<BYTE*>(bits_);
        target.width = size_.cx;
        target.height = size_.cy;
        // The glyph drawer writes raw pixels and no transform applies to it, so the rect is moved
        // into pixel coordinates here.
        Gdiplus::RectF placed(rect.X - Gdiplus::REAL(origin_.x), rect.Y - Gdiplus::REAL(origin_.y), rect.Width,
                              rect.Height);
        // When the glyph pictures do not draw the text, or there are no own pixels or no system,
        // the text goes through GDI+ below.
        if (system->GetSkinCache().Glyphs().Draw(target, text, font, placed, format, colour)) {
            return;
        }
    }
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
    // rect stays in cache coordinates here because Graphics() already carries the origin
    // transform.
    Graphics().DrawString((LPCWSTR)text, text.GetLength(), &font, rect, format, &brush);
}

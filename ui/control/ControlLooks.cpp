// The shared pieces of the drawn controls: strip and cell geometry, paint caches of side-by-side
// looks, fonts, text and faded images, extra image references.
#include "control/ControlLooks.h"

#include "core/DuiSystem.h"
#include "core/ImageLoader.h"

#include <shlwapi.h>

namespace ControlLooks {

// Limits a skin value to low .. high: Clamp(300, 1, kMaxStripFrames) gives 256, and Clamp(0, 1,
// kMaxStripFrames) gives 1. When low exceeds high, any value below low comes out as low.
int Clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

// No bounds check on index. Frame 3 of 20 × 16 frames is (60, 0, 80, 16).
CRect FrameRect(CSize frameSize, int index) {
    int x = index * frameSize.cx;
    return CRect(x, 0, x + frameSize.cx, frameSize.cy);
}

// Same layout as FrameRect, from plain numbers. Cell 2 of 30 × 10 cells is (60, 0, 90, 10).
CRect CellRect(int index, int cx, int cy) {
    return CRect(index * cx, 0, index * cx + cx, cy);
}

// The width divides with no remainder. A 100-pixel strip in 3 frames gives frames 33 wide, and the
// last pixel column is never shown. The guards keep a zero count from dividing and an empty image
// from giving a frame.
CSize FrameSize(int imageWidth, int imageHeight, int count) {
    if (count < 1 || imageWidth <= 0 || imageHeight <= 0) {
        return CSize(0, 0);
    }
    return CSize(imageWidth / count, imageHeight);
}

// Each side is checked first, and the product is taken in long long, so cells × cx cannot overflow
// int. Four cells of 200 × 50 give width 800 and 40000 pixels, which fits. 300 cells 300 wide give
// width 90000, which is refused.
BOOL CacheSizeFits(int cells, int cx, int cy) {
    if (cells < 1 || cx <= 0 || cy <= 0 || cx > kMaxCacheWidth || cy > kMaxCacheWidth) {
        return FALSE;
    }
    long long width = (long long)cells * cx;
    return width <= kMaxCacheWidth && width * cy <= kMaxCachePixels;
}

// Reads the size of the bitmap actually selected, not a remembered one. A memory DC with no bitmap
// of its own reports the 1 × 1 default bitmap GDI gives it.
CSize SelectedBitmapSize(HDC dc) {
    HGDIOBJ bitmap = dc != nullptr ? GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
    BITMAP info = {};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0) {
        return CSize(0, 0);
    }
    return CSize(info.bmWidth, info.bmHeight);
}

BOOL PrepareCache(CControlBase& control, CDC& target, int width, int height) {
    if (!CacheSizeFits(1, width, height)) {
        control.SetUpdate(FALSE);
        return FALSE;
    }
    control.UpdateMemDC(target, width, height);
    // Success is judged by the bitmap now selected into the cache DC. A DC still holding a smaller
    // bitmap therefore counts as a failure.
    CSize made = SelectedBitmapSize(control.GetCacheDC());
    if (made.cx < width || made.cy < height) {
        // No bitmap of that size: forget the size, so that the next paint tries again.
        control.UpdateMemDC(target, 0, 0);
        control.SetUpdate(FALSE);
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create paint cache of %s at %dx%d failed",
                            (LPCWSTR)control.GetName(), width, height);
        return FALSE;
    }
    return TRUE;
}

// CacheSizeFits runs before cells * cx is passed on, so that product is at most kMaxCacheWidth.
// Each cell gets the same background, so every look is later drawn over what lies under the
// control. Three cells for a 40 × 20 rect make a 120 × 20 cache, with cell 1 at x 40 .. 80.
BOOL PrepareCells(CControlBase& control, CDC& target, const CRect& rect, int cells) {
    int cx = rect.Width();
    int cy = rect.Height();
    if (!CacheSizeFits(cells, cx, cy) || !PrepareCache(control, target, cells * cx, cy)) {
        // Also covers the CacheSizeFits failure, where PrepareCache never ran.
        control.SetUpdate(FALSE);
        return FALSE;
    }
    CDC& cache = control.GetCacheDC();
    for (int cell = 0; cell < cells; ++cell) {
        cache.BitBlt(cell * cx, 0, cx, cy, &target, rect.left, rect.top, SRCCOPY);
    }
    return TRUE;
}

void ShowCell(CControlBase& control, CDC& target, const CRect& rect, int cell) {
    CDC& cache = control.GetCacheDC();
    if (cache.GetSafeHdc() == nullptr || cell < 0) {
        return;
    }
    CSize size = SelectedBitmapSize(cache);
    int cx = rect.Width();
    // Checks against the real bitmap, so a cache reset to 0 × 0 by a failed prepare copies
    // nothing. Take a 120 × 20 cache and a rect 40 wide: cell 2 ends at 120 and is shown, while
    // cell 3 would end at 160 and is skipped.
    if ((long long)(cell + 1) * cx > size.cx || rect.Height() > size.cy) {
        return;
    }
    target.BitBlt(rect.left, rect.top, cx, rect.Height(), &cache, cell * cx, 0, SRCCOPY);
}

namespace {

// The face texts fall back to when the skin's face is not installed: the system's sans-serif
// face, else the first installed family.
CString FallbackFace() {
    // Zero-filled, so the name comes back empty when both lookups fail.
    WCHAR name[LF_FACESIZE] = {};
    const Gdiplus::FontFamily* generic = Gdiplus::FontFamily::GenericSansSerif();
    if (generic != nullptr && generic->GetLastStatus() == Gdiplus::Ok && generic->GetFamilyName(name) == Gdiplus::Ok) {
        return name;
    }
    Gdiplus::InstalledFontCollection installed;
    Gdiplus::FontFamily first;
    int found = 0;
    // Asks for a single family, the first in the collection.
    if (installed.GetFamilies(1, &first, &found) == Gdiplus::Ok && found == 1) {
        first.GetFamilyName(name);
    }
    return name;
}

}  // namespace

// A size of 0 or less becomes 12 pixels. When GDI+ cannot make the skin's face, the font is made
// again with the fallback face. That face is looked up once, on the first failure, and kept for
// the rest of the process. The second font is returned as made.
std::unique_ptr<Gdiplus::Font> MakeFont(const CControlBaseFont& control) {
    Gdiplus::REAL size = Gdiplus::REAL(control.GetFontSize() > 0 ? control.GetFontSize() : 12);
    auto font = std::make_unique<Gdiplus::Font>((LPCWSTR)control.GetFontFace(), size,
                                                control.GetFontStyle(), Gdiplus::UnitPixel);
    if (font->GetLastStatus() != Gdiplus::Ok) {
        static const CString fallback = FallbackFace();
        font = std::make_unique<Gdiplus::Font>((LPCWSTR)fallback, size, control.GetFontStyle(),
                                               Gdiplus::UnitPixel);
    }
    return font;
}

void PrepareGraphics(Gdiplus::Graphics& graphics) {
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    graphics.SetPageUnit(Gdiplus::UnitPixel);
}

Gdiplus::RectF ToRectF(int x, int y, int width, int height) {
    return Gdiplus::RectF(Gdiplus::REAL(x), Gdiplus::REAL(y), Gdiplus::REAL(width), Gdiplus::REAL(height));
}

void DrawString(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::Font& font,
                const Gdiplus::RectF& rect, DuiArgb colour, const Gdiplus::StringFormat* format) {
    // Empty text returns before a brush is made.
    if (text.IsEmpty()) {
        return;
    }
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
    graphics.DrawString((LPCWSTR)text, text.GetLength(), &font, rect, format, &brush);
}

void DrawImageFaded(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dest,
                    const CRect& source, float opacity) {
    // Opacity 0 or less draws nothing at all.
    if (image == nullptr || opacity <= 0.0f) {
        return;
    }
    // Only the alpha row is scaled. A pixel of alpha 200 at opacity 0.5 is drawn at alpha 100, and
    // its colour channels are left unchanged.
    Gdiplus::ColorMatrix matrix = {{
        {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, opacity, 0}, {0, 0, 0, 0, 1},
    }};
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix);
    // Mirrors the image at the source's edges while stretching, instead of blending in transparent
    // pixels from outside it.
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    graphics.DrawImage(image, Gdiplus::Rect(dest.left, dest.top, dest.Width(), dest.Height()),
                       source.left, source.top, source.Width(), source.Height(), Gdiplus::UnitPixel,
                       &attributes);
}

void DrawFocusRect(Gdiplus::Graphics& graphics, int x, int y, int width, int height) {
    Gdiplus::Pen pen(Gdiplus::Color(0xFF808080), 1.0f);
    pen.SetDashStyle(Gdiplus::DashStyleDot);
    graphics.DrawRectangle(&pen, x, y, width, height);
}

BOOL FollowFocus(CControlBase& control, int& focusMark, BOOL focus) {
    if (!control.IsControlVisible() || control.GetDisable()) {
        return FALSE;
    }
    // The mark is stored before the repaint, so the redraw already sees the new focus.
    focusMark = focus;
    control.UpdateControl(TRUE);
    return TRUE;
}

BOOL ChangeShownState(CControlBase& control, int& shownState, int state) {
    // A repeated state, such as each mouse move inside a hovered control, causes no repaint.
    if (state == shownState) {
        return FALSE;
    }
    shownState = state;
    control.UpdateControl(FALSE);
    return TRUE;
}

namespace {

// Takes ownership. An image GDI+ failed to decode is deleted here, so callers get a usable image
// or null, never a broken one.
Gdiplus::Image* Decoded(Gdiplus::Image* image) {
    if (image != nullptr && image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return nullptr;
    }
    return image;
}

Gdiplus::Image* LoadFileReference(const CString& file, BOOL useColourManagement) {
    DuiSystem* system = DuiSystem::Instance();
    BYTE* bytes = nullptr;
    DWORD size = 0;
    if (system == nullptr || !system->LoadFileData(file, bytes, size)) {
        return nullptr;
    }
    Gdiplus::Image* image = nullptr;
    // The file bytes are freed right after decoding, whether or not it worked.
    LoadImageFromMemory(bytes, size, useColourManagement, image);
    delete[] bytes;
    return Decoded(image);
}

Gdiplus::Image* LoadResourceReference(UINT id, BOOL useColourManagement) {
    // PNG is tried first. A failed PNG attempt has its image deleted in Decoded before BMP is
    // tried, and the first image that decodes wins.
    for (LPCWSTR type : {L"PNG", L"BMP"}) {
        Gdiplus::Image* image = nullptr;
        LoadImageFromResource(id, type, useColourManagement, image);
        if ((image = Decoded(image)) != nullptr) {
            return image;
        }
    }
    return nullptr;
}

}  // namespace

Gdiplus::Image* LoadImageReference(const CString& value, BOOL useColourManagement) {
    CString reference = value;
    // The comparison is case-sensitive. The whole value, prefix included, goes to GetImageFile,
    // and a name it cannot resolve leaves the reference empty.
    if (reference.Left(5) == L"skin:") {
        DuiSystem* system = DuiSystem::Instance();
        reference = system != nullptr ? system->GetImageFile(reference) : CString();
    }
    if (reference.IsEmpty()) {
        return nullptr;
    }
    // A dot marks a file name, as in "btn.png". Otherwise the value is a resource id: "105"
    // becomes id 105. Text without digits parses to 0.
    if (reference.Find(L'.') >= 0) {
        return LoadFileReference(reference, useColourManagement);
    }
    return LoadResourceReference(UINT(StrToIntW(reference)), useColourManagement);
}

}  // namespace ControlLooks

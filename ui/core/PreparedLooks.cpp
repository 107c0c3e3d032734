// Looks drawn once and blended many times.
#include "core/PreparedLooks.h"

#include <algorithm>

// One prepared look is a 32-bit top-down DIB section selected into its own memory DC. ~Look frees
// both when the last shared_ptr to it goes.
struct PreparedLooks::Look {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ replaced = nullptr;
    CSize size;
    bool opaque = false;  // every pixel's alpha is full

    ~Look() {
        // The replaced object is selected back before DeleteDC, so the bitmap is no longer
        // selected into any DC when it is deleted below.
        if (dc != nullptr) {
            ::SelectObject(dc, replaced);
            ::DeleteDC(dc);
        }
        if (bitmap != nullptr) {
            ::DeleteObject(bitmap);
        }
    }
};

PreparedLooks::~PreparedLooks() {
    Clear();
}

std::shared_ptr<PreparedLooks::Look> PreparedLooks::Make(CSize size, const Draw& draw) {
    // Empty and negative sizes are refused, and so is any area above kMaxPixels. The area is
    // computed in long long so that large sides cannot overflow int.
    if (size.cx <= 0 || size.cy <= 0 || (long long)size.cx * size.cy > kMaxPixels) {
        return nullptr;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;  // rows top first, as GDI+ reads them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    auto look = std::make_shared<Look>();
    void* bits = nullptr;
    look->bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    look->dc = look->bitmap != nullptr ? ::CreateCompatibleDC(nullptr) : nullptr;
    // If the section or the DC could not be made, returning drops the only reference, and ~Look
    // frees whatever was made.
    if (look->dc == nullptr) {
        return nullptr;
    }
    look->replaced = ::SelectObject(look->dc, look->bitmap);
    look->size = size;
    {
        // The section starts clear; GDI+ draws onto it in memory, premultiplied as AlphaBlend reads it.
        Gdiplus::Bitmap pixels(size.cx, size.cy, size.cx * 4, PixelFormat32bppPARGB,
                               static_cast<BYTE*>(bits));
        Gdiplus::Graphics graphics(&pixels);
        if (pixels.GetLastStatus() != Gdiplus::Ok || graphics.GetLastStatus() != Gdiplus::Ok) {
            return nullptr;
        }
        draw(graphics);
    }
    ::GdiFlush();
    const DWORD* pixels = static_cast<const DWORD*>(bits);
    // The top byte of each premultiplied pixel is its alpha. A single pixel below 0xFF makes the
    // whole look blended rather than copied.
    look->opaque = std::all_of(pixels, pixels + size_t(size.cx) * size.cy, [](DWORD p) { return p >> 24 == 0xFF; });
    return look;
}

std::shared_ptr<PreparedLooks::Look> PreparedLooks::Find(const CString& key, CSize size, const Draw& draw) {
    auto found = looks_.find(key);
    std::shared_ptr<Look> look = found != looks_.end() ? found->second : nullptr;
    // A look stored under the key is remade when the asked size differs. The old look's pixels
    // leave pixels_ only after the new one is made, so a failed Make keeps the old entry.
    if (look == nullptr || look->size != size) {
        look = Make(size, draw);
        if (look == nullptr) {
            return nullptr;
        }
        ++made_;
        if (found != looks_.end()) {
            pixels_ -= PixelsOf(*found->second);
        }
        // When the count or the pixel total would pass its bound, every stored look is dropped at
        // once rather than only the oldest. A look already returned stays alive through its
        // shared_ptr.
        if (looks_.size() >= kMaxLooks || pixels_ + PixelsOf(*look) > kMaxTotalPixels) {
            looks_.clear();
            pixels_ = 0;
        }
        looks_[key] = look;
        pixels_ += PixelsOf(*look);
    }
    return look;
}

BOOL PreparedLooks::Blend(HDC dc, int x, int y, const CString& key, CSize size, const Draw& draw) {
    DuiLockGuard guard(lock_);
    std::shared_ptr<Look> look = Find(key, size, draw);
    if (look == nullptr) {
        return FALSE;
    }
    // An opaque look is copied with BitBlt, which skips per-pixel blending. Otherwise AlphaBlend
    // combines each pixel's premultiplied alpha with a constant alpha of 255.
    if (look->opaque) {
        return ::BitBlt(dc, x, y, size.cx, size.cy, look->dc, 0, 0, SRCCOPY);
    }
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return ::AlphaBlend(dc, x, y, size.cx, size.cy, look->dc, 0, 0, size.cx, size.cy, blend);
}

BOOL PreparedLooks::Prepare(const CString& key, CSize size, const Draw& draw, BOOL& opaque) {
    DuiLockGuard guard(lock_);
    std::shared_ptr<Look> look = Find(key, size, draw);
    // opaque is FALSE whenever no look could be made.
    opaque = look != nullptr && look->opaque;
    return look != nullptr;
}

long PreparedLooks::Made() const {
    DuiLockGuard guard(lock_);
    return made_;
}

void PreparedLooks::Clear() {
    DuiLockGuard guard(lock_);
    looks_.clear();
    pixels_ = 0;
}

long long PreparedLooks::PixelsOf(const Look& look) {
    return (long long)look.size.cx * look.size.cy;
}

// Skin pictures decoded once and shown by many controls without a copy of their pixels each.
#include "core/SharedPicture.h"

#include <atomic>

namespace {

std::atomic<unsigned> g_serial{0};
std::atomic<long> g_views{0};

}  // namespace

std::shared_ptr<const PicturePixels> SharedPicture::Unpack(Gdiplus::Image& decoded) {
    if (decoded.GetType() != Gdiplus::ImageTypeBitmap) {
        return nullptr;
    }
    auto pixels = std::make_shared<PicturePixels>();
    pixels->width = int(decoded.GetWidth());
    pixels->height = int(decoded.GetHeight());
    if (pixels->width <= 0 || pixels->height <= 0 || pixels->width > 0x7FFF || pixels->height > 0x7FFF) {
        return nullptr;
    }
    pixels->rows.resize(size_t(pixels->width) * size_t(pixels->height) * 4);
    Gdiplus::BitmapData data = {};
    data.Width = UINT(pixels->width);
    data.Height = UINT(pixels->height);
    data.Stride = pixels->width * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = pixels->rows.data();
    Gdiplus::Rect whole(0, 0, pixels->width, pixels->height);
    Gdiplus::Bitmap& bitmap = static_cast<Gdiplus::Bitmap&>(decoded);
    if (bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                        PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
        return nullptr;
    }
    bitmap.UnlockBits(&data);
    pixels->serial = ++g_serial;
    return pixels;
}

SharedPicture::SharedPicture(const std::shared_ptr<const PicturePixels>& pixels)
    : Gdiplus::Bitmap(pixels->width, pixels->height, pixels->width * 4, PixelFormat32bppARGB,
                      const_cast<BYTE*>(pixels->rows.data())),
      pixels_(pixels) {}

Gdiplus::Image* SharedPicture::ViewOf(const std::shared_ptr<const PicturePixels>& pixels) {
    if (pixels == nullptr) {
        return nullptr;
    }
    ++g_views;
    SharedPicture* view = new SharedPicture(pixels);
    if (view->GetLastStatus() != Gdiplus::Ok) {
        delete view;
        return nullptr;
    }
    return view;
}

long SharedPicture::ViewsMade() {
    return g_views.load();
}

std::shared_ptr<const PicturePixels> SharedPicture::PixelsOf(const Gdiplus::Image* image) {
    const SharedPicture* view = dynamic_cast<const SharedPicture*>(image);
    return view != nullptr ? view->pixels_ : nullptr;
}

// Skin pictures decoded once and shown by many controls without a copy of their pixels each.
#include "core/SharedPicture.h"

#include "core/SkinBounds.h"

#include <atomic>

namespace {

// A process-wide counter for serials. It starts at zero and is incremented before use, so no
// unpacked picture gets serial 0 until it wraps.
std::atomic<unsigned> g_serial{0};
std::atomic<long> g_views{0};
// The bytes of all PicturePixels alive, taken before their rows are allocated and given back by
// their deleter.
std::atomic<long long> g_bytesAlive{0};
// Set by the first refusal after a fill and cleared once usage drops to half the bound.
std::atomic<bool> g_refusing{false};

// Counts the bytes against the bound; FALSE, counting nothing, when they do not fit.
bool TakeBytes(long long bytes) {
    // compare_exchange_weak reloads alive when it fails, so each try checks the bound against the
    // latest total. Two threads cannot both take the last room.
    long long alive = g_bytesAlive.load();
    do {
        if (alive + bytes > SkinBounds::kMaxPictureBytes) {
            return false;
        }
    } while (!g_bytesAlive.compare_exchange_weak(alive, alive + bytes));
    return true;
}

// Told again when the bound fills up once more after most of it was given back.
void GiveBytes(long long bytes) {
    long long alive = g_bytesAlive -= bytes;
    // The reset waits for half the bound. For example, with 128 MiB it rearms only at 64 MiB or
    // less, so usage hovering near the limit does not log again and again.
    if (alive <= SkinBounds::kMaxPictureBytes / 2) {
        g_refusing = false;
    }
}

}  // namespace

BOOL SharedPicture::Fits(long long bytes) {
    // This is a snapshot only: another thread may take the room before TakeBytes does.
    return g_bytesAlive.load() + bytes <= SkinBounds::kMaxPictureBytes;
}

BOOL SharedPicture::FirstRefusal() {
    // exchange returns the previous value, so only the first caller after a reset sees FALSE and
    // gets TRUE.
    return !g_refusing.exchange(true);
}

// The rows count against the bound from before they are made until the pixels go.
std::shared_ptr<const PicturePixels> SharedPicture::Unpack(Gdiplus::Image& decoded, BOOL* refused) {
    if (refused != nullptr) {
        *refused = FALSE;
    }
    const long long width = decoded.GetWidth();
    const long long height = decoded.GetHeight();
    // Each side is capped at 32767, so the stride width*4 fits in an int.
    if (decoded.GetType() != Gdiplus::ImageTypeBitmap || width <= 0 || height <= 0 || width > 0x7FFF ||
        height > 0x7FFF) {
        return nullptr;
    }
    const long long bytes = width * height * 4;
    if (!TakeBytes(bytes)) {
        if (refused != nullptr) {
            *refused = TRUE;
        }
        return nullptr;
    }
    // The deleter gives the bytes back however the pixels go, including on the LockBits failure
    // below, where returning nullptr destroys them.
    std::shared_ptr<PicturePixels> pixels(new PicturePixels, [bytes](PicturePixels* gone) {
        delete gone;
        GiveBytes(bytes);
    });
    pixels->width = int(width);
    pixels->height = int(height);
    pixels->rows.resize(size_t(bytes));
    Gdiplus::BitmapData data = {};
    data.Width = UINT(pixels->width);
    data.Height = UINT(pixels->height);
    data.Stride = pixels->width * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = pixels->rows.data();
    Gdiplus::Rect whole(0, 0, pixels->width, pixels->height);
    Gdiplus::Bitmap& bitmap = static_cast<Gdiplus::Bitmap&>(decoded);
    // ImageLockModeUserInputBuf makes GDI+ convert the picture straight into rows, and UnlockBits
    // ends the lock.
    if (bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                        PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
        return nullptr;
    }
    bitmap.UnlockBits(&data);
    // A serial is given only to pixels that were read.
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
    // This counts every attempt, including views that GDI+ then refuses.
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
    // Only images made by ViewOf are SharedPicture, so any other image yields null.
    const SharedPicture* view = dynamic_cast<const SharedPicture*>(image);
    return view != nullptr ? view->pixels_ : nullptr;
}

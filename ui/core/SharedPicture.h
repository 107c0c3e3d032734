// A skin picture shared by every control that shows it: its pixels decoded once into 32-bit ARGB
// rows, and each control's image a Gdiplus::Bitmap over those rows, deleted as any image of its
// own. Nobody draws into a skin picture, so the rows are only ever read. The rows of all pictures
// alive at once (kept for the skin or held by controls) are bounded by SkinBounds::kMaxPictureBytes.
#pragma once

#include "platform/Platform.h"

#include <gdiplus.h>

#include <memory>
#include <vector>

struct PicturePixels {
    int width = 0;
    int height = 0;
    std::vector<BYTE> rows;  // width x 4 bytes a row, top row first
    unsigned serial = 0;     // tells pictures apart for as long as the program runs
};

class SharedPicture : public Gdiplus::Bitmap {
public:
    // The pixels of a decoded bitmap as 32-bit ARGB; null for an empty picture or one that is not
    // a bitmap (a metafile), when its pixels cannot be read, or when they do not fit beside the
    // pictures alive (refused is then set).
    static std::shared_ptr<const PicturePixels> Unpack(Gdiplus::Image& decoded, BOOL* refused = nullptr);
    // Whether pixels of that many bytes fit beside those of every picture alive now: all together
    // take at most SkinBounds::kMaxPictureBytes.
    static BOOL Fits(long long bytes);
    // TRUE for the first refusal since the pictures alive last fell to half their bound: each time
    // the bound fills up is told once.
    static BOOL FirstRefusal();
    // A new image of the caller's own over the pixels; null when GDI+ refuses it.
    static Gdiplus::Image* ViewOf(const std::shared_ptr<const PicturePixels>& pixels);
    // How many views ViewOf has made in this process.
    static long ViewsMade();
    // The shared pixels an image shows; null for an image of any other kind.
    static std::shared_ptr<const PicturePixels> PixelsOf(const Gdiplus::Image* image);

private:
    explicit SharedPicture(const std::shared_ptr<const PicturePixels>& pixels);

    std::shared_ptr<const PicturePixels> pixels_;  // kept alive while the view lives
};

// Frame geometry of skin image strips and the faded drawing of a frame.
#include "control/ImageStrip.h"

#include "core/SharedPicture.h"

namespace ControlLooks {

// Returns low for anything below it and high for anything above it, so Clamp(300, 1, 256) gives
// 256; with low above high, values under low give low.
int Clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

// Frames lie along x only, each as tall as the whole strip: frame 3 of 30 × 20 frames is (90, 0,
// 120, 20).
CRect FrameRect(CSize frameSize, int index) {
    int x = index * frameSize.cx;
    return CRect(x, 0, x + frameSize.cx, frameSize.cy);
}

CSize FrameSize(int imageWidth, int imageHeight, int count) {
    if (count < 1 || imageWidth <= 0 || imageHeight <= 0) {
        return CSize(0, 0);
    }
    // Integer division drops the remainder, so a 121-pixel strip of 4 frames gives 30-pixel frames
    // and its last column is never cut.
    return CSize(imageWidth / count, imageHeight);
}

namespace {

// A null pointer gives the empty key, which callers take as "no shared look".
CString KeyOf(const std::shared_ptr<const PicturePixels>& pixels) {
    CString key;
    if (pixels != nullptr) {
        key.Format(L"picture|%u", pixels->serial);
    }
    return key;
}

}  // namespace

CString PictureKey(const Gdiplus::Image* image) {
    return KeyOf(SharedPicture::PixelsOf(image));
}

CString PictureKey(const ControlPicture& picture) {
    return KeyOf(picture.Pixels());
}

void DrawImageFaded(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dest,
                    const CRect& source, float opacity) {
    if (image == nullptr || opacity <= 0.0f) {
        return;
    }
    // Only the alpha term is scaled, so each pixel keeps its colour and its alpha is multiplied by
    // opacity; at 0.5 an opaque pixel draws at half strength.
    Gdiplus::ColorMatrix matrix = {{
        {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, opacity, 0}, {0, 0, 0, 0, 1},
    }};
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix);
    // Mirrored tiling makes a stretched frame's edge pixels sample the frame's own edge rather
    // than fade toward transparency past the source rectangle.
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    graphics.DrawImage(image, Gdiplus::Rect(dest.left, dest.top, dest.Width(), dest.Height()),
                       source.left, source.top, source.Width(), source.Height(), Gdiplus::UnitPixel,
                       &attributes);
}

}  // namespace ControlLooks

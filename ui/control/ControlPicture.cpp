// A control's strip picture, its GDI+ image made when first needed.
#include "control/ControlPicture.h"

// Deletes the owned image, which may be a view Get made over earlier pixels. It then drops the
// shared pixels and takes ownership of the new image.
void ControlPicture::Reset(Gdiplus::Image* image) {
    delete image_;
    image_ = image;
    pixels_ = nullptr;
}

void ControlPicture::Reset(const std::shared_ptr<const PicturePixels>& pixels) {
    // Deletes any view over the old pixels before the new ones are held.
    Reset();
    pixels_ = pixels;
}

int ControlPicture::Width() const {
    if (pixels_ != nullptr) {
        return pixels_->width;
    }
    return image_ != nullptr ? int(image_->GetWidth()) : 0;
}

int ControlPicture::Height() const {
    if (pixels_ != nullptr) {
        return pixels_->height;
    }
    return image_ != nullptr ? int(image_->GetHeight()) : 0;
}

std::shared_ptr<const PicturePixels> ControlPicture::Pixels() const {
    // When there is an image but no pixels, SharedPicture tells whether that image views shared
    // pixels.
    return pixels_ != nullptr ? pixels_ : SharedPicture::PixelsOf(image_);
}

Gdiplus::Image* ControlPicture::Get() const {
    if (image_ == nullptr && pixels_ != nullptr) {
        // If the view cannot be made, this returns null and tries again on the next call.
        image_ = SharedPicture::ViewOf(pixels_);
    }
    return image_;
}

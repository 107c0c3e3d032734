// An edit box's side pictures: loading, cutting into frames and drawing one frame.
#include "compound/EditImage.h"

#include "core/SkinImage.h"

namespace {

const int kStateFrames = 4;
// Below this many frames' width per height a strip is cut into squares.
const int kSquareStripLimit = 3;

}  // namespace

BOOL EditImage::Load(const CString& reference, BOOL useColourManagement) {
    if (reference.IsEmpty()) {
        return FALSE;
    }
    return Take(LoadSkinImage(reference, useColourManagement));
}

// A picture that failed to decode can still exist with a size of 0: it counts as no picture, so
// that cutting it never divides by its height.
BOOL EditImage::Take(Gdiplus::Image* image) {
    if (image == nullptr || image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 ||
        image->GetHeight() == 0) {
        delete image;
        return FALSE;
    }
    delete image_;
    image_ = image;
    int width = int(image_->GetWidth());
    int height = int(image_->GetHeight());
    stateFrames_ = width / height >= kSquareStripLimit;
    if (stateFrames_) {
        frameWidth_ = width / kStateFrames;
        frameHeight_ = height;
        frameCount_ = kStateFrames;
    } else {
        frameWidth_ = height;
        frameHeight_ = height;
        frameCount_ = width / height;
    }
    return TRUE;
}

void EditImage::Draw(Gdiplus::Graphics& graphics, int x, int y, int state) const {
    if (image_ == nullptr) {
        return;
    }
    int frame = state >= 0 && state < frameCount_ ? state : 0;
    graphics.DrawImage(image_, Gdiplus::Rect(x, y, frameWidth_, frameHeight_), frame * frameWidth_, 0,
                       frameWidth_, frameHeight_, Gdiplus::UnitPixel);
}

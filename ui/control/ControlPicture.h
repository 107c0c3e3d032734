// A control's strip picture: the shared pixels of a skin picture, whose GDI+ image (a view over
// the pixels) is made the first time the control draws or measures with it, or an image of the
// control's own. Building a dialog thus makes no GDI+ image for its pictures; a control whose look
// is drawn once for many (PreparedLooks) tells it by the pixels and never needs one. Used on the
// control's thread only, like the control.
#pragma once

#include "platform/Platform.h"

#include <gdiplus.h>

#include <cstddef>
#include <memory>

#include "core/SharedPicture.h"

class ControlPicture {
public:
    ControlPicture() = default;
    ~ControlPicture() { Reset(); }
    ControlPicture(const ControlPicture&) = delete;
    ControlPicture& operator=(const ControlPicture&) = delete;

    // Takes an image of the control's own (or none), dropping what was there.
    void Reset(Gdiplus::Image* image = nullptr);
    // Shows shared pixels; the image over them is made when first asked for.
    void Reset(const std::shared_ptr<const PicturePixels>& pixels);

    bool IsEmpty() const { return pixels_ == nullptr && image_ == nullptr; }
    int Width() const;
    int Height() const;
    // The shared pixels shown (also those under an image taken that is a view of them); null for
    // any other image.
    std::shared_ptr<const PicturePixels> Pixels() const;

    // The image, made over the shared pixels on the first call; null when there is none or GDI+
    // refuses to make it.
    Gdiplus::Image* Get() const;
    operator Gdiplus::Image*() const { return Get(); }
    Gdiplus::Image* operator->() const { return Get(); }

    // Asking whether there is a picture makes no image.
    friend bool operator==(const ControlPicture& picture, std::nullptr_t) { return picture.IsEmpty(); }
    friend bool operator!=(const ControlPicture& picture, std::nullptr_t) { return !picture.IsEmpty(); }

private:
    std::shared_ptr<const PicturePixels> pixels_;
    mutable Gdiplus::Image* image_ = nullptr;  // owned
};

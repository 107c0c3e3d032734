// Skin image strips: equal frames side by side, the limits on frame and step counts read from a
// skin, and drawing part of a strip at an opacity for cross-fades.
#pragma once

#include "platform/Platform.h"

#include <windows.h>
#include <gdiplus.h>

#include "control/ControlPicture.h"

namespace ControlLooks {

// Limits for counts read from a skin.
enum {
    kMaxFadeSteps = 64,          // "maxindex" of a button
    kMaxStripFrames = 256,       // frames of an animated image
};

// value limited to low .. high.
int Clamp(int value, int low, int high);

// Frame k of a strip of frames of frameSize side by side: (k × width, 0, width, height).
CRect FrameRect(CSize frameSize, int index);
// The size of one frame of an image width × height cut into count frames; an empty size for a
// count below 1.
CSize FrameSize(int imageWidth, int imageHeight, int count);

// What tells a picture shared through the skin cache from every other ("picture|<serial>"), for
// the keys of looks drawn once from it; empty for a picture of any other kind.
CString PictureKey(const Gdiplus::Image* image);
// The same for a control's picture, without making its image.
CString PictureKey(const ControlPicture& picture);

// An image at opacity 0 .. 1 stretched into dest from the source rectangle.
void DrawImageFaded(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dest,
                    const CRect& source, float opacity);

}  // namespace ControlLooks

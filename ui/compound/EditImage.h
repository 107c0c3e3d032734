// A picture beside an edit box's text (its left image or its small image at the right end): a strip
// cut into frames by its shape, one frame drawn at its natural size for the box's image state.
#pragma once

#include "platform/Platform.h"

#include <gdiplus.h>

class EditImage {
public:
    EditImage() = default;
    ~EditImage() { delete image_; }
    EditImage(const EditImage&) = delete;
    EditImage& operator=(const EditImage&) = delete;

    // Loads the picture a skin reference names and cuts it: a strip less than three frames wide
    // (width / height, integer division) is cut into squares of its height; any other is four
    // state frames side by side. FALSE, with the picture before kept, when the reference names
    // nothing or the picture does not decode to a non-empty size.
    BOOL Load(const CString& reference, BOOL useColourManagement);
    // Takes a picture of the caller's (null or unusable: FALSE, and the picture is deleted).
    BOOL Take(Gdiplus::Image* image);

    // Draws the frame of the state at (x, y): frame 0 when the strip has no such frame.
    void Draw(Gdiplus::Graphics& graphics, int x, int y, int state) const;

    BOOL IsLoaded() const { return image_ != nullptr; }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    int FrameCount() const { return frameCount_; }
    // The strip holds four state frames (normal, hover, pressed, disabled).
    BOOL HasStateFrames() const { return stateFrames_; }

private:
    Gdiplus::Image* image_ = nullptr;   // owned
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int frameCount_ = 0;
    BOOL stateFrames_ = FALSE;
};

// The looks a text box shows under the mouse and the focus, shared by the edit box and the rich
// edit: the image state (the frame of both side pictures), the edit state (the frame of the box's
// strip), the "active" flag that a button small image toggles, and which part of the box a press
// or a release reports. The box itself repaints and sends the report.
#pragma once

#include "platform/Platform.h"

class EditStates {
public:
    enum State { NORMAL = 0, HOVER = 1, ACTIVE = 2, DISABLED = 3 };
    // The part a press or release was on (wParam of message 6); none: no message.
    enum Part { PART_NONE = 0, PART_SMALL_IMAGE = 1, PART_TEXT = 2 };
    // lParam of message 6.
    enum Phase { PHASE_PRESSED = 1, PHASE_RELEASED = 2 };

    // Where the pointer is, in the box's terms.
    struct Spot {
        BOOL inside;          // inside the box's rectangle
        BOOL onImage;         // on the small image
        BOOL imageIsButton;   // the small image is a strip of four state frames
    };

    void Move(const Spot& spot);
    // A press on a button small image toggles "active"; one on the text area ends it.
    Part Press(const Spot& spot);
    Part Release(const Spot& spot);
    void Focus(BOOL focus);
    // Disabled: the disabled look; enabled again: the focused look while active, else normal.
    void Disable(BOOL disable);
    // Whether moving onto (or off) the small image would change its look.
    BOOL HoverChanged(BOOL onImage) const;
    // Both states at once; TRUE when either changed.
    BOOL Set(int image, int edit);
    // Whether the two show different looks.
    BOOL LooksDiffer(const EditStates& other) const {
        return image_ != other.image_ || edit_ != other.edit_;
    }

    int Image() const { return image_; }
    int Edit() const { return edit_; }
    BOOL Active() const { return active_; }

private:
    int image_ = NORMAL;
    int edit_ = NORMAL;
    BOOL active_ = FALSE;        // the box has the focus, or its button image is down
    BOOL imagePressed_ = FALSE;  // a press on the button image, until the next release
};

// The text boxes' looks under the mouse and the focus.
#include "compound/EditStates.h"

BOOL EditStates::Set(int image, int edit) {
    BOOL changed = image != image_ || edit != edit_;
    image_ = image;
    edit_ = edit;
    return changed;
}

// A pressed (or active) image keeps its look while the pointer moves.
void EditStates::Move(const Spot& spot) {
    if (spot.inside) {
        edit_ = HOVER;
        if (image_ != ACTIVE) {
            image_ = spot.onImage ? HOVER : NORMAL;
        }
    } else if (image_ != ACTIVE) {
        Set(NORMAL, NORMAL);
    }
}

// A small image without state frames is no button: a press on it changes and reports nothing.
EditStates::Part EditStates::Press(const Spot& spot) {
    if (!spot.inside) {
        Set(NORMAL, NORMAL);
        return PART_NONE;
    }
    if (spot.onImage) {
        if (!spot.imageIsButton) {
            return PART_NONE;
        }
        active_ = !active_;
        imagePressed_ = TRUE;
        image_ = active_ ? ACTIVE : HOVER;
        return PART_SMALL_IMAGE;
    }
    if (active_) {
        active_ = FALSE;
        image_ = HOVER;
    }
    return PART_TEXT;
}

EditStates::Part EditStates::Release(const Spot& spot) {
    imagePressed_ = FALSE;
    if (!spot.inside) {
        if (!active_) {
            Set(NORMAL, NORMAL);
        }
        return PART_NONE;
    }
    edit_ = HOVER;
    if (spot.onImage) {
        if (!spot.imageIsButton) {
            return PART_NONE;
        }
        image_ = active_ ? ACTIVE : HOVER;
        return PART_SMALL_IMAGE;
    }
    image_ = active_ ? ACTIVE : NORMAL;
    return PART_TEXT;
}

void EditStates::Focus(BOOL focus) {
    active_ = focus ? TRUE : FALSE;
    int state = focus ? ACTIVE : NORMAL;
    Set(state, state);
}

void EditStates::Disable(BOOL disable) {
    int state = disable ? DISABLED : (active_ ? ACTIVE : NORMAL);
    Set(state, state);
}

BOOL EditStates::HoverChanged(BOOL onImage) const {
    if (image_ == ACTIVE) {
        return FALSE;
    }
    return onImage != (image_ != NORMAL);
}

// The boot-time score's figures: where the digit pictures and unit texts stand for a boot of
// so many minutes and seconds, how strongly the green and yellow bands show, and the text that
// ranks the boot against other computers.
#pragma once

#include "platform/Platform.h"

class BootScore {
public:
    // The six controls, in the order of BootScore::Layout's places.
    enum { MINUTE_HIGH, MINUTE_LOW, MINUTE_TEXT, SECOND_HIGH, SECOND_LOW, SECOND_TEXT, PLACES };
    static const LPCWSTR kControlNames[PLACES];

    // One place: hidden (null), the skin's own position (empty) or a "left,top" position.
    struct Layout {
        LPCWSTR pos[PLACES];
    };
    // For minutes 0..59 and seconds 0..59.
    static const Layout& LayoutFor(int minutes, int seconds);

    // The digit shown at a place (minutes / 10, minutes % 10, seconds / 10, seconds % 10); the
    // unit texts have none (-1).
    static int DigitAt(int place, int minutes, int seconds);

    // The share of computers beaten, as printed; never below 0.1.
    static float Share(int totalSeconds);
    static CString TipText(int minutes, int seconds);
};

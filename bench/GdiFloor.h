// The floor of a dialog's first paint: a bare window of this program that makes what the
// toolkit's dialog of the same controls is obliged to make when it first paints, and nothing
// more, with plain GDI: one window; one paint cache per control (a memory DC and a bitmap at the
// control's size, a button's looks side by side, kept while the window lives); the pictures and
// the font made once and a button's looks drawn once for all buttons; the window's pixels copied
// into every cell of a cache (the cells made so far copied onto the next), the look drawn over
// them (an opaque picture copied, the button's looks blended: their fade cells let the window
// show through), each text measured once; one copy of each control into the window's buffer and
// one copy of the buffer to the screen.
#pragma once

#include "DialogCalls.h"

#include <string>
#include <vector>

namespace bench {

struct FloorRun {
    double makeMs = 0;        // the window made hidden, the pictures decoded and the font made
    double firstPaintMs = 0;  // shown and painted the first time
};

class GdiFloor {
public:
    // Reads the pictures of the skin written into folder (ending with a backslash).
    explicit GdiFloor(const std::wstring& folder);
    ~GdiFloor();
    GdiFloor(const GdiFloor&) = delete;
    GdiFloor& operator=(const GdiFloor&) = delete;

    // The controls of those indexes of the skin's dialogs (BenchControlAt).
    FloorRun Run(const std::vector<int>& indexes);
    // What painting them the first time asked of the system.
    CallCounts CountPaint(const std::vector<int>& indexes);

private:
    std::wstring root_;
    unsigned long long gdiplus_ = 0;
};

}  // namespace bench

// GDI+'s line breaking as this system's GDI+ does it, for its string drawing and for its text
// paths alike: on a DC that has the font selected, as many characters as fit the width, a line
// ended early at a line feed, or else taken back to its last blank (a word longer than the line
// is cut where it stops fitting); blanks after the cut are skipped and blanks before it are not
// part of the line.
#pragma once

#include "platform/Platform.h"

#include <vector>

struct TextLine {
    int first = 0;         // the line's first character in the text
    int count = 0;         // its characters, the blanks before a cut left out
    int top = 0;           // below the text's top, in the DC's units
    int width = 0;         // its width in the DC's units
    int height = 0;        // the DC's line height
    bool wrapped = false;  // ended because the rest did not fit, not at a line feed or the end
};

// Breaks text (length characters, no tab or other control character but the line feed) at
// width; lines stop once their heights pass height. FALSE when the DC cannot measure, or a
// wrapped line is nothing but blanks (a case GDI+ does not handle soundly).
BOOL BreakTextLines(HDC dc, LPCWSTR text, int length, int width, int height, std::vector<TextLine>& lines);

// The height of a text's outline as GDI+ adds the text to a path wrapped at a width (what
// GetTextExtentWrapped reads), worked out without the path: the lines broken as GDI+ breaks them
// on the font at its em height, each glyph's outline points taken once from that font, and the
// lines stacked and scaled back as GDI+ places them. A height within rounding of a whole pixel is
// not told unless every step of the sum is exact: GDI+ sums in single precision, and the two
// sides of a whole number read differently.
// One thread at a time.
#pragma once

#include "platform/Platform.h"

#include <gdiplus.h>

#include <unordered_map>

class TextOutline {
public:
    explicit TextOutline(const Gdiplus::Font& font);
    ~TextOutline();
    TextOutline(const TextOutline&) = delete;
    TextOutline& operator=(const TextOutline&) = delete;

    // The outline's height (0 for a text without ink) of text wrapped at width; FALSE when it is
    // not sure to be what GDI+ gives: a character GDI+ leaves out, a width or a height within
    // rounding of a whole pixel, a font that cannot be made.
    BOOL Height(const CString& text, int width, double& height);

private:
    // The highest and lowest of a glyph's outline points, in the em font's units, y upwards.
    struct Span {
        bool known = false;  // the outline could be read
        bool inked = false;  // it has points
        double top = 0;
        double bottom = 0;
    };

    // A point's y in pixels below the text's top, and whether single precision sums it exactly.
    struct Point {
        double y = 0;
        bool exact = false;
    };

    const Span& SpanOf(WCHAR c);
    Point At(int lineTop, double rise) const;
    // The em font's layout width of a layout width in pixels; FALSE when single precision might
    // round it to another whole number.
    BOOL EmWidth(int width, int& emWidth) const;

    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ replaced_ = nullptr;
    double size_ = 0;   // the font's em size in pixels
    int em_ = 0;        // the family's em height: the size GDI+ lays a path's text out at
    int ascent_ = 0;    // the em font's ascent
    std::unordered_map<WCHAR, Span> spans_;
};

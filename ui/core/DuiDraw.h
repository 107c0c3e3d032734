// Painting helpers every control and window uses: an image stretched in nine parts, alpha fades
// from one DC onto another, 32-bit DIB sections, the average colour of a bitmap and the place of
// an aligned item. Fades go through AlphaBlend with a constant alpha.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "platform/Geometry.h"

// Horizontal alignment codes: 1 centre, 2 right, anything else left.
// Vertical alignment codes: 4 centre, 8 bottom, anything else top.
enum DuiAlign {
    kAlignCenter = 1,
    kAlignRight = 2,
    kAlignVCenter = 4,
    kAlignBottom = 8,
};

// Draws the source rectangle (x, y, width, height) of the image into dest: corners of corner x
// corner pixels as they are, edges and centre stretched. The graphics keeps the last failing status.
void DrawNinePatch(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dest,
                   int x, int y, int width, int height, int corner);
// The same with a border size of its own on each side.
void DrawNinePatchEx(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dest,
                     int x, int y, int width, int height, int left, int top, int right, int bottom);

// Blends the source, from sourcePoint on, onto rect of dest row by row (vertical) or column by
// column (horizontal), from (100 - first) % opacity at the top or left to (100 - last) % at the
// bottom or right. Returns the alpha of the last row or column, 255 when there is none.
int DrawVerticalTransition(HDC dest, HDC source, const CRect& rect, CPoint sourcePoint,
                           int firstTransparency, int lastTransparency);
int DrawHorizontalTransition(HDC dest, HDC source, const CRect& rect, CPoint sourcePoint,
                             int firstTransparency, int lastTransparency);
// Blends the size x size square whose top-left corner is (x - dx - size, y - dy - size) from source
// onto dest at the same coordinates, opaque at that corner and fading with the distance from it
// to transparent at distance size and beyond.
void DrawCornerTransition(HDC dest, HDC source, int dx, int dy, int x, int y, int size);

// Fades a glass frame of rect onto dc: the upper or the lower half ramps from transparency first
// to last; the border is darkened and the corners rounded off.
void DrawGlassFrame(HDC dc, const CRect& rect, BOOL upperHalf, int firstTransparency, int lastTransparency);

// A 32-bit, bottom-up DIB section of the rectangle's size; the caller deletes it.
HBITMAP CreateDibSection32(const CRect& rect);

// The average of the bitmap's size.cx x size.cy pixels as a COLORREF. FALSE when the size is
// empty or the pixels cannot be read.
BOOL GetAverageColor(HDC dc, HBITMAP bitmap, CSize size, COLORREF& color);

// Offset of an item of itemWidth x itemHeight inside width x height for the alignment codes
// (halving toward zero; a negative room stays negative).
CPoint CalcAlignOffset(int width, int height, int itemWidth, int itemHeight, int horizontal, int vertical);
// Position of such an item inside rect.
CPoint CalcAlignPosition(const CRect& rect, int itemWidth, int itemHeight, int horizontal, int vertical);

// The arithmetic of drawn rows of equal height that lists, grids and trees share: which rows a
// scrolled view shows, where a row and its pictures stand, which row a content y falls on and
// the scroll-bar position that brings a row into view. Content y runs from the top of the first
// row; every function is pure and safe for any input (no division by a row height below 1).
#pragma once

#include "platform/Platform.h"

namespace RowGeometry {

// The rows a view shows and the band of the paint cache that holds them.
struct VisibleRows {
    int offset = 0;       // pixels of content scrolled out at the top
    int first = 0;        // first row in view
    int last = 0;         // last row in view (0 without rows)
    int bandOffset = 0;   // pixels of the first row scrolled out at the top
    bool reset = false;   // the offset came out negative: the bar's position goes back to 0
};

// A row height the rows can be drawn with.
inline bool IsValidRowHeight(int rowHeight) {
    return rowHeight >= 1;
}

// count × rowHeight, limited to the int range (a scroll range).
int ContentHeight(int count, int rowHeight);

// The offset and rows for a bar at position within range: (count × h − view) × position / range
// truncated (0 for a range below 1; a negative result becomes 0 and asks for a reset), the first
// row offset / h, the last (offset + view) / h limited to count − 1 and then to at least 0.
VisibleRows RowsInView(int count, int rowHeight, int view, int position, int range);

// The band's height: the visible rows, and at least the view below the band offset, so that a
// band of few rows still covers the whole view.
int BandHeight(const VisibleRows& rows, int rowHeight, int view);

// Row index's rectangle (0, index × h, width, (index + 1) × h).
CRect RowRect(int index, int rowHeight, int width);

// The row at a content y, -1 above the first or below the last row.
int RowAt(int contentY, int rowHeight, int count);

// How far below a row's top a picture of that height stands: 3, or centred (h − p) / 2 + 1 when
// the row is lower than twice the picture or the control centres vertically.
int PictureTop(int rowHeight, int pictureHeight, bool middle);

// The bar position that scrolls a row into view, -1 when it already is (first ≤ index ≤ last):
// above the view index × h, below max(0, (index + 2 − view / h) × h).
int PositionToShow(int index, int first, int last, int view, int rowHeight);

// The same with the view's whole rows from the first as the rows in view (first ≤ index <
// first + view / h), so that a row cut by the view's bottom, or just below it, is scrolled to.
int PositionToShowInPage(int index, int first, int view, int rowHeight);

}  // namespace RowGeometry

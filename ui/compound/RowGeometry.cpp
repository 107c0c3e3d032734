// The arithmetic of rows of equal height.
#include "compound/RowGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace RowGeometry {

namespace {

// Computes scroll offsets, the rows in view, row rectangles and the scroll positions that bring a
// row into view, for rows of one height. Products are widened to long long and clamped back to int
// through ToInt, so large counts saturate rather than wrap. RowsInView derives the offset from a
// bar position, and BandHeight sizes the paint band from its result. RowAt inverts a content y,
// and the two PositionToShow functions share PositionFor. Every function here that divides by a
// row height first checks that it is at least 1.
int ToInt(long long value) {
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}

}  // namespace

int ContentHeight(int count, int rowHeight) {
    return ToInt((long long)std::max(count, 0) * std::max(rowHeight, 0));
}

VisibleRows RowsInView(int count, int rowHeight, int view, int position, int range) {
    VisibleRows rows;
    if (!IsValidRowHeight(rowHeight)) {
        return rows;
    }
    if (range > 0) {
        double content = double(count) * rowHeight;
        // Example: 100 rows of 20 over a 300-pixel view give content 2000; position 50 of range
        // 100 yields (2000 − 300) × 50 / 100 = 850.
        double offset = std::trunc((content - view) * position / range);
        rows.offset = offset > INT_MAX ? INT_MAX : offset < INT_MIN ? INT_MIN : int(offset);
    }
    // A view taller than the content gives a negative offset, which is pinned to 0 with reset set
    // so the caller moves the bar back.
    if (rows.offset < 0) {
        rows.offset = 0;
        rows.reset = true;
    }
    // Continuing the example, offset 850 and height 20 give first 42, last 1150 / 20 = 57, and
    // band offset 850 − 840 = 10.
    rows.first = rows.offset / rowHeight;
    rows.last = ToInt(((long long)rows.offset + view) / rowHeight);
    if (rows.last >= count) {
        rows.last = count - 1;
    }
    rows.last = std::max(rows.last, 0);
    rows.bandOffset = std::max(0, rows.offset - rows.first * rowHeight);
    return rows;
}

int BandHeight(const VisibleRows& rows, int rowHeight, int view) {
    long long band = (long long)(rows.last - rows.first + 1) * std::max(rowHeight, 0);
    return ToInt(std::max(band, (long long)rows.bandOffset + std::max(view, 0)));
}

CRect RowRect(int index, int rowHeight, int width) {
    return CRect(0, ToInt((long long)index * rowHeight), width, ToInt((long long)(index + 1) * rowHeight));
}

int RowAt(int contentY, int rowHeight, int count) {
    if (!IsValidRowHeight(rowHeight) || contentY < 0) {
        return -1;
    }
    // Content y 0 to h − 1 is row 0; a y past the last row answers -1 through the count test.
    int index = contentY / rowHeight;
    return index < count ? index : -1;
}

int PictureTop(int rowHeight, int pictureHeight, bool middle) {
    if (rowHeight < 2 * pictureHeight || middle) {
        return (rowHeight - pictureHeight) / 2 + 1;
    }
    return 3;
}

namespace {

// The position for a row outside the rows in view that start at first.
int PositionFor(int index, int first, int view, int rowHeight) {
    if (index < first) {
        return ToInt((long long)index * rowHeight);
    }
    // Below the view, for example index 60 with a 300-pixel view and height 20, gives (60 + 2 −
    // 15) × 20 = 940, floored at 0 for small indexes.
    return ToInt(std::max(0LL, ((long long)index + 2 - view / rowHeight) * rowHeight));
}

}  // namespace

int PositionToShow(int index, int first, int last, int view, int rowHeight) {
    if (!IsValidRowHeight(rowHeight) || (first <= index && index <= last)) {
        return -1;
    }
    return PositionFor(index, first, view, rowHeight);
}

int PositionToShowInPage(int index, int first, int view, int rowHeight) {
    if (!IsValidRowHeight(rowHeight) ||
        (first <= index && (long long)index < (long long)first + view / rowHeight)) {
        return -1;
    }
    return PositionFor(index, first, view, rowHeight);
}

}  // namespace RowGeometry

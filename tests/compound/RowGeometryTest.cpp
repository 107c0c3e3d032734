// The rows' arithmetic by tables: which rows a scrolled view shows and how high the band that
// holds them is, where a content y falls, where pictures stand, and the bar position that scrolls
// a row into view (by the rows in view, or by the view's whole rows).
#include "compound/RowGeometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace RowGeometry;

TEST(RowGeometry, RowsInViewFollowTheBarAndStayInsideTheRows) {
    struct Case {
        const char* what;
        // count rows of height h in a view that many pixels high; position and range are the
        // bar's, and a range of 0 expects the view to stay at the top.
        int count, h, view, position, range;
        // The expected offset scales position by (count × h − view) / range, truncated: 2510 ×
        // 4800 / 5000 gives 2409, so row 48 (2409 / 50) is cut 9 pixels down (bandOffset), and the
        // last row is (2409 + 200) / 50 = 52.
        int offset, first, last, bandOffset;
        // Only the table's two rows of 50 under a bar at 120 expect a reset; a row height of 0
        // keeps its bar at 10 without one.
        bool reset;
    } cases[] = {
        {"no bar range shows from the top", 100, 50, 200, 0, 0, 0, 0, 4, 0, false},
        {"at the top", 100, 50, 200, 0, 5000, 0, 0, 4, 0, false},
        {"at the end the last row ends the view", 100, 50, 200, 5000, 5000, 4800, 96, 99, 0, false},
        {"half way, a row cut at the top", 100, 50, 200, 2510, 5000, 2409, 48, 52, 9, false},
        {"rows shorter than the view", 3, 50, 400, 0, 150, 0, 0, 2, 0, false},
        {"rows removed under a scrolled bar", 2, 50, 400, 120, 5000, 0, 0, 1, 0, true},
        {"no rows", 0, 50, 400, 0, 0, 0, 0, 0, 0, false},
        {"a row height of 0 divides nothing", 10, 0, 400, 10, 100, 0, 0, 0, 0, false},
        {"100,000 rows at the end", 100000, 50, 360, 5000000, 5000000, 4999640, 99992, 99999, 40, false},
    };
    for (const Case& c : cases) {
        // At the end, (4800 + 200) / 50 would give row 100, so the expected last row is held at
        // count − 1.
        VisibleRows rows = RowsInView(c.count, c.h, c.view, c.position, c.range);
        EXPECT_EQ(rows.offset, c.offset) << c.what;
        EXPECT_EQ(rows.first, c.first) << c.what;
        EXPECT_EQ(rows.last, c.last) << c.what;
        EXPECT_EQ(rows.bandOffset, c.bandOffset) << c.what;
        EXPECT_EQ(rows.reset, c.reset) << c.what;
    }
}

TEST(RowGeometry, TheBandCoversTheWholeViewBelowItsOffset) {
    struct Case {
        const char* what;
        int first, last, bandOffset, h, view;
        int band;
    } cases[] = {
        {"rows fill the view", 0, 4, 0, 50, 200, 250},
        {"rows cut at the top reach further", 48, 52, 9, 50, 200, 250},
        {"three rows in a taller view", 0, 2, 0, 50, 400, 400},
        {"no rows still whiten the view", 0, 0, 0, 50, 400, 400},
        {"a row cut at the top of a short list", 0, 1, 30, 50, 90, 120},
    };
    for (const Case& c : cases) {
        VisibleRows rows;
        rows.first = c.first;
        rows.last = c.last;
        rows.bandOffset = c.bandOffset;
        // Expected: the larger of (last − first + 1) × h and bandOffset + view. Rows 0 to 1 of 50
        // give 100, but an offset of 30 in a 90 view needs 120. With no rows, first and last are
        // both 0, yet the band is the whole 400.
        int band = BandHeight(rows, c.h, c.view);
        EXPECT_EQ(band, c.band) << c.what;
        EXPECT_GE(band, c.bandOffset + c.view) << c.what << ": the copy never reads past the band";
    }
}

TEST(RowGeometry, ARowIsFoundFromItsContentYAlone) {
    struct Case {
        int y, h, count, row;
    } cases[] = {
        {0, 50, 10, 0},   {49, 50, 10, 0},  {50, 50, 10, 1}, {499, 50, 10, 9},
        {500, 50, 10, -1}, {-1, 50, 10, -1}, {10, 0, 10, -1}, {10, -5, 10, -1},
        {4999999, 50, 100000, 99999},
    };
    for (const Case& c : cases) {
        // -1 is expected for y below 0, for y at or past count × h (500 for ten rows of 50), and
        // for h of 0 or less.
        EXPECT_EQ(RowAt(c.y, c.h, c.count), c.row) << "y " << c.y << ", h " << c.h;
    }
    EXPECT_EQ(RowRect(3, 50, 200), CRect(0, 150, 200, 200));
    EXPECT_EQ(ContentHeight(100000, 50), 5000000);
    // 100,000,000 × 50 is past INT_MAX.
    EXPECT_EQ(ContentHeight(100000000, 50), INT_MAX) << "limited, not wrapped";
}

TEST(RowGeometry, PicturesStandThreeBelowTheRowTopOrCentred) {
    struct Case {
        int h, picture;
        bool middle;
        int top;
    } cases[] = {
        {50, 16, false, 3}, {50, 16, true, 18}, {30, 16, false, 8}, {32, 16, false, 3}, {50, 60, false, -4},
    };
    for (const Case& c : cases) {
        // The expected tops match (h − picture) / 2 + 1 for the centred case, the 30-high row and
        // the picture taller than its row: 18, 8 and −4; the 32-high row keeps 3.
        EXPECT_EQ(PictureTop(c.h, c.picture, c.middle), c.top) << c.h << " " << c.picture << " " << c.middle;
    }
}

TEST(RowGeometry, ScrollingARowIntoViewSetsTheBarOnlyWhenItIsOutOfView) {
    struct Case {
        const char* what;
        int index, first, last, view, h;
        int position;
    } cases[] = {
        {"in view", 5, 3, 8, 250, 50, -1},
        {"first in view", 3, 3, 8, 250, 50, -1},
        {"above", 1, 3, 8, 250, 50, 50},
        {"below", 20, 3, 8, 250, 50, (20 + 2 - 5) * 50},
        {"just below the top rows", 2, 0, 1, 250, 50, 0},
        {"row height 0", 20, 3, 8, 250, 0, -1},
    };
    for (const Case& c : cases) {
        // -1 leaves the bar alone. Above, the position is the row's top (1 × 50). Below, it is
        // (index + 2 − view / h) × h: (20 + 2 − 5) × 50 = 850, while (2 + 2 − 5) × 50 = −150 is
        // held at 0.
        EXPECT_EQ(PositionToShow(c.index, c.first, c.last, c.view, c.h), c.position) << c.what;
    }
}

// The view's whole rows from the first are the rows in view: the row cut by the bottom edge, and
// the one just below it, are scrolled to.
TEST(RowGeometry, ScrollingARowIntoAPageOfWholeRows) {
    struct Case {
        const char* what;
        int index, first, view, h;
        int position;
    } cases[] = {
        {"first in view", 0, 0, 200, 50, -1},
        {"last whole row", 3, 0, 200, 50, -1},
        {"just below the whole rows", 4, 0, 200, 50, (4 + 2 - 4) * 50},
        {"cut by the bottom of a scrolled view", 5, 1, 230, 50, (5 + 2 - 4) * 50},
        {"above", 0, 1, 200, 50, 0},
        {"far below", 30, 0, 200, 50, (30 + 2 - 4) * 50},
        {"row height 0", 4, 0, 200, 0, -1},
    };
    for (const Case& c : cases) {
        // A 230 view holds 230 / 50 = 4 whole rows, rows 1 to 4 from first 1, so row 5 goes to (5
        // + 2 − 4) × 50 = 150.
        EXPECT_EQ(PositionToShowInPage(c.index, c.first, c.view, c.h), c.position) << c.what;
    }
}

}  // namespace

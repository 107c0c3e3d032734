// The arithmetic of the drawn controls, as tables: scroll-bar thumbs and positions (ranges of 0,
// short tracks, products beyond 32 bits), strip frames and cache cells, the progress fill, and
// the bounds that skin values are held to; then a scroll bar's model driven in code.
#include "control/DuiButton.h"
#include "control/DuiProgress.h"
#include "control/DuiScroll.h"
#include "control/ImageStrip.h"
#include "control/LookCells.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ScrollGeometry;

TEST(ScrollGeometry, AutomaticPage) {
    struct Case { int length, range, page; } cases[] = {
        {200, 400, 200}, {300, 10000, 1000}, {300, 3000, 300}, {0, 5, 0}, {200, 0, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AutomaticPage(c.length, c.range), c.page) << c.length << " " << c.range;
    }
}

TEST(ScrollGeometry, ThumbLength) {
    struct Case { int track, arrow, page, range, length; } cases[] = {
        {200, 0, 200, 400, 100},     // proportional, not below 100
        {300, 0, 30, 400, 100},      // 22 is below 100: track - 50, at most 100
        {120, 0, 10, 400, 70},       // a short track gives track - 50
        {1000, 20, 500, 1000, 500},
        {160, 20, 1, 1000, 100},     // at least arrow / 2, then the 100 rule
        {40, 0, 10, 400, 0},         // track below 50: never negative
        {200, 0, 200, 0, 0},         // no range: no division
        {200, 0, 200, -5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThumbLength(c.track, c.arrow, c.page, c.range), c.length)
            << c.track << " " << c.page << "/" << c.range;
    }
}

TEST(ScrollGeometry, ThumbStart) {
    struct Case { int start, end, arrow, length, position, range, first; } cases[] = {
        {0, 200, 0, 100, 0, 400, 0},
        {0, 200, 0, 100, 200, 400, 50},
        {0, 200, 0, 100, 400, 400, 100},    // the end of the range puts the thumb at the end
        {10, 210, 0, 100, -50, 400, 10},    // never before the start
        {0, 240, 20, 100, 0, 400, 20},      // after the arrow
        {0, 240, 20, 100, 5000, 400, 210},  // capped at end - A - A/2
        {0, 200, 0, 0, 7, 0, 0},            // no range
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThumbStart(c.start, c.end, c.arrow, c.length, c.position, c.range), c.first)
            << c.position << "/" << c.range;
    }
}

TEST(ScrollGeometry, PositionAtAndPagePixels) {
    struct Case { int first, start, arrow, track, length, range, position; } cases[] = {
        {100, 0, 0, 200, 100, 400, 400},
        {50, 0, 0, 200, 100, 400, 200},
        {30, 0, 20, 200, 100, 1000, 100},
        {1000, 0, 0, 2000, 1000, 2000000000, 2000000000},   // the product needs 64 bits
        {0, 0, 0, 100, 100, 400, 0},                         // a thumb that cannot move
        {10, 0, 0, 40, 0, 0, 0},                             // no range
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PositionAt(c.first, c.start, c.arrow, c.track, c.length, c.range), c.position)
            << c.first << " " << c.range;
    }
    EXPECT_EQ(PagePixels(200, 200, 400), 100);
    EXPECT_EQ(PagePixels(3000, 1000000000, 2000000000), 1500);
    EXPECT_EQ(PagePixels(200, 200, 0), 0);
}

TEST(ControlLooks, StripFramesCellsAndCacheBounds) {
    using namespace ControlLooks;
    EXPECT_EQ(FrameRect(CSize(20, 10), 2), CRect(40, 0, 60, 10));
    EXPECT_EQ(CellRect(3, 50, 30), CRect(150, 0, 200, 30));
    struct SizeCase { int width, height, count; CSize frame; } sizes[] = {
        {80, 20, 4, CSize(20, 20)}, {81, 20, 4, CSize(20, 20)}, {80, 20, 0, CSize(0, 0)},
        {80, 20, -3, CSize(0, 0)},  {0, 20, 4, CSize(0, 0)},
    };
    for (const SizeCase& c : sizes) {
        EXPECT_EQ(FrameSize(c.width, c.height, c.count), c.frame) << c.width << "/" << c.count;
    }
    struct FitCase { int cells, cx, cy; BOOL fits; } fits[] = {
        {4, 60, 30, TRUE},      {68, 960, 30, TRUE},   {68, 1000, 30, FALSE},
        {1, 0, 10, FALSE},      {1, 10, -1, FALSE},    {0, 10, 10, FALSE},
        {1, 60000, 60000, FALSE}, {-2, 10, 10, FALSE},
    };
    for (const FitCase& c : fits) {
        EXPECT_EQ(CacheSizeFits(c.cells, c.cx, c.cy), c.fits) << c.cells << "x" << c.cx << "x" << c.cy;
    }
}

TEST(ControlLooks, ProgressFill) {
    struct Case { int value, max, cx, width; } cases[] = {
        {50, 100, 200, 100}, {42, 50, 100, 84}, {150, 100, 200, 200}, {0, 100, 200, 0},
        {-5, 100, 200, 0},   {10, 0, 200, 0},   {10, -1, 200, 0},
        {2000000000, 2000000000, 1000, 1000},   // value × cx needs 64 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDuiProgress::FillWidth(c.value, c.max, c.cx), c.width) << c.value << "/" << c.max;
    }
}

TEST(ControlLooks, FadeStepsAreHeldToTheirBounds) {
    struct Case { const wchar_t* value; int steps; } cases[] = {
        {L"10", 10}, {L"0", 0}, {L"-3", 0}, {L"64", 64}, {L"100000", 64},
    };
    for (const Case& c : cases) {
        CDuiButton button(nullptr, nullptr);
        button.SetAttribute(L"maxindex", c.value, TRUE);
        EXPECT_EQ(button.GetFadeSteps(), c.steps) << c.value;
    }
    CImageButton image(nullptr, nullptr);
    EXPECT_EQ(image.GetFadeSteps(), 10);
    EXPECT_TRUE(image.IsClass(L"button"));
    EXPECT_TRUE(image.IsClass(L"imgbtn"));
}

namespace {

// A parent that records what its children report.
class Recorder : public CDuiObject {
public:
    LRESULT OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM) override {
        reports.push_back({id, msg, int(wParam)});
        return 0;
    }
    struct Report { UINT id; UINT msg; int value; };
    std::vector<Report> reports;
};

}  // namespace

TEST(ScrollBarModel, DragArrowsAndEmptyRange) {
    Recorder parent;
    CDuiScrollVertical bar(nullptr, &parent, 77, CRect(0, 0, 10, 200));
    bar.SetRect(CRect(0, 0, 10, 200));
    EXPECT_TRUE(bar.IsActive());
    EXPECT_EQ(bar.GetScrollPage(), 200);
    EXPECT_EQ(bar.GetThumbRect(), CRect(0, 0, 10, 100));

    // Dragging past the end stops there and reports exactly the range.
    EXPECT_TRUE(bar.OnControlLButtonDown(MK_LBUTTON, CPoint(5, 50)));
    EXPECT_EQ(bar.GetThumbState(), int(CDuiScroll::THUMB_DRAGGED));
    bar.OnControlMouseMove(MK_LBUTTON, CPoint(5, 100));
    bar.OnControlMouseMove(MK_LBUTTON, CPoint(5, 400));
    bar.OnControlLButtonUp(0, CPoint(5, 400));
    ASSERT_EQ(parent.reports.size(), 2u);
    EXPECT_EQ(parent.reports[0].msg, 5u);
    EXPECT_EQ(parent.reports[0].value, 200);
    EXPECT_EQ(parent.reports[1].value, 400);
    EXPECT_EQ(bar.GetThumbRect(), CRect(0, 100, 10, 200));

    // The up arrow's click moves the thumb back by one row step and reports it.
    bar.OnMessage(1, 2, 0, 0);
    ASSERT_EQ(parent.reports.size(), 3u);
    EXPECT_EQ(parent.reports[2].value, 360);
    bar.OnMessage(1, 1, 0, 0);
    EXPECT_EQ(parent.reports.size(), 3u) << "a press alone does not scroll";

    // A press on the track moves one page toward the point.
    EXPECT_TRUE(bar.OnControlLButtonDown(MK_LBUTTON, CPoint(5, 10)));
    EXPECT_EQ(parent.reports.back().value, 0);

    // An empty panel's range: inactive, no thumb, nothing moves, nothing divides by zero.
    bar.SetScrollRange(0);
    EXPECT_FALSE(bar.IsActive());
    EXPECT_EQ(bar.GetThumbRect().Height(), 0);
    EXPECT_EQ(bar.MoveThumb(10), 0);
    EXPECT_FALSE(bar.OnControlLButtonDown(MK_LBUTTON, CPoint(5, 10)));
    EXPECT_FALSE(bar.ScrollByRows(1));

    // ScrollByRows is limited to 0 .. range and reports nothing.
    size_t reports = parent.reports.size();
    bar.SetScrollParams(100, 0, 10, 30);
    EXPECT_FALSE(bar.ScrollByRows(-1));
    EXPECT_TRUE(bar.ScrollByRows(5));
    EXPECT_EQ(bar.GetScrollPosition(), 100);
    EXPECT_EQ(parent.reports.size(), reports);

    // A track shorter than 50 pixels gives an empty thumb, not an inverted one; a bar without a
    // track does not move its thumb.
    CDuiScrollHorizontal small(nullptr, &parent, 78, CRect(0, 0, 40, 8));
    small.SetRect(CRect(0, 0, 40, 8));
    small.SetScrollParams(1000, 0, 10, 0);
    EXPECT_EQ(small.GetThumbRect().Width(), 0);
    CDuiScrollHorizontal flat(nullptr, &parent, 79, CRect(0, 0, 0, 8));
    flat.SetRect(CRect(0, 0, 0, 8));
    EXPECT_EQ(flat.MoveThumb(5), 0);
}

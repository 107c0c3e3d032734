// Nine-part drawing, alpha fades, DIB sections, average colours and alignment, checked by pixels.
#include "core/DuiDraw.h"

#include "platform/Dc.h"
#include "DrawTestKit.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A source picture of width x height inside a one-pixel magenta frame, each of its nine parts in
// a colour of its own (the parts cut by the given border sizes).
const COLORREF kPartColors[3][3] = {   // [row][column]
    {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
    {RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255 / 2)},
    {RGB(128, 0, 0), RGB(0, 128, 0), RGB(0, 0, 128)},
};

// The pixel sizes of the left, top, right and bottom parts.
struct Borders { int left, top, right, bottom; };

// Returns 0 in the first band, 2 in the last band and 1 between them. For size 9 with bands of 3:
// 0–2 give 0, 3–5 give 1, 6–8 give 2. A negative position gives 0 and a position of size or more
// gives 2; the first test wins when the bands overlap.
int PartIndex(int at, int size, int first, int last)
{
    return at < first ? 0 : at >= size - last ? 2 : 1;
}

// The caller owns the returned bitmap. Source pixel (x, y) of the parts lies at (x + 1, y + 1), so
// the tests draw from source origin 1,1 with size width x height, leaving the frame out.
Gdiplus::Bitmap* PartsPicture(int width, int height, Borders b)
{
    auto* picture = new Gdiplus::Bitmap(width + 2, height + 2, PixelFormat32bppARGB);
    for (int y = 0; y < height + 2; ++y) {
        for (int x = 0; x < width + 2; ++x) {
            COLORREF c = RGB(255, 0, 255);
            if (x > 0 && y > 0 && x <= width && y <= height)
                c = kPartColors[PartIndex(y - 1, height, b.top, b.bottom)][PartIndex(x - 1, width, b.left, b.right)];
            // The three-channel colour is fully opaque.
            picture->SetPixel(x, y, Gdiplus::Color(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    return picture;
}

class NinePatchTest : public GdiplusTest {
protected:
    // Draws through draw() onto a grey canvas with whole-pixel sampling; checks every pixel.
    template <typename Draw>
    void Check(const CRect& dest, Borders b, Draw draw)
    {
        // The canvas reaches three pixels past the right and bottom of dest, so anything drawn
        // outside dest shows on the grey, a colour no part uses.
        Canvas canvas(dest.right + 3, dest.bottom + 3, RGB(0x80, 0x80, 0x80));
        {
            Gdiplus::Graphics graphics(canvas.Dc());
            // Nearest-neighbour sampling with half-pixel offset copies one source pixel per
            // destination pixel without blending, which makes exact colour checks possible.
            graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
            graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
            // The Graphics object is destroyed at the end of this block, before any pixel is read.
            draw(graphics);
        }
        for (int y = 0; y < dest.bottom + 3; ++y) {
            for (int x = 0; x < dest.right + 3; ++x) {
                if (!dest.PtInRect(CPoint(x, y))) {
                    ASSERT_EQ(0x808080u, canvas.At(x, y)) << "at " << x << "," << y;
                    continue;
                }
                // Pixels on the seam between two parts are left out: stretching whole pixels may
                // round a part's first or last row either way.
                const int column = PartIndex(x - dest.left, dest.Width(), b.left, b.right);
                const int row = PartIndex(y - dest.top, dest.Height(), b.top, b.bottom);
                // A pixel is a seam when a neighbour lies in another part. With dest width 30 and
                // borders of 3, offsets 2 and 3 are both seams, and so are 26 and 27.
                const bool seam = PartIndex(x - 1 - dest.left, dest.Width(), b.left, b.right) != column
                               || PartIndex(x + 1 - dest.left, dest.Width(), b.left, b.right) != column
                               || PartIndex(y - 1 - dest.top, dest.Height(), b.top, b.bottom) != row
                               || PartIndex(y + 1 - dest.top, dest.Height(), b.top, b.bottom) != row;
                if (!seam) {
                    ASSERT_EQ(Rgb(kPartColors[row][column]), canvas.At(x, y)) << "at " << x << "," << y;
                }
            }
        }
    }
};

TEST_F(NinePatchTest, CornersKeepTheirSizeWhileEdgesAndCentreStretch)
{
    // A source of 9 x 9 with 3-pixel corners goes into a 30 x 20 destination, so the edges and
    // centre stretch to 24 across and 14 down. Any sampled pixel of the magenta frame would fail
    // the colour check.
    std::unique_ptr<Gdiplus::Bitmap> picture(PartsPicture(9, 9, {3, 3, 3, 3}));
    const CRect dest(5, 4, 35, 24);
    Check(dest, {3, 3, 3, 3}, [&](Gdiplus::Graphics& g) { DrawNinePatch(g, picture.get(), dest, 1, 1, 9, 9, 3); });
}

TEST_F(NinePatchTest, FourBorderSizes)
{
    // Every side has a different size, so a mix-up between any two of the four shows as wrong
    // colours.
    const Borders b = {2, 3, 4, 2};
    std::unique_ptr<Gdiplus::Bitmap> picture(PartsPicture(10, 12, b));
    const CRect dest(2, 3, 31, 40);
    Check(dest, b, [&](Gdiplus::Graphics& g) {
        DrawNinePatchEx(g, picture.get(), dest, 1, 1, 10, 12, b.left, b.top, b.right, b.bottom);
    });
}

TEST_F(NinePatchTest, ASolidStripStaysSolidAtAnySize)
{
    Gdiplus::Bitmap strip(6, 6, PixelFormat32bppARGB);
    // The whole source is one colour, so any cut between the parts would show as another colour.
    Gdiplus::Graphics(&strip).Clear(Gdiplus::Color(255, 0x30, 0x60, 0x90));
    const CRect dest(1, 1, 41, 13);
    Canvas canvas(44, 16, RGB(0, 0, 0));
    {
        Gdiplus::Graphics graphics(canvas.Dc());
        DrawNinePatch(graphics, &strip, dest, 0, 0, 6, 6, 2);
    }
    // The outermost ring of dest is left out because this drawing uses the default sampling modes,
    // which may blend at the edges.
    for (int y = dest.top + 1; y < dest.bottom - 1; ++y)
        for (int x = dest.left + 1; x < dest.right - 1; ++x)
            ASSERT_EQ(0x306090u, canvas.At(x, y)) << "at " << x << "," << y;
    // Pixels beyond dest on both diagonals stay black.
    EXPECT_EQ(0u, canvas.At(0, 0));
    EXPECT_EQ(0u, canvas.At(dest.right + 1, dest.bottom + 1));
}

TEST_F(NinePatchTest, CornerSizeZeroStretchesTheWholeSourceIntoTheCentre)
{
    std::unique_ptr<Gdiplus::Bitmap> picture(PartsPicture(9, 9, {3, 3, 3, 3}));
    const CRect dest(0, 0, 18, 18);
    // The source parts come out twice as large.
    Check(dest, {6, 6, 6, 6}, [&](Gdiplus::Graphics& g) { DrawNinePatch(g, picture.get(), dest, 1, 1, 9, 9, 0); });
}

// Fades of a white source onto black: each row's or column's grey is the alpha used.
struct RampCase {
    // True fades row by row down the rectangle; false fades column by column.
    bool vertical;
    int first, last;
    // The expected grey for each of the four steps. They follow 255 × (100 − v) / 100, rounded
    // down, where v steps from first by (last − first) / 4. For 20 and 60, v is 20, 30, 40 and 50,
    // giving 204, 178, 153 and 127.
    std::vector<int> alphas;
};

void ExpectNear(int expected, uint32_t pixel, int x, int y)
{
    // The grey is read from the low byte and may be off by one for rounding. The next check
    // requires all three channels to be equal, e.g. 127 gives 0x7F7F7F.
    const int grey = int(pixel & 0xFF);
    EXPECT_LE(std::abs(expected - grey), 1) << "at " << x << "," << y << ": " << grey << " for " << expected;
    EXPECT_EQ(pixel, uint32_t(grey) * 0x010101u);
}

TEST(TransitionTest, RampsRunFromFirstToLastOpacity)
{
    const RampCase cases[] = {
        {true, 0, 100, {255, 191, 127, 63}},
        {true, 100, 0, {0, 63, 127, 191}},
        {false, 0, 100, {255, 191, 127, 63}},
        {false, 100, 0, {0, 63, 127, 191}},
        {true, 20, 60, {204, 178, 153, 127}},
        {true, 50, 50, {127, 127, 127, 127}},
    };
    for (const RampCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.vertical ? "vertical " : "horizontal ") << c.first << " " << c.last);
        // The source is white only where the source point leads.
        Canvas source(30, 30, RGB(0, 0, 0));
        // The source is white only in a 4 x 4 block at the source point, the size of rect, so
        // reading from a wrong offset would bring in black.
        source.Fill(RECT{10, 12, 14, 16}, RGB(255, 255, 255));
        Canvas dest(8, 8, RGB(0, 0, 0));
        const CRect rect(2, 3, 6, 7);
        const int last = c.vertical ? DrawVerticalTransition(dest.Dc(), source.Dc(), rect, CPoint(10, 12), c.first, c.last)
                                    : DrawHorizontalTransition(dest.Dc(), source.Dc(), rect, CPoint(10, 12), c.first, c.last);
        // The value returned must equal the alpha of the last step.
        EXPECT_EQ(c.alphas.back(), last);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                // i runs along the fade (rows when vertical) and j across it.
                const int x = rect.left + (c.vertical ? j : i), y = rect.top + (c.vertical ? i : j);
                ExpectNear(c.alphas[i], dest.At(x, y), x, y);
            }
        }
        // Pixels just left of, right of and below rect stay black.
        EXPECT_EQ(0u, dest.At(1, 3));
        EXPECT_EQ(0u, dest.At(6, 6));
        EXPECT_EQ(0u, dest.At(2, 7));
    }
}

TEST(TransitionTest, NoRowsDrawNothingAndAnswerOpaque)
{
    Canvas source(4, 4, RGB(255, 255, 255));
    Canvas dest(4, 4, RGB(0, 0, 0));
    // The rectangles have zero height (vertical) or zero width (horizontal); the answer is 255 and
    // the white source reaches no pixel.
    EXPECT_EQ(255, DrawVerticalTransition(dest.Dc(), source.Dc(), CRect(0, 2, 4, 2), CPoint(0, 0), 0, 100));
    EXPECT_EQ(255, DrawHorizontalTransition(dest.Dc(), source.Dc(), CRect(2, 0, 2, 4), CPoint(0, 0), 0, 100));
    EXPECT_EQ(0u, dest.At(2, 2));
}

// Opaque at the square's top-left corner, transparent from distance size on, for any size.
TEST(TransitionTest, CornerFadesOutAtItsSize)
{
    // A small and a large size show that the fade distance scales with size.
    for (int size : {10, 300}) {
        SCOPED_TRACE(size);
        const int dx = 1, dy = 2, x = size + 5, y = size + 6;
        Canvas source(size + 10, size + 10, RGB(255, 255, 255));
        Canvas dest(size + 10, size + 10, RGB(0, 0, 0));
        DrawCornerTransition(dest.Dc(), source.Dc(), dx, dy, x, y, size);
        // For size 10, x = 15 and y = 16 give a corner at (4, 4).
        const int left = x - dx - size, top = y - dy - size;
        ExpectNear(255, dest.At(left, top), left, top);
        ExpectNear(127, dest.At(left + size / 2, top), left + size / 2, top);
        // The offsets of 3/10 and 4/10 of size lie at distance 5/10 of size, by the 3-4-5
        // triangle.
        ExpectNear(127, dest.At(left + size * 3 / 10, top + size * 4 / 10), left, top);   // distance size / 2
        ExpectNear(127, dest.At(left, top + size / 2), left, top + size / 2);
        // The far corner lies beyond distance size, so it is transparent; the next two pixels lie
        // outside the square.
        EXPECT_EQ(0u, dest.At(left + size - 1, top + size - 1));
        EXPECT_EQ(0u, dest.At(left - 1, top));
        EXPECT_EQ(0u, dest.At(left, top + size));
    }
}

TEST(TransitionTest, GlassFrameDarkensTheBorderAndLightensOneHalf)
{
    Canvas dest(24, 24, RGB(128, 128, 128));
    // The picture is grey, so darkening and lightening both show against 128.
    DrawGlassFrame(dest.Dc(), CRect(2, 2, 22, 22), TRUE, 0, 100);
    EXPECT_EQ(0x808080u, dest.At(1, 12));                // outside
    EXPECT_LT(dest.At(2, 12) & 0xFF, 128u);              // border
    EXPECT_LT(dest.At(2, 2) & 0xFF, dest.At(2, 12) & 0xFF);   // corner, darker still
    EXPECT_EQ(0xFFFFFFu, dest.At(12, 3));                // top of the ramp: white
    EXPECT_EQ(0x808080u, dest.At(12, 18));               // lower half untouched
}

TEST(DibSectionTest, ThirtyTwoBitBottomUpOfTheRectanglesSize)
{
    // Only the size counts: 3..13 by 4..9 gives 10 x 5.
    HBITMAP bitmap = CreateDibSection32(CRect(3, 4, 13, 9));
    ASSERT_NE(nullptr, bitmap);
    DIBSECTION dib = {};
    ASSERT_EQ(int(sizeof dib), ::GetObjectW(bitmap, sizeof dib, &dib));
    EXPECT_EQ(10, dib.dsBm.bmWidth);
    EXPECT_EQ(5, dib.dsBm.bmHeight);
    EXPECT_EQ(32, dib.dsBm.bmBitsPixel);
    // A row is 10 pixels of 4 bytes, with no padding needed at 32 bits.
    EXPECT_EQ(40, dib.dsBm.bmWidthBytes);
    EXPECT_EQ(5, dib.dsBmih.biHeight);   // positive: bottom-up
    EXPECT_EQ(DWORD(BI_RGB), dib.dsBmih.biCompression);
    EXPECT_NE(nullptr, dib.dsBm.bmBits);
    ::DeleteObject(bitmap);
}

// A DIB section of the size, painted by paint() through a memory DC.
template <typename Paint>
HBITMAP PaintedBitmap(int width, int height, Paint paint)
{
    // The old object is selected back before returning, so the caller gets a bitmap that is free
    // of the DC and must delete it.
    HBITMAP bitmap = CreateDibSection32(CRect(0, 0, width, height));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(bitmap);
    paint(dc);
    dc.SelectObject(old);
    return bitmap;
}

TEST(AverageColorTest, AveragesEveryChannelOverAllPixels)
{
    struct Case { int width, height; COLORREF left, right; COLORREF average; };
    // Averages round down. Red beside blue on 2 x 1 gives 255 / 2 = 127. On 4 x 3, (1, 2, 3)
    // beside (4, 6, 8) gives 2.5, 4 and 5.5, which become 2, 4 and 5.
    const Case cases[] = {
        {7, 5, RGB(10, 200, 30), RGB(10, 200, 30), RGB(10, 200, 30)},
        {2, 1, RGB(255, 0, 0), RGB(0, 0, 255), RGB(127, 0, 127)},
        {4, 3, RGB(1, 2, 3), RGB(4, 6, 8), RGB(2, 4, 5)},
    };
    CClientDC screen(static_cast<CWnd*>(nullptr));   // the screen
    for (const Case& c : cases) {
        HBITMAP bitmap = PaintedBitmap(c.width, c.height, [&](CDC& dc) {
            // The left colour fills width / 2 columns and the right colour the rest, e.g. 3 and 4
            // for width 7.
            dc.FillSolidRect(0, 0, c.width / 2, c.height, c.left);
            dc.FillSolidRect(c.width / 2, 0, c.width - c.width / 2, c.height, c.right);
        });
        COLORREF average = 0;
        EXPECT_TRUE(GetAverageColor(screen, bitmap, CSize(c.width, c.height), average));
        EXPECT_EQ(c.average, average);
        ::DeleteObject(bitmap);
    }
}

TEST(AverageColorTest, EmptySizeGivesFalse)
{
    CClientDC screen(static_cast<CWnd*>(nullptr));   // the screen
    HBITMAP bitmap = PaintedBitmap(2, 2, [](CDC& dc) { dc.FillSolidRect(0, 0, 2, 2, RGB(1, 2, 3)); });
    // Zero and negative widths or heights must give false and leave the average at its marker
    // value.
    for (CSize size : {CSize(0, 2), CSize(2, 0), CSize(-1, 2), CSize(2, -3)}) {
        COLORREF average = 0x123456;
        EXPECT_FALSE(GetAverageColor(screen, bitmap, size, average));
        EXPECT_EQ(0x123456u, average);
    }
    ::DeleteObject(bitmap);
}

// 4200 x 4200 pixels of 255 add up to more than 32 bits hold.
TEST(AverageColorTest, HugePictureDoesNotOverflow)
{
    CClientDC screen(static_cast<CWnd*>(nullptr));   // the screen
    // 4200 × 4200 = 17,640,000 pixels; at 255 per channel the sum is 4,498,200,000.
    const int side = 4200;
    HBITMAP bitmap = PaintedBitmap(side, side, [](CDC& dc) { dc.FillSolidRect(0, 0, side, side, RGB(255, 200, 255)); });
    ASSERT_NE(nullptr, bitmap);
    COLORREF average = 0;
    EXPECT_TRUE(GetAverageColor(screen, bitmap, CSize(side, side), average));
    EXPECT_EQ(RGB(255, 200, 255), average);
    ::DeleteObject(bitmap);
}

TEST(AlignTest, OffsetsForEveryCode)
{
    struct Case { int room, item, code; int x; };
    // Code 1 gives (room − item) / 2 across and code 2 gives room − item; other codes give 0,
    // including 3. With the item larger, (3 − 10) / 2 gives −3, truncated toward zero.
    const Case horizontal[] = {
        {10, 3, 1, 3}, {10, 3, 2, 7}, {10, 3, 0, 0}, {10, 3, 3, 0}, {10, 3, 4, 0},
        {3, 10, 1, -3}, {3, 10, 2, -7}, {3, 10, 0, 0},
    };
    for (const Case& c : horizontal)
        EXPECT_EQ(c.x, CalcAlignOffset(c.room, 0, c.item, 0, c.code, 0).x) << c.room << " " << c.item << " " << c.code;
    // Down the rectangle, code 4 gives (room − item) / 2 and code 8 gives room − item; the
    // horizontal codes give 0.
    const Case vertical[] = {
        {10, 3, 4, 3}, {10, 3, 8, 7}, {10, 3, 0, 0}, {10, 3, 1, 0}, {10, 3, 2, 0}, {3, 10, 4, -3}, {3, 10, 8, -7},
    };
    for (const Case& c : vertical)
        EXPECT_EQ(c.x, CalcAlignOffset(0, c.room, 0, c.item, 0, c.code).y) << c.room << " " << c.item << " " << c.code;
}

TEST(AlignTest, PositionsInsideARectangle)
{
    const CRect rect(10, 20, 30, 60);
    // rect is 20 x 40 at (10, 20). An item of 4 x 6 with codes 1 and 4 sits at (10 + 16 / 2, 20 +
    // 34 / 2) = (18, 37); codes 2 and 8 put it at (26, 54).
    EXPECT_EQ(CPoint(18, 37), CalcAlignPosition(rect, 4, 6, 1, 4));
    EXPECT_EQ(CPoint(26, 54), CalcAlignPosition(rect, 4, 6, 2, 8));
    EXPECT_EQ(CPoint(10, 20), CalcAlignPosition(rect, 4, 6, 0, 0));
}

}  // namespace

// Nine-part image drawing, alpha fades, DIB sections, average colour and alignment.
#include "core/DuiDraw.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace {

// Header for an uncompressed 32-bit DIB, used both to create bitmaps and to read them back.
// biSizeImage is width × height × 4 bytes, so 100 × 50 gives 20000.
BITMAPINFO Info32(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;   // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = DWORD(width) * DWORD(height) * 4;
    return info;
}

// At full opacity a blend of a constant alpha is a copy.
BOOL Blend(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
           int sourceWidth, int sourceHeight, BYTE alpha)
{
    // BitBlt is used only when the alpha is 255 and no stretching is needed. Otherwise AlphaBlend
    // stretches and blends with a constant source alpha, since AlphaFormat is 0 and per-pixel
    // alpha is ignored.
    if (alpha == 255 && width == sourceWidth && height == sourceHeight)
        return ::BitBlt(dest, x, y, width, height, source, sourceX, sourceY, SRCCOPY);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, 0};
    return ::AlphaBlend(dest, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, blend);
}

// One constant-alpha blend per row (rows) or per column, the alpha running from
// (100 - first) % to (100 - last) % opacity.
int DrawTransition(HDC dest, HDC source, const CRect& rect, CPoint from, int first, int last, bool rows)
{
    // Ordering the two transparencies lets opaque and clear be worked out once. The direction of
    // the ramp is chosen later from first < last.
    const int lo = first < last ? first : last;
    const int hi = first < last ? last : first;
    // Both ends are truncated to whole alphas. With lo = 20, opaque is int(255 − 51) = 204. With
    // hi = 80, clear is int(20 × 255 / 100) = 51.
    const double opaque = int(255 - lo * 255 / 100.0);
    const double clear = int((100 - hi) * 255 / 100.0);
    const int count = rows ? rect.Height() : rect.Width();
    // Per-row or per-column change. With the values above and 10 rows, step = (204 − 51) / 10 =
    // 15.3.
    const double step = (opaque - clear) / count;
    int alpha = 255;
    // The single-blend case needs equal values within 0..100 and at least one row or column. For
    // 30, both ends come to int(178.5) = 178.
    if (first == last && first >= 0 && first <= 100 && count > 0) {
        // Every row or column would get the same alpha: one blend does them all.
        alpha = int(clear) & 0xFF;
        Blend(dest, rect.left, rect.top, rect.Width(), rect.Height(), source, from.x, from.y, rect.Width(),
              rect.Height(), BYTE(alpha));
        return alpha;
    }
    for (int i = 0; i < count; ++i) {
        // When first < last, the ramp falls from opaque: row 0 gets 204 and row 9 gets int(66.3) =
        // 66, so the clear end is not quite reached. Otherwise it rises from clear. & 0xFF keeps
        // only the low byte.
        alpha = int(first < last ? opaque - step * i : clear + step * i) & 0xFF;
        if (rows)
            Blend(dest, rect.left, rect.top + i, rect.Width(), 1, source, from.x, from.y + i, rect.Width(), 1, BYTE(alpha));
        else
            Blend(dest, rect.left + i, rect.top, 1, rect.Height(), source, from.x + i, from.y, 1, rect.Height(), BYTE(alpha));
    }
    // When count is zero or negative the loop never runs, and 255 is returned.
    return alpha;
}

// The step 255 / size is taken in floating point, so that every size fades to 0 at distance size
// (with whole-number steps a size above 255 would not fade at all).
BYTE CornerTransitionAlpha(int i, int j, int size)
{
    // Euclidean distance from the square's corner pixel. For i = 3, j = 4 and size 10, the
    // distance is 5 and the alpha is int(127.5) = 127.
    const double distance = std::sqrt(double(i) * i + double(j) * j);
    const double reach = distance < size ? distance : size;
    return BYTE(int(255.0 - 255.0 * reach / size) & 0xFF);
}

}  // namespace

// Equal border on all four sides.
void DrawNinePatch(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dest,
                   int x, int y, int width, int height, int corner)
{
    DrawNinePatchEx(graphics, image, dest, x, y, width, height, corner, corner, corner, corner);
}

void DrawNinePatchEx(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dest,
                     int x, int y, int width, int height, int left, int top, int right, int bottom)
{
    const int L = dest.left, T = dest.top, R = dest.right, B = dest.bottom;
    // Room left between the borders in the destination and in the source. A 100-wide dest with
    // 10-pixel sides leaves 80; a 30-wide source leaves 10, so the centre is stretched eightfold.
    const int midWidth = R - L - left - right, midHeight = B - T - top - bottom;
    const int srcMidWidth = width - left - right, srcMidHeight = height - top - bottom;
    struct Part { Gdiplus::Rect to; int fromX, fromY, fromWidth, fromHeight; };
    const Part parts[] = {
        {{L, T, left, top}, x, y, left, top},                                               // top left
        {{L, T + top, left, midHeight}, x, y + top, left, srcMidHeight},                    // left edge
        {{L, B - bottom, left, bottom}, x, y + height - bottom, left, bottom},              // bottom left
        {{L + left, T, midWidth, top}, x + left, y, srcMidWidth, top},                      // top edge
        {{R - right, T, right, top}, x + width - right, y, right, top},                     // top right
        {{R - right, T + top, right, midHeight}, x + width - right, y + top, right, srcMidHeight},  // right edge
        {{R - right, B - bottom, right, bottom}, x + width - right, y + height - bottom, right, bottom},  // bottom right
        {{L + left, B - bottom, midWidth, bottom}, x + left, y + height - bottom, srcMidWidth, bottom},  // bottom edge
        {{L + left, T + top, midWidth, midHeight}, x + left, y + top, srcMidWidth, srcMidHeight},  // centre
    };
    // Each part is drawn on its own, with its source rectangle in pixels. A failing part does not
    // stop the others.
    for (const Part& part : parts)
        graphics.DrawImage(image, part.to, part.fromX, part.fromY, part.fromWidth, part.fromHeight, Gdiplus::UnitPixel);
}

int DrawVerticalTransition(HDC dest, HDC source, const CRect& rect, CPoint sourcePoint,
                           int firstTransparency, int lastTransparency)
{
    return DrawTransition(dest, source, rect, sourcePoint, firstTransparency, lastTransparency, true);
}

int DrawHorizontalTransition(HDC dest, HDC source, const CRect& rect, CPoint sourcePoint,
                             int firstTransparency, int lastTransparency)
{
    return DrawTransition(dest, source, rect, sourcePoint, firstTransparency, lastTransparency, false);
}

void DrawCornerTransition(HDC dest, HDC source, int dx, int dy, int x, int y, int size)
{
    // The square ends size pixels before (x − dx, y − dy). Each pixel is blended 1 × 1 from the
    // same coordinates in the source, so size 8 makes 64 AlphaBlend calls.
    const int left = x - dx - size, top = y - dy - size;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j)
            Blend(dest, left + i, top + j, 1, 1, source, left + i, top + j, 1, 1, CornerTransitionAlpha(i, j, size));
    }
}

void DrawGlassFrame(HDC dc, const CRect& rect, BOOL upperHalf, int firstTransparency, int lastTransparency)
{
    const int w = rect.Width(), h = rect.Height();
    // The frame is drawn in a memory bitmap of the rect's size: a one-pixel black outline with
    // white inside.
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    const RECT whole = {0, 0, w, h}, inner = {1, 1, w - 1, h - 1};
    ::FillRect(memory, &whole, HBRUSH(::GetStockObject(BLACK_BRUSH)));
    ::FillRect(memory, &inner, HBRUSH(::GetStockObject(WHITE_BRUSH)));

    // Only the inner columns are ramped. With h = 41, the upper half covers rows 1 to 19 and the
    // lower half covers rows 20 to 39.
    const CRect ramp = upperHalf ? CRect(1, 1, w - 1, h / 2) : CRect(1, h / 2, w - 1, h - 1);
    CRect target = ramp;
    // The target moves into dc coordinates, while the source point stays in memory-bitmap
    // coordinates.
    target.OffsetRect(rect.left, rect.top);
    DrawVerticalTransition(dc, memory, target, ramp.TopLeft(), firstTransparency, lastTransparency);

    // Two-pixel strips along each edge, covering the black outline and the first white row or
    // column. They are blended at a constant alpha of 100 out of 255.
    const RECT borders[] = {{0, 0, 2, h}, {w - 2, 0, w, h}, {0, 0, w, 2}, {0, h - 2, w, h}};
    for (const RECT& b : borders)
        Blend(dc, rect.left + b.left, rect.top + b.top, b.right - b.left, b.bottom - b.top,
              memory, b.left, b.top, b.right - b.left, b.bottom - b.top, 100);
    // Each 2 × 2 corner takes the memory bitmap's top-left black pixel, stretched, at alpha 12.
    const POINT corners[] = {{0, 0}, {w - 2, 0}, {0, h - 2}, {w - 2, h - 2}};
    for (const POINT& c : corners)
        Blend(dc, rect.left + c.x, rect.top + c.y, 2, 2, memory, 0, 0, 1, 1, 12);

    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

HBITMAP CreateDibSection32(const CRect& rect)
{
    BITMAPINFO info = Info32(rect.Width(), rect.Height());
    void* bits = nullptr;
    // The bits pointer is not passed on. On failure, the returned handle is null.
    return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// Sums are kept in 64 bits: 255 x 17 million pixels no longer fits in 32.
BOOL GetAverageColor(HDC dc, HBITMAP bitmap, CSize size, COLORREF& color)
{
    // An empty or negative size gives FALSE before anything is allocated.
    if (size.cx <= 0 || size.cy <= 0)
        return FALSE;
    const uint64_t pixels = uint64_t(size.cx) * uint64_t(size.cy);
    // The byte count is checked against both size_t (the buffer index) and DWORD (biSizeImage).
    // For example, 40000 × 40000 needs 6.4e9 bytes, which is above MAXDWORD, so the result is
    // FALSE.
    if (pixels * 4 > SIZE_MAX || pixels * 4 > MAXDWORD)
        return FALSE;
    // The buffer is zero-initialized, and nothrow new turns a failed allocation into FALSE.
    std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[size_t(pixels * 4)]());
    if (!bits)
        return FALSE;

    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    BITMAPINFO info = Info32(size.cx, size.cy);
    const int rows = ::GetDIBits(memory, bitmap, 0, UINT(size.cy), bits.get(), &info, DIB_RGB_COLORS);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    // GetDIBits gives the number of rows it read, and only 0 counts as failure. Rows it did not
    // fill stay zero from the initialization.
    if (rows == 0)
        return FALSE;

    uint64_t blue = 0, green = 0, red = 0;
    // Bytes come in blue, green, red order; the fourth byte of each pixel is not summed.
    for (uint64_t i = 0; i < pixels; ++i) {
        const BYTE* pixel = bits.get() + i * 4;
        blue += pixel[0];
        green += pixel[1];
        red += pixel[2];
    }
    // Integer division truncates. COLORREF puts red in the low byte, so averages R 200, G 100, B
    // 50 give 0x003264C8.
    color = COLORREF(red / pixels) | COLORREF(green / pixels) << 8 | COLORREF(blue / pixels) << 16;
    return TRUE;
}

CPoint CalcAlignOffset(int width, int height, int itemWidth, int itemHeight, int horizontal, int vertical)
{
    // In a 100-wide room with a 30-wide item, centre gives 35 and right gives 70. A 120-wide item
    // centred gives −10.
    const int x = horizontal == kAlignCenter ? (width - itemWidth) / 2
                : horizontal == kAlignRight ? width - itemWidth : 0;
    const int y = vertical == kAlignVCenter ? (height - itemHeight) / 2
                : vertical == kAlignBottom ? height - itemHeight : 0;
    return CPoint(x, y);
}

CPoint CalcAlignPosition(const CRect& rect, int itemWidth, int itemHeight, int horizontal, int vertical)
{
    // Only moves the offset by the rect's top-left corner.
    const CPoint offset = CalcAlignOffset(rect.Width(), rect.Height(), itemWidth, itemHeight, horizontal, vertical);
    return CPoint(rect.left + offset.x, rect.top + offset.y);
}

// The off-screen canvas and the colour comparison.
#include "Canvas.h"

#include <cstdio>
#include <cstdlib>

namespace zt::test {

::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance) {
    // Shifts 16, 8 and 0 pick red, green and blue; actual 0x40506F against 0x405060 differs by 15
    // in blue, over the default 12, so it fails.
    for (int shift : {16, 8, 0}) {
        if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > tolerance) {
            char text[80];
            std::snprintf(text, sizeof(text), "pixel %06X instead of %06X", unsigned(actual), unsigned(expected));
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

Canvas::Canvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    // The previous bitmap is kept so the destructor can select it back, since a bitmap still
    // selected into a DC cannot be deleted.
    old_ = SelectObject(dc_, bitmap_);
    Fill(RECT{0, 0, width, height}, fill);
}

Canvas::~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void Canvas::Fill(const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc_, &rect, brush);
    DeleteObject(brush);
}

uint32_t Canvas::At(int x, int y) const {
    // GDI may batch drawing calls, so pending fills are flushed before the DIB memory is read
    // directly.
    GdiFlush();
    return bits_[size_t(y) * width_ + x] & 0xFFFFFF;
}

}  // namespace zt::test

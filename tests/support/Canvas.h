// Pixels drawn off-screen and compared: a 32-bit canvas whose pixels read back, and the colour
// helpers every pixel check uses (colours as 0x00RRGGBB, the form pixels read back in).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace zt::test {

// A COLORREF as 0x00RRGGBB.
inline uint32_t Rgb(COLORREF colour) {
    return uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

// Whether every channel of two 0x00RRGGBB colours lies within the tolerance; a failure names both.
::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance = 12);

// A top-down 32-bit DIB section selected into a memory DC, filled with one colour.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Fill(const RECT& rect, COLORREF colour);
    // The pixel as 0x00RRGGBB.
    uint32_t At(int x, int y) const;

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

}  // namespace zt::test

// What the drawing tests share: GDI+ started for a test suite, a 32-bit canvas whose pixels can
// be read, and the bytes of the picture fixtures.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// A test suite whose cases may use GDI+.
class GdiplusTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

private:
    static ULONG_PTR token_;
};

// A top-down 32-bit DIB section selected into a memory DC, filled with one colour.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    void Fill(const RECT& rect, COLORREF color);
    // The pixel as 0xRRGGBB.
    uint32_t At(int x, int y) const;

private:
    int width_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

inline uint32_t Rgb(COLORREF color)
{
    return uint32_t(GetRValue(color)) << 16 | uint32_t(GetGValue(color)) << 8 | GetBValue(color);
}

// The bytes of a fixture resource of this test program.
std::string FixtureBytes(UINT id, LPCWSTR type);
// A fresh file in the temporary folder holding the bytes; removed by the caller.
std::wstring WriteTempFile(const std::string& bytes, LPCWSTR extension);

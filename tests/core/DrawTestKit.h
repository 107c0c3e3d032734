// What the drawing tests share: GDI+ started for a test suite and the bytes of the picture
// fixtures (the canvas comes from the test kit).
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "Canvas.h"

#include <gtest/gtest.h>

#include <string>

// A test suite whose cases may use GDI+.
class GdiplusTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

private:
    static ULONG_PTR token_;
};

using zt::test::Canvas;
using zt::test::Rgb;

// The bytes of a fixture resource of this test program.
std::string FixtureBytes(UINT id, LPCWSTR type);
// A fresh file in the temporary folder holding the bytes; removed by the caller.
std::wstring WriteTempFile(const std::string& bytes, LPCWSTR extension);

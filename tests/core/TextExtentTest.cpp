// Text sizes measured through GDI+: never compared to exact pixel counts, only to each other and
// to the height rules, which are checked exactly on their own.
#include "core/TextExtent.h"

#include "DrawTestKit.h"

#include <memory>

namespace {

// A face the test bed has: the toolkit's usual one when installed, else the first there is.
std::wstring TestFace()
{
    for (const wchar_t* face : {L"Tahoma", L"DejaVu Sans"}) {
        if (Gdiplus::FontFamily(face).GetLastStatus() == Gdiplus::Ok)
            return face;
    }
    Gdiplus::InstalledFontCollection installed;
    Gdiplus::FontFamily first;
    int found = 0;
    installed.GetFamilies(1, &first, &found);
    WCHAR name[LF_FACESIZE] = {};
    first.GetFamilyName(name);
    return name;
}

class TextExtentTest : public GdiplusTest {
protected:
    void SetUp() override
    {
        face_ = TestFace();
        font_.reset(new Gdiplus::Font(face_.c_str(), 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel));
        ASSERT_EQ(Gdiplus::Ok, font_->GetLastStatus());
    }
    void TearDown() override { font_.reset(); }

    std::wstring face_;
    std::unique_ptr<Gdiplus::Font> font_;
};

TEST_F(TextExtentTest, SizeGrowsWithTheText)
{
    Gdiplus::StringFormat format;
    const CSize one = GetTextExtent(*font_, &format, L"W");
    const CSize four = GetTextExtent(*font_, &format, L"WWWW");
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(four.cx, one.cx * 3);
    EXPECT_GE(one.cy, 12);
    EXPECT_LT(one.cy, 30);
    EXPECT_EQ(one.cy, four.cy);
    EXPECT_EQ(0, GetTextExtent(*font_, &format, L"").cx);

    Gdiplus::Font big(face_.c_str(), 24, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const CSize large = GetTextExtent(big, &format, L"WWWW");
    EXPECT_GT(large.cx, four.cx);
    EXPECT_GT(large.cy, four.cy);
}

TEST_F(TextExtentTest, NullFormatMeasuresAsTheDefaultFormat)
{
    Gdiplus::StringFormat format;
    const CSize withFormat = GetTextExtent(*font_, &format, L"Scan finished");
    const CSize withoutFormat = GetTextExtent(*font_, nullptr, L"Scan finished");
    EXPECT_GT(withoutFormat.cx, 0);
    EXPECT_EQ(withFormat, withoutFormat);
    EXPECT_EQ(withFormat, GetTextExtentNoWrap(*font_, L"Scan finished"));
}

// 12 points are 16 pixels on a 96 dpi screen: taller than the 12-pixel font.
TEST_F(TextExtentTest, FontInPointsHasTheHeightOfTheScreensResolution)
{
    Gdiplus::Font points(face_.c_str(), 12, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
    const CSize inPoints = GetTextExtent(points, nullptr, L"WWWW");
    const CSize inPixels = GetTextExtent(*font_, nullptr, L"WWWW");
    EXPECT_GT(inPoints.cy, inPixels.cy);
    EXPECT_GE(inPoints.cy, 16);
}

// A narrow layout wraps: the text gets no wider than the layout and no lower than one line.
// (Line counts are not compared: some GDI+ implementations outline only the first line.)
TEST_F(TextExtentTest, WrappedTextKeepsWithinTheWidth)
{
    const wchar_t* text = L"one two three four five six seven eight nine ten";
    const CSize line = GetTextExtentNoWrap(*font_, text);
    const CSize wrapped = GetTextExtentWrapped(*font_, nullptr, line.cx / 3, text);
    const CSize roomy = GetTextExtentWrapped(*font_, nullptr, line.cx * 2, text);
    EXPECT_GT(wrapped.cx, 0);
    EXPECT_LE(wrapped.cx, line.cx / 3 + 1);
    EXPECT_EQ(line.cx, roomy.cx);
    EXPECT_GE(wrapped.cy, roomy.cy);
    EXPECT_GE(roomy.cy, 12);
}

// One line: the font's height F plus 1 when whole, else its integer part plus 4. Wrapped: f1 and
// h1 from F and the outline's height H (integer part plus 2 with a fraction, else plus 1); h1 + 5
// when f1 < h1, else f1 + 1.
TEST(TextExtentHeight, FollowsTheRulesForWholeAndFractionalHeights)
{
    const struct {
        Gdiplus::REAL font;
        int line;
    } lines[] = {{14.0f, 15}, {13.5f, 17}, {13.01f, 17}, {0.5f, 4}, {16.0f, 17}};
    for (const auto& c : lines)
        EXPECT_EQ(TextExtentHeight(c.font), c.line) << c.font;

    const struct {
        Gdiplus::REAL font, outline;
        int wrapped;
    } wrapped[] = {
        {14.0f, 10.0f, 16},   // f1 15, h1 11: the font's line
        {14.0f, 14.0f, 16},   // f1 15, h1 15: equal is not lower
        {14.0f, 14.5f, 21},   // f1 15, h1 16: the taller outline, 16 + 5
        {13.5f, 13.2f, 16},   // f1 15, h1 15
        {13.5f, 15.0f, 21},   // f1 15, h1 16
        {14.0f, 40.0f, 46},   // f1 15, h1 41
        {12.0f, 39.25f, 46},  // f1 13, h1 41
    };
    for (const auto& c : wrapped)
        EXPECT_EQ(WrappedTextExtentHeight(c.font, c.outline), c.wrapped) << c.font << " " << c.outline;
}

// The measuring functions apply those rules to GDI+'s own figures for the font and the outline.
TEST_F(TextExtentTest, HeightsComeFromTheFontsLineHeightAndTheOutline)
{
    const Gdiplus::REAL fontHeight = font_->GetHeight(Gdiplus::REAL(0));
    ASSERT_GT(fontHeight, 0);
    EXPECT_EQ(GetTextExtent(*font_, nullptr, L"Wg").cy, TextExtentHeight(fontHeight));
    EXPECT_EQ(GetTextExtentNoWrap(*font_, L"Wg").cy, TextExtentHeight(fontHeight));

    const wchar_t* text = L"one two three four five six seven eight nine ten";
    const int width = 60;
    Gdiplus::FontFamily family;
    font_->GetFamily(&family);
    Gdiplus::StringFormat format;
    Gdiplus::GraphicsPath path;
    path.AddString(text, lstrlenW(text), &family, font_->GetStyle(), font_->GetSize(),
                   Gdiplus::RectF(0, 0, Gdiplus::REAL(width), 0), &format);
    Gdiplus::RectF bounds;
    path.GetBounds(&bounds);
    EXPECT_EQ(GetTextExtentWrapped(*font_, &format, width, text).cy,
              WrappedTextExtentHeight(fontHeight, bounds.Height));
}

}  // namespace

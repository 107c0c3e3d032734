// Text drawn from glyph pictures against the same text drawn by GDI+ over the same pixels: where
// the glyph drawing takes a text it must come out as GDI+ draws it (within 2 levels a channel, the
// rounding of a blend at glyph edges), what it does not reproduce it must refuse, and a wrapped
// height it tells must be the one GDI+ measures.
#include "core/GlyphText.h"
#include "core/TextExtent.h"

#include "DrawTestKit.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kWidth = 220;
const int kHeight = 120;
const DWORD kBack = 0xFF203040;  // alpha byte set: GDI+ clears it where it draws a glyph

// A face the test bed has, as the toolkit falls back to when its own is missing.
std::wstring RegularFace() {
    for (const wchar_t* face : {L"Tahoma", L"DejaVu Sans"}) {
        if (Gdiplus::FontFamily(face).GetLastStatus() == Gdiplus::Ok) {
            return face;
        }
    }
    return L"";
}

// The CJK face of the test bed, when installed.
std::wstring CjkFace() {
    const wchar_t* face = L"WenQuanYi Micro Hei";
    return Gdiplus::FontFamily(face).GetLastStatus() == Gdiplus::Ok ? face : L"";
}

struct TextCase {
    std::wstring face;
    int size;
    int style;
    std::wstring text;
    Gdiplus::RectF rect;
    INT flags;
    int hAlign;
    int vAlign;
    DuiArgb colour;
};

std::string Describe(const TextCase& c) {
    std::string text;
    for (wchar_t ch : c.text) {
        text += ch == L'\n' ? '|' : ch < 128 ? char(ch) : '?';
    }
    char line[256];
    snprintf(line, sizeof(line), "size %d style %d align %d/%d flags %x rect %.1f,%.1f %.1fx%.1f colour %08lx [%s]",
             c.size, c.style, c.hAlign, c.vAlign, unsigned(c.flags), c.rect.X, c.rect.Y, c.rect.Width, c.rect.Height,
             c.colour, text.c_str());
    return line;
}

class GlyphTextTest : public GdiplusTest {
protected:
    void SetUp() override {
        face_ = RegularFace();
        ASSERT_FALSE(face_.empty());
    }

    // Draws the case by GDI+ and from glyphs; whether the glyphs took it, and how many channels
    // differ by more than 2 levels when they did.
    bool Draw(const TextCase& c, int* differing) {
        std::vector<DWORD> drawn(size_t(kWidth) * kHeight, kBack), ours(drawn);
        Gdiplus::Font font(c.face.c_str(), Gdiplus::REAL(c.size), c.style, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetFormatFlags(c.flags);
        format.SetAlignment(Gdiplus::StringAlignment(c.hAlign));
        format.SetLineAlignment(Gdiplus::StringAlignment(c.vAlign));
        {
            Gdiplus::Bitmap bitmap(kWidth, kHeight, kWidth * 4, PixelFormat32bppRGB,
                                   reinterpret_cast<BYTE*>(drawn.data()));
            Gdiplus::Graphics graphics(&bitmap);
            graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            graphics.SetPageUnit(Gdiplus::UnitPixel);
            Gdiplus::SolidBrush brush{Gdiplus::Color(c.colour)};
            graphics.DrawString(c.text.c_str(), int(c.text.size()), &font, c.rect, &format, &brush);
        }
        GlyphText::Pixels target;
        target.bits = reinterpret_cast<BYTE*>(ours.data());
        target.width = kWidth;
        target.height = kHeight;
        if (!glyphs_.Draw(target, c.text.c_str(), font, c.rect, &format, c.colour)) {
            return false;
        }
        *differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            for (int shift = 0; shift < 32; shift += 8) {
                *differing += std::abs(int(drawn[i] >> shift & 0xFF) - int(ours[i] >> shift & 0xFF)) > 2 ? 1 : 0;
            }
        }
        return true;
    }

    std::wstring face_;
    GlyphText glyphs_;
};

const INT kTextFlags = Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces;
const INT kTitleFlags = Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces;

// The ways the controls draw text: a text control's wrapped lines in every alignment, a title on
// one line within its cell, a value text centred in a bar; in colours with and without alpha.
TEST_F(GlyphTextTest, TakesTheControlsTextsAndDrawsThemAsGdiplus) {
    const std::wstring f = face_;
    const TextCase cases[] = {
        {f, 11, 0, L"Hello 1234 gjy", {0, 0, 160, 40}, kTextFlags, 0, 0, 0xFF000000},
        {f, 12, 0, L"Hello 1234 gjy", {3, 1, 150, 37}, kTextFlags, 1, 1, 0xFF000000},
        {f, 12, 0, L"Hello 1234 gjy", {2, 3, 151, 33}, kTextFlags, 2, 2, 0xFE000000},
        {f, 13, 1, L"Bold Title", {0.5f, 0.5f, 100.5f, 20.5f}, kTextFlags, 1, 1, 0xFF2786E6},
        {f, 24, 1, L"42%", {0, 0, 160, 40}, kTextFlags, 1, 1, 0xFFFFFFFF},
        {f, 12, 2, L"italic text", {0, 0, 160, 40}, kTextFlags, 0, 0, 0x80FF0000},
        {f, 12, 0, L"trailing   ", {0, 0, 160, 40}, kTextFlags, 2, 0, 0xFF000000},
        // Wrapped at blanks, at a line feed, and a word longer than the line cut where it stops.
        {f, 12, 0, L"one two three four five six seven", {0, 0, 70, 110}, kTextFlags, 0, 0, 0xFF000000},
        {f, 11, 0, L"centred lines of a longer text", {4, 2, 90, 110}, kTextFlags, 1, 0, 0xC02786E6},
        {f, 11, 0, L"first\nsecond line", {0, 0, 200, 110}, kTextFlags, 2, 0, 0xFF000000},
        {f, 11, 0, L"997", {0, 0, 20, 16}, kTextFlags, 0, 0, 0xFE000000},
        {f, 15, 0, L"unbreakablewordhere", {1, 1, 60, 110}, kTextFlags, 0, 0, 0xFF000000},
        // A title within its cell, clipped by GDI+ but wholly inside.
        {f, 12, 0, L"Cancel", {30, 4, 80, 18}, kTitleFlags, 0, 0, 0xFF000000},
        {f, 12, 1, L"OK", {0, 0, 40, 20}, kTitleFlags, 0, 0, 0xFF808080},
    };
    for (const TextCase& c : cases) {
        int differing = 0;
        EXPECT_TRUE(Draw(c, &differing)) << Describe(c);
        EXPECT_EQ(0, differing) << Describe(c);
    }
}

TEST_F(GlyphTextTest, CjkTextsAsGdiplusDrawsThem) {
    const std::wstring cjk = CjkFace();
    if (cjk.empty()) {
        GTEST_SKIP() << "no CJK face on this machine";
    }
    const TextCase cases[] = {
        {cjk, 12, 0, L"\x5185\x5b58\x5360\x7528 12%", {0, 0, 160, 40}, kTextFlags, 0, 0, 0xFF000000},
        {cjk, 12, 0, L"\x5185\x5b58\x5360\x7528", {0, 0, 160, 40}, kTextFlags, 1, 1, 0xFF2786E6},
        {cjk, 13, 0, L"\x5185\x5b58 \x5360\x7528\x7387 \x5185\x5b58\x5360\x7528", {0, 0, 50, 100}, kTextFlags, 0, 0,
         0xFF000000},
        // Cut between characters where no blank is, in every alignment.
        {cjk, 12, 0, L"\x5185\x5b58\x5360\x7528\x7387\x5185\x5b58\x5360\x7528 12%", {1, 0, 40, 100}, kTextFlags, 0, 0,
         0xFF000000},
        {cjk, 11, 0, L"\x5185\x5b58\x5360\x7528\x7387\x5185\x5b58", {0, 2, 30, 100}, kTextFlags, 1, 0, 0xFF2786E6},
        {cjk, 15, 0, L"\x5185\x5b58\x5360\x7528\x7387\n\x5185\x5b58", {0, 0, 52, 100}, kTextFlags, 2, 0, 0xFF000000},
    };
    for (const TextCase& c : cases) {
        int differing = 0;
        EXPECT_TRUE(Draw(c, &differing)) << Describe(c);
        EXPECT_EQ(0, differing) << Describe(c);
    }
}

// Numbers in cells 20 and 14 pixels wide, as a dialog of a thousand cells shows them: wrapped
// where they do not fit.
TEST_F(GlyphTextTest, NumbersInNarrowCellsAreDrawnAsGdiplus) {
    for (int width : {20, 14}) {
        for (int n = 0; n < 1000; n += 7) {
            const TextCase c{face_, 11, 0, std::to_wstring(n), {0, 0, Gdiplus::REAL(width), 16}, kTextFlags, 0, 0,
                             0xFF000000};
            int differing = 0;
            EXPECT_TRUE(Draw(c, &differing)) << Describe(c);
            EXPECT_EQ(0, differing) << Describe(c);
        }
    }
}

// Texts of random words, widths, alignments and colours: whatever the glyphs take comes out as
// GDI+ draws it, and they take most of them.
TEST_F(GlyphTextTest, RandomTextsAsGdiplusDrawsThem) {
    const wchar_t* words[] = {L"a",     L"ab",   L"Hello", L"1234", L"gjy",        L"997",
                              L"W",     L"iiii", L"Mmmmm", L"%",    L"(x)",        L"longerwordhere",
                              L"x",     L"y.",   L"Q,",    L"-",    L"word"};
    const int sizes[] = {9, 11, 12, 13, 15, 24};
    srand(38);
    int taken = 0;
    const int count = 250;
    for (int k = 0; k < count; ++k) {
        TextCase c;
        c.face = face_;
        c.size = sizes[rand() % 6];
        c.style = rand() % 5 == 0 ? 1 : 0;
        for (int i = 0, words_ = 1 + rand() % 6; i < words_; ++i) {
            c.text += i == 0 ? L"" : rand() % 8 == 0 ? L"  " : rand() % 10 == 0 ? L"\n" : L" ";
            c.text += words[rand() % (sizeof(words) / sizeof(words[0]))];
        }
        c.hAlign = rand() % 3;
        c.vAlign = rand() % 3 == 0 ? rand() % 3 : 0;
        c.colour = rand() % 2 ? 0xFF000000 : 0xC02786E6;
        c.flags = kTextFlags;
        c.rect = Gdiplus::RectF(Gdiplus::REAL(rand() % 5) / 2, Gdiplus::REAL(rand() % 5) / 2,
                                Gdiplus::REAL(10 + rand() % 180), Gdiplus::REAL(12 + rand() % 100));
        int differing = 0;
        if (Draw(c, &differing)) {
            ++taken;
            EXPECT_EQ(0, differing) << k << ": " << Describe(c);
        }
    }
    EXPECT_GT(taken, count * 3 / 4);
}

// Left to GDI+: what the glyph drawing does not lay out as it does.
TEST_F(GlyphTextTest, RefusesWhatItDoesNotReproduce) {
    const std::wstring f = face_;
    const TextCase cases[] = {
        {f, 12, Gdiplus::FontStyleUnderline, L"underlined", {0, 0, 160, 40}, kTextFlags, 0, 0, 0xFF000000},
        {f, 12, Gdiplus::FontStyleStrikeout, L"struck", {0, 0, 160, 40}, kTextFlags, 0, 0, 0xFF000000},
        {f, 12, 0, L"a\ttab", {0, 0, 160, 40}, kTextFlags, 0, 0, 0xFF000000},
        {f, 12, 0, L"a\rreturn", {0, 0, 160, 40}, kTextFlags, 0, 0, 0xFF000000},
        // Lines in the middle or at the bottom: only one line is placed there.
        {f, 12, 0, L"two\nlines", {0, 0, 160, 80}, kTextFlags, 0, 1, 0xFF000000},
        {f, 12, 0, L"wrapped in the middle", {0, 0, 60, 80}, kTextFlags, 0, 2, 0xFF000000},
        // Clipped by GDI+ where the ink reaches beyond the rectangle.
        {f, 12, 0, L"Cancel", {0, 0, 80, 6}, kTitleFlags, 0, 0, 0xFF000000},
        // On one line but wider than the layout: GDI+ would cut it otherwise.
        {f, 12, 0, L"far too long a title", {0, 0, 40, 20}, kTitleFlags, 0, 0, 0xFF000000},
        // Right to left, and centred without trailing spaces measured.
        {f, 12, 0, L"rtl", {0, 0, 160, 40}, Gdiplus::StringFormatFlagsDirectionRightToLeft, 0, 0, 0xFF000000},
        {f, 12, 0, L"centred ", {0, 0, 160, 40}, Gdiplus::StringFormatFlagsNoClip, 1, 0, 0xFF000000},
    };
    for (const TextCase& c : cases) {
        int differing = 0;
        EXPECT_FALSE(Draw(c, &differing)) << Describe(c);
    }
    // A font in points, and a graphics unit the glyphs cannot know: not taken either.
    Gdiplus::Font points(f.c_str(), 12, 0, Gdiplus::UnitPoint);
    std::vector<DWORD> pixels(size_t(kWidth) * kHeight, kBack);
    GlyphText::Pixels target;
    target.bits = reinterpret_cast<BYTE*>(pixels.data());
    target.width = kWidth;
    target.height = kHeight;
    EXPECT_FALSE(glyphs_.Draw(target, L"points", points, Gdiplus::RectF(0, 0, 160, 40), nullptr, 0xFF000000));
    EXPECT_EQ(0u, std::count_if(pixels.begin(), pixels.end(), [](DWORD p) { return p != kBack; }));
}

// ---- wrapped heights ----

struct MeasureCase {
    std::wstring face;
    int size;
    int style;
    std::wstring text;
    int width;
    int hAlign;
    int vAlign;
};

std::string Describe(const MeasureCase& c) {
    TextCase drawn{c.face, c.size, c.style, c.text, {0, 0, Gdiplus::REAL(c.width), 0}, kTextFlags, c.hAlign,
                   c.vAlign, 0};
    return Describe(drawn);
}

// Measures the case from the glyphs and by GDI+'s outline: whether the glyphs told a height, and
// whether it is the one GDI+ measures.
struct Measured {
    bool told = false;
    bool same = true;
};

Measured MeasureBothWays(GlyphText& glyphs, const MeasureCase& c) {
    Gdiplus::Font font(c.face.c_str(), Gdiplus::REAL(c.size), c.style, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetFormatFlags(kTextFlags);
    format.SetAlignment(Gdiplus::StringAlignment(c.hAlign));
    format.SetLineAlignment(Gdiplus::StringAlignment(c.vAlign));
    Measured measured;
    int height = 0;
    measured.told = glyphs.WrappedHeight(font, &format, c.width, c.text.c_str(), height) != FALSE;
    if (measured.told) {
        measured.same = height == GetTextExtentWrapped(font, &format, c.width, c.text.c_str()).cy;
    }
    return measured;
}

// The texts the controls measure, over widths from far narrower than a character to far wider
// than the text, in every alignment: words wrapped at blanks, words cut into lines, line feeds,
// blanks at either end, Chinese with and without blanks, digits.
TEST_F(GlyphTextTest, WrappedHeightsAreTheOnesGdiplusMeasures) {
    std::vector<std::wstring> faces = {face_};
    if (!CjkFace().empty()) {
        faces.push_back(CjkFace());
    }
    const wchar_t* texts[] = {
        L"Hello 1234 gjy", L"one two three four five six seven", L"unbreakablewordhere", L"first\nsecond line",
        L"a\n\nb", L"  leading blanks", L"trailing   ", L"(x) y. Q, W%", L"", L"Ag Wjqy123456 Mmm iiii",
        L"997", L"12", L"\x5185\x5b58\x5360\x7528\x7387 12%",
        L"\x5185\x5b58 \x5360\x7528\x7387 \x5185\x5b58\x5360\x7528", L"\x5185\x5b58" L"abc 123\n\x5360\x7528"};
    const int sizes[] = {9, 11, 12, 15, 24};
    const int widths[] = {1, 8, 20, 33, 44, 60, 100, 200, 1000};
    int count = 0, told = 0;
    for (const std::wstring& face : faces) {
        for (int size : sizes) {
            for (const wchar_t* text : texts) {
                for (int width : widths) {
                    const int style = (count % 7 == 3) ? Gdiplus::FontStyleBold : 0;
                    const MeasureCase c{face, size, style, text, width, count % 3, count / 3 % 3};
                    const Measured m = MeasureBothWays(glyphs_, c);
                    ++count;
                    told += m.told ? 1 : 0;
                    EXPECT_TRUE(m.same) << Describe(c);
                }
            }
        }
    }
    EXPECT_GT(told, count * 9 / 10) << count;
}

// The first paint of a thousand-cell dialog: every number up to 999 in a cell 20 pixels wide,
// most of them wrapped, and a few other cell widths.
TEST_F(GlyphTextTest, NumbersInNarrowCellsAreMeasuredAsGdiplus) {
    for (int width : {20, 14, 9}) {
        int told = 0;
        for (int n = 0; n < 1000; ++n) {
            const MeasureCase c{face_, 11, 0, std::to_wstring(n), width, 0, 0};
            const Measured m = MeasureBothWays(glyphs_, c);
            told += m.told ? 1 : 0;
            EXPECT_TRUE(m.same) << Describe(c);
        }
        EXPECT_GT(told, 950) << width;
    }
}

// Random texts of words, Chinese, blanks and line feeds at random widths, sizes and alignments.
TEST_F(GlyphTextTest, RandomWrappedHeightsAreTheOnesGdiplusMeasures) {
    const wchar_t* words[] = {L"a",     L"ab",   L"Hello", L"1234", L"gjy",   L"997",           L"W",
                              L"iiii",  L"Mmmmm", L"%",    L"(x)",  L"y.",    L"longerwordhere", L"Q,",
                              L"\x5185\x5b58", L"\x5360\x7528\x7387\x5185\x5b58\x5360", L"-"};
    const std::wstring cjk = CjkFace();
    srand(44);
    int told = 0;
    const int count = 400;
    for (int k = 0; k < count; ++k) {
        MeasureCase c{rand() % 3 == 0 && !cjk.empty() ? cjk : face_, 8 + rand() % 20, rand() % 5 == 0 ? 1 : 0,
                      L"", 1 + rand() % 240, rand() % 3, rand() % 3};
        for (int i = 0, n = 1 + rand() % 8; i < n; ++i) {
            c.text += i == 0 ? L"" : rand() % 8 == 0 ? L"  " : rand() % 8 == 0 ? L"\n" : L" ";
            c.text += words[rand() % (sizeof(words) / sizeof(words[0]))];
        }
        const Measured m = MeasureBothWays(glyphs_, c);
        told += m.told ? 1 : 0;
        EXPECT_TRUE(m.same) << k << ": " << Describe(c);
    }
    EXPECT_GT(told, count * 9 / 10);
}

// Left to GDI+: formats, characters and fonts this measuring does not reproduce.
TEST_F(GlyphTextTest, WrappedHeightRefusesWhatItDoesNotReproduce) {
    Gdiplus::Font font(face_.c_str(), 12, 0, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetFormatFlags(kTextFlags);
    int height = 0;
    EXPECT_TRUE(glyphs_.WrappedHeight(font, &format, 60, L"some words here", height));
    for (const wchar_t* text : {L"a\ttab", L"a\rreturn", L"a\x2028line"}) {
        EXPECT_FALSE(glyphs_.WrappedHeight(font, &format, 60, text, height));
    }
    EXPECT_FALSE(glyphs_.WrappedHeight(font, &format, 0, L"no width", height));
    Gdiplus::StringFormat noWrap;
    noWrap.SetFormatFlags(kTitleFlags);
    EXPECT_FALSE(glyphs_.WrappedHeight(font, &noWrap, 60, L"some words here", height));
    Gdiplus::StringFormat prefix;
    prefix.SetFormatFlags(kTextFlags);
    prefix.SetHotkeyPrefix(Gdiplus::HotkeyPrefixShow);
    EXPECT_FALSE(glyphs_.WrappedHeight(font, &prefix, 60, L"&File", height));
    Gdiplus::Font underlined(face_.c_str(), 12, Gdiplus::FontStyleUnderline, Gdiplus::UnitPixel);
    EXPECT_FALSE(glyphs_.WrappedHeight(underlined, &format, 60, L"some words here", height));
    Gdiplus::Font points(face_.c_str(), 12, 0, Gdiplus::UnitPoint);
    EXPECT_FALSE(glyphs_.WrappedHeight(points, &format, 60, L"some words here", height));
}

}  // namespace

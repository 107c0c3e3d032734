// Text drawn and measured from glyph pictures kept per font.
#include "core/GlyphText.h"

#include "core/TextExtent.h"
#include "core/TextLines.h"
#include "core/TextOutline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// The string-format flags this drawing reproduces: measure trailing spaces, no wrapping, no clip.
const INT kKnownFlags =
    Gdiplus::StringFormatFlagsMeasureTrailingSpaces | Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip;
const int kFullCoverage = 64;    // a glyph picture's coverage levels (GGO_GRAY8_BITMAP)
const size_t kMaxGlyphs = 4096;  // beyond this many pictures of one font all are forgotten
// Drawn wrapped on two lines when a font is first used.
const wchar_t kProbe[] = L"Ag1y% Wjq";
// Measured wrapped when a font is first used, at widths in tenths of an em: on one line, wrapped
// at a blank, a word cut into lines, a line feed, a second line that adds to the outline.
const struct {
    const wchar_t* text;
    int tenths;
} kMeasureProbes[] = {{L"Ag1y%", 200},
                      {L"Ag1y% Wjq 997", 40},
                      {L"Wjq1234567", 20},
                      {L"Ag\nWj y", 200},
                      {L"Ag Wjqy123456", 65}};

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

int Round(double value) {
    return int(std::floor(value + 0.5));
}

// A character this drawing lays out as GDI+ does: no control character but the line feed, no
// line or paragraph separator, no half of a surrogate pair.
bool KnownCharacter(WCHAR c) {
    return (c >= 0x20 || c == L'\n') && !(c >= 0x7F && c < 0xA0) && c != 0x2028 && c != 0x2029 &&
           (c < 0xD800 || c > 0xDFFF);
}

struct Format {
    INT flags = 0;
    int hAlign = 0;  // 0 near, 1 centre, 2 far
    int vAlign = 0;
};

// The parts of a string format that decide where the lines go; FALSE for a format this drawing
// does not reproduce.
BOOL ReadFormat(const Gdiplus::StringFormat* format, Format& read) {
    if (format == nullptr) {
        return TRUE;
    }
    read.flags = format->GetFormatFlags();
    read.hAlign = int(format->GetAlignment());
    read.vAlign = int(format->GetLineAlignment());
    return (read.flags & ~kKnownFlags) == 0 && format->GetHotkeyPrefix() == Gdiplus::HotkeyPrefixNone;
}

// A box grown to hold another; empty boxes (right <= left) hold nothing.
void Grow(RECT& box, const RECT& more) {
    if (more.right <= more.left || more.bottom <= more.top) {
        return;
    }
    if (box.right <= box.left) {
        box = more;
        return;
    }
    box.left = std::min(box.left, more.left);
    box.top = std::min(box.top, more.top);
    box.right = std::max(box.right, more.right);
    box.bottom = std::max(box.bottom, more.bottom);
}

}  // namespace

// One line of a text laid out: its characters, where each starts from the line's origin, its
// width, its top below the text's top, and around its origin (y on the baseline, growing
// downwards) the pixels its glyphs ink.
struct GlyphText::Line {
    int first = 0;
    int count = 0;
    std::vector<int> starts;
    int width = 0;
    int top = 0;
    RECT ink = {};
    POINT origin = {};
};

// One font: a DC with its GDI font, its glyph pictures and whether it draws and measures as GDI+.
class GlyphText::Face {
public:
    explicit Face(const Gdiplus::Font& font);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    bool Draws() const { return draws_; }
    bool Measures() const { return measures_; }

    // The lines of text in rect as GDI+ breaks and places them; FALSE for a text or a layout this
    // drawing does not reproduce.
    BOOL Lay(const CString& text, const Gdiplus::RectF& rect, const Format& format, std::vector<Line>& lines);
    void Paint(const Pixels& target, const CString& text, const std::vector<Line>& lines, DuiArgb colour);
    // The wrapped extent's height of text at width, FALSE when it is not sure.
    BOOL WrappedHeight(const CString& text, int width, int& height);

private:
    struct Glyph {
        bool present = false;
        RECT box = {};                // the picture around the pen, y growing downwards
        int pitch = 0;
        std::vector<BYTE> coverage;   // 0 .. kFullCoverage
    };

    const Glyph& GlyphOf(WCHAR c);
    // Fills in where the line's characters start and what they ink; FALSE for a missing glyph.
    BOOL Measure(const CString& text, Line& line);
    BOOL Break(const CString& text, int nwidth, INT flags, std::vector<Line>& lines, int nheight, int& height);
    BOOL Place(const Gdiplus::RectF& rect, const Format& format, double left, double width, int height,
               std::vector<Line>& lines) const;
    void Check(const Gdiplus::Font& font);
    bool CheckMeasures(const Gdiplus::Font& font);

    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ replaced_ = nullptr;
    double margin_ = 0;      // GDI+'s lead before and after a line: a sixth of the em
    int ascent_ = 0;         // the GDI font's ascent and line height
    double fontHeight_ = 0;  // GDI+'s height of the font, as the wrapped extent reads it
    bool draws_ = false;
    bool measures_ = false;
    std::unordered_map<WCHAR, Glyph> glyphs_;
    TextOutline outline_;    // the wrapped heights
};

GlyphText::Face::Face(const Gdiplus::Font& font) : outline_(font) {
    margin_ = font.GetSize() / 6.0;
    fontHeight_ = FontLineHeight(font);
    dc_ = ::CreateCompatibleDC(nullptr);
    if (dc_ == nullptr) {
        return;
    }
    LOGFONTW logFont = {};
    {
        Gdiplus::Graphics graphics(dc_);
        if (font.GetLogFontW(&graphics, &logFont) != Gdiplus::Ok) {
            return;
        }
    }
    font_ = ::CreateFontIndirectW(&logFont);
    if (font_ == nullptr) {
        return;
    }
    replaced_ = ::SelectObject(dc_, font_);
    TEXTMETRICW metrics = {};
    if (!::GetTextMetricsW(dc_, &metrics)) {
        return;
    }
    ascent_ = int(metrics.tmAscent);
    Check(font);
}

GlyphText::Face::~Face() {
    if (dc_ != nullptr) {
        if (replaced_ != nullptr) {
            ::SelectObject(dc_, replaced_);
        }
        ::DeleteDC(dc_);
    }
    if (font_ != nullptr) {
        ::DeleteObject(font_);
    }
}

// The probe drawn wrapped by GDI+ and here over the same pixels must come out the same, and the
// measuring probes' wrapped heights the same as GDI+ measures them.
void GlyphText::Face::Check(const Gdiplus::Font& font) {
    std::vector<Line> lines;
    Format format;
    format.flags = Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces;
    Gdiplus::StringFormat gdiFormat;
    gdiFormat.SetFormatFlags(format.flags);
    const int width = 8 * int(margin_ * 6) + 16;
    const int height = 6 * int(margin_ * 6) + 8;
    SIZE extent = {};
    if (!::GetTextExtentPoint32W(dc_, kProbe, lstrlenW(kProbe), &extent)) {
        return;
    }
    // Narrower than the probe: its last word goes to a second line.
    const Gdiplus::RectF rect(1, 1, Gdiplus::REAL(extent.cx * 3 / 4 + 2 * margin_), Gdiplus::REAL(height - 2));
    if (!Lay(kProbe, rect, format, lines) || lines.size() < 2) {
        return;
    }
    std::vector<DWORD> drawn(size_t(width) * height, 0x00FFFFFF);
    std::vector<DWORD> ours(drawn);
    {
        Gdiplus::Bitmap bitmap(width, height, width * 4, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(drawn.data()));
        Gdiplus::Graphics graphics(&bitmap);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        graphics.SetPageUnit(Gdiplus::UnitPixel);
        Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF000000));
        graphics.DrawString(kProbe, -1, &font, rect, &gdiFormat, &brush);
    }
    Paint(Pixels{reinterpret_cast<BYTE*>(ours.data()), width, height}, kProbe, lines, 0xFF000000);
    draws_ = std::equal(drawn.begin(), drawn.end(), ours.begin(), [](DWORD a, DWORD b) {
        for (int shift = 0; shift < 32; shift += 8) {
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2) {
                return false;
            }
        }
        return true;
    });
    measures_ = CheckMeasures(font);
}

// Every probe told is told as GDI+ measures it, and all but one are told.
bool GlyphText::Face::CheckMeasures(const Gdiplus::Font& font) {
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    const int em = std::max(Round(margin_ * 6), 1);
    int told = 0;
    for (const auto& probe : kMeasureProbes) {
        int height = 0;
        const int width = probe.tenths * em / 10;
        if (!WrappedHeight(probe.text, width, height)) {
            continue;
        }
        if (height != GetTextExtentWrapped(font, &format, width, probe.text).cy) {
            return false;
        }
        ++told;
    }
    return told + 1 >= int(sizeof(kMeasureProbes) / sizeof(kMeasureProbes[0]));
}

const GlyphText::Face::Glyph& GlyphText::Face::GlyphOf(WCHAR c) {
    auto found = glyphs_.find(c);
    if (found != glyphs_.end()) {
        return found->second;
    }
    if (glyphs_.size() >= kMaxGlyphs) {
        glyphs_.clear();
    }
    Glyph& glyph = glyphs_[c];
    WORD index = 0;
    if (c == L'\n' || ::GetGlyphIndicesW(dc_, &c, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) != 1 || index == 0xFFFF) {
        return glyph;
    }
    GLYPHMETRICS metrics = {};
    DWORD size = ::GetGlyphOutlineW(dc_, c, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &kIdentity);
    if (size == GDI_ERROR) {
        return glyph;
    }
    if (size > 0) {
        glyph.coverage.resize(size);
        if (::GetGlyphOutlineW(dc_, c, GGO_GRAY8_BITMAP, &metrics, size, glyph.coverage.data(), &kIdentity) ==
            GDI_ERROR) {
            return glyph;
        }
        glyph.box = {metrics.gmptGlyphOrigin.x, -metrics.gmptGlyphOrigin.y,
                     metrics.gmptGlyphOrigin.x + LONG(metrics.gmBlackBoxX),
                     -metrics.gmptGlyphOrigin.y + LONG(metrics.gmBlackBoxY)};
        glyph.pitch = (int(metrics.gmBlackBoxX) + 3) & ~3;
        if (size_t(glyph.pitch) * metrics.gmBlackBoxY > size) {
            return glyph;
        }
    }
    glyph.present = true;
    return glyph;
}

BOOL GlyphText::Face::Measure(const CString& text, Line& line) {
    line.starts.assign(size_t(line.count), 0);
    line.ink = RECT();
    if (line.count == 0) {
        return TRUE;
    }
    std::vector<int> ends(size_t(line.count), 0);
    SIZE extent = {};
    if (!::GetTextExtentExPointW(dc_, LPCWSTR(text) + line.first, line.count, INT_MAX, nullptr, ends.data(),
                                 &extent)) {
        return FALSE;
    }
    for (int i = 0; i < line.count; ++i) {
        const Glyph& glyph = GlyphOf(text[line.first + i]);
        if (!glyph.present) {
            return FALSE;
        }
        int start = i > 0 ? ends[size_t(i) - 1] : 0;
        line.starts[size_t(i)] = start;
        RECT box = glyph.box;
        ::OffsetRect(&box, start, 0);
        Grow(line.ink, box);
    }
    return TRUE;
}

// The lines as GDI+ breaks them at the font's size, each measured for its glyphs; a line that
// does not fit unwrapped is cut otherwise.
BOOL GlyphText::Face::Break(const CString& text, int nwidth, INT flags, std::vector<Line>& lines, int nheight,
                            int& height) {
    std::vector<TextLine> broken;
    height = 0;
    if (!BreakTextLines(dc_, text, text.GetLength(), nwidth, nheight, broken)) {
        return FALSE;
    }
    for (const TextLine& part : broken) {
        if (part.wrapped && (flags & Gdiplus::StringFormatFlagsNoWrap)) {
            return FALSE;
        }
        Line line;
        line.first = part.first;
        line.count = part.count;
        line.top = part.top;
        line.width = part.width;
        if (!Measure(text, line)) {
            return FALSE;
        }
        lines.push_back(line);
        height = part.top + part.height;
    }
    return TRUE;
}

BOOL GlyphText::Face::Lay(const CString& text, const Gdiplus::RectF& rect, const Format& format,
                          std::vector<Line>& lines) {
    lines.clear();
    if (rect.Width < 0 || rect.Height < 0) {
        return FALSE;
    }
    for (int i = 0; i < text.GetLength(); ++i) {
        if (!KnownCharacter(text[i])) {
            return FALSE;
        }
    }
    double left = margin_, width = rect.Width;
    if (width >= 0.5) {
        width -= 2 * margin_;
        if (width < 0.5) {
            return TRUE;  // no room between the leads: GDI+ draws nothing
        }
    }
    int nwidth = int(width), nheight = int(rect.Height);
    int height = 0;
    if (!Break(text, nwidth != 0 ? nwidth : INT_MAX, format.flags, lines, nheight != 0 ? nheight : INT_MAX,
               height)) {
        return FALSE;
    }
    // Only a whole text on one line within the height is placed in the middle or at the bottom.
    if (format.vAlign != 0 &&
        (lines.size() != 1 || lines[0].count != text.GetLength() || rect.Height <= 0 || height > rect.Height)) {
        return FALSE;
    }
    return Place(rect, format, left, width, height, lines);
}

// Each line's origin by the alignments; FALSE when a clipped line's ink is not wholly inside rect.
BOOL GlyphText::Face::Place(const Gdiplus::RectF& rect, const Format& format, double left, double width,
                            int height, std::vector<Line>& lines) const {
    double top = 0;
    if (format.vAlign == 1) {
        top = (rect.Height - height) / 2;
    } else if (format.vAlign == 2) {
        top = rect.Height - height;
    }
    const bool clipped = !(format.flags & Gdiplus::StringFormatFlagsNoClip) && rect.Width != 0 && rect.Height != 0;
    for (Line& line : lines) {
        double x = left;
        if (format.hAlign == 1) {
            x = left + width / 2 - line.width / 2.0;
        } else if (format.hAlign == 2) {
            x = left + width - line.width;
        }
        line.origin.x = Round(rect.X + x);
        line.origin.y = Round(rect.Y + top + line.top + ascent_);
        RECT ink = line.ink;
        ::OffsetRect(&ink, line.origin.x, line.origin.y);
        if (clipped && ink.right > ink.left &&
            (ink.left < std::ceil(rect.X) || ink.top < std::ceil(rect.Y) ||
             ink.right > std::floor(rect.X + rect.Width) || ink.bottom > std::floor(rect.Y + rect.Height))) {
            return FALSE;
        }
    }
    return TRUE;
}

// A line's glyphs add up their coverage (to full at most) where they overlap, then the coverage
// blends the colour over the pixels as GDI+ does over 32-bit RGB: the colour's alpha scaled by
// the coverage, the pixel's alpha byte cleared where the line covers it.
void GlyphText::Face::Paint(const Pixels& target, const CString& text, const std::vector<Line>& lines,
                            DuiArgb colour) {
    const int alpha = int(colour >> 24 & 0xFF);
    const int channels[3] = {int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)};
    std::vector<BYTE> mask;
    for (const Line& line : lines) {
        RECT ink = line.ink;
        ::OffsetRect(&ink, line.origin.x, line.origin.y);
        const int width = ink.right - ink.left, height = ink.bottom - ink.top;
        if (width <= 0 || height <= 0) {
            continue;
        }
        mask.assign(size_t(width) * height, 0);
        for (int i = 0; i < line.count; ++i) {
            const Glyph& glyph = GlyphOf(text[line.first + i]);
            const int left = line.origin.x + line.starts[size_t(i)] + glyph.box.left - ink.left;
            const int top = line.origin.y + glyph.box.top - ink.top;
            const int columns = glyph.box.right - glyph.box.left, rows = glyph.box.bottom - glyph.box.top;
            for (int row = 0; row < rows; ++row) {
                const BYTE* coverage = glyph.coverage.data() + size_t(row) * glyph.pitch;
                BYTE* masked = mask.data() + size_t(top + row) * width + left;
                for (int column = 0; column < columns; ++column) {
                    masked[column] = BYTE(std::min(masked[column] + coverage[column], kFullCoverage));
                }
            }
        }
        for (int row = std::max(0L, -ink.top); row < height && ink.top + row < target.height; ++row) {
            BYTE* pixels = target.bits + size_t(ink.top + row) * target.width * 4;
            const BYTE* masked = mask.data() + size_t(row) * width;
            for (int column = std::max(0L, -ink.left); column < width && ink.left + column < target.width;
                 ++column) {
                if (masked[column] == 0) {
                    continue;
                }
                int a = masked[column] * 255 / kFullCoverage * alpha / 255;
                BYTE* p = pixels + size_t(ink.left + column) * 4;
                for (int k = 0; k < 3; ++k) {
                    p[k] = BYTE((channels[k] * a + p[k] * (255 - a)) / 255);
                }
                p[3] = 0;
            }
        }
    }
}

// GDI+'s wrapped height from the height of the text's outline; a fraction of the outline's
// height counts only as being there.
BOOL GlyphText::Face::WrappedHeight(const CString& text, int width, int& height) {
    double outline = 0;
    if (!outline_.Height(text, width, outline)) {
        return FALSE;
    }
    const Gdiplus::REAL read = outline > 0 ? Gdiplus::REAL(std::floor(outline) + 0.5) : 0;
    height = WrappedTextExtentHeight(Gdiplus::REAL(fontHeight_), read);
    return TRUE;
}

// ---- the fonts ----

GlyphText::GlyphText() = default;

GlyphText::~GlyphText() {
    Clear();
}

GlyphText::Face* GlyphText::FaceOf(const Gdiplus::Font& font) {
    const int style = font.GetStyle();
    if (font.GetUnit() != Gdiplus::UnitPixel ||
        (style & (Gdiplus::FontStyleUnderline | Gdiplus::FontStyleStrikeout)) != 0) {
        return nullptr;
    }
    Gdiplus::FontFamily family;
    WCHAR name[LF_FACESIZE] = {};
    if (font.GetFamily(&family) != Gdiplus::Ok || family.GetFamilyName(name) != Gdiplus::Ok) {
        return nullptr;
    }
    CString key;
    key.Format(L"%s|%g|%d", name, double(font.GetSize()), style);
    std::unique_ptr<Face>& face = faces_[key];
    if (face == nullptr) {
        face.reset(new Face(font));
    }
    return face.get();
}

BOOL GlyphText::Draw(const Pixels& target, const CString& text, const Gdiplus::Font& font,
                     const Gdiplus::RectF& rect, const Gdiplus::StringFormat* format, DuiArgb colour) {
    Format read;
    if (target.bits == nullptr || target.width <= 0 || target.height <= 0 || !ReadFormat(format, read)) {
        return FALSE;
    }
    // Without trailing spaces measured, GDI+ centres or right-aligns a line without them.
    if (!(read.flags & Gdiplus::StringFormatFlagsMeasureTrailingSpaces) && read.hAlign != 0) {
        return FALSE;
    }
    DuiLockGuard guard(lock_);
    Face* face = FaceOf(font);
    std::vector<Line> lines;
    if (face == nullptr || !face->Draws() || !face->Lay(text, rect, read, lines)) {
        return FALSE;
    }
    face->Paint(target, text, lines, colour);
    ++drawn_;
    return TRUE;
}

BOOL GlyphText::WrappedHeight(const Gdiplus::Font& font, const Gdiplus::StringFormat* format, int width,
                              const CString& text, int& height) {
    Format read;
    if (!ReadFormat(format, read) || (read.flags & Gdiplus::StringFormatFlagsNoWrap)) {
        return FALSE;
    }
    DuiLockGuard guard(lock_);
    Face* face = FaceOf(font);
    if (face == nullptr || !face->Measures() || !face->WrappedHeight(text, width, height)) {
        return FALSE;
    }
    ++measured_;
    return TRUE;
}

void GlyphText::Clear() {
    DuiLockGuard guard(lock_);
    faces_.clear();
}

long GlyphText::Drawn() const {
    DuiLockGuard guard(lock_);
    return drawn_;
}

long GlyphText::Measured() const {
    DuiLockGuard guard(lock_);
    return measured_;
}

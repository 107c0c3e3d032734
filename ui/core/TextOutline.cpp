// Heights of wrapped texts' outlines from the font at its em height.
#include "core/TextOutline.h"

#include "core/TextLines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cwctype>
#include <vector>

namespace {

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
const size_t kMaxSpans = 4096;  // beyond this many glyphs of one font all are forgotten
const double kFloatExact = 16777216.0;  // whole numbers below this are exact in single precision

// How far from a whole number a value must lie for GDI+'s single-precision sums to land on the
// same side of it: a few roundings at the value's size (2^-24 of it each), with room to spare.
double Uncertainty(double value) {
    return 1.0 / 2048 + std::fabs(value) * 2.5e-7;
}

bool NearWhole(double value) {
    return std::fabs(value - std::floor(value + 0.5)) < Uncertainty(value);
}

// A character GDI+ keeps in a path's text and lays out as one glyph of its own: printable, or the
// line feed; no line or paragraph separator, no half of a surrogate pair.
bool Kept(WCHAR c) {
    return c == L'\n' || (c >= 0x20 && !(c >= 0x7F && c < 0xA0) && c != 0x2028 && c != 0x2029 &&
                          (c < 0xD800 || c > 0xDFFF) && std::iswprint(c));
}

// Whether single precision holds the value exactly. The float goes through memory: kept in an
// x87 register it would not be rounded.
bool FloatExact(double value) {
    volatile float single = float(value);
    return double(single) == value;
}

double FromFixed(const FIXED& value) {
    return value.value + value.fract / 65536.0;
}

}  // namespace

TextOutline::TextOutline(const Gdiplus::Font& font) {
    Gdiplus::FontFamily family;
    if (font.GetFamily(&family) != Gdiplus::Ok) {
        return;
    }
    const INT style = font.GetStyle();
    size_ = font.GetSize();
    em_ = family.GetEmHeight(style);
    if (em_ <= 0 || size_ <= 0) {
        return;
    }
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (dc == nullptr) {
        return;
    }
    LOGFONTW logFont = {};
    Gdiplus::Status status = Gdiplus::GenericError;
    {
        Gdiplus::Font emFont(&family, Gdiplus::REAL(em_), style, Gdiplus::UnitPixel);
        Gdiplus::Graphics graphics(dc);
        if (emFont.GetLastStatus() == Gdiplus::Ok) {
            status = emFont.GetLogFontW(&graphics, &logFont);
        }
    }
    font_ = status == Gdiplus::Ok ? ::CreateFontIndirectW(&logFont) : nullptr;
    TEXTMETRICW metrics = {};
    if (font_ != nullptr) {
        replaced_ = ::SelectObject(dc, font_);
    }
    if (replaced_ == nullptr || !::GetTextMetricsW(dc, &metrics)) {
        if (replaced_ != nullptr) {
            ::SelectObject(dc, replaced_);
        }
        ::DeleteDC(dc);
        return;
    }
    ascent_ = int(metrics.tmAscent);
    dc_ = dc;
}

TextOutline::~TextOutline() {
    if (dc_ != nullptr) {
        ::SelectObject(dc_, replaced_);
        ::DeleteDC(dc_);
    }
    if (font_ != nullptr) {
        ::DeleteObject(font_);
    }
}

// GDI+ scales the layout width to the em font in single precision and drops the fraction.
BOOL TextOutline::EmWidth(int width, int& emWidth) const {
    if (width <= 0 || double(width) * em_ >= kFloatExact) {
        return FALSE;
    }
    const double scaled = double(width) * em_ / size_;
    const double whole = std::floor(scaled);
    if (scaled != whole && NearWhole(scaled)) {
        return FALSE;
    }
    // A width of nothing stands for no bound.
    emWidth = whole >= 1 ? int(whole) : INT_MAX;
    return TRUE;
}

// Every point of the glyph's outline as GDI+ reads it (curves as Bézier points) counts.
const TextOutline::Span& TextOutline::SpanOf(WCHAR c) {
    auto found = spans_.find(c);
    if (found != spans_.end()) {
        return found->second;
    }
    if (spans_.size() >= kMaxSpans) {
        spans_.clear();
    }
    Span& span = spans_[c];
    GLYPHMETRICS metrics = {};
    const DWORD size = ::GetGlyphOutlineW(dc_, c, GGO_BEZIER, &metrics, 0, nullptr, &kIdentity);
    if (size == GDI_ERROR || metrics.gmCellIncY != 0) {
        return span;
    }
    std::vector<BYTE> buffer(size);
    if (size > 0 && ::GetGlyphOutlineW(dc_, c, GGO_BEZIER, &metrics, size, buffer.data(), &kIdentity) == GDI_ERROR) {
        return span;
    }
    Span read;
    auto take = [&read](const POINTFX& point) {
        const double y = FromFixed(point.y);
        read.top = read.inked ? std::max(read.top, y) : y;
        read.bottom = read.inked ? std::min(read.bottom, y) : y;
        read.inked = true;
    };
    const BYTE* at = buffer.data();
    const BYTE* end = at + size;
    const size_t curveHead = offsetof(TTPOLYCURVE, apfx);
    while (at < end) {
        const auto* polygon = reinterpret_cast<const TTPOLYGONHEADER*>(at);
        if (size_t(end - at) < sizeof(TTPOLYGONHEADER) || polygon->cb < sizeof(TTPOLYGONHEADER) ||
            polygon->cb > size_t(end - at)) {
            return span;
        }
        take(polygon->pfxStart);
        const BYTE* last = at + polygon->cb;
        for (const BYTE* curve = at + sizeof(TTPOLYGONHEADER); curve < last;) {
            const auto* points = reinterpret_cast<const TTPOLYCURVE*>(curve);
            if (size_t(last - curve) < curveHead || points->cpfx == 0 ||
                size_t(last - curve) < curveHead + points->cpfx * sizeof(POINTFX)) {
                return span;
            }
            for (WORD k = 0; k < points->cpfx; ++k) {
                take(points->apfx[k]);
            }
            curve += curveHead + points->cpfx * sizeof(POINTFX);
        }
        at = last;
    }
    read.known = true;
    span = read;
    return span;
}

// Each line's glyphs stand on the em font's ascent below the line's top, all scaled back to the
// font's size; the height runs from the highest point of any line to the lowest. GDI+ here adds
// the glyphs of a line from its first character up to the text position that equals the line's
// length: the first line whole, a later line only when it starts before that position, and then
// only up to it (a second line of 7 characters from position 6 adds one glyph; after "A\n" the
// "B" adds none).
BOOL TextOutline::Height(const CString& text, int width, double& height) {
    const int length = text.GetLength();
    int emWidth = 0;
    if (dc_ == nullptr || !std::all_of(LPCWSTR(text), LPCWSTR(text) + length, Kept) || !EmWidth(width, emWidth)) {
        return FALSE;
    }
    std::vector<TextLine> lines;
    if (!BreakTextLines(dc_, text, length, emWidth, INT_MAX, lines)) {
        return FALSE;
    }
    bool inked = false;
    Point high, low;  // the highest and the lowest point
    for (const TextLine& line : lines) {
        for (int i = line.first; i < line.count; ++i) {
            const Span& span = SpanOf(text[i]);
            if (!span.known) {
                return FALSE;
            }
            if (!span.inked) {
                continue;
            }
            const Point top = At(line.top, span.top), bottom = At(line.top, span.bottom);
            high = inked && high.y <= top.y ? high : top;
            low = inked && low.y >= bottom.y ? low : bottom;
            inked = true;
        }
    }
    height = inked ? low.y - high.y : 0;
    return !inked || !NearWhole(height) || (high.exact && low.exact && FloatExact(height));
}

// GDI+'s sum for a point: the line's top and the ascent scaled, less the point's height scaled.
TextOutline::Point TextOutline::At(int lineTop, double rise) const {
    const double scale = size_ / em_;
    const double top = lineTop * scale, ascent = ascent_ * scale, up = rise * scale;
    Point point;
    point.y = top + ascent - up;
    point.exact = FloatExact(scale) && FloatExact(top) && FloatExact(ascent) && FloatExact(top + ascent) &&
                  FloatExact(up) && FloatExact(point.y);
    return point;
}

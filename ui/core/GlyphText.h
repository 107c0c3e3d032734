// One line of text drawn and measured the way GDI+ does it here, without a GDI+ call: the font's
// hinted glyphs at its hinted advances, after a lead of a sixth of the em, on the font's ascent,
// blended in the text colour straight into a paint cache's 32-bit pixels; and the height of a
// wrapped text that stays on one line. Each font is checked once against GDI+ itself (a probe
// drawn and measured both ways): a font whose glyphs GDI+ draws otherwise (another rasteriser, a
// subpixel rendering) never takes this road. Texts this drawing does not reproduce (that GDI+
// would wrap, clip or trim, with line breaks or tabs, underlined or struck out) are refused and the
// caller draws them with GDI+. The skin cache owns one; any thread may use it.
#pragma once

#include "platform/Platform.h"

#include <gdiplus.h>

#include <memory>
#include <unordered_map>

#include "core/DuiLock.h"
#include "core/DuiValues.h"

class GlyphText {
public:
    // 32-bit pixels, rows top first, width * 4 bytes a row.
    struct Pixels {
        BYTE* bits = nullptr;
        int width = 0;
        int height = 0;
    };

    GlyphText();
    ~GlyphText();
    GlyphText(const GlyphText&) = delete;
    GlyphText& operator=(const GlyphText&) = delete;

    // Draws text as a graphics over the pixels with text rendering hint 5, unit pixel and neither
    // transform nor clip draws it with a solid brush of colour. FALSE, with nothing drawn, for a
    // text, font or format this drawing does not reproduce.
    BOOL Draw(const Pixels& target, const CString& text, const Gdiplus::Font& font, const Gdiplus::RectF& rect,
              const Gdiplus::StringFormat* format, DuiArgb colour);
    // The height GetTextExtentWrapped gives, for a text that stays on one line at that width and
    // whose outline is lower than the font's line. FALSE when that is not sure: the caller measures.
    BOOL WrappedHeight(const Gdiplus::Font& font, const Gdiplus::StringFormat* format, int width, const CString& text,
                       int& height);
    // Forgets every font and glyph.
    void Clear();

    // Texts drawn and heights given so far without GDI+.
    long Drawn() const;
    long Measured() const;

private:
    class Face;
    struct Line;

    // The face of the font, made and checked the first time; null when the font cannot take this road.
    Face* FaceOf(const Gdiplus::Font& font);

    mutable DuiLock lock_;  // held while a face is made or used: its DC serves one thread at a time
    std::unordered_map<CString, std::unique_ptr<Face>> faces_;
    long drawn_ = 0;
    long measured_ = 0;
};

// Text drawn and measured the way GDI+ does it here, without a GDI+ call: the lines broken as
// GDI+ breaks them (see TextLines), the font's hinted glyphs at its hinted advances, after a lead
// of a sixth of the em, on the font's ascent, blended in the text colour straight into a paint
// cache's 32-bit pixels; and the height of a wrapped text as GDI+ measures its outline (see
// TextOutline). Each font is checked once against GDI+ itself (probes drawn and measured both
// ways): a font whose glyphs GDI+ draws or lays out otherwise (another rasteriser, a subpixel
// rendering, other line breaking) never takes the road it failed. Texts this drawing does not
// reproduce (that GDI+ would clip or trim, several lines placed in the middle or at the bottom,
// tabs, underlined or struck out) are refused and the caller draws them with GDI+. The skin cache
// owns one; any thread may use it.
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
    // The height GetTextExtentWrapped gives for text wrapped at width. FALSE when that is not
    // sure (see TextOutline) or the format is one this measuring does not reproduce: the caller
    // measures.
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

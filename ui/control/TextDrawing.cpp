// Fonts, strings, focus marks and cell titles of the drawn controls.
#include "control/TextDrawing.h"

#include "core/DuiDraw.h"
#include "core/DuiSystem.h"
#include "core/TextExtent.h"
#include "platform/WideFormat.h"

namespace ControlLooks {

namespace {

// The colour of titles in cells whose bit is set in greyCells.
const DuiArgb kGreyTitle = 0xFF808080;

// The face texts fall back to when the skin's face is not installed: the system's sans-serif
// face, else the first installed family.
CString FallbackFace() {
    // The name is zeroed first, so when neither lookup succeeds an empty name is answered.
    WCHAR name[LF_FACESIZE] = {};
    const Gdiplus::FontFamily* generic = Gdiplus::FontFamily::GenericSansSerif();
    if (generic != nullptr && generic->GetLastStatus() == Gdiplus::Ok && generic->GetFamilyName(name) == Gdiplus::Ok) {
        return name;
    }
    Gdiplus::InstalledFontCollection installed;
    Gdiplus::FontFamily first;
    int found = 0;
    // Only one family is asked for; found tells whether any family exists.
    if (installed.GetFamilies(1, &first, &found) == Gdiplus::Ok && found == 1) {
        first.GetFamilyName(name);
    }
    return name;
}

}  // namespace

std::shared_ptr<Gdiplus::Font> MakeFont(const CControlBaseFont& control) {
    return MakeFont(control.GetFontFace(), control.GetFontSize(), control.GetFontStyle());
}

std::shared_ptr<Gdiplus::Font> MakeFont(const CString& face, int fontSize, int style) {
    // A size of 0 or less becomes 12 pixels.
    int size = fontSize > 0 ? fontSize : 12;
    auto make = [&]() {
        auto font = std::make_unique<Gdiplus::Font>((LPCWSTR)face, Gdiplus::REAL(size), style,
                                                    Gdiplus::UnitPixel);
        // A face that cannot be made (its status is not Ok) is replaced by the fallback face at
        // the same size and style. The fallback is looked up once, at the first failure.
        if (font->GetLastStatus() != Gdiplus::Ok) {
            static const CString fallback = FallbackFace();
            font = std::make_unique<Gdiplus::Font>((LPCWSTR)fallback, Gdiplus::REAL(size), style,
                                                   Gdiplus::UnitPixel);
        }
        // The raw font is handed out so that the shared pointer or the skin cache takes ownership
        // of it.
        return font.release();
    };
    DuiSystem* system = DuiSystem::Instance();
    // Without a DuiSystem, each call makes a new font. Otherwise the skin cache is asked with the
    // requested face, size and style, even when the font made falls back to another face.
    if (system == nullptr) {
        return std::shared_ptr<Gdiplus::Font>(make());
    }
    return system->GetSkinCache().Font(face, size, style, make);
}

void PrepareGraphics(Gdiplus::Graphics& graphics) {
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    // Pixel page units match the UnitPixel fonts made above, so font sizes count in pixels.
    graphics.SetPageUnit(Gdiplus::UnitPixel);
}

Gdiplus::RectF ToRectF(int x, int y, int width, int height) {
    return Gdiplus::RectF(Gdiplus::REAL(x), Gdiplus::REAL(y), Gdiplus::REAL(width), Gdiplus::REAL(height));
}

void DrawString(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::Font& font,
                const Gdiplus::RectF& rect, DuiArgb colour, const Gdiplus::StringFormat* format) {
    if (text.IsEmpty()) {
        return;
    }
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
    graphics.DrawString((LPCWSTR)text, text.GetLength(), &font, rect, format, &brush);
}

int WrappedTextHeight(const Gdiplus::Font& font, const Gdiplus::StringFormat* format, int width, const CString& text) {
    DuiSystem* system = DuiSystem::Instance();
    int height = 0;
    // The glyph cache is tried first. When there is no DuiSystem or the cache gives no answer, the
    // text is measured directly.
    if (system != nullptr && system->GetSkinCache().Glyphs().WrappedHeight(font, format, width, text, height)) {
        return height;
    }
    return GetTextExtentWrapped(font, format, width, text).cy;
}

void DrawFocusRect(Gdiplus::Graphics& graphics, int x, int y, int width, int height) {
    Gdiplus::Pen pen(Gdiplus::Color(0xFF808080), 1.0f);
    pen.SetDashStyle(Gdiplus::DashStyleDot);
    graphics.DrawRectangle(&pen, x, y, width, height);
}

namespace {

CString ValueText(const CString& title, int value, int maxValue) {
    // Example: title "Volume ", value 40 and maximum 100 give "Volume 40%"; any other maximum
    // gives "Volume 40".
    return FormatWide(L"%s%d%s", (LPCWSTR)title, value, maxValue == 100 ? L"%" : L"").c_str();
}

void SetValueFormat(Gdiplus::StringFormat& format, const CControlBaseFont& control) {
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    int v = control.GetGDIVAlign();
    // The horizontal alignment is cast unchanged to StringAlignment. The vertical one maps centre
    // to Center, bottom to Far and anything else to Near.
    format.SetAlignment(Gdiplus::StringAlignment(control.GetGDIHAlign()));
    format.SetLineAlignment(Gdiplus::StringAlignment(v == kAlignVCenter ? 1 : v == kAlignBottom ? 2 : 0));
}

}  // namespace

void DrawValueText(Gdiplus::Graphics& graphics, const CControlBaseFont& control, const CString& title,
                   int value, int maxValue, DuiArgb colour, const Gdiplus::RectF& rect) {
    std::shared_ptr<Gdiplus::Font> font = MakeFont(control);
    Gdiplus::StringFormat format;
    SetValueFormat(format, control);
    DrawString(graphics, ValueText(title, value, maxValue), *font, rect, colour, &format);
}

void DrawValueText(CacheCanvas& canvas, const CControlBaseFont& control, const CString& title, int value,
                   int maxValue, DuiArgb colour, const Gdiplus::RectF& rect) {
    std::shared_ptr<Gdiplus::Font> font = MakeFont(control);
    Gdiplus::StringFormat format;
    SetValueFormat(format, control);
    // The same text and format as above, drawn through the cache canvas.
    canvas.DrawString(ValueText(title, value, maxValue), *font, rect, colour, &format);
}

CRect DrawTitleCells(CacheCanvas& canvas, const CControlBaseFont& control, const CString& title,
                     const TitleCells& cells) {
    if (title.IsEmpty()) {
        return CRect();
    }
    std::shared_ptr<Gdiplus::Font> font = MakeFont(control);
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    CSize extent = GetTextExtent(*font, &format, title);
    // The title is measured on one line and aligned inside a cell of width cx − left and height
    // cy. Every cell draws it at that same offset within itself.
    CPoint offset = CalcAlignOffset(cells.cx - cells.left, cells.cy, extent.cx, extent.cy,
                                    control.GetGDIHAlign(), control.GetGDIVAlign());
    int x = cells.left + offset.x;
    int y = offset.y + cells.lower;
    for (int c = 0; c < cells.count; ++c) {
        // A pressed cell's title moves one pixel right and one pixel down.
        int shift = c == cells.pressedCell ? 1 : 0;
        // greyCells is a bit mask with one bit per cell, so only the first 32 cells can be grey;
        // with bit 2 set, cell 2 is grey.
        BOOL grey = c < 32 && (cells.greyCells >> c & 1u) != 0;
        canvas.DrawString(title, *font, ToRectF(c * cells.cx + x + shift, y + shift, cells.cx - x, extent.cy),
                          grey ? kGreyTitle : cells.colour, &format);
    }
    // The rectangle answered is the first cell's title, without the press shift.
    return CRect(x, y, x + extent.cx, y + extent.cy);
}

}  // namespace ControlLooks

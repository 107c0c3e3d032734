// Text sizes from the bounds of the text's outline path.
#include "core/TextExtent.h"

namespace {

// The value's integer part, plus one when it has a fraction.
int Ceiling(Gdiplus::REAL value)
{
    const int whole = int(value);
    return value > whole ? whole + 1 : whole;
}

// The integer part plus bump when the value has a fraction, else the value plus 1.
int Pad(Gdiplus::REAL value, int bump)
{
    const int whole = int(value);
    return value > whole ? whole + bump : whole + 1;
}

}  // namespace

// A pixel-sized font has the same height at every resolution; where the query gives nothing at
// resolution 0 (some GDI+ implementations do so for fonts sized in points), the screen's
// resolution stands in for it.
Gdiplus::REAL FontLineHeight(const Gdiplus::Font& font)
{
    const Gdiplus::REAL height = font.GetHeight(Gdiplus::REAL(0));
    if (font.GetLastStatus() == Gdiplus::Ok && height > 0)
        return height;
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return font.GetHeight(Gdiplus::REAL(dpi > 0 ? dpi : 96));
}

namespace {

// Bounds of the text's outline at the layout rectangle. Without a format the default one is used
// (GDI+ on Windows does the same; other implementations refuse a null format).
Gdiplus::RectF PathBounds(const Gdiplus::Font& font, const Gdiplus::StringFormat* format,
                          const Gdiplus::RectF& layout, LPCWSTR text)
{
    Gdiplus::FontFamily family;
    font.GetFamily(&family);
    const Gdiplus::StringFormat defaultFormat;
    Gdiplus::GraphicsPath path;
    path.AddString(text, ::lstrlenW(text), &family, font.GetStyle(), font.GetSize(), layout,
                   format != nullptr ? format : &defaultFormat);
    Gdiplus::RectF bounds;
    path.GetBounds(&bounds);
    return bounds;
}

}  // namespace

int TextExtentHeight(Gdiplus::REAL fontHeight)
{
    return Pad(fontHeight, 4);
}

int WrappedTextExtentHeight(Gdiplus::REAL fontHeight, Gdiplus::REAL outlineHeight)
{
    const int font = Pad(fontHeight, 2);
    const int text = Pad(outlineHeight, 2);
    return font < text ? text + 5 : font + 1;
}

CSize GetTextExtent(const Gdiplus::Font& font, const Gdiplus::StringFormat* format, LPCWSTR text)
{
    const Gdiplus::RectF bounds = PathBounds(font, format, Gdiplus::RectF(), text);
    return CSize(Ceiling(bounds.Width), TextExtentHeight(FontLineHeight(font)));
}

CSize GetTextExtentWrapped(const Gdiplus::Font& font, const Gdiplus::StringFormat* format, int width, LPCWSTR text)
{
    const Gdiplus::RectF layout(0, 0, Gdiplus::REAL(width), 0);
    const Gdiplus::RectF bounds = PathBounds(font, format, layout, text);
    return CSize(Ceiling(bounds.Width), WrappedTextExtentHeight(FontLineHeight(font), bounds.Height));
}

CSize GetTextExtentNoWrap(const Gdiplus::Font& font, LPCWSTR text)
{
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    return GetTextExtent(font, &format, text);
}

// The size a text takes in pixels when drawn with a GDI+ font, measured on the text's outline.
// A null string format stands for the default format.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "platform/Geometry.h"

// On one line as the format lays it out.
CSize GetTextExtent(const Gdiplus::Font& font, const Gdiplus::StringFormat* format, LPCWSTR text);
// Wrapped at the given width.
CSize GetTextExtentWrapped(const Gdiplus::Font& font, const Gdiplus::StringFormat* format, int width, LPCWSTR text);
// On one line, trailing spaces included, whatever its length.
CSize GetTextExtentNoWrap(const Gdiplus::Font& font, LPCWSTR text);

// The font's line height at resolution 0, as the heights below read it.
Gdiplus::REAL FontLineHeight(const Gdiplus::Font& font);

// The height rules apart from the measuring, from the font's line height at resolution 0 and the
// height of the text's outline: one line, and text wrapped at a width.
int TextExtentHeight(Gdiplus::REAL fontHeight);
int WrappedTextExtentHeight(Gdiplus::REAL fontHeight, Gdiplus::REAL outlineHeight);

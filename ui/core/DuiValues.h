// The value syntaxes every skin attribute parser shares: colours, hot keys and string references
// (a name in square brackets, replaced by an entry of the skin's string table).
#pragma once

#include "platform/Platform.h"

#include <functional>

// Colours are 32-bit ARGB: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
typedef DWORD DuiArgb;

// At most count hexadecimal digits from the start of the text, most significant first; the
// reading stops at the end of the text; any other character makes the whole result 0.
UINT ParseHexDigits(LPCWSTR text, int count);
// "RRGGBB", opaque. A component whose digits lie past the end of a shorter text is 0.
DuiArgb ParseHexColor(const CString& text);
// "RRGGBB" as a GDI colour, with the same rule for short texts.
COLORREF ParseHexColorRef(const CString& text);
// "RRGGBB", "r,g,b" or "a,r,g,b" (decimal, each cut to its low 8 bits); empty gives the default.
DuiArgb ParseColor(const CString& text, DuiArgb defaultColor);

// "Ctrl+S", "F10", "alt + x": the key's and the modifier's virtual-key codes, 0 meaning none.
void ParseHotKey(const CString& text, UINT& key, UINT& modifier);

// Replaces the string references in the text with the current skin's string table.
void SubstituteString(CString& text);

// The string-reference rule over any table: lookup answers whether the name is an entry and
// gives its value. A value that refers to itself stops expanding at a fixed bound; the rest of
// the text then stays as written. What the references insert counts against the calling thread's
// load of skin files (SkinLoad): past its bound they stay as written, with one log line.
void ExpandStringReferences(CString& text,
                            const std::function<bool(const CString& name, CString& value)>& lookup);

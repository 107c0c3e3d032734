// printf-style formatting of wide text with Microsoft semantics (%s takes a wide string, %S a
// narrow one). Every wide formatting in the program goes through here: MinGW's C++ swprintf
// follows ISO semantics, where %s is a narrow string.
#pragma once

#include <cstdarg>
#include <string>

std::wstring FormatWideV(const wchar_t* format, va_list args);
std::wstring FormatWide(const wchar_t* format, ...);

// Conversions between the system's ANSI code page, UTF-8 and wide text, and numbers written in
// groups of three digits.
#pragma once

#include <windows.h>

#include <string>

#include "platform/WideString.h"

// Each converts up to the first NUL; an empty text gives an empty result and TRUE; FALSE when the
// system cannot convert.
BOOL AnsiToWideString(const std::string& text, std::wstring& result);
BOOL Utf8ToWideString(const std::string& text, std::wstring& result);
BOOL WideToAnsiString(const std::wstring& text, std::string& result);
BOOL WideToUtf8String(const std::wstring& text, std::string& result);

// "1,234,567": groups of three digits separated by commas, a sign in front of the first.
CString FormatThousands(LONGLONG number);

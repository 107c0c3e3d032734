// Saving captured window pixels as PNG files through GDI+ (started by the caller).
#pragma once

#include <string>

#include "TestKit.h"

bool SavePixelsAsPng(const zt::test::Pixels& pixels, const std::wstring& path);

// GDI+ drawing into a control's paint cache. A cache with pixels of its own is drawn into
// straight in memory; any other through its DC (where each picture drawn costs the system a DC
// and a copy of the pixels).
#pragma once

#include "platform/Platform.h"

#include <gdiplus.h>

#include <memory>

class CControlBase;

class CacheCanvas {
public:
    explicit CacheCanvas(CControlBase& control);
    CacheCanvas(const CacheCanvas&) = delete;
    CacheCanvas& operator=(const CacheCanvas&) = delete;

    Gdiplus::Graphics& Graphics() { return *graphics_; }

private:
    std::unique_ptr<Gdiplus::Bitmap> pixels_;  // over the cache's own pixels, or null
    std::unique_ptr<Gdiplus::Graphics> graphics_;
};

// The pixels of a drawn drop shadow: a window's shape, grown or shrunk by the shadow's size,
// with a soft edge of the blur's width, in one colour and opacity, and clear where the window
// itself stands over it. Every pixel written lies inside the bitmap, whatever the settings.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// One row of a window's shape: its first and last column; empty when first > last.
struct ShadowSpan {
    int first;
    int last;
};

struct ShadowLook {
    int size = 0;       // how far the shadow reaches past the window on every side, -20..20
    int blur = 5;       // width of the soft edge, 0..20
    int opacity = 150;  // alpha of the solid part, 0..255
    int offsetX = 5;    // where the shadow is drawn against the window, -20..20 each
    int offsetY = 5;
    COLORREF colour = 0;
};

// Red, green and blue scaled by alpha / 255 as 0x00RRGGBB.
uint32_t PremultiplyShadowColor(COLORREF colour, int alpha);

// The shadow of a window `width` wide whose rows are `shape`: (width + 2 size) × (rows + 2 size)
// pixels, top row first, each alpha in bits 24-31 over the premultiplied colour. Empty when that
// size is empty.
std::vector<uint32_t> DrawShadowPixels(const std::vector<ShadowSpan>& shape, int width,
                                       const ShadowLook& look);

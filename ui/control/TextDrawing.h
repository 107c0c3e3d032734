// Text in the drawn controls: a GDI+ font of a control's face, the text rendering every control
// uses, strings and focus marks, and a title drawn into every cell of a paint cache.
#pragma once

#include "control/CacheCanvas.h"
#include "control/ControlBaseFont.h"

#include <gdiplus.h>

#include <memory>

namespace ControlLooks {

// The GDI+ font of the control's face, size in pixels and style, shared by every control of the
// skin that uses the same three.
std::shared_ptr<Gdiplus::Font> MakeFont(const CControlBaseFont& control);
// The same for a face, size (pixels; 12 when not above 0) and style given as they are.
std::shared_ptr<Gdiplus::Font> MakeFont(const CString& face, int size, int style);
// A graphics over a DC with the text rendering every control uses (ClearType grid fit).
void PrepareGraphics(Gdiplus::Graphics& graphics);
// Draws text in rect in the colour; format may be null.
void DrawString(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::Font& font,
                const Gdiplus::RectF& rect, DuiArgb colour, const Gdiplus::StringFormat* format);
Gdiplus::RectF ToRectF(int x, int y, int width, int height);
// The height of text wrapped at width (GetTextExtentWrapped's), told by the skin's glyph
// pictures when they can and measured by GDI+ otherwise.
int WrappedTextHeight(const Gdiplus::Font& font, const Gdiplus::StringFormat* format, int width, const CString& text);
// A dotted rectangle of 1 pixel in 0xFF808080, the focus mark of buttons and check boxes.
void DrawFocusRect(Gdiplus::Graphics& graphics, int x, int y, int width, int height);

// The title followed by the value in decimal, and "%" when the maximum is exactly 100, in the
// control's font and alignment and not clipped: the value text of progress bars and sliders.
void DrawValueText(Gdiplus::Graphics& graphics, const CControlBaseFont& control, const CString& title,
                   int value, int maxValue, DuiArgb colour, const Gdiplus::RectF& rect);
void DrawValueText(CacheCanvas& canvas, const CControlBaseFont& control, const CString& title, int value,
                   int maxValue, DuiArgb colour, const Gdiplus::RectF& rect);

// How a control's title sits in each of count cells cx × cy side by side: on one line, aligned
// by the control's alignment within the part of the cell right of `left`, then moved down by
// `lower`. The pressed cell's title moves 1 pixel right and down; the cells whose bit is set in
// greyCells show it grey, the others in colour.
struct TitleCells {
    int count = 0;
    int cx = 0;
    int cy = 0;
    int left = 0;            // pixels of the cell left of the title's box (a box image)
    int lower = 0;           // pixels the title moves down (below an icon)
    int pressedCell = -1;    // -1: no cell is drawn pressed
    unsigned greyCells = 0;  // bit k: cell k
    DuiArgb colour = 0;
};

// Draws the control's title into every cell; returns where it stands in an unpressed cell,
// relative to the cell (empty when there is no title).
CRect DrawTitleCells(CacheCanvas& canvas, const CControlBaseFont& control, const CString& title,
                     const TitleCells& cells);

}  // namespace ControlLooks

// What the drawn controls share: the geometry of image strips and of paint caches holding several
// looks side by side, clamping of counts read from a skin, a GDI+ font and text drawing for a
// control, image references for extra pictures, colour attribute entries, and an alive token
// for a control that sends a message a handler may answer by deleting it.
#pragma once

#include "control/ControlBaseFont.h"

#include <gdiplus.h>

#include <memory>

namespace ControlLooks {

// Limits for values read from a skin.
enum {
    kMaxFadeSteps = 64,          // "maxindex" of a button
    kMaxStripFrames = 256,       // frames of an animated image
    kMaxCacheWidth = 65535,      // pixels along a paint cache
    kMaxCachePixels = 1 << 24,   // pixels of a paint cache
};

// value limited to low .. high.
int Clamp(int value, int low, int high);

// Frame k of a strip of frames of frameSize side by side: (k × width, 0, width, height).
CRect FrameRect(CSize frameSize, int index);
// Cell k of a cache of cells cx × cy side by side.
CRect CellRect(int index, int cx, int cy);
// The size of one frame of an image width × height cut into count frames; an empty size for a
// count below 1.
CSize FrameSize(int imageWidth, int imageHeight, int count);
// TRUE when a cache of cells × cx by cy stays within the limits and is not empty.
BOOL CacheSizeFits(int cells, int cx, int cy);

// Makes the control's paint cache width × height (its pixels undefined). FALSE, with the cache
// marked stale and a log line, when the size is out of bounds or the bitmap could not be made.
BOOL PrepareCache(CControlBase& control, CDC& target, int width, int height);
// Makes the control's paint cache cells × (rect's width) by (rect's height) and copies the target's
// pixels under rect into every cell. FALSE, with the cache marked stale, when the size is empty or
// out of bounds or the bitmap could not be made: the caller then draws nothing.
BOOL PrepareCells(CControlBase& control, CDC& target, const CRect& rect, int cells);
// Copies cell k of the cache to rect on the target; nothing when the cache holds no such cell.
void ShowCell(CControlBase& control, CDC& target, const CRect& rect, int cell);
// The width and height of the bitmap selected into a DC, 0 × 0 when none.
CSize SelectedBitmapSize(HDC dc);

// A GDI+ font of the control's face, size in pixels and style.
std::unique_ptr<Gdiplus::Font> MakeFont(const CControlBaseFont& control);
// A graphics over a DC with the text rendering every control uses (ClearType grid fit).
void PrepareGraphics(Gdiplus::Graphics& graphics);
// Draws text in rect in the colour; format may be null.
void DrawString(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::Font& font,
                const Gdiplus::RectF& rect, DuiArgb colour, const Gdiplus::StringFormat* format);
Gdiplus::RectF ToRectF(int x, int y, int width, int height);
// An image at opacity 0 .. 1 stretched into dest from the source rectangle.
void DrawImageFaded(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dest,
                    const CRect& source, float opacity);
// A dotted rectangle of 1 pixel in 0xFF808080, the focus mark of buttons and check boxes.
void DrawFocusRect(Gdiplus::Graphics& graphics, int x, int y, int width, int height);

// The focus of a control that draws a focus mark, once its base has taken the focus: a hidden or
// disabled control keeps its mark and answers FALSE; otherwise the mark follows and the control
// is redrawn.
BOOL FollowFocus(CControlBase& control, int& focusMark, BOOL focus);
// Shows another state of a control: stores it and repaints; FALSE when it was shown already.
BOOL ChangeShownState(CControlBase& control, int& shownState, int state);

// An image reference ("skin:" name, file name with ".", or a resource id tried as "PNG" then
// "BMP") loaded as an image of its own. Null when the value is empty, the name unknown or the
// picture does not load.
Gdiplus::Image* LoadImageReference(const CString& value, BOOL useColourManagement);

// Tells whether the object that made it still lives. The owner keeps the token; a function that
// sends a message takes a Watch first and touches nothing of the object once Alive is false.
class AliveToken {
public:
    AliveToken() : alive_(std::make_shared<bool>(true)) {}
    ~AliveToken() { *alive_ = false; }
    AliveToken(const AliveToken&) = delete;
    AliveToken& operator=(const AliveToken&) = delete;

    class Watch {
    public:
        explicit Watch(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
        bool Alive() const { return *alive_; }

    private:
        std::shared_ptr<bool> alive_;
    };

    Watch Take() const { return Watch(alive_); }

private:
    std::shared_ptr<bool> alive_;
};

// An attribute entry that reads a colour string into a field: {L"crtext", ColorField(&C::text_)}.
template <class C>
AttributeTable::Entry ColorEntry(LPCWSTR name, DuiArgb C::*field, unsigned answer = Attr::AnswerOne) {
    return AttributeTable::Entry(name, Attr::Color, [field](C& c, DuiArgb v) { c.*field = v; }, answer);
}

}  // namespace ControlLooks

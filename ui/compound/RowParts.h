// Pieces the drawn rows of lists, grids and trees are made of: a picture a skin names (separator,
// header, check-box strip), a row's or cell's own picture or strip frame, and the fonts and
// string formats of their texts.
#pragma once

#include "control/ControlBaseFont.h"

#include <gdiplus.h>

#include <memory>

// A picture a skin attribute names ("skin:" name, file, or resource id tried as "PNG", then
// "BMP"), cut into equal frames side by side (a check-box strip has 6).
class SkinPicture {
public:
    explicit SkinPicture(int frames = 1) : frames_(frames) {}

    // Frees the picture, then loads the one the value names: E_FAIL when the value is empty or
    // names nothing that loads (no picture is left); 1 when loading, 0 otherwise.
    HRESULT Set(const CString& value, BOOL useColourManagement, BOOL loading);

    Gdiplus::Image* Image() const { return image_.get(); }
    int FrameWidth() const { return frameWidth_; }
    int Height() const { return height_; }
    // Frame index drawn in its own size with its top-left corner at (x, y).
    void DrawFrame(Gdiplus::Graphics& graphics, int index, int x, int y) const;
    // The whole picture stretched into (x, y, width, height).
    void DrawStretched(Gdiplus::Graphics& graphics, int x, int y, int width, int height) const;

private:
    int frames_;
    std::unique_ptr<Gdiplus::Image> image_;
    int frameWidth_ = 0;
    int height_ = 0;
};

// The check-box frames of a strip: 0 clear, 1 clear under the pointer, 2 set, 4 set under the
// pointer.
int CheckBoxFrame(int check, bool hover);

// A picture of a row or cell: its own, loaded from a file, or a frame of its control's strip
// image by index.
struct RowPicture {
    int index = -1;
    std::unique_ptr<Gdiplus::Image> image;   // owned by the row or cell
    int width = 0;
    int height = 0;

    // A non-empty file is loaded as its own picture, drawn in place of the strip frame of the
    // index it keeps; a file that does not load leaves no picture (index -1). Else an index
    // other than -1 takes the size of one frame of the control's strip image, when it has one.
    void Set(const CControlBaseFont& control, BOOL useColourManagement, const CString& file, int frameIndex);
    // Whether something is drawn for it with that control's strip image.
    bool Shows(const CControlBaseFont& control) const;
    // Its size as drawn: its own picture's, else a frame of the control's strip image.
    int Width(const CControlBaseFont& control) const;
    int Height(const CControlBaseFont& control) const;
    // Draws it with its top-left corner at (x, y); answers its width, 0 when nothing is drawn.
    int Draw(Gdiplus::Graphics& graphics, const CControlBaseFont& control, int x, int y) const;
    // The same with the strip frame of its index, whether or not it has its own picture.
    int DrawFrame(Gdiplus::Graphics& graphics, const CControlBaseFont& control, int x, int y) const;
};

struct RowState;

// What the rows of one paint share: the band's graphics, the control (its strip image), its
// check-box strip, the rows' height and width (fills and the right picture reach to it) and the
// hover row's fill.
struct RowCanvas {
    Gdiplus::Graphics& graphics;
    const CControlBaseFont& control;
    const SkinPicture& checkBox;
    int rowHeight;
    int width;
    bool middle;          // pictures centred ("valign" middle)
    DuiArgb hoverFill;    // 0: the hover row keeps its own background
    int left = 0;         // where the row's fill and check box start (a tree's indentation)
};

// Where a row's texts may go once its sides are painted.
struct RowSides {
    int textLeft = 0;     // right of the check box and the left picture
    int right = 0;        // the right picture's width + 1, 0 without one
};

// Paints the parts every row starts with at band y top, from the canvas's left: the background (the hover fill, else
// the row's own colour when it has one), the check box, whose rectangle is recorded in content
// coordinates for row index, and the pictures on both sides.
RowSides PaintRowSides(const RowCanvas& canvas, RowState& row, int index, int top, bool hover, BOOL hasBack,
                       DuiArgb back, const RowPicture& left, const RowPicture& right);

// A skin's "image" or "right-img" value of a row or cell: a "skin:" name is looked up; then a
// value with "." is a file, any other non-empty value a frame index.
void ReadPictureValue(const CString& value, CString& file, int& index);

namespace RowText {

// A GDI+ font of face, size (pixels) and style, falling back to the control's font when the
// face does not exist.
std::shared_ptr<Gdiplus::Font> MakeFont(const CControlBaseFont& control, const CString& face,
                                        int size, int style);
// A string format: horizontal and line alignment from the toolkit's alignment codes (0, 0x4000 /
// 0x1000, 0x8000 / 0x2000), one line unless wrap.
void SetAlignment(Gdiplus::StringFormat& format, UINT hAlign, UINT vAlign, bool wrap);
// A row's text is measured and drawn up to this many characters: no row is wide or high enough to
// show more, and a skin's text may hold 65,536 (the longest a string reference gives), whose
// outline GDI+ would build whole at every paint (seconds for a dozen such rows).
const int kMaxShownCharacters = 4096;
// Whether the text is wider than width on one line in the font; a text longer than
// kMaxShownCharacters always is.
bool Overflows(const Gdiplus::Font& font, const CString& text, Gdiplus::REAL width);
// The text, its first kMaxShownCharacters at most.
void Draw(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::Font& font,
          const Gdiplus::RectF& box, DuiArgb colour, const Gdiplus::StringFormat& format);
// Fills (x, y, width, height) with an ARGB colour.
void Fill(Gdiplus::Graphics& graphics, DuiArgb colour, int x, int y, int width, int height);

}  // namespace RowText

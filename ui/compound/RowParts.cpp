// Pictures, check-box frames, fonts and formats of drawn rows.
#include "compound/RowParts.h"

#include "compound/RowEngine.h"
#include "compound/RowGeometry.h"

#include "control/ImageStrip.h"
#include "control/TextDrawing.h"
#include "core/DuiSystem.h"
#include "core/SkinImage.h"
#include "core/TextExtent.h"

#include <algorithm>

#include <shlwapi.h>

// Loads and draws the pictures of drawn rows, and builds the fonts and string formats of their
// texts. SkinPicture owns a skin image cut into equal frames. RowPicture holds either its own file
// image or an index into the control's strip image, and its size and drawing methods prefer the
// own image. PaintRowSides paints one row's background, check box and pictures, and writes the
// check-box rectangle back into the RowState, which is the rectangle RowEngine's PtInRowCheck
// tests. RowText limits shown text to kMaxShownCharacters and takes fonts from the skin cache when
// a DuiSystem instance exists.
HRESULT SkinPicture::Set(const CString& value, BOOL useColourManagement, BOOL loading) {
    // Everything is cleared first, so each failing return below leaves no picture and zero sizes.
    image_.reset();
    frameWidth_ = 0;
    height_ = 0;
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    // A "skin:" value that resolves to nothing fails before any load is tried.
    if (value.Left(5) == L"skin:" && ResolveSkinImage(value).IsEmpty()) {
        return E_FAIL;
    }
    image_.reset(LoadSkinImage(value, useColourManagement));
    if (image_ == nullptr) {
        return E_FAIL;
    }
    // The image width is split evenly, so a 96-pixel strip with 6 frames gives 16-pixel frames.
    frameWidth_ = int(image_->GetWidth()) / frames_;
    height_ = int(image_->GetHeight());
    // Both results are success codes: 1 is S_FALSE, 0 is S_OK.
    return loading ? 1 : 0;
}

void SkinPicture::DrawFrame(Gdiplus::Graphics& graphics, int index, int x, int y) const {
    if (image_ != nullptr) {
        // The source x is index × frame width, so frame 2 of 16-pixel frames starts at pixel 32.
        graphics.DrawImage(image_.get(), Gdiplus::Rect(x, y, frameWidth_, height_), index * frameWidth_, 0,
                           frameWidth_, height_, Gdiplus::UnitPixel);
    }
}

void SkinPicture::DrawStretched(Gdiplus::Graphics& graphics, int x, int y, int width, int height) const {
    if (image_ != nullptr && width > 0 && height > 0) {
        graphics.DrawImage(image_.get(), Gdiplus::Rect(x, y, width, height), 0, 0, int(image_->GetWidth()),
                           height_, Gdiplus::UnitPixel);
    }
}

int CheckBoxFrame(int check, bool hover) {
    bool set = check == 1;
    if (hover) {
        // Frames 3 and 5 are never chosen, and any check other than 1 counts as clear.
        return set ? 4 : 1;
    }
    return set ? 2 : 0;
}

void RowPicture::Set(const CControlBaseFont& control, BOOL useColourManagement, const CString& file,
                     int frameIndex) {
    image.reset();
    width = 0;
    height = 0;
    index = frameIndex;
    if (!file.IsEmpty()) {
        image.reset(LoadSkinImageFile(file, useColourManagement));
        if (image != nullptr) {
            width = int(image->GetWidth());
            height = int(image->GetHeight());
        } else {
            index = -1;   // a file that does not load leaves no picture, not the strip frame
        }
    } else if (index != -1 && control.GetImage() != nullptr &&
               control.GetImage()->GetLastStatus() == Gdiplus::Ok) {
        // Without its own file, the size is that of one strip frame, and only when the strip image
        // loaded with status Ok; otherwise width and height stay 0.
        width = control.GetFrameSize().cx;
        height = control.GetFrameSize().cy;
    }
}

bool RowPicture::Shows(const CControlBaseFont& control) const {
    return image != nullptr || (index != -1 && control.GetImage() != nullptr);
}

int RowPicture::Width(const CControlBaseFont& control) const {
    return image != nullptr ? width : control.GetFrameSize().cx;
}

int RowPicture::Height(const CControlBaseFont& control) const {
    return image != nullptr ? height : control.GetFrameSize().cy;
}

int RowPicture::Draw(Gdiplus::Graphics& graphics, const CControlBaseFont& control, int x, int y) const {
    if (image != nullptr) {
        graphics.DrawImage(image.get(), Gdiplus::Rect(x, y, width, height), 0, 0, width, height,
                           Gdiplus::UnitPixel);
        return width;
    }
    // Without its own image this falls to the strip frame, which answers 0 when the index is -1 or
    // the control has no strip.
    return DrawFrame(graphics, control, x, y);
}

int RowPicture::DrawFrame(Gdiplus::Graphics& graphics, const CControlBaseFont& control, int x, int y) const {
    if (index == -1 || control.GetImage() == nullptr) {
        return 0;
    }
    CSize frame = control.GetFrameSize();
    CRect source = ControlLooks::FrameRect(frame, index);
    graphics.DrawImage(control.GetImage(), Gdiplus::Rect(x, y, frame.cx, frame.cy), source.left, source.top,
                       frame.cx, frame.cy, Gdiplus::UnitPixel);
    return frame.cx;
}

RowSides PaintRowSides(const RowCanvas& canvas, RowState& row, int index, int top, bool hover, BOOL hasBack,
                       DuiArgb back, const RowPicture& left, const RowPicture& right) {
    const int h = canvas.rowHeight;
    const int x = canvas.left;
    if (hover && canvas.hoverFill != 0) {
        // The fill runs from the canvas's left, a tree's indentation, to the canvas width.
        RowText::Fill(canvas.graphics, canvas.hoverFill, x, top, canvas.width - x, h);
    } else if (hasBack) {
        RowText::Fill(canvas.graphics, back, x, top, canvas.width - x, h);
    }
    RowSides sides;
    sides.textLeft = x;
    const SkinPicture& box = canvas.checkBox;
    if (row.check != -1 && box.Image() != nullptr) {
        // Example: with row height 40, a 16-pixel box and no centring, 40 ≥ 32 puts the box 3
        // below the top; a 24-pixel row centres it at (24 − 16) / 2 + 1 = 5.
        int d = RowGeometry::PictureTop(h, box.Height(), canvas.middle);
        box.DrawFrame(canvas.graphics, CheckBoxFrame(row.check, hover), x, top + d);
        // The box is drawn at band y top but recorded at content y index × h, which RowEngine maps
        // back through its origin and offsets.
        row.checkRect = CRect(x, index * h + d, x + box.FrameWidth(), index * h + d + box.Height());
        // The text starts 3 pixels right of the box, so a left of 0 and a 16-pixel frame put it at
        // 19.
        sides.textLeft = x + box.FrameWidth() + 3;
    }
    if (left.Shows(canvas.control)) {
        int d = RowGeometry::PictureTop(h, left.Height(canvas.control), canvas.middle);
        // The left picture moves the text start by its drawn width plus a 3-pixel gap.
        sides.textLeft += left.Draw(canvas.graphics, canvas.control, sides.textLeft, top + d) + 3;
    }
    if (right.Shows(canvas.control)) {
        int width = right.Width(canvas.control);
        int d = RowGeometry::PictureTop(h, right.Height(canvas.control), canvas.middle);
        // The right picture ends one pixel short of the canvas width, and sides.right tells the
        // text how much room to leave.
        right.Draw(canvas.graphics, canvas.control, canvas.width - width - 1, top + d);
        sides.right = width + 1;
    }
    return sides;
}

void ReadPictureValue(const CString& value, CString& file, int& index) {
    CString resolved = ResolveSkinImage(value);
    file.Empty();
    index = -1;
    // Any '.' marks a file, so "12" is frame 12 and "a.png" is a file; StrToIntW gives 0 for text
    // without leading digits.
    if (resolved.Find(L'.') >= 0) {
        file = resolved;
    } else if (!resolved.IsEmpty()) {
        index = StrToIntW(resolved);
    }
}

namespace RowText {

std::shared_ptr<Gdiplus::Font> MakeFont(const CControlBaseFont& control, const CString& face, int size,
                                        int style) {
    // A size of 0 or below falls back to 12 pixels.
    int pixels = size > 0 ? size : 12;
    auto make = [&]() -> Gdiplus::Font* {
        auto font = std::make_unique<Gdiplus::Font>((LPCWSTR)face, Gdiplus::REAL(pixels), style,
                                                    Gdiplus::UnitPixel);
        // A font that GDI+ could not build answers null, and the unique_ptr frees it.
        return font->GetLastStatus() == Gdiplus::Ok ? font.release() : nullptr;
    };
    DuiSystem* system = DuiSystem::Instance();
    std::shared_ptr<Gdiplus::Font> font = system != nullptr ? system->GetSkinCache().Font(face, pixels, style, make)
                                                            : std::shared_ptr<Gdiplus::Font>(make());
    // A null from either the cache or the direct build falls back to the control's own font.
    return font != nullptr ? font : ControlLooks::MakeFont(control);
}

namespace {

Gdiplus::StringAlignment Alignment(UINT code, UINT centre, UINT end) {
    if (code == centre) {
        return Gdiplus::StringAlignmentCenter;
    }
    // Any code other than the centre or end code, 0 included, aligns near.
    return code == end ? Gdiplus::StringAlignmentFar : Gdiplus::StringAlignmentNear;
}

}  // namespace

void SetAlignment(Gdiplus::StringFormat& format, UINT hAlign, UINT vAlign, bool wrap) {
    format.SetAlignment(Alignment(hAlign, HALIGN_CENTER, HALIGN_RIGHT));
    format.SetLineAlignment(Alignment(vAlign, VALIGN_MIDDLE, VALIGN_BOTTOM));
    if (!wrap) {
        // Unwrapped text also measures trailing spaces, so spaces at its end count toward its
        // width.
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }
}

bool Overflows(const Gdiplus::Font& font, const CString& text, Gdiplus::REAL width) {
    // The length test comes first, so an overlong text is never measured.
    return text.GetLength() > kMaxShownCharacters || GetTextExtentNoWrap(font, text).cx > width;
}

void Draw(Gdiplus::Graphics& graphics, const CString& text, const Gdiplus::Font& font,
          const Gdiplus::RectF& box, DuiArgb colour, const Gdiplus::StringFormat& format) {
    if (!text.IsEmpty() && box.Width > 0 && box.Height > 0) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
        // Only the first kMaxShownCharacters characters are passed to DrawString, which keeps each
        // paint's outline work bounded.
        graphics.DrawString(text, std::min(text.GetLength(), kMaxShownCharacters), &font, box, &format, &brush);
    }
}

void Fill(Gdiplus::Graphics& graphics, DuiArgb colour, int x, int y, int width, int height) {
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
    graphics.FillRectangle(&brush, x, y, width, height);
}

}  // namespace RowText

// The image string: the mask, the glyph layout and the number display.
#include "control/ImageString.h"
#include "control/CacheCanvas.h"

#include "platform/WideFormat.h"
#include "control/ImageStrip.h"
#include "control/LookCells.h"

#include <algorithm>

using namespace ControlLooks;

CImageString::CImageString(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {
    // A default image string starts with the title "0".
    SetNumber(0);
}

CImageString::CImageString(HWND owner, CDuiObject* parent, UINT id, CRect rect,
                           const CString& title, BOOL visible, BOOL disable, BOOL response,
                           const CString& fontFace, int fontSize, int fontStyle,
                           const CString& mask)
    : CControlBaseFont(owner, parent, id, rect, title, visible, disable, response, fontFace,
                       fontSize, fontStyle) {
    // An empty mask leaves the frame count as the base constructor set it.
    if (!mask.IsEmpty()) {
        SetMask(mask);
    }
}

void CImageString::SetNumber(int number) {
    // The title is the decimal text of the number, for example "-12" for -12. Each character is
    // later drawn as the frame at its position in the mask.
    SetControlTitle(FormatWide(L"%d", number).c_str());
}

const AttributeTable& CImageString::Attributes() {
    using namespace Attr;
    typedef CImageString C;
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"mask", Text, [](C& c, const CString& v) { c.SetMask(v); }, AnswerLoading | RefuseEmpty},
    });
    return table;
}

HRESULT CImageString::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// Without an image yet only the frame count is set; the image cuts itself by it when it loads.
void CImageString::SetMask(const CString& mask) {
    mask_ = mask;
    // There is one frame per mask character. The frame size is worked out again from the loaded
    // image with that count.
    SetImageCount(mask.GetLength());
    if (image_ != nullptr) {
        CSize frame = FrameSize(int(image_->GetWidth()), int(image_->GetHeight()), frameCount_);
        frameWidth_ = frame.cx;
        frameHeight_ = frame.cy;
    }
    UpdateControl(TRUE);
}

void CImageString::DrawControl(CDC& dc, const CRect&) {
    // A positive frame width is required, because the glyph positions below divide by it.
    if (!cacheValid_ && PrepareCells(*this, dc, rect_, 1) && image_ != nullptr && frameWidth_ > 0) {
        CacheCanvas canvas(*this);
        Gdiplus::Graphics& graphics = canvas.Graphics();
        int cx = rect_.Width();
        int cy = rect_.Height();
        // The total width is kept in long long so that a long title times the frame width cannot
        // overflow. With cx = 100, frameWidth_ = 12 and five characters, total is 60. The text
        // then starts at 20 when centred and at 40 when right-aligned.
        long long total = (long long)frameWidth_ * title_.GetLength();
        // A title wider than the control gives a negative left, and the glyphs left of the control
        // are skipped from the start.
        long long left = hAlign_ == HALIGN_CENTER ? (cx - total) / 2 : hAlign_ == HALIGN_RIGHT ? cx - total : 0;
        int y = vAlign_ == VALIGN_MIDDLE ? (cy - frameHeight_) / 2 : vAlign_ == VALIGN_BOTTOM ? cy - frameHeight_ : 0;
        // Only the glyphs that fall inside the control are drawn.
        int first = left >= 0 ? 0 : int(std::min<long long>((-left) / frameWidth_, title_.GetLength()));
        for (int i = first; i < title_.GetLength(); ++i) {
            int x = int(left + (long long)i * frameWidth_);
            // Drawing stops at the first glyph that starts at or past the right edge.
            if (x >= cx) {
                break;
            }
            // A character missing from the mask, or placed past the frame count, is skipped, which
            // leaves a gap of one frame width.
            int frame = mask_.Find(title_[i]);
            if (frame >= 0 && frame < frameCount_) {
                graphics.DrawImage(image_, Gdiplus::Rect(x, y, frameWidth_, frameHeight_),
                                   frame * frameWidth_, 0, frameWidth_, frameHeight_, Gdiplus::UnitPixel);
            }
        }
    }
    // Cell 0 is copied on every paint, even when nothing new was drawn into it.
    ShowCell(*this, dc, rect_, 0);
}

// The picture: the five fitting modes through the paint cache.
#include "control/DuiPicture.h"
#include "control/CacheCanvas.h"

#include "core/DuiDraw.h"
#include "control/ImageStrip.h"
#include "control/LookCells.h"

using namespace ControlLooks;

CDuiPicture::CDuiPicture(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {
    // The image holds one frame, and only that frame is drawn.
    SetImageCount(1);
}

CDuiPicture::CDuiPicture(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible)
    : CControlBaseFont(owner, parent, id, rect, L"", visible) {
    SetImageCount(1);
}

const AttributeTable& CDuiPicture::Attributes() {
    using namespace Attr;
    typedef CDuiPicture C;
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"mode", Text, [](C& c, const CString& v) {
             // The index of the matched name becomes the mode, so this order must follow the Mode
             // enum (normal 0 to mid 4). An unknown name returns false and leaves the mode as it
             // was.
             static const LPCWSTR kModes[] = {L"normal", L"tile", L"extrude", L"frame", L"mid"};
             for (int i = 0; i < 5; ++i) {
                 if (v == kModes[i]) {
                     c.mode_ = i;
                     return true;
                 }
             }
             return false;
         }},
        {L"framesize", Number, [](C& c, int n) { c.frameSize_ = n; }},
        {L"width-lt",  Number, [](C& c, int n) { c.leftWidth_ = n; }},
        {L"height-lt", Number, [](C& c, int n) { c.topHeight_ = n; }},
        {L"width-rb",  Number, [](C& c, int n) { c.rightWidth_ = n; }},
        {L"height-rb", Number, [](C& c, int n) { c.bottomHeight_ = n; }},
    });
    return table;
}

HRESULT CDuiPicture::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

BOOL CDuiPicture::SetShowMode(int mode, int frameSize) {
    // Outside frame mode the frame size plays no part in the no-change test. For example,
    // SetShowMode(MODE_TILE, 5) while already tiling returns FALSE and keeps the old frameSize_,
    // but a real mode change stores it.
    if (mode == mode_ && (mode != MODE_FRAME || frameSize == frameSize_)) {
        return FALSE;
    }
    mode_ = mode;
    frameSize_ = frameSize;
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiPicture::SetShowModeMid(int leftWidth, int topHeight, int rightWidth, int bottomHeight) {
    // Always stores the four edge sizes, redraws and returns TRUE, even when nothing differs.
    mode_ = MODE_MID;
    leftWidth_ = leftWidth;
    topHeight_ = topHeight;
    rightWidth_ = rightWidth;
    bottomHeight_ = bottomHeight;
    UpdateControl(TRUE);
    return TRUE;
}

// A shared picture is drawn once for every control that shows it the same way at the same size.
void CDuiPicture::DrawControl(CDC& dc, const CRect&) {
    const int cx = rect_.Width(), cy = rect_.Height();
    // Drawing needs an image and a positive frame size. Without them the look key is empty, so the
    // control is not shared.
    const BOOL drawn = image_ != nullptr && frameWidth_ > 0 && frameHeight_ > 0;
    BOOL blended = FALSE;
    auto picture = [&](Gdiplus::Graphics& graphics) { DrawPicture(graphics, cx, cy); };
    // Work is done only while the cache is invalid. The picture goes into this control's own
    // canvas only when preparation succeeds, there is something to draw and blended stays FALSE.
    // In every other case the cell already prepared is shown.
    if (!cacheValid_ && PrepareCellsWithLook(*this, dc, rect_, 1, drawn ? LookKey(cx, cy) : CString(), picture,
                                             blended) &&
        drawn && !blended) {
        CacheCanvas canvas(*this);
        DrawPicture(canvas.Graphics(), cx, cy);
    }
    ShowCell(*this, dc, rect_, 0);
}

// Empty for a picture that is not shared.
CString CDuiPicture::LookKey(int cx, int cy) const {
    CString picture = ControlLooks::PictureKey(image_);
    CString key;
    if (!picture.IsEmpty()) {
        // Every field that changes the drawn pixels is in the key, together with the size. Two
        // controls with equal keys therefore draw the same cell. A picture with no key of its own
        // yields an empty key.
        key.Format(L"img|%s|%d|%d|%d|%d|%d|%d|%d|%d|%u|%u|%d|%d", (LPCWSTR)picture, mode_, frameWidth_,
                   frameHeight_, frameSize_, leftWidth_, topHeight_, rightWidth_, bottomHeight_, hAlign_, vAlign_,
                   cx, cy);
    }
    return key;
}

void CDuiPicture::DrawPicture(Gdiplus::Graphics& graphics, int cx, int cy) {
    const int fw = frameWidth_;
    const int fh = frameHeight_;
    const CRect whole(0, 0, cx, cy);
    switch (mode_) {
    case MODE_TILE:
        DrawTiles(graphics, cx, cy);
        break;
    case MODE_EXTRUDE:
        // Extrude stretches the whole first frame over the control, ignoring alignment.
        graphics.DrawImage(image_, Gdiplus::Rect(0, 0, cx, cy), 0, 0, fw, fh, Gdiplus::UnitPixel);
        break;
    case MODE_FRAME:
        DrawNinePatch(graphics, image_, whole, 0, 0, fw, fh, frameSize_);
        break;
    case MODE_MID:
        DrawNinePatchEx(graphics, image_, whole, 0, 0, fw, fh, leftWidth_, topHeight_, rightWidth_,
                        bottomHeight_);
        break;
    default: {
        // For example, cx 100 and fw 40 give x 30 when centred and x 60 when right-aligned. A
        // frame wider than the control gets a negative offset and overhangs its edges.
        int x = hAlign_ == HALIGN_LEFT ? 0 : hAlign_ == HALIGN_RIGHT ? cx - fw : (cx - fw) / 2;
        int y = vAlign_ == VALIGN_TOP ? 0 : vAlign_ == VALIGN_BOTTOM ? cy - fh : (cy - fh) / 2;
        graphics.DrawImage(image_, Gdiplus::Rect(x, y, fw, fh), 0, 0, fw, fh, Gdiplus::UnitPixel);
        break;
    }
    }
}

// The first frame repeated from the top-left corner, cropped at the right and bottom edges: one
// fill with a brush of that frame, whatever the number of tiles.
void CDuiPicture::DrawTiles(Gdiplus::Graphics& graphics, int cx, int cy) {
    // The brush's source rectangle is the first frame only, so further frames in the image never
    // appear.
    Gdiplus::TextureBrush brush(image_, Gdiplus::WrapModeTile, 0, 0, frameWidth_, frameHeight_);
    // If the brush cannot be made, nothing is drawn and the cell keeps whatever preparation left
    // in it.
    if (brush.GetLastStatus() != Gdiplus::Ok) {
        return;
    }
    graphics.FillRectangle(&brush, 0, 0, cx, cy);
}

// The rotating image and the application's factory entry for "myimg".
#include "MyImage.h"

#include "control/CacheCanvas.h"

#include "control/LookCells.h"
#include "ZTTray.h"

using namespace ControlLooks;

CMyImage::CMyImage(HWND owner, CDuiObject* parent) : CDuiPicture(owner, parent) {}

BOOL CMyImage::IsClass(LPCWSTR tag) {
    // A tag is accepted if it is "myimg" or any tag the picture base accepts, so class checks made
    // for a plain picture also hold for this control.
    return lstrcmpW(tag, L"myimg") == 0 || CDuiPicture::IsClass(tag);
}

const AttributeTable& CMyImage::Attributes() {
    using namespace Attr;
    typedef CMyImage C;
    // Built once, on the first call, from the picture's own table plus "angle", whose number goes
    // straight into angle_; every later call returns the same table.
    static const AttributeTable table(CDuiPicture::Attributes(),
                                      {
                                          {L"angle", Number, [](C& c, int n) { c.angle_ = n; }},
                                      });
    return table;
}

HRESULT CMyImage::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

void CMyImage::SetAngle(int angle) {
    angle_ = angle;
    UpdateControl(TRUE);
}

void CMyImage::DrawControl(CDC& dc, const CRect& update) {
    // An angle of 0, or any show mode but normal, leaves all drawing to the picture.
    if (mode_ != MODE_NORMAL || angle_ == 0) {
        CDuiPicture::DrawControl(dc, update);
        return;
    }
    // The turned frame is painted into the cache only while the cache is stale, the cells could be
    // prepared and there is an image with a positive frame size; cell 0 is shown whether or not it
    // was repainted now.
    if (!cacheValid_ && PrepareCells(*this, dc, rect_, 1) && image_ != nullptr && frameWidth_ > 0 &&
        frameHeight_ > 0) {
        CacheCanvas canvas(*this);
        Gdiplus::Graphics& graphics = canvas.Graphics();
        DrawTurned(graphics);
    }
    ShowCell(*this, dc, rect_, 0);
}

void CMyImage::DrawTurned(Gdiplus::Graphics& graphics) {
    const int fw = frameWidth_;
    const int fh = frameHeight_;
    const int cx = rect_.Width();
    const int cy = rect_.Height();
    // For a control 100 pixels wide and a frame 60 wide: left gives 0, right 40, anything else 20.
    int x = hAlign_ == HALIGN_LEFT ? 0 : hAlign_ == HALIGN_RIGHT ? cx - fw : (cx - fw) / 2;
    int y = vAlign_ == VALIGN_TOP ? 0 : vAlign_ == VALIGN_BOTTOM ? cy - fh : (cy - fh) / 2;
    // Prepended transforms act on points in reverse order: shift by minus the half frame, turn,
    // shift back, so the turn is about (fw / 2, fh / 2), with halves rounded down (61 gives 30).
    graphics.TranslateTransform(Gdiplus::REAL(fw / 2), Gdiplus::REAL(fh / 2), Gdiplus::MatrixOrderPrepend);
    graphics.RotateTransform(Gdiplus::REAL(angle_), Gdiplus::MatrixOrderPrepend);
    graphics.TranslateTransform(Gdiplus::REAL(-(fw / 2)), Gdiplus::REAL(-(fh / 2)),
                                Gdiplus::MatrixOrderPrepend);
    // Only the source rectangle from (0, 0) of the frame's size is drawn, that is the first frame.
    graphics.DrawImage(image_, Gdiplus::Rect(x, y, fw, fh), 0, 0, fw, fh, Gdiplus::UnitPixel);
}

LPCWSTR GetMyImageTag() {
    return L"myimg";
}

CControlBase* CreateMyImageControl(LPCWSTR tag, HWND owner, CControlBase* parent) {
    return tag != nullptr && lstrcmpW(tag, GetMyImageTag()) == 0 ? new CMyImage(owner, parent) : nullptr;
}

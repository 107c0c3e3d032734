// GDI object and device context wrappers: ownership of the handles and the drawing calls.
#include "platform/Dc.h"
#include "platform/GdiObject.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

namespace {

TEST(GdiObjectTest, HandlesAreDeletedWithTheirObjectUnlessDetached)
{
    HGDIOBJ kept = nullptr;
    HGDIOBJ deleted = nullptr;
    {
        CBrush brush(RGB(1, 2, 3));
        deleted = brush.GetSafeHandle();
        CPen pen(PS_SOLID, 1, RGB(4, 5, 6));
        kept = pen.Detach();
        EXPECT_EQ(nullptr, pen.GetSafeHandle());
    }
    // When the brush goes out of scope its destructor deletes the handle, so GetObjectType reports
    // 0; the detached pen's handle outlives its wrapper and must be deleted by hand.
    EXPECT_EQ(0u, ::GetObjectType(deleted));
    EXPECT_EQ(DWORD(OBJ_PEN), ::GetObjectType(kept));
    ::DeleteObject(kept);
}

TEST(GdiObjectTest, AttachTakesOnlyIntoAnEmptyObject)
{
    CRgn region;
    // Attach refuses a null handle. Attach and CreateRectRgn both refuse once the region holds a
    // handle, which leaves `other` with the caller.
    EXPECT_FALSE(region.Attach(nullptr));
    ASSERT_TRUE(region.CreateRectRgn(0, 0, 10, 10));
    HRGN other = ::CreateRectRgn(0, 0, 1, 1);
    EXPECT_FALSE(region.Attach(other));
    EXPECT_FALSE(region.CreateRectRgn(0, 0, 2, 2));
    ::DeleteObject(other);

    CRgn hole;
    hole.CreateRectRgn(2, 2, 4, 4);
    // Removing the 2..4 square from the 10x10 region leaves a region with a hole, hence
    // COMPLEXREGION; (3,3) lies in the hole.
    EXPECT_EQ(COMPLEXREGION, region.CombineRgn(&region, &hole, RGN_DIFF));
    EXPECT_TRUE(region.PtInRegion(CPoint(1, 1)));
    EXPECT_FALSE(region.PtInRegion(CPoint(3, 3)));
}

TEST(DcTest, MemoryDcPaintsIntoASelectedBitmap)
{
    CClientDC screen(static_cast<CWnd*>(nullptr));   // the screen
    ASSERT_NE(nullptr, screen.GetSafeHdc());
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 10, 10));
    BITMAP info = {};
    bitmap.GetBitmap(&info);
    EXPECT_EQ(10, info.bmWidth);

    HGDIOBJ old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(CRect(0, 0, 10, 10), RGB(0, 0, 255));
    // This overload takes a width and height, so 2,3,4,5 covers x 2..5 and y 3..7. (5,7) is its
    // last red pixel, and (6,7) and (5,8) keep the blue fill.
    memory.FillSolidRect(2, 3, 4, 5, RGB(255, 0, 0));
    EXPECT_EQ(RGB(255, 0, 0), memory.GetPixel(2, 3));
    EXPECT_EQ(RGB(255, 0, 0), memory.GetPixel(5, 7));
    EXPECT_EQ(RGB(0, 0, 255), memory.GetPixel(6, 7));
    EXPECT_EQ(RGB(0, 0, 255), memory.GetPixel(5, 8));

    CDC copy;
    copy.CreateCompatibleDC(&screen);
    CBitmap target;
    target.CreateCompatibleBitmap(&screen, 10, 10);
    HGDIOBJ oldTarget = copy.SelectObject(&target);
    EXPECT_TRUE(copy.BitBlt(0, 0, 10, 10, &memory, 0, 0, SRCCOPY));
    // BitBlt copied the whole 10x10 bitmap, so (4,4) inside the red rectangle is red in the target
    // too.
    EXPECT_EQ(RGB(255, 0, 0), copy.GetPixel(4, 4));

    CFont font;
    LOGFONTW face = {};
    // A negative height asks GDI for a character height of 12 pixels, not a cell height.
    face.lfHeight = -12;
    lstrcpyW(face.lfFaceName, L"Tahoma");
    ASSERT_TRUE(font.CreateFontIndirect(&face));
    HGDIOBJ oldFont = copy.SelectObject(&font);
    const CSize one = copy.GetTextExtent(L"W");
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(copy.GetTextExtent(L"WWW").cx, one.cx);

    // Restoring the saved objects in reverse order means no wrapper is destroyed while its bitmap
    // or font is still selected into a DC.
    copy.SelectObject(oldFont);
    copy.SelectObject(oldTarget);
    memory.SelectObject(old);
}

// A window that paints its client area in one colour through CPaintDC.
class SolidWnd : public CWnd {
public:
    explicit SolidWnd(COLORREF color) : color_(color) {}

protected:
    // CWnd:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(client);
        dc.FillSolidRect(client, color_);
        painted_ = true;
    }

public:
    bool painted_ = false;

private:
    COLORREF color_;
};

TEST(DcTest, PaintAndClientDcsDrawOnTheWindow)
{
    SolidWnd window(RGB(0, 128, 255));
    ASSERT_TRUE(window.CreateEx(WS_EX_TOPMOST, nullptr, L"paint test", WS_POPUP | WS_VISIBLE,
                                CRect(40, 40, 140, 100), nullptr, 0));
    ::UpdateWindow(window);
    // UpdateWindow sends WM_PAINT directly when the update region is not empty, so OnPaint has run
    // by this check.
    EXPECT_TRUE(window.painted_);
    {
        CClientDC dc(&window);
        dc.FillSolidRect(CRect(0, 0, 10, 10), RGB(255, 0, 0));
    }
    {
        CWindowDC dc(&window);   // a popup: its window area is its client area
        EXPECT_EQ(RGB(255, 0, 0), dc.GetPixel(5, 5));
        // (50,30) is inside the 100x60 client area but outside the red square, so it keeps the
        // colour OnPaint filled.
        EXPECT_EQ(RGB(0, 128, 255), dc.GetPixel(50, 30));
    }
    window.DestroyWindow();
}

}  // namespace

// Drop shadows: the drawn shadow's pixels stay in their bitmap and clear only under the dialog,
// the setters keep their ranges, and a dialog with a shadow under Wine has a layered shadow
// window that follows it when moved, hides with it and goes with it.
#include "window/DlgBase.h"
#include "window/ShadowBitmap.h"
#include "window/WndShadow.h"
#include "WindowTestKit.h"
#include "TestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zt::test;

namespace {

// Each of the height rows gets one span from column 0 to width−1, so Rectangle(3, 2) gives two
// spans {0, 2} and describes a solid dialog with no cut corners.
std::vector<ShadowSpan> Rectangle(int width, int height) {
    return std::vector<ShadowSpan>(size_t(height), ShadowSpan{0, width - 1});
}

// The tests read a pixel as 32 bits with alpha in the top byte, so 0x80FFFFFF gives 0x80.
uint32_t Alpha(uint32_t pixel) {
    return pixel >> 24;
}

TEST(ShadowPixels, WithTheDefaultLookOnlyThePartUnderTheDialogIsClear) {
    // Size 0, blur 5, offsets 5, 5: the shadow is as large as the dialog and 5 pixels down and
    // right of it, so its last 5 columns and rows show beside and below the dialog.
    const int w = 60, h = 40;
    ShadowLook look;
    std::vector<uint32_t> pixels = DrawShadowPixels(Rectangle(w, h), w, look);
    ASSERT_EQ(pixels.size(), size_t(w * h));
    // Bitmap pixel x,y lies at dialog x+5,y+5, so it is under the 60 × 40 dialog while x < 55 and
    // y < 35. The loop checks rows 5 to 33 and keeps off the outer column.
    for (int y = 5; y < h - 6; ++y) {
        for (int x = 0; x < w - 5; ++x) {
            ASSERT_EQ(pixels[size_t(y * w + x)], 0u) << "under the dialog at " << x << "," << y;
        }
        for (int x = w - 5; x < w - 1; ++x) {
            EXPECT_GT(Alpha(pixels[size_t(y * w + x)]), 0u) << "right of the dialog at " << x << "," << y;
        }
    }
    // Row 37 of column 30 lies at dialog y 42, two rows below the dialog's bottom edge.
    EXPECT_GT(Alpha(pixels[size_t((h - 3) * w + w / 2)]), 0u) << "below the dialog";
    // The far corner (59, 39) must be fainter than (56, 34), nearer the dialog's corner.
    EXPECT_LT(Alpha(pixels[size_t((h - 1) * w + w - 1)]), Alpha(pixels[size_t((h - 6) * w + w - 4)]))
        << "the edge fades out";
}

TEST(ShadowPixels, EveryLookInItsRangeGivesABitmapOfItsSize) {
    const int w = 30, h = 20;
    for (int size : {-20, -9, 0, 4, 20}) {
        for (int blur : {0, 5, 20}) {
            for (int offset : {-20, 0, 20}) {
                ShadowLook look;
                look.size = size;
                look.blur = blur;
                look.offsetX = offset;
                look.offsetY = -offset;
                look.opacity = 255;
                look.colour = RGB(200, 100, 50);
                std::vector<uint32_t> pixels = DrawShadowPixels(Rectangle(w, h), w, look);
                // The bitmap is the dialog grown by size on every side. Size −9 gives 12 × 2 = 24
                // pixels; size −20 gives −10 × −20, which must come back empty.
                int sw = w + 2 * size, sh = h + 2 * size;
                size_t expected = (sw > 0 && sh > 0) ? size_t(sw * sh) : 0;
                EXPECT_EQ(pixels.size(), expected) << size << " " << blur << " " << offset;
                // Only the red channel is checked against alpha; the colour's red of 200 is its
                // largest channel.
                for (uint32_t pixel : pixels) {
                    // Premultiplied: no channel above its alpha.
                    ASSERT_LE((pixel >> 16) & 0xFF, Alpha(pixel));
                }
            }
        }
    }
}

TEST(ShadowLooks, SettersKeepTheirRangesAndPlaceTheWindow) {
    // Each channel is scaled by opacity / 255: red 255 → 128 and green 128 → 64, placed at bits 16
    // and 8.
    EXPECT_EQ(CWndShadow::PremultiplyColor(RGB(255, 128, 0), 128), (128u << 16) | (64u << 8));
    CWndShadow shadow;
    const CRect dialog(100, 100, 400, 300);
    EXPECT_EQ(shadow.ShadowRect(dialog), CRect(105, 105, 405, 305)) << "size 0, offsets 5, 5";
    // Each refused value lies one past the largest magnitude the pixel test uses: 20 for blur,
    // size and offsets, 255 for opacity.
    EXPECT_FALSE(shadow.SetBlur(21));
    EXPECT_FALSE(shadow.SetShadowSize(-21));
    EXPECT_FALSE(shadow.SetOffset(0, 21));
    EXPECT_FALSE(shadow.SetOpacity(256));
    EXPECT_EQ(shadow.ShadowRect(dialog), CRect(105, 105, 405, 305)) << "refused values change nothing";
    EXPECT_TRUE(shadow.SetShadowSize(4));
    EXPECT_TRUE(shadow.SetOffset(0, 0));
    // Size 4 grows the rect by 4 on each side, and offset 0 keeps it centred: 100−4 = 96, 400+4 =
    // 404.
    EXPECT_EQ(shadow.ShadowRect(dialog), CRect(96, 96, 404, 304));
}

struct ShadowSearch {
    HWND dialog;
    HWND found;
};

// Returning FALSE stops the enumeration at the first match. A class name longer than 63 characters
// is cut short and never matches.
BOOL CALLBACK FindShadow(HWND window, LPARAM data) {
    ShadowSearch* search = reinterpret_cast<ShadowSearch*>(data);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"VantaShadowWnd" && GetWindow(window, GW_OWNER) == search->dialog) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The shadow window this thread made for the dialog, found as any window of the thread is.
HWND ShadowWindowOf(HWND dialog) {
    ShadowSearch search = {dialog, nullptr};
    // EnumThreadWindows lists the thread's top-level windows. The shadow is owned, not a child, so
    // it is among them.
    EnumThreadWindows(GetCurrentThreadId(), FindShadow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

CRect WindowRect(HWND window) {
    CRect rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

class ShadowWindow : public ::testing::Test {
protected:
    // The dialog is 300 × 200 at 100, 100, so its rect is (100, 100, 400, 300), which every
    // expected shadow rect below is derived from. A failed creation returns null.
    CDlgBase* Open(const std::wstring& attributes) {
        std::wstring xml = L"<?xml version=\"1.0\"?><dlg width=\"300\" height=\"200\" crbk=\"F0F0F0\" " +
                           attributes + L"><base/><body/></dlg>";
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(xml.c_str(), nullptr, L"", FALSE);
        if (dialog != nullptr) {
            dialog->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            PumpFor(100);
        }
        return dialog;
    }

    WindowSystem system_;
};

TEST_F(ShadowWindow, ALayeredShadowFollowsItsDialogAndGoesWithIt) {
    CDlgBase* dialog = Open(L"shadow-size=\"4\"");
    ASSERT_NE(dialog, nullptr);
    HWND shadow = ShadowWindowOf(dialog->GetSafeHwnd());
    ASSERT_NE(shadow, nullptr) << "a shadow window owned by the dialog";
    EXPECT_EQ(shadow, dialog->GetShadowWindow());
    LONG_PTR exStyle = GetWindowLongPtrW(shadow, GWL_EXSTYLE);
    EXPECT_EQ(exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT), LONG_PTR(WS_EX_LAYERED | WS_EX_TRANSPARENT))
        << "layered and transparent to the mouse";
    // Polled until it holds. The shadow is the dialog rect grown by 4: (96, 96, 404, 304).
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(shadow) && WindowRect(shadow) == CRect(96, 96, 404, 304); }))
        << "4 pixels round the dialog";

    dialog->SetWindowPos(nullptr, 250, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // At 250, 180 the dialog ends at 550, 380, so the shadow is 246, 176 to 554, 384.
    EXPECT_TRUE(PumpUntil([&] { return WindowRect(shadow) == CRect(246, 176, 554, 384); }))
        << "moved with the dialog";

    dialog->ShowWindow(SW_MAXIMIZE);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(shadow); })) << "a maximised dialog has none";
    dialog->ShowWindow(SW_RESTORE);
    EXPECT_TRUE(PumpUntil(
        [&] { return IsWindowVisible(shadow) && WindowRect(shadow) == CRect(246, 176, 554, 384); }))
        << "restored, the shadow is back round the dialog";

    // Hiding and showing go through ShowWindow on the dialog only; the shadow must follow without
    // being touched.
    dialog->ShowWindow(SW_HIDE);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(shadow); })) << "hidden with the dialog";
    dialog->ShowWindow(SW_SHOWNOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(shadow); })) << "shown again once laid out";

    dialog->DestroyWindow();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(shadow); })) << "gone with the dialog";
}

TEST_F(ShadowWindow, APictureShadowStandsOutByItsBordersAndADialogWithoutOneHasNone) {
    CDlgBase* dialog = Open(L"img-shadow=\"skins\\dot.png\" shadow-wlt=\"10\" shadow-hlt=\"10\" "
                            L"shadow-wrb=\"12\" shadow-hrb=\"12\"");
    ASSERT_NE(dialog, nullptr);
    HWND shadow = ShadowWindowOf(dialog->GetSafeHwnd());
    ASSERT_NE(shadow, nullptr);
    // Borders 10 left and top, 12 right and bottom: 100−10 = 90, 400+12 = 412, 300+12 = 312.
    EXPECT_TRUE(PumpUntil([&] { return WindowRect(shadow) == CRect(90, 90, 412, 312); })) << "322 x 222 at 90, 90";

    CDlgBase* plain = Open(L"");
    ASSERT_NE(plain, nullptr);
    // With no shadow attributes, neither the thread's windows nor GetShadowWindow yields a shadow.
    EXPECT_EQ(ShadowWindowOf(plain->GetSafeHwnd()), nullptr);
    EXPECT_EQ(plain->GetShadowWindow(), nullptr);
}

}  // namespace

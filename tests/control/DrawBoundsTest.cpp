// Controls given far more to draw than they can show, in a toolkit dialog under Wine: a one-pixel
// picture tiled over a huge dialog, an image string of a million glyphs and a text of the length
// a runaway string reference reaches. Each paints within a hang guard and draws what it shows
// (read back from a redraw into a canvas).
#include "ControlTestKit.h"
#include "window/DlgBase.h"
#include "core/DuiDraw.h"
#include "control/DuiPicture.h"
#include "control/DuiText.h"
#include "control/ImageString.h"
#include "TestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace zt::test;

namespace {

// A drawing that walks every tile or glyph of these controls takes minutes of this thread's time;
// the bounded one a fraction of a second. The thread's own time, not the clock's, so that other
// work on a loaded machine does not count against it.
const DWORD kHangGuardMs = 10000;

const COLORREF kBackground = RGB(10, 20, 30);

COLORREF Digit(int i) {
    return RGB(20 * i + 10, 255 - 20 * i, (97 * i) % 256);
}

bool Near(COLORREF a, COLORREF b) {
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= 12 &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= 12 &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= 12;
}

// The colour as a BMP's pixels give it (0x00RRGGBB).
uint32_t Rgb(COLORREF colour) {
    return uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

// A 32-bit drawing surface filled with the background colour; controls draw into it as into
// their window.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        bitmap_ = CreateDibSection32(CRect(0, 0, width, height));
        dc_.CreateCompatibleDC(nullptr);
        replaced_ = dc_.SelectObject(bitmap_);
    }
    ~Canvas() {
        dc_.SelectObject(replaced_);
        dc_.DeleteDC();
        DeleteObject(bitmap_);
    }
    void Draw(CControlBase* control) {
        dc_.FillSolidRect(0, 0, width_, height_, kBackground);
        control->Draw(dc_, CRect(0, 0, width_, height_));
    }
    COLORREF At(int x, int y) const { return dc_.GetPixel(x, y); }

private:
    int width_;
    int height_;
    HBITMAP bitmap_;
    CDC dc_;
    HGDIOBJ replaced_ = nullptr;
};

class DrawBounds : public ::testing::Test {
protected:
    CDlgBase* Open(const std::wstring& body, int width, int height) {
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        std::wstring xml = L"<?xml version=\"1.0\"?><dlg><body>" + body + L"</body></dlg>";
        dialog_ = DuiSystem::CreateDuiDialog(xml.c_str(), nullptr, L"", FALSE);
        if (dialog_ != nullptr) {
            dialog_->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            dialog_->ShowWindow(SW_SHOWNOACTIVATE);
        }
        return dialog_;
    }

    template <class T>
    T* Find(const wchar_t* name) {
        return dynamic_cast<T*>(dialog_->FindControl(name));
    }

    // Paints the whole window now, as the system asks it to.
    void PaintWindow() {
        ::RedrawWindow(dialog_->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }

    ControlSystem system_;
    ScratchDir scratch_;
    CDlgBase* dialog_ = nullptr;
};

TEST_F(DrawBounds, APictureTiledOverAHugeDialogPaintsItsPatternAtOnce) {
    const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
    const COLORREF kYellow = RGB(255, 255, 0);
    scratch_.WriteFile(L"dot.bmp", Bmp24Bytes(1, 1, {Rgb(kRed)}));
    scratch_.WriteFile(L"checker.bmp", Bmp24Bytes(2, 2, {Rgb(kRed), Rgb(kGreen), Rgb(kBlue), Rgb(kYellow)}));
    ASSERT_NE(Open(L"<img name=\"img.dot\" mode=\"tile\" pos=\"0,0,2000,2000\"/>"
                   L"<img name=\"img.checker\" mode=\"tile\" pos=\"0,0,63,63\"/>",
                   2000, 2000),
              nullptr);
    CDuiPicture* dot = Find<CDuiPicture>(L"img.dot");
    CDuiPicture* checker = Find<CDuiPicture>(L"img.checker");
    ASSERT_NE(dot, nullptr);
    ASSERT_NE(checker, nullptr);
    ASSERT_TRUE(dot->SetImage(scratch_.Path(L"dot.bmp").c_str()));
    ASSERT_TRUE(checker->SetImage(scratch_.Path(L"checker.bmp").c_str()));

    DWORD start = ThreadCpuMs();
    PaintWindow();
    Canvas canvas(2000, 2000);
    canvas.Draw(dot);
    EXPECT_LT(ThreadCpuMs() - start, kHangGuardMs) << "four million tiles are one fill";
    for (CPoint point : {CPoint(0, 0), CPoint(999, 1001), CPoint(1999, 1999)}) {
        EXPECT_TRUE(Near(canvas.At(point.x, point.y), kRed)) << point.x << "," << point.y;
    }

    canvas.Draw(checker);
    struct Expected {
        CPoint point;
        COLORREF colour;
    };
    const Expected expected[] = {
        {{0, 0}, kRed},    {{1, 0}, kGreen},   {{0, 1}, kBlue},     {{1, 1}, kYellow},
        {{62, 62}, kRed},  {{61, 62}, kGreen}, {{62, 61}, kBlue},   {{63, 63}, kBackground},
        {{63, 10}, kBackground},
    };
    for (const Expected& e : expected) {
        EXPECT_TRUE(Near(canvas.At(e.point.x, e.point.y), e.colour)) << e.point.x << "," << e.point.y;
    }
}

TEST_F(DrawBounds, AnImageStringOfAMillionGlyphsDrawsOnlyThoseInsideIt) {
    ASSERT_NE(Open(L"<imgstr name=\"imgstr.long\" image=\"image\\digits10.png\" mask=\"0123456789\" "
                   L"pos=\"10,10,70,30\"/>",
                   200, 100),
              nullptr);
    CImageString* text = Find<CImageString>(L"imgstr.long");
    ASSERT_NE(text, nullptr);
    std::wstring digits;
    digits.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) {
        digits += wchar_t(L'0' + (i * 7 + 3) % 10);
    }
    DWORD start = ThreadCpuMs();
    text->SetControlTitle(digits.c_str());
    PaintWindow();
    Canvas canvas(200, 100);
    canvas.Draw(text);
    EXPECT_LT(ThreadCpuMs() - start, kHangGuardMs);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(Near(canvas.At(10 + 6 * i + 3, 14), Digit((i * 7 + 3) % 10))) << "glyph " << i;
    }
    EXPECT_TRUE(Near(canvas.At(75, 14), kBackground)) << "nothing outside the control";

    // Aligned right, the last glyphs show and the first ones lie far to the left of it.
    text->SetAttribute(L"align", L"right", FALSE);
    text->SetControlTitle(digits.c_str());
    canvas.Draw(text);
    EXPECT_TRUE(Near(canvas.At(70 - 6 + 3, 14), Digit((999999 * 7 + 3) % 10))) << "the last glyph";
    EXPECT_TRUE(Near(canvas.At(5, 14), kBackground));
}

TEST_F(DrawBounds, ATextOfARunawayLengthIsMeasuredAndDrawnOnlyAsFarAsItCanBeSeen) {
    ASSERT_NE(Open(L"<text name=\"text.long\" pos=\"10,10,210,110\"/>", 300, 200), nullptr);
    CDuiText* text = Find<CDuiText>(L"text.long");
    ASSERT_NE(text, nullptr);
    // Lines of one word each: every GDI+ measures a line break.
    std::wstring words;
    while (words.size() < 65536 - 5) {
        words += L"word\n";
    }
    DWORD start = ThreadCpuMs();
    text->SetControlTitle(words.c_str());
    PaintWindow();
    Canvas canvas(300, 200);
    canvas.Draw(text);
    EXPECT_LT(ThreadCpuMs() - start, kHangGuardMs);
    // 13,107 lines of 12-pixel text; what a person could scroll through is a bounded number of
    // the control's own heights.
    EXPECT_LE(text->GetContentHeight(), 40 * 100);
    // A short text is measured whole, as before.
    text->SetControlTitle(L"Wg");
    canvas.Draw(text);
    EXPECT_EQ(100, text->GetContentHeight());
}

}  // namespace

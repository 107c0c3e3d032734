// A toolkit dialog's window frame as the user meets it under Wine: the frame picture (control
// 903) over the whole window and hidden while maximised, the resize borders the window answers
// to hit tests, the smallest size it can be given and the place it takes when maximised, and the
// size values handed to it before its window exists.
#include "WindowTestKit.h"

#include "window/DlgBase.h"

#include <gtest/gtest.h>

using namespace zt::test;

namespace {

const uint32_t kBackground = 0x3366CC;
const uint32_t kFrameRing = 0xFF0000;    // skins\frame.png: a 3-pixel red ring round green
const uint32_t kFrameMiddle = 0x00C800;

// 240 × 160, resizable, with the frame picture drawn in frame mode with corners of 3.
const wchar_t kFramed[] =
    L"<?xml version=\"1.0\"?><dlg name=\"dlg_framed\" width=\"240\" height=\"160\" crbk=\"3366CC\""
    L" resize=\"1\" frame=\"skins\\frame.png\" framesize=\"3\"><body>"
    L"<swatch name=\"field.one\" pos=\"20,40,80,70\" colour=\"30C030\"/></body></dlg>";

CRect WorkArea() {
    CRect area;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        area = CRect(0, 0, 1024, 768);
    }
    return area;
}

class DialogFrame : public ::testing::Test {
protected:
    // Shown at a place of the screen of its own, once its frame shows there.
    CDlgBase* Open(LPCWSTR xml, int x, int y) {
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(xml, nullptr, L"", FALSE);
        if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) {
            return nullptr;
        }
        dialog->SetWindowPos(HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        HWND window = dialog->GetSafeHwnd();
        PumpUntil([&] { return ClientPixel(window, 120, 1) == kFrameRing; }, 5000);
        return dialog;
    }

    static CRect WindowRect(CDlgBase* dialog) {
        CRect rect;
        dialog->GetWindowRect(&rect);
        return rect;
    }

    // The window's answer to a hit test at a client point.
    static LRESULT HitTest(CDlgBase* dialog, int x, int y) {
        POINT point = {x, y};
        ::ClientToScreen(dialog->GetSafeHwnd(), &point);
        return dialog->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    }

    WindowSystem system_;
};

TEST_F(DialogFrame, TheFramePictureCoversTheWindowAndHidesWhileMaximised) {
    CDlgBase* dialog = Open(kFramed, 520, 700);
    ASSERT_NE(dialog, nullptr);
    HWND window = dialog->GetSafeHwnd();
    CControlBase* frame = dialog->FindControlById(903);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsClass(L"img"));
    EXPECT_EQ(frame->GetRect(), CRect(0, 0, 240, 160));
    const struct {
        int x, y;
        uint32_t colour;
        const char* where;
    } spots[] = {
        {1, 80, kFrameRing, "left edge"},      {238, 80, kFrameRing, "right edge"},
        {120, 1, kFrameRing, "top edge"},      {120, 158, kFrameRing, "bottom edge"},
        {120, 100, kFrameMiddle, "middle"},    {50, 55, 0x30C030, "a body control over it"},
    };
    for (const auto& spot : spots) {
        EXPECT_EQ(ClientPixel(window, spot.x, spot.y), spot.colour) << spot.where;
    }

    dialog->ShowWindow(SW_MAXIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return IsZoomed(window) && !frame->GetVisible(); }, 5000));
    EXPECT_EQ(WindowRect(dialog), WorkArea()) << "maximised over the work area";
    EXPECT_EQ(HitTest(dialog, 0, 0), LRESULT(HTCLIENT)) << "no resize border while maximised";
    EXPECT_TRUE(PumpUntil([&] { return ClientPixel(window, 600, 500) == kBackground; }, 5000))
        << "the background without the frame picture";

    dialog->ShowWindow(SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return !IsZoomed(window) && frame->GetVisible(); }, 5000));
    EXPECT_EQ(WindowRect(dialog).Size(), CSize(240, 160));
    EXPECT_EQ(frame->GetRect(), CRect(0, 0, 240, 160));
    EXPECT_TRUE(PumpUntil([&] { return ClientPixel(window, 120, 100) == kFrameMiddle; }, 5000));
    EXPECT_EQ(HitTest(dialog, 0, 0), LRESULT(HTTOPLEFT));
}

// Borders of 3 pixels; the left and bottom corners take their border's last pixel as well,
// the bottom edge starts below the last 3 rows.
TEST_F(DialogFrame, AResizableWindowAnswersItsBordersAndCornersToHitTests) {
    CDlgBase* dialog = Open(kFramed, 520, 700);
    ASSERT_NE(dialog, nullptr);
    const struct {
        int x, y;
        LRESULT hit;
    } cases[] = {
        {0, 0, HTTOPLEFT},       {2, 2, HTTOPLEFT},      {3, 2, HTTOP},          {120, 2, HTTOP},
        {120, 3, HTCLIENT},      {238, 0, HTTOPRIGHT},   {237, 0, HTRIGHT},      {239, 2, HTTOPRIGHT},
        {0, 80, HTLEFT},         {2, 80, HTLEFT},        {3, 80, HTCLIENT},      {236, 80, HTCLIENT},
        {237, 80, HTRIGHT},      {0, 157, HTBOTTOMLEFT}, {3, 159, HTBOTTOMLEFT}, {4, 157, HTCLIENT},
        {4, 158, HTBOTTOM},      {120, 159, HTBOTTOM},   {237, 157, HTBOTTOMRIGHT},
        {239, 159, HTBOTTOMRIGHT}, {120, 80, HTCLIENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HitTest(dialog, c.x, c.y), c.hit) << c.x << "," << c.y;
    }

    CDlgBase* fixed = Open(L"<?xml version=\"1.0\"?><dlg width=\"240\" height=\"160\" frame=\"skins\\frame.png\"/>",
                           100, 400);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(HitTest(fixed, 0, 0), LRESULT(HTCLIENT)) << "a dialog without \"resize\"";
    EXPECT_EQ(HitTest(fixed, 239, 159), LRESULT(HTCLIENT));
}

// The skin's size is the smallest the window can be made; maximised, it takes the work area.
TEST_F(DialogFrame, TheSkinsSizeIsTheSmallestAndTheWorkAreaTheMaximisedPlace) {
    CDlgBase* dialog = Open(kFramed, 520, 700);
    ASSERT_NE(dialog, nullptr);
    MINMAXINFO info = {};
    dialog->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    CRect area = WorkArea();
    EXPECT_EQ(info.ptMinTrackSize.x, 240);
    EXPECT_EQ(info.ptMinTrackSize.y, 160);
    EXPECT_EQ(info.ptMaxPosition.x, area.left);
    EXPECT_EQ(info.ptMaxPosition.y, area.top);
    EXPECT_EQ(info.ptMaxSize.x, area.Width());
    EXPECT_EQ(info.ptMaxSize.y, area.Height());

    const struct {
        CSize asked, given;
    } sizes[] = {
        {CSize(100, 50), CSize(240, 160)},
        {CSize(400, 300), CSize(400, 300)},
        {CSize(200, 300), CSize(240, 300)},
        {CSize(300, 120), CSize(300, 160)},
    };
    for (const auto& s : sizes) {
        dialog->SetWindowPos(nullptr, 0, 0, s.asked.cx, s.asked.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        PumpFor(50);
        EXPECT_EQ(WindowRect(dialog).Size(), s.given) << s.asked.cx << " x " << s.asked.cy;
        EXPECT_EQ(dialog->FindControlById(903)->GetRect(), CRect(CPoint(0, 0), s.given)) << "the frame follows";
    }

    dialog->SetMinSize(300, 200);
    dialog->SetWindowPos(nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowRect(dialog).Size(), CSize(300, 200)) << "a minimum set in code";
}

// Values given before the window exists: the dialog's own "width" and "height" replace the
// skin's (the size and the minimum), and a control's "visible" and "title" reach that control.
TEST_F(DialogFrame, ValuesGivenBeforeTheWindowExistsReplaceTheSkinsOnes) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(kFramed, nullptr, L"dlg_pending", TRUE);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->GetSafeHwnd(), nullptr);
    dialog->SetControlValue(L"", L"width", L"320");
    dialog->SetControlValue(L"", L"height", L"200");
    dialog->SetControlValue(L"field.one", L"visible", L"0");
    dialog->SetControlValue(L"field.one", L"title", L"Given");
    dialog->SetControlValue(L"field.none", L"visible", L"0");
    ASSERT_TRUE(dialog->Create(dialog->GetIDTemplate(), nullptr));
    PumpFor(100);
    EXPECT_EQ(WindowRect(dialog).Size(), CSize(320, 200));
    EXPECT_EQ(dialog->GetMinSize(), CSize(320, 200));
    EXPECT_EQ(dialog->GetRect(), CRect(0, 0, 320, 200));
    EXPECT_EQ(dialog->FindControlById(903)->GetRect(), CRect(0, 0, 320, 200)) << "the frame fits the given size";
    CControlBaseFont* field = dynamic_cast<CControlBaseFont*>(dialog->FindControl(L"field.one"));
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->GetVisible());
    EXPECT_EQ(field->GetTitle(), CString(L"Given"));
}

}  // namespace

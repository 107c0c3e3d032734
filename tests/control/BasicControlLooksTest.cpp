// What the basic controls show in the finer cases, drawn into a canvas over a known background
// (solid-colour strips, so one pixel tells the look): the dotted focus mark, each step of a
// button's fade, the picture's fitting modes, the progress bar's value text and its busy run; a
// text that fits leaves the wheel alone; radio groups settled at load (radio entries too, in a
// dialog's body, a panel and a menu); a check box pressed and
// dragged away keeps its state; a separator entry shows its title; texts in a shown dialog look as
// GDI+ draws them. The input comes as real window messages to a dialog under Wine.
#include "control/CheckButton.h"
#include "ControlTestKit.h"
#include "window/DlgBase.h"
#include "control/DuiButton.h"
#include "control/DuiPicture.h"
#include "control/DuiProgress.h"
#include "control/DuiScroll.h"
#include "control/DuiText.h"
#include "control/MenuItem.h"
#include "window/DuiMenu.h"
#include "control/TextDrawing.h"
#include "core/DuiDraw.h"
#include "Canvas.h"
#include "TestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace zt::test;

namespace {

// The colours of make_strips.py, as 0x00RRGGBB.
const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0x808080;
const COLORREF kBackground = RGB(10, 20, 30);
const uint32_t kBackgroundRgb = 0x0A141E;

class BasicControlLooks : public ControlDialogTest {
protected:
    CDlgBase* Open(const std::wstring& body) {
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        dialog_ = OpenDialog(body, CRect(40, 40, 520, 440));
        return dialog_;
    }
    template <class T>
    T* Find(const wchar_t* name) {
        return dynamic_cast<T*>(dialog_->FindControl(name));
    }
    void Post(UINT msg, WPARAM wParam, int x, int y) {
        dialog_->PostMessage(msg, wParam, MAKELPARAM(x, y));
    }
    // The control drawn alone into the canvas over the background; its cache is rebuilt first.
    void Draw(CControlBase* control) {
        control->SetUpdate(FALSE);
        canvas_.Fill(RECT{0, 0, canvas_.Width(), canvas_.Height()}, kBackground);
        CDC dc;
        dc.Attach(canvas_.Dc());
        control->Draw(dc, CRect(0, 0, canvas_.Width(), canvas_.Height()));
        dc.Detach();
    }
    int CountNear(const CRect& rect, uint32_t colour) const {
        int count = 0;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                count += ColourNear(canvas_.At(x, y), colour) ? 1 : 0;
            }
        }
        return count;
    }

    CDlgBase* dialog_ = nullptr;
    Canvas canvas_{480, 400, kBackground};
};

// The dotted grey focus mark, only while focused and only with "showfocus" on.
TEST_F(BasicControlLooks, TheFocusMarkIsDrawnWhileFocusedUnlessShowfocusIsOff) {
    ASSERT_NE(Open(
        L"<chkbtn name=\"chk.on\" title=\"Remember\" image=\"image\\check6.png\" pos=\"10,10,150,40\"/>"
        L"<chkbtn name=\"chk.off\" showfocus=\"0\" title=\"Remember\" image=\"image\\check6.png\" pos=\"10,50,150,80\"/>"
        L"<radiobtn name=\"radio.on\" title=\"Allow\" image=\"image\\check6.png\" pos=\"10,90,150,120\"/>"
        L"<button name=\"button.on\" image=\"image\\button4.png\" pos=\"10,130,90,170\"/>"
        L"<button name=\"button.off\" showfocus=\"0\" image=\"image\\button4.png\" pos=\"10,180,90,220\"/>"),
              nullptr);
    const struct {
        const wchar_t* name;
        bool marked;
    } cases[] = {
        {L"chk.on", true}, {L"chk.off", false}, {L"radio.on", true}, {L"button.on", true}, {L"button.off", false},
    };
    for (const auto& c : cases) {
        CControlBase* control = dialog_->FindControl(c.name);
        ASSERT_NE(control, nullptr) << ToUtf8(c.name);
        CRect rect = control->GetRect();
        Draw(control);
        EXPECT_EQ(CountNear(rect, kGrey), 0) << ToUtf8(c.name) << " without the focus";
        dialog_->SetFocusControl(control);
        Draw(control);
        int dots = CountNear(rect, kGrey);
        if (c.marked) {
            EXPECT_GT(dots, 20) << ToUtf8(c.name) << " focused";
        } else {
            EXPECT_EQ(dots, 0) << ToUtf8(c.name) << " focused, \"showfocus\" 0";
        }
        dialog_->SetFocusControl(nullptr);
    }
}

// "img-btn" replaces the icon only with what its reference names: a "skin:" name the image table
// lacks keeps the icon shown; a file that does not load leaves the button without one.
TEST_F(BasicControlLooks, AButtonKeepsItsIconWhenTheNewReferenceNamesNothing) {
    ASSERT_NE(Open(L"<button name=\"button.icon\" image=\"image\\button4.png\" img-btn=\"image\\picture.png\""
                   L" pos=\"10,10,90,50\"/>"),
              nullptr);
    CDuiButton* button = Find<CDuiButton>(L"button.icon");
    ASSERT_NE(button, nullptr);
    const uint32_t kMagenta = 0xFF00FF;
    Draw(button);
    ASSERT_TRUE(ColourNear(canvas_.At(50, 30), kMagenta)) << "the icon, centred";
    struct Step {
        const wchar_t* reference;
        bool iconShown;
    };
    for (const Step& step : {Step{L"skin:no_such_image", true}, Step{L"image\\no_such_file.png", false}}) {
        EXPECT_EQ(button->SetAttribute(L"img-btn", step.reference, FALSE), E_FAIL) << ToUtf8(step.reference);
        Draw(button);
        EXPECT_EQ(ColourNear(canvas_.At(50, 30), kMagenta), step.iconShown) << ToUtf8(step.reference);
        EXPECT_TRUE(ColourNear(canvas_.At(15, 15), kRed)) << "the face stays";
    }
}

// A text is laid out over everything it has to show: one that fits sits where its vertical
// alignment puts it inside the control; one taller than the control, aligned to the middle,
// starts at the top (where its scroll range starts), not above the control, where no scrolling
// could bring its top into view. A back colour with alpha lets the background show through.
TEST_F(BasicControlLooks, ATextIsPlacedByItsAlignmentAndATallOneStartsAtItsFirstLine) {
    ASSERT_NE(Open(L"<text name=\"text.fits\" valign=\"middle\" crtext=\"0,0,0\" crback=\"255,255,255\""
                   L" title=\"WWWWWWWW\" pos=\"10,10,210,70\"/>"
                   L"<text name=\"text.tall\" valign=\"middle\" crtext=\"0,0,0\" crback=\"255,255,255\""
                   L" fontwidth=\"100\" title=\"T\" pos=\"10,100,210,140\"/>"
                   L"<text name=\"text.tinted\" crback=\"128,255,0,0\" title=\"\" pos=\"10,200,110,230\"/>"),
              nullptr);
    const uint32_t kBlack = 0x000000;
    CControlBase* fits = dialog_->FindControl(L"text.fits");
    CControlBase* tall = dialog_->FindControl(L"text.tall");
    CControlBase* tinted = dialog_->FindControl(L"text.tinted");
    ASSERT_TRUE(fits != nullptr && tall != nullptr && tinted != nullptr);

    Draw(fits);
    EXPECT_EQ(CountNear(CRect(10, 10, 210, 24), kBlack), 0) << "nothing in the top band";
    EXPECT_EQ(CountNear(CRect(10, 56, 210, 70), kBlack), 0) << "nothing in the bottom band";
    EXPECT_GT(CountNear(CRect(10, 24, 210, 56), kBlack), 5) << "the line in the middle";

    // A "T" 100 pixels high in a box 40 high: its top (the bar) shows, below the line's own
    // space above the letter; centred on the box instead, only the stem would show.
    Draw(tall);
    EXPECT_EQ(CountNear(CRect(10, 100, 210, 112), kBlack), 0) << "the space above the letter";
    int widest = 0;
    for (int y = 112; y < 140; ++y) {
        widest = std::max(widest, CountNear(CRect(10, y, 210, y + 1), kBlack));
    }
    EXPECT_GT(widest, 40) << "the bar of the T";
    EXPECT_TRUE(ColourNear(canvas_.At(200, 138), 0xFFFFFF)) << "the back colour";

    Draw(tinted);
    EXPECT_TRUE(ColourNear(canvas_.At(60, 215), 0x850A0F)) << "half-transparent red over the background";
}

// A frame's outline runs along all four edges of the control, inside it; the interior shows the
// background.
TEST_F(BasicControlLooks, AFrameOutlinesAllFourEdgesOfItsControl) {
    ASSERT_NE(Open(L"<frame name=\"frame.outline\" crframe=\"0,0,255\" pos=\"10,260,110,300\"/>"), nullptr);
    CControlBase* frame = dialog_->FindControl(L"frame.outline");
    ASSERT_NE(frame, nullptr);
    Draw(frame);
    const struct {
        int x, y;
        uint32_t colour;
        const char* where;
    } spots[] = {
        {10, 280, kBlue, "left edge"},   {109, 280, kBlue, "right edge"},
        {60, 260, kBlue, "top edge"},    {60, 299, kBlue, "bottom edge"},
        {60, 280, kBackgroundRgb, "inside"}, {110, 280, kBackgroundRgb, "right of the control"},
        {60, 300, kBackgroundRgb, "below the control"},
    };
    for (const auto& spot : spots) {
        EXPECT_TRUE(ColourNear(canvas_.At(spot.x, spot.y), spot.colour)) << spot.where;
    }
}

// Fade cell k of N: the normal look at opacity 1 - k/N over the background, then the hover look
// at opacity k/N over that.
uint32_t FadeColour(int k, int steps) {
    auto mix = [](uint32_t below, uint32_t above, double alpha) {
        uint32_t out = 0;
        for (int shift : {16, 8, 0}) {
            double channel = ((below >> shift) & 0xFF) * (1 - alpha) + ((above >> shift) & 0xFF) * alpha;
            out |= uint32_t(channel + 0.5) << shift;
        }
        return out;
    };
    double a = double(k) / steps;
    return mix(mix(kBackgroundRgb, kRed, 1 - a), kGreen, a);
}

// A button made in code, outside the dialog's lists, so that only the test steps its fade.
TEST_F(BasicControlLooks, AButtonFadesInFromHalfWayAndOutFromTheHoverLookOneCellPerStep) {
    ASSERT_NE(Open(L""), nullptr);
    CImageButton button(dialog_->GetSafeHwnd(), dialog_, 7001, CRect(10, 10, 70, 40), TRUE, L"", TRUE);
    ASSERT_NE(button.SetAttribute(L"maxindex", L"4", FALSE), E_FAIL);
    button.SetAttribute(L"image", L"image\\button4.png", FALSE);
    CControlBase& control = button;
    const CPoint inside(40, 25), outside(200, 200);

    struct Step {
        int cell;
        int fade;   // the fade cell's k, or -1 for a state cell
        uint32_t colour;
    };
    auto check = [&](const Step& step, const char* what) {
        EXPECT_EQ(button.GetShownCell(), step.cell) << what;
        Draw(&button);
        uint32_t expected = step.fade >= 0 ? FadeColour(step.fade, 4) : step.colour;
        EXPECT_TRUE(ColourNear(canvas_.At(40, 25), expected)) << what << ", cell " << step.cell;
    };

    control.OnControlMouseMove(0, inside);
    EXPECT_EQ(button.GetFadePosition(), 2) << "the fade in starts half-way";
    const Step in[] = {{5, 2, 0}, {6, 3, 0}, {1, -1, kGreen}};
    check(in[0], "entered");
    for (int tick = 1; tick < 3; ++tick) {
        EXPECT_TRUE(control.OnControlTimer());
        check(in[tick], "fading in");
    }
    EXPECT_FALSE(button.IsFading()) << "stopped at the hover look";
    EXPECT_FALSE(control.OnControlTimer());

    control.OnControlMouseMove(0, outside);
    EXPECT_EQ(button.GetFadePosition(), 4) << "the fade out starts from the hover look";
    const Step out[] = {{7, 4, 0}, {6, 3, 0}, {5, 2, 0}, {4, 1, 0}, {0, -1, kRed}};
    check(out[0], "left");
    for (int tick = 1; tick < 5; ++tick) {
        EXPECT_TRUE(control.OnControlTimer());
        check(out[tick], "fading out");
    }
    EXPECT_FALSE(button.IsFading());
}

// The 12 x 12 nine-part picture in a 40 x 30 control (or an 8 x 8 one), by mode.
TEST_F(BasicControlLooks, APictureFitsItsImageByItsMode) {
    ASSERT_NE(Open(
        L"<img name=\"img.normal\" image=\"image\\nine.png\" align=\"center\" valign=\"middle\" pos=\"10,10,50,40\"/>"
        L"<img name=\"img.corner\" image=\"image\\nine.png\" align=\"right\" valign=\"bottom\" pos=\"60,30,100,60\"/>"
        L"<img name=\"img.small\" image=\"image\\nine.png\" align=\"center\" valign=\"middle\" pos=\"60,10,68,18\"/>"
        L"<img name=\"img.extrude\" image=\"image\\nine.png\" mode=\"extrude\" pos=\"10,50,50,80\"/>"
        L"<img name=\"img.frame\" image=\"image\\nine.png\" mode=\"frame\" framesize=\"4\" pos=\"10,90,50,120\"/>"
        L"<img name=\"img.mid\" image=\"image\\nine.png\" mode=\"mid\" width-lt=\"4\" height-lt=\"4\" "
        L"width-rb=\"4\" height-rb=\"4\" pos=\"10,130,50,160\"/>"),
              nullptr);
    const uint32_t kBack = kBackgroundRgb;
    const struct {
        const wchar_t* name;
        int x, y;   // within the control
        uint32_t colour;
    } spots[] = {
        // At its own size, centred: the image spans 14..25 by 9..20.
        {L"img.normal", 5, 5, kBack}, {L"img.normal", 15, 10, kRed}, {L"img.normal", 19, 14, kGreen},
        {L"img.normal", 19, 10, kBlue}, {L"img.normal", 27, 14, kBack},
        // At the right and the bottom: the image spans 28..39 by 18..29.
        {L"img.corner", 26, 20, kBack}, {L"img.corner", 29, 19, kRed}, {L"img.corner", 33, 23, kGreen},
        {L"img.corner", 38, 28, kRed},
        // Larger than the control: centred at -2, -2 and cut.
        {L"img.small", 0, 0, kRed}, {L"img.small", 1, 1, kRed}, {L"img.small", 3, 3, kGreen},
        {L"img.small", 6, 6, kRed},
        // Stretched over the whole control: the corners grow with it.
        {L"img.extrude", 1, 1, kRed}, {L"img.extrude", 8, 6, kRed}, {L"img.extrude", 20, 2, kBlue},
        {L"img.extrude", 20, 15, kGreen}, {L"img.extrude", 34, 24, kRed},
        // Nine parts with corners of 4: corners keep their size, edges and middle stretch.
        {L"img.frame", 1, 1, kRed}, {L"img.frame", 8, 6, kGreen}, {L"img.frame", 20, 1, kBlue},
        {L"img.frame", 1, 15, kBlue}, {L"img.frame", 38, 28, kRed}, {L"img.frame", 38, 15, kBlue},
        {L"img.mid", 1, 1, kRed}, {L"img.mid", 8, 6, kGreen}, {L"img.mid", 20, 1, kBlue},
        {L"img.mid", 38, 28, kRed}, {L"img.mid", 20, 28, kBlue},
    };
    for (const auto& spot : spots) {
        CControlBase* control = dialog_->FindControl(spot.name);
        ASSERT_NE(control, nullptr) << ToUtf8(spot.name);
        Draw(control);
        CRect rect = control->GetRect();
        EXPECT_TRUE(ColourNear(canvas_.At(rect.left + spot.x, rect.top + spot.y), spot.colour))
            << ToUtf8(spot.name) << " at " << spot.x << "," << spot.y;
    }
    CDuiPicture* picture = Find<CDuiPicture>(L"img.frame");
    EXPECT_EQ(picture->SetAttribute(L"mode", L"Tile", FALSE), E_FAIL);
    Draw(picture);
    EXPECT_TRUE(ColourNear(canvas_.At(18, 96), kGreen)) << "a refused mode leaves the frame mode";
}

// The right end of what the bar draws in its text colour, or -1.
int RightmostRed(const Canvas& canvas, const CRect& rect) {
    int right = -1;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            uint32_t pixel = canvas.At(x, y);
            if (((pixel >> 16) & 0xFF) > 140 && ((pixel >> 8) & 0xFF) < 90) {
                right = std::max(right, x);
            }
        }
    }
    return right;
}

TEST_F(BasicControlLooks, AProgressBarShowsItsTitleAndValueWithAPercentSignOnlyOutOfAHundred) {
    const wchar_t* common = L" crtext=\"255,255,0,0\" align=\"left\" value=\"42\" ";
    ASSERT_NE(Open(std::wstring(L"<progress name=\"p.percent\" show-text=\"true\" title=\"Load \"") + common +
                   L"pos=\"10,10,210,40\"/>"
                   L"<progress name=\"p.fifty\" show-text=\"1\" max-value=\"50\" title=\"Load \"" + common +
                   L"pos=\"10,50,210,80\"/>"
                   L"<progress name=\"p.bare\" show-text=\"true\" title=\"\"" + common + L"pos=\"10,90,210,120\"/>"
                   L"<progress name=\"p.silent\" title=\"Load \"" + common + L"pos=\"10,130,210,160\"/>"),
              nullptr);
    auto right = [&](const wchar_t* name) -> int {
        CControlBase* control = dialog_->FindControl(name);
        EXPECT_NE(control, nullptr) << ToUtf8(name);
        if (control == nullptr) {
            return -2;
        }
        Draw(control);
        CRect rect = control->GetRect();
        int end = RightmostRed(canvas_, rect);
        return end < 0 ? -1 : end - int(rect.left);
    };
    int percent = right(L"p.percent");
    int fifty = right(L"p.fifty");
    int bare = right(L"p.bare");
    EXPECT_EQ(right(L"p.silent"), -1) << "no value text without \"show-text\"";
    EXPECT_GT(percent, fifty + 4) << "\"Load 42%\" ends a percent sign after \"Load 42\"";
    EXPECT_GT(fifty, 20);
    EXPECT_GT(percent, bare + 20) << "\"42%\" alone is shorter by the title";
    EXPECT_GT(bare, 8);
}

TEST_F(BasicControlLooks, ARunningBarCountsUpToBelowItsMaximumAndStartsAgain) {
    ASSERT_NE(Open(L"<progress name=\"p.busy\" image=\"image\\progress2.png\" max-value=\"3\" "
                   L"timer-count=\"4\" run=\"true\" pos=\"10,10,110,30\"/>"),
              nullptr);
    CDuiProgress* bar = Find<CDuiProgress>(L"p.busy");
    ASSERT_NE(bar, nullptr);
    std::vector<int> seen;
    PumpUntil([&] {
        int value = bar->GetProgress();
        if (seen.empty() || seen.back() != value) {
            seen.push_back(value);
        }
        return seen.size() >= 7;
    }, 8000);
    ASSERT_GE(seen.size(), 7u) << "the bar runs by itself";
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_LT(seen[i], 3) << "never the maximum";
        EXPECT_EQ(seen[i], (seen[i - 1] + 1) % 3) << "one unit a step, 2 followed by 0";
    }
    bar->SetAttribute(L"run", L"false", FALSE);
}

TEST_F(BasicControlLooks, ATextThatFitsHidesItsBarAndLeavesTheWheelToOthers) {
    ASSERT_NE(Open(L"<text name=\"text.short\" img-scroll=\"image\\scrollv.png\" title=\"Short\" "
                   L"pos=\"10,10,300,200\"/>"),
              nullptr);
    CDuiText* text = Find<CDuiText>(L"text.short");
    ASSERT_NE(text, nullptr);
    Draw(text);
    EXPECT_FALSE(text->GetScrollBar()->GetVisible());
    EXPECT_EQ(text->GetContentHeight(), 190) << "the box's height";
    EXPECT_FALSE(text->OnControlScroll(TRUE, TRUE, CPoint(50, 50)));

    MoveMouse(dialog_->GetSafeHwnd(), 50, 50);
    PumpFor(50);
    POINT screen = {50, 50};
    ::ClientToScreen(dialog_->GetSafeHwnd(), &screen);
    EXPECT_EQ(dialog_->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)),
                                   MAKELPARAM(screen.x, screen.y)), 0)
        << "nobody takes the notch";
    EXPECT_EQ(text->GetScrollBar()->GetScrollPosition(), 0);
}

// The text as the text control's drawing describes it, drawn by GDI+ over its back colour: the
// shadow one pixel right and down first, then the title, laid out over the whole content height
// (no clip, trailing spaces measured, the control's alignment).
std::vector<uint32_t> TextByGdiplus(CDuiText& text, DuiArgb back, DuiArgb colour, DuiArgb shadow) {
    const int cx = text.GetRect().Width(), cy = text.GetRect().Height();
    std::vector<DWORD> pixels(size_t(cx) * cy, back & 0xFFFFFF);
    {
        Gdiplus::Bitmap bitmap(cx, cy, cx * 4, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(pixels.data()));
        Gdiplus::Graphics graphics(&bitmap);
        ControlLooks::PrepareGraphics(graphics);
        Gdiplus::StringFormat format;
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        int v = text.GetGDIVAlign();
        format.SetAlignment(Gdiplus::StringAlignment(text.GetGDIHAlign()));
        format.SetLineAlignment(Gdiplus::StringAlignment(v == kAlignVCenter ? 1 : v == kAlignBottom ? 2 : 0));
        std::shared_ptr<Gdiplus::Font> font = ControlLooks::MakeFont(text);
        const int height = text.GetContentHeight();
        if (shadow != 0) {
            ControlLooks::DrawString(graphics, text.GetTitle(), *font, ControlLooks::ToRectF(1, 1, cx, height),
                                     shadow, &format);
        }
        ControlLooks::DrawString(graphics, text.GetTitle(), *font, ControlLooks::ToRectF(0, 0, cx, height), colour,
                                 &format);
    }
    std::vector<uint32_t> rgb;
    for (DWORD pixel : pixels) {
        rgb.push_back(pixel & 0xFFFFFF);
    }
    return rgb;
}

// Texts in a shown dialog are drawn from the skin's glyph pictures, and the screen shows each as
// GDI+ draws it (within 2 levels a channel).
TEST_F(BasicControlLooks, TextsInAShownDialogLookAsGdiplusDrawsThem) {
    const wchar_t* back = L" crback=\"255,240,240,230\" crtext=\"255,20,40,160\" ";
    ASSERT_NE(Open(std::wstring(L"<text name=\"t.plain\" title=\"Plain text 1234\"") + back +
                   L"pos=\"10,10,200,40\"/>"
                   L"<text name=\"t.centre\" title=\"Centred\" align=\"center\" valign=\"middle\"" + back +
                   L"pos=\"10,50,200,90\"/>"
                   L"<text name=\"t.right\" title=\"Right 42%\" align=\"right\"" + back +
                   L"pos=\"210,10,400,40\"/>"
                   L"<text name=\"t.wrapped\" title=\"A longer text that wraps over several lines\"" + back +
                   L"pos=\"210,50,300,190\"/>"
                   L"<text name=\"t.shadow\" title=\"Shadowed\" crshadow=\"255,128,128,128\"" + back +
                   L"pos=\"10,100,200,130\"/>"),
              nullptr);
    const long before = DuiSystem::Instance()->GetSkinCache().GetCounts().textsDrawn;
    ::UpdateWindow(dialog_->GetSafeHwnd());
    PumpFor(100);
    EXPECT_GE(DuiSystem::Instance()->GetSkinCache().GetCounts().textsDrawn - before, 6)
        << "every text and the shadow drawn from glyph pictures";
    Pixels screen = CaptureScreenOf(dialog_->GetSafeHwnd());
    const struct {
        const wchar_t* name;
        DuiArgb shadow;
    } texts[] = {{L"t.plain", 0}, {L"t.centre", 0}, {L"t.right", 0}, {L"t.wrapped", 0}, {L"t.shadow", 0xFF808080}};
    for (const auto& t : texts) {
        CDuiText* text = Find<CDuiText>(t.name);
        ASSERT_NE(text, nullptr);
        std::vector<uint32_t> expected = TextByGdiplus(*text, 0xFFF0F0E6, 0xFF1428A0, t.shadow);
        const CRect rect = text->GetRect();
        int differing = 0, inked = 0;
        for (int y = 0; y < rect.Height(); ++y) {
            for (int x = 0; x < rect.Width(); ++x) {
                uint32_t want = expected[size_t(y) * rect.Width() + x];
                inked += want != 0xF0F0E6 ? 1 : 0;
                differing += ColourNear(screen.At(rect.left + x, rect.top + y), want, 2) ? 0 : 1;
            }
        }
        EXPECT_GT(inked, 20) << ToUtf8(t.name) << ": the text is there";
        EXPECT_EQ(differing, 0) << ToUtf8(t.name);
    }
}

// Several members of one group checked by their elements: the last one loaded wins, in each list
// on its own.
TEST_F(BasicControlLooks, OfRadiosCheckedByTheirElementsTheLastLoadedWins) {
    ASSERT_NE(Open(
        L"<radiobtn name=\"radio.a\" group=\"g\" check=\"true\" image=\"image\\check6.png\" pos=\"10,10,40,30\"/>"
        L"<radiobtn name=\"radio.b\" group=\"g\" image=\"image\\check6.png\" pos=\"50,10,80,30\"/>"
        L"<radiobtn name=\"radio.c\" group=\"g\" check=\"true\" image=\"image\\check6.png\" pos=\"90,10,120,30\"/>"
        L"<div name=\"div.box\" pos=\"10,50,200,100\">"
        L"<radiobtn name=\"radio.in1\" group=\"g\" check=\"true\" image=\"image\\check6.png\" pos=\"0,0,30,20\"/>"
        L"<radiobtn name=\"radio.in2\" group=\"g\" check=\"true\" image=\"image\\check6.png\" pos=\"40,0,70,20\"/>"
        L"</div>"),
              nullptr);
    const struct {
        const wchar_t* name;
        bool checked;
    } expected[] = {
        {L"radio.a", false}, {L"radio.b", false}, {L"radio.c", true}, {L"radio.in1", false}, {L"radio.in2", true},
    };
    for (const auto& e : expected) {
        CDuiRadioButton* radio = Find<CDuiRadioButton>(e.name);
        ASSERT_NE(radio, nullptr) << ToUtf8(e.name);
        EXPECT_EQ(radio->GetCheck() != FALSE, e.checked) << ToUtf8(e.name);
        Draw(radio);
        CRect rect = radio->GetRect();
        EXPECT_TRUE(ColourNear(canvas_.At(rect.left + 8, rect.top + 10), e.checked ? kBlue : kRed))
            << ToUtf8(e.name) << " shows its state";
    }
}

// The same for radio entries, in a dialog's body, in a panel and in a menu: the windows show one
// checked entry of the group in each list.
TEST_F(BasicControlLooks, OfRadioEntriesCheckedByTheirElementsTheLastLoadedWins) {
    // Three entries of group "g", the first and the last checked by their elements.
    auto entries = [](const std::wstring& prefix, bool placed) {
        std::wstring xml;
        for (int i = 0; i < 3; ++i) {
            xml += L"<menuitem name=\"" + prefix + wchar_t(L'a' + i) + L"\" select=\"1\" group=\"g\"" +
                   (i != 1 ? L" check=\"true\"" : L"") + L" image=\"image\\check6.png\"";
            std::wstring top = std::to_wstring(30 * i), bottom = std::to_wstring(30 * i + 30);
            xml += placed ? L" pos=\"0," + top + L",140," + bottom + L"\"/>" : L"/>";
        }
        return xml;
    };
    ASSERT_NE(Open(entries(L"body.", true) +
                   L"<div name=\"div.box\" pos=\"10,150,150,240\">" + entries(L"panel.", true) + L"</div>"),
              nullptr);
    ScratchDir scratch;
    scratch.WriteFile(L"menu.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><menu width=\"160\">" +
                                       ToUtf8(entries(L"menu.", false)) + "</menu>");
    CDuiMenu* menu =
        CDuiMenu::Open(dialog_, dialog_->GetSafeHwnd(), scratch.Path(L"menu.xml").c_str(), CPoint(560, 60));
    ASSERT_NE(menu, nullptr);
    HWND menuWindow = menu->GetSafeHwnd();

    // The icon's middle: 8 into the 16-pixel frame, centred in the 30-pixel column at the entry's left.
    const int kIcon = (30 - 16) / 2 + 8;
    const struct {
        const char* what;
        HWND window;
        CDuiObject* list;
        const wchar_t* prefix;
        CPoint origin;   // where the list's entries begin in the window
    } lists[] = {
        {"dialog body", dialog_->GetSafeHwnd(), dialog_, L"body.", CPoint(0, 0)},
        {"panel", dialog_->GetSafeHwnd(), dialog_, L"panel.", CPoint(10, 150)},
        {"menu", menuWindow, menu, L"menu.", CPoint(2, 2)},
    };
    for (const auto& list : lists) {
        for (int i = 0; i < 3; ++i) {
            std::wstring name = list.prefix + std::wstring(1, wchar_t(L'a' + i));
            SCOPED_TRACE(list.what + std::string(" ") + ToUtf8(name));
            auto* entry = dynamic_cast<CMenuItem*>(DuiSystem::GetControl(list.list, CString(name.c_str())));
            ASSERT_NE(entry, nullptr);
            bool last = i == 2;
            EXPECT_EQ(entry->GetCheck() != FALSE, last);
            CPoint icon(list.origin.x + kIcon, list.origin.y + 30 * i + 15);
            EXPECT_TRUE(ColourNear(SettledClientPixel(list.window, icon.x, icon.y), last ? kBlue : kRed))
                << (last ? "the checked look" : "the unchecked look");
        }
    }
    menu->PostCloseMessage();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(menuWindow); }));
}

TEST_F(BasicControlLooks, ACheckBoxPressedThenLeftBeforeTheReleaseKeepsItsStateAndSaysNothing) {
    ASSERT_NE(Open(L"<chkbtn name=\"chk.off\" image=\"image\\check6.png\" pos=\"10,10,110,30\"/>"
                   L"<chkbtn name=\"chk.on\" check=\"true\" image=\"image\\check6.png\" pos=\"10,50,110,70\"/>"),
              nullptr);
    const struct {
        const wchar_t* name;
        int y;
        BOOL checked;
        int restingState;
    } cases[] = {{L"chk.off", 20, FALSE, 0}, {L"chk.on", 60, TRUE, 2}};
    for (const auto& c : cases) {
        CCheckButton* box = Find<CCheckButton>(c.name);
        ASSERT_NE(box, nullptr);
        MoveMouse(dialog_->GetSafeHwnd(), 40, c.y);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, 40, c.y);
        ASSERT_TRUE(PumpUntil([&] { return box->GetState() == (c.checked ? 4 : 1); })) << ToUtf8(c.name);
        Post(WM_MOUSEMOVE, MK_LBUTTON, 300, 300);
        Post(WM_LBUTTONUP, 0, 300, 300);
        Post(WM_MOUSEMOVE, 0, 300, 300);
        ASSERT_TRUE(PumpUntil([&] { return box->GetState() == c.restingState; })) << ToUtf8(c.name);
        EXPECT_EQ(box->GetCheck(), c.checked) << ToUtf8(c.name);
        EXPECT_EQ(handler_->Count(c.name, 2), 0) << ToUtf8(c.name);
    }
}

// Unchecking a member of a radio group goes through the group as checking does: every other
// visible, enabled member goes back to unchecked and to its resting look, also one that was only
// hovered. The same for radio entries of a menu.
TEST_F(BasicControlLooks, AnyCheckChangeResetsTheRestOfTheGroupHoveredMembersToo) {
    ASSERT_NE(Open(L"<radiobtn name=\"radio.a\" group=\"g\" check=\"true\" image=\"image\\check6.png\" pos=\"10,10,40,30\"/>"
                   L"<radiobtn name=\"radio.b\" group=\"g\" image=\"image\\check6.png\" pos=\"50,10,80,30\"/>"
                   L"<menuitem name=\"entry.a\" select=\"1\" group=\"g\" check=\"true\" pos=\"10,50,150,70\"/>"
                   L"<menuitem name=\"entry.b\" select=\"1\" group=\"g\" pos=\"10,80,150,100\"/>"
                   L"<menuitem name=\"entry.c\" select=\"1\" group=\"g\" pos=\"10,110,150,130\"/>"),
              nullptr);
    CDuiRadioButton* radioA = Find<CDuiRadioButton>(L"radio.a");
    CDuiRadioButton* radioB = Find<CDuiRadioButton>(L"radio.b");
    CMenuItem* entryA = Find<CMenuItem>(L"entry.a");
    CMenuItem* entryB = Find<CMenuItem>(L"entry.b");
    CMenuItem* entryC = Find<CMenuItem>(L"entry.c");
    ASSERT_TRUE(radioA && radioB && entryA && entryB && entryC);
    const int kHover = 1, kResting = 0;
    struct Case {
        const char* what;
        CPoint hover;                        // the member the pointer rests on
        std::function<int()> hoveredState;
        std::function<void()> change;
    } cases[] = {
        {"a radio unchecked", CPoint(65, 20), [&] { return radioB->GetState(); }, [&] { radioA->SetCheck(FALSE); }},
        {"a radio entry unchecked", CPoint(80, 90), [&] { return entryB->GetState(); },
         [&] { entryA->SetCheck(FALSE); }},
        {"a radio entry checked", CPoint(80, 90), [&] { return entryB->GetState(); },
         [&] { entryC->SetCheck(TRUE); }},
    };
    for (const Case& c : cases) {
        MoveMouse(dialog_->GetSafeHwnd(), c.hover.x, c.hover.y);
        ASSERT_TRUE(PumpUntil([&] { return c.hoveredState() == kHover; })) << c.what;
        c.change();
        EXPECT_EQ(c.hoveredState(), kResting) << c.what;
    }
    EXPECT_FALSE(radioB->GetCheck());
    EXPECT_FALSE(entryB->GetCheck());
    EXPECT_TRUE(entryC->GetCheck());
}

// A separator entry shows its title as any entry does; without one it leaves the background as it
// was (it has no image for a line here). The entries name no font face and the dialog's skin none
// either: titles fall back to an installed face as the other controls' texts do.
TEST_F(BasicControlLooks, EntriesShowTheirTitlesSeparatorsToo) {
    ASSERT_NE(Open(L"<menuitem name=\"sep.titled\" separator=\"1\" title=\"Tools\" pos=\"10,10,150,40\"/>"
                   L"<menuitem name=\"sep.bare\" separator=\"1\" pos=\"10,50,150,80\"/>"
                   L"<menuitem name=\"entry\" title=\"Tools\" pos=\"10,90,150,120\"/>"),
              nullptr);
    const struct {
        const wchar_t* name;
        bool titled;
    } cases[] = {{L"sep.titled", true}, {L"sep.bare", false}, {L"entry", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        CMenuItem* entry = Find<CMenuItem>(c.name);
        ASSERT_NE(entry, nullptr);
        Draw(entry);
        CRect rect = entry->GetRect();
        int marked = rect.Width() * rect.Height() - CountNear(rect, kBackgroundRgb);
        if (c.titled) {
            EXPECT_GT(marked, 20) << "the title's pixels";
        } else {
            EXPECT_EQ(marked, 0);
        }
    }
}

}  // namespace

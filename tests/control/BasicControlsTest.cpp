// The basic controls in a toolkit dialog under Wine, driven by real window messages: each draws
// its looks from solid-colour strips (drawn alone into a canvas, and read back from the dialog's
// window on the display), reports its messages to a recording handler, keeps its group or range,
// scrolls, and starts programs without a browser.
#include "control/CheckButton.h"
#include "ControlTestKit.h"
#include "window/DlgBase.h"
#include "control/DuiAnimateImage.h"
#include "control/DuiButton.h"
#include "core/DuiDraw.h"
#include "control/DuiProgress.h"
#include "control/DuiScroll.h"
#include "control/DuiText.h"
#include "control/FourLookButton.h"
#include "control/ImageString.h"
#include "control/TextDrawing.h"
#include "core/DuiSystem.h"
#include "core/TextExtent.h"
#include "Canvas.h"
#include "TestClock.h"
#include "TestKit.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zt::test;

namespace {

// The colours of make_strips.py, as 0x00RRGGBB.
const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0x808080;
const uint32_t kYellow = 0xFFFF00, kCyan = 0x00FFFF, kMagenta = 0xFF00FF, kWhite = 0xF0F0F0;
const uint32_t kDark = 0x008000;
// kBackground is built with RGB, so its bytes are in COLORREF order rather than the 0x00RRGGBB
// order of the constants above; every comparison with it goes through Rgb first.
const COLORREF kBackground = RGB(10, 20, 30);

// The expected colour of glyph i in the digit strip. Red rises by 20 and green falls by 20 for
// each digit, and blue steps by 97 modulo 256, so neighbouring digits differ in every channel. For
// example, Digit(2) is red 50, green 215, blue 194, giving 0x32D7C2. Digit(6) is red 130, green
// 135, blue 582 % 256 = 70. For i from 0 to 9, red stays within 10..190 and green within 255..75,
// so no channel overflows its byte.
uint32_t Digit(int i) {
    return uint32_t(20 * i + 10) << 16 | uint32_t(255 - 20 * i) << 8 | uint32_t((97 * i) % 256);
}

// A plain bool version of ColourNear, so that results can be joined with || and negated inside
// EXPECT_FALSE.
bool Near(uint32_t a, uint32_t b) {
    return bool(ColourNear(a, b));
}

// A sum of the pixels of a rectangle, to tell two drawings apart.
unsigned long long Sum(const Canvas& canvas, const CRect& rect) {
    // The pixels are folded in row-major order with multiplier 31. Unsigned overflow wraps modulo
    // 2^64, so the sum tells drawings apart but is not a count. An empty rectangle gives 0.
    unsigned long long sum = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            sum = sum * 31 + canvas.At(x, y);
        }
    }
    return sum;
}

// Each test opens one dialog through Open and then drives it with posted messages. Posted messages
// only take effect while a pump runs, so every check of state follows a PumpUntil, PumpAt, Settle
// or Shown. handler_, from the base fixture, records every message the controls report, keyed by
// control name and message code.
class BasicControls : public ControlDialogTest {
protected:
    // The dialog is opened with a 480×400 rect, the same size as canvas_. Each test then checks a
    // point at the same coordinates in the canvas and in the window.
    CDlgBase* Open(const std::wstring& body) {
        // The pointer rests away from the dialog, so that no control starts under it.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        dialog_ = OpenDialog(body, CRect(520, 300, 1000, 700));
        return dialog_;
    }

    // The result is null both when no control has that name and when the control is of another
    // class. One ASSERT_NE after the call therefore covers both cases.
    template <class T>
    T* Find(const wchar_t* name) {
        return dynamic_cast<T*>(dialog_->FindControl(name));
    }

    // x and y are client coordinates packed into lParam.
    void Post(UINT msg, WPARAM wParam, int x, int y) {
        dialog_->PostMessage(msg, wParam, MAKELPARAM(x, y));
    }
    void MoveTo(int x, int y) {
        MoveMouse(dialog_->GetSafeHwnd(), x, y);
    }
    void Click(int x, int y) {
        ClickAt(dialog_->GetSafeHwnd(), x, y);
    }
    // Pumps while the pointer stays at (x, y): the move is posted again on every round, so that
    // a mouse event another program's window caused on the shared display is made good.
    bool PumpAt(int x, int y, const std::function<bool()>& condition, DWORD timeoutMs = 5000) {
        return PumpUntil([&] {
            Post(WM_MOUSEMOVE, 0, x, y);
            return condition();
        }, timeoutMs);
    }
    // Only a key-down is posted, with no key-up or character message.
    void Key(UINT key) { dialog_->PostMessage(WM_KEYDOWN, key, 0); }
    // The condition is never true, so PumpUntil runs for the full 150 ms and handles whatever is
    // queued. Its false result is ignored on purpose.
    void Settle() { PumpUntil([] { return false; }, 150); }

    // Counts the messages with code msg that the handler received from the control with this name.
    int Count(const CString& name, UINT msg) const { return handler_->Count(name, msg); }

    // The control drawn alone into the canvas (the size of the dialog) over the background, as
    // it draws into its window.
    void Draw(CControlBase* control) {
        // The whole canvas is cleared first, so nothing from an earlier Draw call is left around
        // the control.
        canvas_.Fill(RECT{0, 0, canvas_.Width(), canvas_.Height()}, kBackground);
        CDC dc;
        // The canvas's device context is only borrowed. Detach must run before dc goes out of
        // scope, so that destroying dc does not release the canvas's DC.
        dc.Attach(canvas_.Dc());
        control->Draw(dc, CRect(0, 0, canvas_.Width(), canvas_.Height()));
        dc.Detach();
    }
    // What the dialog's window shows at a client point on its display, once the paint the last
    // change asked for is done.
    uint32_t Shown(int x, int y) {
        // The settle has to come before the read: without it the window may still show the look
        // from before the last change.
        Settle();
        return ClientPixel(dialog_->GetSafeHwnd(), x, y);
    }

    // Set by Open. Every helper dereferences it, so Open must come first in each test.
    CDlgBase* dialog_ = nullptr;
    Canvas canvas_{480, 400, kBackground};
};

TEST_F(BasicControls, AButtonShowsEachLookAndReportsPressClickAndSpace) {
    // The checks below expect button4.png to give red for normal, green for hover, blue for
    // pressed and grey for disabled at (40, 25).
    ASSERT_NE(Open(L"<button name=\"button.plain\" image=\"image\\button4.png\" pos=\"10,10,70,40\"/>"),
              nullptr);
    CDuiButton* button = Find<CDuiButton>(L"button.plain");
    ASSERT_NE(button, nullptr);
    Draw(button);
    EXPECT_TRUE(ColourNear(canvas_.At(40, 25), kRed)) << "normal";
    EXPECT_TRUE(ColourNear(Shown(40, 25), kRed)) << "normal, in the window";

    MoveTo(40, 25);
    // PumpAt is used here because hover depends on the pointer. It posts the move again on each
    // round until the state shows hover.
    ASSERT_TRUE(PumpAt(40, 25, [&] { return button->GetState() == CDuiButton::STATE_HOVER; }));
    Draw(button);
    EXPECT_TRUE(ColourNear(canvas_.At(40, 25), kGreen)) << "hover";
    EXPECT_TRUE(ColourNear(Shown(40, 25), kGreen)) << "hover, in the window";

    Post(WM_LBUTTONDOWN, MK_LBUTTON, 40, 25);
    ASSERT_TRUE(PumpUntil([&] { return button->GetState() == CDuiButton::STATE_PRESSED; }));
    Draw(button);
    EXPECT_TRUE(ColourNear(canvas_.At(40, 25), kBlue)) << "pressed";
    EXPECT_TRUE(ColourNear(Shown(40, 25), kBlue)) << "pressed, in the window";
    // After the button-down, message 1 has been counted once and message 2 not at all; message 2
    // only comes on release.
    EXPECT_EQ(Count(L"button.plain", 1), 1);
    EXPECT_EQ(Count(L"button.plain", 2), 0);

    Post(WM_LBUTTONUP, 0, 40, 25);
    ASSERT_TRUE(PumpUntil([&] { return Count(L"button.plain", 2) == 1; }));
    // The release happens with the pointer still inside, so the button returns to hover, not to
    // normal.
    EXPECT_EQ(button->GetState(), int(CDuiButton::STATE_HOVER));

    // Space reports like a full click, so both counts rise from 1 to 2.
    Key(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return Count(L"button.plain", 2) == 2; }));
    EXPECT_EQ(Count(L"button.plain", 1), 2);

    // Pressed, dragged off and released: a press only.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 40, 25);
    // The down, the move and the up are queued together and handled in that order within one pump.
    Post(WM_MOUSEMOVE, MK_LBUTTON, 200, 200);
    Post(WM_LBUTTONUP, 0, 200, 200);
    ASSERT_TRUE(PumpUntil([&] { return button->GetState() == CDuiButton::STATE_NORMAL; }));
    // Message 1 rises from 2 to 3, but message 2 stays at 2, because the release was outside the
    // button.
    EXPECT_EQ(Count(L"button.plain", 1), 3);
    EXPECT_EQ(Count(L"button.plain", 2), 2);

    button->SetDisable(TRUE);
    Draw(button);
    EXPECT_TRUE(ColourNear(canvas_.At(40, 25), kGrey)) << "disabled";
    EXPECT_TRUE(ColourNear(Shown(40, 25), kGrey)) << "disabled, in the window";
    // There is no count change to wait for, so Settle gives the click and the key their time to be
    // handled. The counts must still be 3, and the button must still be disabled.
    Click(40, 25);
    Key(VK_SPACE);
    Settle();
    EXPECT_EQ(Count(L"button.plain", 1), 3) << "a disabled button reports nothing";
    EXPECT_EQ(button->GetState(), int(CDuiButton::STATE_DISABLED));
}

// The fade moves on the test clock, one cell for each step of the window's 30 ms tick, and stays
// where it is while the test reads it.
TEST_F(BasicControls, AnImageButtonFadesOnTheAnimationStepAndDisablingStopsTheFade) {
    // Advanced only by clock.Step below. The fade position is therefore read between steps without
    // moving on its own.
    TestClock clock;
    ASSERT_NE(Open(L"<imgbtn name=\"imgbtn.fade\" image=\"image\\button4.png\" pos=\"10,10,70,40\"/>"),
              nullptr);
    CImageButton* button = Find<CImageButton>(L"imgbtn.fade");
    ASSERT_NE(button, nullptr);
    Draw(button);

    MoveTo(40, 25);
    ASSERT_TRUE(PumpUntil([&] { return button->GetState() == CDuiButton::STATE_HOVER; }));
    EXPECT_TRUE(button->IsFading());
    // In these checks, cells 0 to 3 are the plain looks and a cell of 4 or more is a fade cell.
    EXPECT_GE(button->GetShownCell(), 4) << "a fade cell";
    Draw(button);
    uint32_t mixed = canvas_.At(40, 25);
    EXPECT_FALSE(Near(mixed, kRed) || Near(mixed, kGreen)) << "a fade cell mixes normal and hover";

    // Each step moves the fade one cell on towards the hover look, where it ends.
    for (int steps = 0; button->IsFading() && steps <= button->GetFadeSteps(); ++steps) {
        int position = button->GetFadePosition();
        Post(WM_MOUSEMOVE, 0, 40, 25);   // makes good a move another program's window caused
        // Step returning false fails the test at once. Each step must then move the position by
        // exactly one.
        ASSERT_TRUE(clock.Step(30));
        ASSERT_EQ(button->GetFadePosition(), position + 1) << "one cell a step";
    }
    EXPECT_FALSE(button->IsFading()) << "the fade did not end";
    EXPECT_EQ(button->GetState(), int(CDuiButton::STATE_HOVER));
    // A finished fade-in rests at GetFadeSteps(), with shown cell 1, the hover look.
    EXPECT_EQ(button->GetFadePosition(), button->GetFadeSteps());
    EXPECT_EQ(button->GetShownCell(), 1);
    Draw(button);
    EXPECT_TRUE(ColourNear(canvas_.At(40, 25), kGreen));
    EXPECT_TRUE(ColourNear(Shown(40, 25), kGreen)) << "in the window";

    // Leaving fades out from the hover look; disabling half-way shows the disabled look at once.
    MoveTo(300, 300);
    ASSERT_TRUE(PumpUntil([&] { return button->GetState() == CDuiButton::STATE_NORMAL; }));
    ASSERT_TRUE(button->IsFading());
    ASSERT_TRUE(clock.Step(30));
    // A fade-out counts down from GetFadeSteps(), so after one 30 ms step the position is
    // GetFadeSteps() - 1.
    ASSERT_EQ(button->GetFadePosition(), button->GetFadeSteps() - 1) << "fading out";
    button->SetDisable(TRUE);
    // Disabling in the middle of the fade stops it, resets the position to 0 and shows cell 3, the
    // disabled look, without waiting for a step.
    EXPECT_FALSE(button->IsFading());
    EXPECT_EQ(button->GetFadePosition(), 0);
    EXPECT_EQ(button->GetShownCell(), 3);
    ASSERT_TRUE(clock.Step(30));
    EXPECT_FALSE(button->IsFading()) << "a step after disabling fades on";
    EXPECT_EQ(button->GetFadePosition(), 0);
    Settle();
    Draw(button);
    EXPECT_TRUE(ColourNear(canvas_.At(40, 25), kGrey));
}

// As asserted in this test, GetState() gives 1 for hover, 4 for hover and checked, and 2 for
// checked. check6.png supplies red, green, yellow, blue, cyan and grey for the looks checked here.
TEST_F(BasicControls, ACheckBoxTogglesByClickAndSpaceAndReportsEachChange) {
    ASSERT_NE(Open(L"<chkbtn name=\"chkbtn.one\" image=\"image\\check6.png\" pos=\"10,50,110,70\"/>"),
              nullptr);
    CCheckButton* box = Find<CCheckButton>(L"chkbtn.one");
    ASSERT_NE(box, nullptr);
    const int x = 18, y = 60;   // inside the state image at the left
    Draw(box);
    EXPECT_TRUE(ColourNear(canvas_.At(x, y), kRed)) << "not checked";

    MoveTo(60, 60);
    ASSERT_TRUE(PumpAt(60, 60, [&] { return box->GetState() == 1; }));
    Draw(box);
    EXPECT_TRUE(ColourNear(canvas_.At(x, y), kGreen)) << "hover";

    Click(60, 60);
    // The wait is on both the report and state 4, since they need not arrive in the same round.
    // PumpAt keeps the pointer over the box in the meantime.
    ASSERT_TRUE(PumpAt(60, 60, [&] { return Count(L"chkbtn.one", 2) == 1 && box->GetState() == 4; }));
    EXPECT_TRUE(box->GetCheck());
    Draw(box);
    EXPECT_TRUE(ColourNear(canvas_.At(x, y), kYellow)) << "hover and checked";

    MoveTo(300, 300);
    ASSERT_TRUE(PumpUntil([&] { return box->GetState() == 2; }));
    Draw(box);
    EXPECT_TRUE(ColourNear(canvas_.At(x, y), kBlue)) << "checked";
    EXPECT_TRUE(ColourNear(Shown(x, y), kBlue)) << "checked, in the window";

    // Space reports like a click, so that a handler keeping the state sees the screen's state.
    Key(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return Count(L"chkbtn.one", 2) == 2; }));
    // Each space toggles the check: it goes to false here and back to true after the next space.
    EXPECT_FALSE(box->GetCheck());
    Key(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return Count(L"chkbtn.one", 2) == 3; }));
    EXPECT_TRUE(box->GetCheck());

    box->SetDisable(TRUE);
    Draw(box);
    EXPECT_TRUE(ColourNear(canvas_.At(x, y), kCyan)) << "disabled and checked";
    Key(VK_SPACE);
    Click(60, 60);
    Settle();
    // While disabled, neither the key nor the click changes the check, and the count stays at 3.
    EXPECT_TRUE(box->GetCheck());
    EXPECT_EQ(Count(L"chkbtn.one", 2), 3);
    // The box is re-enabled, unchecked and disabled again. This leaves it disabled and unchecked,
    // whose look is grey.
    box->SetDisable(FALSE);
    box->SetCheck(FALSE);
    box->SetDisable(TRUE);
    Draw(box);
    EXPECT_TRUE(ColourNear(canvas_.At(x, y), kGrey)) << "disabled";
}

TEST_F(BasicControls, ARadioGroupKeepsExactlyOneMemberChecked) {
    ASSERT_NE(Open(
        L"<radiobtn name=\"radio.a\" group=\"g\" check=\"true\" image=\"image\\check6.png\" pos=\"10,80,40,100\"/>"
        L"<radiobtn name=\"radio.b\" group=\"g\" image=\"image\\check6.png\" pos=\"50,80,80,100\"/>"
        L"<radiobtn name=\"radio.c\" group=\"g\" image=\"image\\check6.png\" pos=\"90,80,120,100\"/>"
        L"<radiobtn name=\"radio.other\" group=\"h\" check=\"true\" image=\"image\\check6.png\" pos=\"130,80,160,100\"/>"),
              nullptr);
    CDuiRadioButton* radios[] = {Find<CDuiRadioButton>(L"radio.a"), Find<CDuiRadioButton>(L"radio.b"),
                                 Find<CDuiRadioButton>(L"radio.c")};
    CDuiRadioButton* other = Find<CDuiRadioButton>(L"radio.other");
    ASSERT_TRUE(radios[0] && radios[1] && radios[2] && other);
    // Returns the index of the single checked member among the three in group g. When the count is
    // not exactly one, it returns -1 - count: -1 when none is checked and -3 when two are.
    auto checked = [&] {
        int which = -1, count = 0;
        for (int i = 0; i < 3; ++i) {
            if (radios[i]->GetCheck()) {
                which = i;
                ++count;
            }
        }
        return count == 1 ? which : -1 - count;
    };
    EXPECT_EQ(checked(), 0);

    // (60, 90) lies inside radio.b, whose pos spans x 50..80 and y 80..100.
    Click(60, 90);
    ASSERT_TRUE(PumpUntil([&] { return Count(L"radio.b", 2) == 1; }));
    EXPECT_EQ(checked(), 1);
    // The second click lands on the member that is already checked. It is still counted, and the
    // group is unchanged.
    Click(60, 90);
    ASSERT_TRUE(PumpUntil([&] { return Count(L"radio.b", 2) == 2; })) << "a checked radio still reports";
    EXPECT_EQ(checked(), 1);

    // Focus is set in code, so the space key goes to radio.c.
    dialog_->SetFocusControl(radios[2]);
    Key(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return Count(L"radio.c", 2) == 1; }));
    EXPECT_EQ(checked(), 2);
    Draw(radios[2]);
    // x 98 lies in radio.c (90..120) and x 58 lies in radio.b (50..80). Both points are near the
    // left edge, where the state image is drawn.
    EXPECT_TRUE(ColourNear(canvas_.At(98, 90), kBlue)) << "the checked look";
    Draw(radios[1]);
    EXPECT_TRUE(ColourNear(canvas_.At(58, 90), kRed)) << "the unchecked look";
    EXPECT_TRUE(ColourNear(Shown(98, 90), kBlue)) << "the checked look, in the window";
    EXPECT_TRUE(ColourNear(Shown(58, 90), kRed)) << "the unchecked look, in the window";

    // SetCheck on one member unchecks the other two in group g. The member of group h keeps its
    // check.
    radios[0]->SetCheck(TRUE);
    EXPECT_EQ(checked(), 0);
    EXPECT_TRUE(other->GetCheck()) << "another group is not touched";
}

// A click on a radio button that is already checked settles its group as any click does: a member
// checked while the clicked one was disabled or hidden goes back to unchecked.
TEST_F(BasicControls, AClickOnACheckedRadioUnchecksTheOthersCheckedMeanwhile) {
    ASSERT_NE(Open(
        L"<radiobtn name=\"radio.a\" group=\"g\" check=\"true\" image=\"image\\check6.png\""
        L" pos=\"10,80,40,100\"/>"
        L"<radiobtn name=\"radio.b\" group=\"g\" image=\"image\\check6.png\" pos=\"50,80,80,100\"/>"),
              nullptr);
    CDuiRadioButton* a = Find<CDuiRadioButton>(L"radio.a");
    CDuiRadioButton* b = Find<CDuiRadioButton>(L"radio.b");
    ASSERT_TRUE(a && b);
    const struct {
        const char* what;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        // Calling away with TRUE takes the control out of reach, and calling it with FALSE brings
        // it back.
        void (*away)(CControlBase* control, BOOL away);
    } ways[] = {
        {"disabled", [](CControlBase* control, BOOL away) { control->SetDisable(away); }},
        {"hidden", [](CControlBase* control, BOOL away) { control->SetVisible(!away); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        a->SetCheck(TRUE);
        way.away(a, TRUE);
        b->SetCheck(TRUE);   // out of reach, a keeps its check
        way.away(a, FALSE);
        // At this point both members of g are checked, which is the state the click must resolve.
        ASSERT_TRUE(a->GetCheck() && b->GetCheck());
        // Taken again on each round, because the count carries over from the first round into the
        // second.
        int clicks = Count(L"radio.a", 2);
        // (18, 90) lies inside radio.a (x 10..40).
        Click(18, 90);
        ASSERT_TRUE(PumpUntil([&] { return Count(L"radio.a", 2) == clicks + 1; }));
        EXPECT_TRUE(a->GetCheck());
        EXPECT_FALSE(b->GetCheck()) << "the other member was unchecked";
        EXPECT_TRUE(ColourNear(Shown(58, 90), kRed)) << "the other member shows the unchecked look";
        // The pointer leaves radio.a before the next round sets up the group again.
        MoveTo(300, 300);
    }
}

TEST_F(BasicControls, TextButtonsReportAndALinkAndARunActionStartTheProgram) {
    InstallCopy install;
    // The run action is the text run:, then the program's path, then a bar, then -start.
    std::wstring run = L"run:" + install.Path(L"VARivazaz.exe") + L"|-start";
    ASSERT_NE(Open(
        L"<linkbtn name=\"linkbtn.open\" title=\"Open the program\" href=\"" + install.Path(L"Zantar.exe") +
        L"\" pos=\"150,40,330,60\"/>"
        L"<button name=\"button.run\" image=\"image\\button4.png\" action=\"" + run + L"\" pos=\"340,40,400,70\"/>"
        L"<textbtn name=\"textbtn.one\" title=\"Text\" pos=\"150,10,220,30\"/>"
        L"<hidebtn name=\"hidebtn.one\" text=\"Label\" title=\"More\" pos=\"230,10,400,30\"/>"),
              nullptr);
    CLinkButton* link = Find<CLinkButton>(L"linkbtn.open");
    CHideButton* hide = Find<CHideButton>(L"hidebtn.one");
    CTextButton* text = Find<CTextButton>(L"textbtn.one");
    ASSERT_TRUE(link && hide && text);
    for (const wchar_t* name : {L"linkbtn.open", L"button.run", L"textbtn.one", L"hidebtn.one"}) {
        Draw(dialog_->FindControl(name));   // the hot areas of the texts exist from the first paint
    }
    ASSERT_FALSE(link->GetHotArea().IsRectEmpty());
    // (370, 55) lies inside button.run (x 340..400, y 40..70).
    EXPECT_TRUE(ColourNear(Shown(370, 55), kRed)) << "the run button, in the window";
    CPoint onLink = link->GetHotArea().CenterPoint();
    Click(onLink.x, onLink.y);
    // The program is a separate process, so the test waits for up to 10 s. A 20 ms pump on each
    // round keeps the dialog handling messages. A record size of exactly 1 means the program was
    // started once.
    EXPECT_TRUE(WaitUntil([&] {
        PumpUntil([] { return false; }, 20);
        return StubRecord(install, L"Zantar.exe").size() == 1;
    }, 10000)) << "the link started the program";
    EXPECT_EQ(Count(L"linkbtn.open", 1), 1);
    EXPECT_EQ(Count(L"linkbtn.open", 2), 1);

    Click(370, 55);
    EXPECT_TRUE(WaitUntil([&] {
        PumpUntil([] { return false; }, 20);
        return StubRecord(install, L"VARivazaz.exe").size() == 1;
    }, 10000)) << "the run action started the program";

    // (180, 20) lies in textbtn.one (x 150..220, y 10..30). The pointer stays there after the
    // click, so the state is hover.
    Click(180, 20);
    ASSERT_TRUE(PumpUntil([&] { return Count(L"textbtn.one", 2) == 1; }));
    EXPECT_EQ(Count(L"textbtn.one", 1), 1);
    EXPECT_EQ(text->GetState(), int(CFourLookButton::STATE_HOVER));

    // The hide button shows its title only while the pointer is in it; the title takes clicks.
    EXPECT_EQ(hide->GetShownCell(), 0);
    CPoint onTitle = hide->GetHotArea().CenterPoint();
    MoveTo(onTitle.x, onTitle.y);
    ASSERT_TRUE(PumpUntil([&] { return hide->IsMouseOver(); }));
    EXPECT_EQ(hide->GetShownCell(), 2);
    Click(onTitle.x, onTitle.y);
    ASSERT_TRUE(PumpUntil([&] { return Count(L"hidebtn.one", 2) == 1; }));
    // (450, 300) lies outside every control in this dialog.
    MoveTo(450, 300);
    ASSERT_TRUE(PumpUntil([&] { return !hide->IsMouseOver(); }));
    EXPECT_EQ(hide->GetShownCell(), 0);
}

TEST_F(BasicControls, ShapesStringsAnimationsPicturesAndProgressDrawTheirColours) {
    ASSERT_NE(Open(
        L"<rect name=\"rect.green\" color=\"00FF00\" pos=\"10,110,40,130\"/>"
        L"<area name=\"area.blue\" color=\"0000FF\" begin-transparent=\"0\" end-transparent=\"0\" pos=\"50,110,80,130\"/>"
        L"<frame name=\"frame.red\" crframe=\"255,255,0,0\" pos=\"90,110,130,140\"/>"
        L"<imgstr name=\"imgstr.year\" image=\"image\\digits10.png\" mask=\"0123456789\" pos=\"140,110,200,130\"/>"
        L"<animateimg name=\"anim.one\" image=\"image\\anim4.png\" maxindex=\"4\" timer-count=\"1\" pos=\"210,110,230,130\"/>"
        L"<img name=\"img.tile\" image=\"image\\picture.png\" mode=\"tile\" pos=\"240,110,265,135\"/>"
        L"<progress name=\"progress.half\" image=\"image\\progress2.png\" value=\"50\" pos=\"280,110,380,130\"/>"),
              nullptr);
    // EXPECT_NE is used rather than ASSERT_NE, because gtest's ASSERT macros only work in
    // functions returning void. A missing control is reported, skipped, and returned as null.
    auto draw = [&](const wchar_t* name) {
        CControlBase* control = dialog_->FindControl(name);
        EXPECT_NE(control, nullptr) << name;
        if (control != nullptr) {
            Draw(control);
        }
        return control;
    };
    // The frame keeps what lies below its interior from its first drawing: here the canvas.
    draw(L"frame.red");
    // x 90 is the frame's left edge, the outline; x 110 lies inside the frame.
    EXPECT_TRUE(ColourNear(canvas_.At(90, 125), kRed)) << "the outline";
    EXPECT_TRUE(ColourNear(canvas_.At(110, 125), Rgb(kBackground))) << "the interior shows the background";

    // As the dialog's window shows them all.
    const struct {
        int x, y;
        uint32_t colour;
        const char* what;
    } shown[] = {
        {25, 120, kGreen, "rectangle"}, {65, 120, kBlue, "area"}, {90, 125, kRed, "frame outline"},
        {245, 115, kMagenta, "tiled picture"}, {300, 120, kDark, "filled progress"},
        {360, 120, kWhite, "empty progress"},
    };
    // Each point lies inside its control's pos. The progress bar spans x 280..380 at value 50, so
    // its fill reaches x 330: 300 lands in the filled part and 360 in the empty part.
    for (const auto& spot : shown) {
        EXPECT_TRUE(ColourNear(Shown(spot.x, spot.y), spot.colour)) << spot.what << ", in the window";
    }

    draw(L"rect.green");
    EXPECT_TRUE(ColourNear(canvas_.At(25, 120), kGreen));

    CControlBase* area = draw(L"area.blue");
    EXPECT_TRUE(ColourNear(canvas_.At(65, 120), kBlue));
    // Changed at run time (as the boot-time score does): the wash repaints at once.
    area->SetAttribute(L"begin-transparent", L"100", FALSE);
    // With both ends set to 100, the canvas background shows through where the blue was.
    area->SetAttribute(L"end-transparent", L"100", FALSE);
    draw(L"area.blue");
    EXPECT_TRUE(ColourNear(canvas_.At(65, 120), Rgb(kBackground)));

    CImageString* year = Find<CImageString>(L"imgstr.year");
    ASSERT_NE(year, nullptr);
    // Each digit cell is 6 px wide from x 140. The checks use the middle of each cell at 140 + 6i
    // + 3, that is x 143, 149, 155 and 161, against Digit(2), Digit(0), Digit(1) and Digit(6).
    year->SetNumber(2016);
    draw(L"imgstr.year");
    const int digits[] = {2, 0, 1, 6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(ColourNear(canvas_.At(140 + 6 * i + 3, 114), Digit(digits[i]))) << "glyph " << i;
        EXPECT_TRUE(ColourNear(Shown(140 + 6 * i + 3, 114), Digit(digits[i]))) << "glyph " << i << ", in the window";
    }

    CDuiAnimateImage* anim = Find<CDuiAnimateImage>(L"anim.one");
    ASSERT_NE(anim, nullptr);
    // A maxindex of 0 or below is refused with E_FAIL, and the frame total stays at 4.
    EXPECT_EQ(anim->SetAttribute(L"maxindex", L"0", FALSE), E_FAIL);
    EXPECT_EQ(anim->SetAttribute(L"maxindex", L"-2", FALSE), E_FAIL);
    EXPECT_EQ(anim->GetFrameTotal(), 4);
    // The call returns 0 for "1", but the animation does not start.
    EXPECT_EQ(anim->SetAttribute(L"run", L"1", FALSE), 0);
    EXPECT_FALSE(anim->IsRunning()) << "only \"true\" starts it";
    anim->SetAttribute(L"run", L"true", FALSE);
    int seen = 0;
    ASSERT_TRUE(PumpUntil([&] {
        // Frame f sets bit f, so 0xF means frames 0 to 3 have all been seen. A frame of 4 or more
        // would set a higher bit, so seen could never equal 0xF and the pump would time out after
        // 3000 ms.
        seen |= 1 << anim->GetCurrentFrame();
        return seen == 0xF;
    }, 3000)) << "every frame of four comes, and the count wraps";
    draw(L"anim.one");
    const uint32_t frames[] = {kRed, kGreen, kBlue, kYellow};
    // This index is in range only because the pump above found every frame within 0..3.
    EXPECT_TRUE(ColourNear(canvas_.At(215, 115), frames[anim->GetCurrentFrame()]));

    draw(L"img.tile");
    // The three points spread across the 25×25 tile at x 240..265 and y 110..135.
    for (CPoint point : {CPoint(245, 115), CPoint(255, 125), CPoint(262, 132)}) {
        EXPECT_TRUE(ColourNear(canvas_.At(point.x, point.y), kMagenta)) << point.x << "," << point.y;
    }

    CDuiProgress* progress = Find<CDuiProgress>(L"progress.half");
    ASSERT_NE(progress, nullptr);
    draw(L"progress.half");
    EXPECT_TRUE(ColourNear(canvas_.At(300, 120), kDark)) << "the filled half";
    EXPECT_TRUE(ColourNear(canvas_.At(360, 120), kWhite)) << "the empty half";
    EXPECT_EQ(progress->SetProgress(150), 100);
    EXPECT_EQ(progress->SetProgress(-1), 100);
    // With a maximum of 0 and SetUpdate(FALSE), the bar draws as empty. SetUpdate(FALSE) is called
    // before the draw.
    progress->SetAttribute(L"max-value", L"0", FALSE);
    progress->SetUpdate(FALSE);
    draw(L"progress.half");
    EXPECT_TRUE(ColourNear(canvas_.At(300, 120), kWhite)) << "no maximum: the empty bar";
}

TEST_F(BasicControls, ALongTextScrollsByWheelAndItsBarDraggedByTheMouseReportsPositionsInRange) {
    // Taller than its box by the size of its letters alone (line wrapping is not measured the
    // same way by every GDI+).
    ASSERT_NE(Open(L"<text name=\"text.long\" img-scroll=\"image\\scrollv.png\" scroll-width=\"12\" "
                   L"fontwidth=\"240\" title=\"Wg\" pos=\"10,150,470,350\"/>"),
              nullptr);
    CDuiText* text = Find<CDuiText>(L"text.long");
    ASSERT_NE(text, nullptr);
    Draw(text);
    CDuiScrollVertical* bar = text->GetScrollBar();
    ASSERT_TRUE(bar->GetVisible()) << "the text is taller than its box";
    ASSERT_GT(text->GetContentHeight(), 200);
    // The bar takes the right 12 px set by scroll-width: 470 - 12 = 458. It spans the text's full
    // height, y 150..350.
    EXPECT_EQ(bar->GetRect(), CRect(458, 150, 470, 350));
    // The scroll range equals the whole content height, not the content height minus the box.
    EXPECT_EQ(bar->GetScrollRange(), text->GetContentHeight());
    // x 464 is the middle of the bar (458..470).
    EXPECT_TRUE(ColourNear(canvas_.At(464, 200), kRed)) << "the thumb at the top";
    EXPECT_TRUE(ColourNear(Shown(464, 200), kRed)) << "the thumb at the top, in the window";
    // The sum of the text's upper area before scrolling, compared after each scroll.
    unsigned long long before = Sum(canvas_, CRect(10, 150, 400, 250));

    MoveTo(50, 200);
    // WM_MOUSEWHEEL carries screen coordinates in lParam, so the client point is converted first.
    // A wheel delta of -WHEEL_DELTA is one notch downwards.
    POINT screen = {50, 200};
    ::ClientToScreen(dialog_->GetSafeHwnd(), &screen);
    dialog_->PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    // One notch moves the position by exactly one row step.
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == bar->GetRowStep(); }));
    Draw(text);
    EXPECT_NE(Sum(canvas_, CRect(10, 150, 400, 250)), before) << "the text moved up";

    // Drag the thumb past the end with the button held.
    MoveTo(464, 200);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 464, 200);
    for (int y : {230, 260, 300, 340, 390}) {
        Post(WM_MOUSEMOVE, MK_LBUTTON, 464, y);
    }
    Post(WM_LBUTTONUP, 0, 464, 390);
    const int range = bar->GetScrollRange();
    // The wait ends only once the position has reached the range and at least two message 5
    // reports have arrived.
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == range && Count(L"text.long", 5) >= 2; }));
    int last = -1;
    // The handler's messages are walked in the order received. The wParam of each message 5 is a
    // position; last starts at -1, so the first position only needs to be 0 or more.
    for (const ReceivedMessage& message : handler_->received) {
        if (message.name == L"text.long" && message.msg == 5) {
            int position = int(message.wParam);
            EXPECT_GE(position, 0);
            EXPECT_LE(position, range);
            EXPECT_GE(position, last) << "the thumb only went down";
            last = position;
        }
    }
    EXPECT_EQ(last, range) << "dragged to the end: exactly the range";
    Draw(text);
    uint32_t bottom = canvas_.At(464, 330);
    // Any of the thumb's looks counts here, since the thumb's state after the release is not
    // pinned down. y 330 is near the bar's bottom.
    EXPECT_TRUE(Near(bottom, kRed) || Near(bottom, kGreen) || Near(bottom, kBlue)) << "the thumb at the bottom";
    EXPECT_NE(Sum(canvas_, CRect(10, 150, 400, 250)), before);
}

// A text's content height is its title's height wrapped at its width as GDI+ measures it (or
// its own height when taller), told from the skin's glyph pictures: numbers in cells narrower
// than they are, words, line feeds and Chinese, in the alignments a skin gives.
TEST_F(BasicControls, ATextsContentHeightIsGdiplusWrappedHeightToldFromGlyphs) {
    const wchar_t* controls[] = {
        L"<text name=\"t0\" title=\"997\" fontwidth=\"11\" pos=\"0,0,20,16\"/>",
        L"<text name=\"t1\" title=\"123456 7890\" fontwidth=\"11\" pos=\"0,20,14,36\"/>",
        L"<text name=\"t2\" title=\"Ag Wjqy123456 more words than fit\" fontwidth=\"24\" align=\"center\" "
        L"pos=\"0,40,110,60\"/>",
        L"<text name=\"t3\" title=\"first&#10;second line\" fontwidth=\"13\" valign=\"bottom\" pos=\"0,70,200,80\"/>",
        L"<text name=\"t4\" title=\"\x5185\x5b58\x5360\x7528\x7387\x5185\x5b58\x5360\x7528 12%\" fontwidth=\"12\" "
        L"fontname=\"WenQuanYi Micro Hei\" pos=\"0,90,40,100\"/>",
    };
    std::wstring body;
    for (const wchar_t* control : controls) {
        body += control;
    }
    ASSERT_NE(Open(body), nullptr);
    // Measured() counts the measurements the glyph text has made. Each Draw below must add exactly
    // one.
    GlyphText& glyphs = DuiSystem::Instance()->GetSkinCache().Glyphs();
    for (const wchar_t* name : {L"t0", L"t1", L"t2", L"t3", L"t4"}) {
        CDuiText* text = Find<CDuiText>(name);
        ASSERT_NE(text, nullptr);
        const long told = glyphs.Measured();
        Draw(text);
        EXPECT_EQ(told + 1, glyphs.Measured()) << "told from glyphs: " << std::string(name, name + wcslen(name));
        // The StringFormat is built the same way the text builds its own, so that
        // GetTextExtentWrapped gives the height expected.
        std::shared_ptr<Gdiplus::Font> font = ControlLooks::MakeFont(*text);
        Gdiplus::StringFormat format;
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        format.SetAlignment(Gdiplus::StringAlignment(text->GetGDIHAlign()));
        const int v = text->GetGDIVAlign();
        // GDI+ StringAlignment values are 0 for near, 1 for center and 2 for far. Vertical center
        // and bottom map to 1 and 2, and every other value maps to 0.
        format.SetLineAlignment(Gdiplus::StringAlignment(v == kAlignVCenter ? 1 : v == kAlignBottom ? 2 : 0));
        // The text is wrapped at the width of its rect; cy is the height of the wrapped text.
        const int measured = GetTextExtentWrapped(*font, &format, text->GetRect().Width(), text->GetTitle()).cy;
        // The content height is the larger of the wrapped height and the box height. For example,
        // t3's box is 10 px tall (70..80), so its two lines decide the result.
        EXPECT_EQ(std::max(measured, text->GetRect().Height()), text->GetContentHeight())
            << std::string(name, name + wcslen(name));
    }
}

}  // namespace

namespace {

// Built in code, the image string and the animated image take the values given to them: the
// mask, the frame count (kept within the strip's bounds) and the steps a frame is shown for.
TEST_F(BasicControls, AnImageStringAndAnAnimatedImageBuiltInCodeTakeTheirOwnValues) {
    // An empty body gives a dialog with no controls. It only serves as the parent window for the
    // controls built below.
    ASSERT_NE(Open(L""), nullptr);
    HWND window = dialog_->GetSafeHwnd();
    CImageString text(window, dialog_, 5, CRect(0, 0, 60, 20), L"12", TRUE, FALSE, TRUE, L"", 12, 0,
                      L"0123456789");
    EXPECT_EQ(text.GetMask(), CString(L"0123456789"));
    EXPECT_EQ(text.GetTitle(), CString(L"12"));

    // Three frames, each shown for two ticks.
    CDuiAnimateImage anim(window, dialog_, 6, CRect(0, 0, 20, 20), L"", TRUE, FALSE, TRUE, L"", 12, 0, 3, 2);
    EXPECT_EQ(anim.GetFrameTotal(), 3);
    anim.SetRun(TRUE);
    // Traced from frame 0 after SetRun: the first tick stays on 0 and the second moves to 1. Ticks
    // 3 and 4 give 1 and then 2, tick 5 holds 2, and tick 6 wraps back to 0.
    const int frameAfterTick[] = {0, 1, 1, 2, 2, 0};
    for (int tick = 0; tick < 6; ++tick) {
        // OnControlTimer is called directly, so the count does not depend on the window's timer.
        anim.OnControlTimer();
        EXPECT_EQ(anim.GetCurrentFrame(), frameAfterTick[tick]) << "after tick " << tick + 1;
    }
    anim.SetRun(FALSE);

    // A frame count of 0 is raised to one frame.
    CDuiAnimateImage none(window, dialog_, 7, CRect(0, 0, 20, 20), L"", TRUE, FALSE, TRUE, L"", 12, 0, 0, 1);
    EXPECT_EQ(none.GetFrameTotal(), 1) << "at least one frame";
}

}  // namespace

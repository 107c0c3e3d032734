// The select box and the slider in a toolkit dialog under Wine, driven by posted mouse messages:
// what each reports to the handlers, what the window shows, and their geometry at the edges (a
// grid of no columns, a slider of no range).
#include "ControlTestKit.h"
#include "control/DuiSlider.h"
#include "control/SelectBox.h"
#include "window/DlgBase.h"
#include "Canvas.h"
#include "TestKit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zt::test;

namespace {

// The colours of make_strips.py, as 0x00RRGGBB.
const uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xF0F0F0, kDark = 0x008000;

// Keeps a copy of every select-box report: its record lives only while it is reported.
class ChoiceRecorder : public RecordingHandler {
public:
    // Copies a select-box record only for message 1 from a control whose name starts with the 10
    // characters "selectbox." and whose lParam is non-zero. A report with lParam 0 carries no
    // record and is skipped.
    LRESULT OnDuiMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == 1 && name.Left(10) == L"selectbox." && lParam != 0) {
            choices.push_back(*reinterpret_cast<const SelectBoxChoice*>(lParam));
        }
        // The thumb state is read while the value report is still being delivered. That is how the
        // drag test sees which state the slider was in when it reported. While slider is null, no
        // states are recorded.
        if (msg == 5 && slider != nullptr && name == slider->GetName()) {
            sliderStates.push_back(slider->GetThumbState());
        }
        // Every message, kept or not, still goes to RecordingHandler, and its result is returned
        // unchanged.
        return RecordingHandler::OnDuiMessage(id, name, msg, wParam, lParam);
    }
    // One copy per select-box pick, in the order reported.
    std::vector<SelectBoxChoice> choices;
    CDuiSlider* slider = nullptr;        // whose thumb state each of its value reports finds
    // One entry per value report of slider, in report order, so it lines up with the values read
    // from handler_.
    std::vector<int> sliderStates;
};

// Each test opens one dialog through Open, then drives it with posted mouse messages and pumps the
// loop before checking reports and pixels.
class SelectBoxSlider : public ControlDialogTest {
protected:
    void SetUp() override {
        ControlDialogTest::SetUp();
        // The recorder is made after the base SetUp and added as a handler before any dialog
        // opens, so it hears every report of the test.
        recorder_ = new ChoiceRecorder;
        system_->AddHandler(recorder_);
    }

    CDlgBase* Open(const std::wstring& body) {
        // The real cursor is parked at the screen's last pixel rather than wherever an earlier
        // test left it, so only the posted messages move the pointer over the controls.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        dialog_ = OpenDialog(body, CRect(520, 300, 900, 600));
        return dialog_;
    }
    template <class T>
    T* Find(const wchar_t* name) {
        // Returns nullptr both when no control has the name and when the control is of another
        // type.
        return dynamic_cast<T*>(dialog_->FindControl(name));
    }
    void Post(UINT msg, WPARAM flags, CPoint point) {
        // Posted messages queue in order and are handled only when the loop is pumped. MAKELPARAM
        // keeps 16 bits of each coordinate, so x = -80 goes as 0xFFB0 and reads back as -80 when
        // taken as signed.
        dialog_->PostMessage(msg, flags, MAKELPARAM(point.x, point.y));
    }
    // A pick as the system delivers it: the pointer arrives, presses and lets go.
    void ClickCell(CPoint point) {
        // The move comes first so the control sees the pointer over the cell before the press. The
        // 150 ms pump lets all three messages be handled before the test reads any result.
        Post(WM_MOUSEMOVE, 0, point);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, point);
        Post(WM_LBUTTONUP, 0, point);
        PumpFor(150);
    }
    // The colour at a client point once it is near `expected` (the dialog has painted); the last
    // colour read when it never is.
    uint32_t Shown(int x, int y, uint32_t expected) {
        // Polls the dialog's client pixel until ColourNear accepts it, so a check made before the
        // first paint does not fail at once.
        return AwaitClientPixel(dialog_->GetSafeHwnd(), x, y, [&](uint32_t c) { return bool(ColourNear(c, expected)); });
    }

    CDlgBase* dialog_ = nullptr;
    ChoiceRecorder* recorder_ = nullptr;   // the system object deletes it
};

// Cells get width / columns and height / rows; dx and dy are half the leftover pixels, rounded
// down. For 104 × 50 in 5 × 4, cells are 20 × 12, 4 and 2 pixels are left, so dx = 2 and dy = 1.
// For 101 wide, 2 spare gives dx = 1.
TEST(SelectBoxGrid, CellsShareTheWidthAndTheSparePixelsAreSplit) {
    struct Case {
        int width, height, columns, rows;
        CSelectBox::Grid grid;
    } cases[] = {
        {100, 60, 3, 2, {33, 30, 0, 0}},
        {101, 61, 3, 2, {33, 30, 1, 0}},
        {102, 63, 3, 2, {34, 31, 0, 0}},
        {104, 50, 5, 4, {20, 12, 2, 1}},
        {10, 10, 0, 1, {0, 0, 0, 0}},   // no columns: no grid, and nothing divides by zero
        {10, 10, 1, -3, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CSelectBox::Grid grid = CSelectBox::GridFor(c.width, c.height, c.columns, c.rows);
        EXPECT_EQ(grid.cellWidth, c.grid.cellWidth) << c.width << "x" << c.height;
        EXPECT_EQ(grid.cellHeight, c.grid.cellHeight) << c.width << "x" << c.height;
        EXPECT_EQ(grid.dx, c.grid.dx) << c.width << "x" << c.height;
        EXPECT_EQ(grid.dy, c.grid.dy) << c.width << "x" << c.height;
    }
}

// ThumbLeft scales the clamped value over width minus thumb width: 180 × 50 / 100 = 90. A value
// past either end pins the thumb to 0 or 180, and a zero width or maximum gives 0. The 2000000000
// case shows that 180 × 2000000000 does not overflow the result.
TEST(SliderGeometry, TheThumbAndTheValueStayInsideTheTrack) {
    struct Case {
        int width, value, maxValue, thumbWidth, left;
    } thumbs[] = {
        {200, 0, 100, 20, 0},       {200, 50, 100, 20, 90},   {200, 100, 100, 20, 180},
        {200, 150, 100, 20, 180},   {200, -5, 100, 20, 0},    {200, 42, 0, 20, 0},
        {0, 42, 100, 20, 0},        {200, 2000000000, 2000000000, 20, 180},
    };
    for (const Case& c : thumbs) {
        EXPECT_EQ(CDuiSlider::ThumbLeft(c.width, c.value, c.maxValue, c.thumbWidth), c.left)
            << c.width << " " << c.value << "/" << c.maxValue;
    }
    // ValueAt scales the offset over the whole width: 100 × 50 / 200 = 25. Offsets outside
    // 0..width clamp to 0 or the maximum, and a zero width or maximum gives 0.
    struct Pick {
        int offset, width, maxValue, value;
    } picks[] = {
        {100, 200, 50, 25}, {-30, 200, 50, 0},  {500, 200, 50, 50}, {100, 0, 50, 0},
        {100, 200, 0, 0},   {2000000000, 100, 2000000000, 2000000000},
    };
    for (const Pick& p : picks) {
        EXPECT_EQ(CDuiSlider::ValueAt(p.offset, p.width, p.maxValue), p.value)
            << p.offset << " of " << p.width << ", maximum " << p.maxValue;
    }
}

// The box starts at client (10, 10), so a point maps to column (x - 10) / 40 and row (y - 10) /
// 30. Cell index is row × 3 + column.
TEST_F(SelectBoxSlider, AColourBoxReportsThePickedColourAndNothingForAnEmptyCell) {
    // 120 × 60 in 3 × 2 cells of 40 × 30; four colours, so cells 4 and 5 hold none.
    ASSERT_NE(Open(L"<selectbox name=\"selectbox.colours\" pos=\"10,10,130,70\" col=\"3\" row=\"2\""
                   L" crframe=\"000000\" crselect=\"FFFFFF\">"
                   L"<item color=\"FF0000\"/><item color=\"00FF00\"/><item color=\"0000FF\"/>"
                   L"<item color=\"80,10,20,30\"/></selectbox>"),
              nullptr);
    CSelectBox* box = Find<CSelectBox>(L"selectbox.colours");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsImageMode());
    EXPECT_TRUE(ColourNear(Shown(30, 25, kRed), kRed)) << "cell 0 shows its colour";
    EXPECT_TRUE(ColourNear(Shown(110, 25, kBlue), kBlue)) << "cell 2 shows its colour";
    // y = 11 is the first row inside the box's top edge, where the selection outline is drawn once
    // cell 1 is picked.
    EXPECT_TRUE(ColourNear(Shown(70, 11, 0x00FF00), 0x00FF00)) << "cell 1's top row before the pick";

    ClickCell(CPoint(70, 25));   // cell 1
    ASSERT_EQ(recorder_->choices.size(), 1u);
    EXPECT_EQ(recorder_->choices[0].kind, int(SelectBoxChoice::KIND_COLOUR));
    // A six-digit colour is reported with alpha 0xFF added in front.
    EXPECT_EQ(recorder_->choices[0].colour, 0xFF00FF00u);
    EXPECT_EQ(recorder_->choices[0].index, 1);
    EXPECT_EQ(box->GetSelectedColor(), 0xFF00FF00u);
    EXPECT_TRUE(ColourNear(Shown(70, 11, 0xFFFFFF), 0xFFFFFF)) << "the picked cell is outlined";
    EXPECT_TRUE(ColourNear(Shown(70, 25, 0x00FF00), 0x00FF00)) << "inside its outline";

    ClickCell(CPoint(70, 25));
    EXPECT_EQ(recorder_->choices.size(), 1u) << "the picked cell again sends nothing";
    EXPECT_EQ(box->GetHoverCell(), CPoint(-1, -1)) << "the picked cell shows no hover";

    ClickCell(CPoint(110, 55));   // cell 5: no colour
    EXPECT_EQ(recorder_->choices.size(), 1u) << "a cell without a colour sends nothing";
    // The selected cell is given as (column, row).
    EXPECT_EQ(box->GetSelectedCell(), CPoint(1, 0)) << "and keeps the pick";

    ClickCell(CPoint(30, 55));   // cell 3
    ASSERT_EQ(recorder_->choices.size(), 2u);
    // Cell 3 holds "80,10,20,30", whose leading number is the alpha: 80 = 0x50, then 0x0A, 0x14,
    // 0x1E.
    EXPECT_EQ(recorder_->choices[1].colour, 0x500A141Eu) << "a colour with its own alpha";
    // handler_ is the fixture's own handler, distinct from recorder_. Both count the two picks.
    EXPECT_EQ(handler_->Count(L"selectbox.colours", 1), 2) << "every handler hears each pick";
}

// 120 × 30 with three columns and no row attribute; the picture cells are read at y = 25 inside
// the single row.
TEST_F(SelectBoxSlider, APictureBoxReportsThePickedIndexAndRefusesAGridOfNoCells) {
    ASSERT_NE(Open(L"<selectbox name=\"selectbox.pictures\" pos=\"10,10,130,40\" col=\"3\">"
                   L"<item image=\"image\\picture.png\"/><item image=\"image\\progress2.png\"/>"
                   L"<item image=\"image\\missing.png\"/><item image=\"image\\button4.png\"/>"
                   L"<item image=\"image\\check6.png\"/></selectbox>"),
              nullptr);
    CSelectBox* box = Find<CSelectBox>(L"selectbox.pictures");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsImageMode());
    EXPECT_EQ(box->GetItemCount(), 3) << "a missing picture is left out; the fourth is beyond 3 × 1 cells";
    // A column count of 0 or a negative row count is refused with E_FAIL rather than applied.
    EXPECT_EQ(box->SetAttribute(L"col", L"0", FALSE), E_FAIL);
    EXPECT_EQ(box->SetAttribute(L"row", L"-2", FALSE), E_FAIL);
    EXPECT_TRUE(ColourNear(Shown(30, 25, 0xFF00FF), 0xFF00FF)) << "the first picture fills its cell";

    ClickCell(CPoint(110, 25));   // cell 2: the button strip
    ASSERT_EQ(recorder_->choices.size(), 1u);
    EXPECT_EQ(recorder_->choices[0].kind, int(SelectBoxChoice::KIND_PICTURE));
    // A picture pick reports a colour of 0xFF000000 and carries its meaning in index.
    EXPECT_EQ(recorder_->choices[0].colour, 0xFF000000u);
    EXPECT_EQ(recorder_->choices[0].index, 2);
    EXPECT_EQ(box->GetSelectedIndex(), 2);

    box->SetDisable(TRUE);
    ClickCell(CPoint(30, 25));
    EXPECT_EQ(recorder_->choices.size(), 1u) << "a disabled box takes no pick";
}

// The press offset is x - 10 over the 200-pixel width: x = 20 gives 10 × 50 / 200 = 2, and x = 60
// gives 50 × 50 / 200 = 12. Moves to 400 and -80 clamp to 50 and 0, 130 gives 30, and 110 gives
// 25.
TEST_F(SelectBoxSlider, ADraggedSliderReportsValuesWithinItsRange) {
    // 200 pixels for 0..50; a 20 × 20 thumb of four looks over a two-look track.
    ASSERT_NE(Open(L"<slider name=\"slider.volume\" pos=\"10,100,210,124\" max-value=\"50\""
                   L" image=\"image\\progress2.png\" img-thumb=\"image\\button4.png\"/>"),
              nullptr);
    CDuiSlider* slider = Find<CDuiSlider>(L"slider.volume");
    ASSERT_NE(slider, nullptr);
    recorder_->slider = slider;
    EXPECT_EQ(slider->GetThumbRect(), CRect(10, 100, 30, 120));
    EXPECT_TRUE(ColourNear(Shown(20, 110, kRed), kRed)) << "the thumb at 0";

    Post(WM_MOUSEMOVE, 0, CPoint(20, 110));
    Post(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(20, 110));
    ASSERT_TRUE(PumpUntil([&] { return slider->GetThumbState() == CDuiSlider::THUMB_DRAGGING; }));
    // The moves are at y = 300, far below the slider, so during a drag only x counts.
    for (int x : {60, 400, -80, 130, 110}) {
        Post(WM_MOUSEMOVE, MK_LBUTTON, CPoint(x, 300));
    }
    ASSERT_TRUE(PumpUntil([&] { return slider->GetValue() == 25; }));
    // At value 25 the thumb's left is 180 × 25 / 50 = 90, so it spans x 100..120. The pixel is
    // read before the button is let go.
    EXPECT_TRUE(ColourNear(Shown(110, 110, kBlue), kBlue)) << "the dragged thumb follows the pointer";
    // y = 122 lies below the thumb's 100..120 rows but inside the slider's 100..124, where the
    // track is visible.
    EXPECT_TRUE(ColourNear(Shown(40, 122, kDark), kDark)) << "the track is filled up to the thumb";
    EXPECT_TRUE(ColourNear(Shown(180, 122, kWhite), kWhite)) << "and empty after it";
    Post(WM_LBUTTONUP, 0, CPoint(110, 300));
    ASSERT_TRUE(PumpUntil([&] { return slider->GetThumbState() == CDuiSlider::THUMB_NORMAL; }));

    std::vector<int> values;
    for (const ReceivedMessage& message : handler_->received) {
        // Only message 5 from the slider carries a value, in wParam.
        if (message.name == L"slider.volume" && message.msg == 5) {
            values.push_back(int(message.wParam));
        }
    }
    EXPECT_EQ(values, (std::vector<int>{2, 12, 50, 0, 30, 25}))
        << "each change once, held to 0..50 past both ends";
    EXPECT_EQ(recorder_->sliderStates, std::vector<int>(6, CDuiSlider::THUMB_DRAGGING))
        << "the press on the thumb is in the drag state before it reports its value";

    // A press on the track away from the thumb sets the value there without starting a drag.
    Post(WM_MOUSEMOVE, 0, CPoint(190, 110));
    // x = 190 gives 180 × 50 / 200 = 45. It lies outside the thumb at 100..120, and the press
    // brings the seventh value report.
    Post(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(190, 110));
    ASSERT_TRUE(PumpUntil([&] { return slider->GetValue() == 45; }));
    ASSERT_EQ(recorder_->sliderStates.size(), 7u);
    EXPECT_NE(recorder_->sliderStates.back(), CDuiSlider::THUMB_DRAGGING) << "a press on the track";
    // The move with the button held would give value 12 if a drag were running; the value staying
    // 45 shows none was started.
    Post(WM_MOUSEMOVE, MK_LBUTTON, CPoint(60, 110));
    Post(WM_LBUTTONUP, 0, CPoint(60, 110));
    PumpFor(150);
    EXPECT_EQ(slider->GetValue(), 45) << "no drag from a press on the track";

    // Set in code: held to the maximum, and the thumb is hit where it is drawn.
    EXPECT_EQ(slider->SetValue(80), 50);
    // At the maximum, the thumb's left is 10 + 180 = 190.
    EXPECT_EQ(slider->GetThumbRect(), CRect(190, 100, 210, 120));
    EXPECT_EQ(slider->SetValue(-1), 50);
}

}  // namespace

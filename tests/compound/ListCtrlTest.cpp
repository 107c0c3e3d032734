// The list in a dialog under Wine, driven by posted window messages: a thousand rows scrolled by
// the wheel and by dragging the bar's thumb; presses on a row, a link and a check box reaching a
// recording handler with the row and link; a link's action run later through the task queue;
// rows removed; the pressed row of "down-row" and its colour; rows scrolled into view; a check
// box taken away after a paint; and the drawn rows read back from the window's own pixels.
#include "CompoundTestKit.h"

#include "Canvas.h"
#include "compound/DuiListCtrl.h"
#include "control/DuiScroll.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdint>
#include <string>

using namespace zt::test;

namespace {

// The list at (10, 10) to (310, 310): rows 30 high, 292 wide beside the 8-pixel bar.
const wchar_t kList[] =
    L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
    L"<listctrl name=\"list.rows\" pos=\"10,10,310,310\" row-height=\"30\" img-check=\"image\\check6.png\""
    L" crrowhover=\"255,0,255\" crsep=\"0\" row-tip=\"0\"/>";
const CRect kListRect(10, 10, 310, 310);

class ListCtrl : public CompoundDialogTest {
protected:
    CDuiListCtrl* OpenList(int rows) {
        if (Open(kList) == nullptr) {
            return nullptr;
        }
        CDuiListCtrl* list = Find<CDuiListCtrl>(L"list.rows");
        for (int i = 0; list != nullptr && i < rows; ++i) {
            list->AddRowShort(-1, (L"行 " + std::to_wstring(i)).c_str(), -1, 0, -1, L"", L"", L"", L"", 0);
        }
        Settle();
        return list;
    }

    // The centre of a row's link or check box as the last paint left it, in window coordinates.
    CPoint LinkCentre(CDuiListCtrl* list, int row, int link) {
        CRect rect = list->GetRow(row)->linkRect[link];
        rect.OffsetRect(kListRect.left, kListRect.top - list->GetScrollOffset());
        return rect.CenterPoint();
    }
    CPoint CheckCentre(CDuiListCtrl* list, int row) {
        CRect rect = list->GetRow(row)->checkRect;
        rect.OffsetRect(kListRect.left, kListRect.top - list->GetScrollOffset());
        return rect.CenterPoint();
    }

    bool Got(UINT msg, WPARAM row, LPARAM lParam) {
        for (const ReceivedMessage& m : handler_->received) {
            if (m.name == L"list.rows" && m.msg == msg && m.wParam == row && m.lParam == lParam) {
                return true;
            }
        }
        return false;
    }

    // The pointer away from the list first, so that no row is hovered when it is drawn.
    Pixels CaptureAway() {
        MoveTo(400, 350);
        Settle();
        return Capture();
    }
};

TEST_F(ListCtrl, AThousandRowsScrollByWheelAndByDraggingTheThumb) {
    CDuiListCtrl* list = OpenList(1000);
    ASSERT_NE(list, nullptr);
    CDuiScrollVertical* bar = list->GetScrollVertical();
    EXPECT_TRUE(bar->GetVisible());
    EXPECT_EQ(bar->GetScrollRange(), 30000);
    EXPECT_EQ(bar->GetRect(), CRect(302, 10, 310, 310));
    Capture();
    EXPECT_EQ(list->GetFirstVisibleRow(), 0);
    EXPECT_EQ(list->GetLastVisibleRow(), 10);

    Wheel(100, 100, 30);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == 300; }));
    Capture();
    EXPECT_EQ(list->GetScrollOffset(), (30000 - 300) * 300 / 30000);
    EXPECT_EQ(list->GetFirstVisibleRow(), 297 / 30);

    CRect thumb = bar->GetThumbRect();
    CPoint grip = thumb.CenterPoint();
    MoveTo(grip.x, grip.y);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, grip.x, grip.y);
    for (int y = grip.y; y <= 330; y += 40) {
        MoveTo(grip.x, y);
    }
    MoveTo(grip.x, 330);
    Post(WM_LBUTTONUP, 0, grip.x, 330);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == 30000; })) << "dragged to the end";
    Capture();
    EXPECT_EQ(list->GetScrollOffset(), 30000 - 300);
    EXPECT_EQ(list->GetLastVisibleRow(), 999);
    EXPECT_EQ(list->GetFirstVisibleRow(), 990);

    // The row under the pointer at the end is found from the scrolled offset.
    handler_->received.clear();
    Click(100, 305);
    ASSERT_TRUE(PumpUntil([&] { return handler_->Got(L"list.rows", 1); }));
    EXPECT_TRUE(Got(1, 999, -1));
}

TEST_F(ListCtrl, PressesOnARowALinkAndACheckBoxReachTheHandlerAndALinksActionIsQueued) {
    CDlgBase* target = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg><body/></dlg>", nullptr,
                                                  L"dlg_target", FALSE);
    ASSERT_NE(target, nullptr);
    CDuiListCtrl* list = OpenList(0);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 1000; ++i) {
        list->AddRow(-1, L"", L"标题", L"", L"", -1, 0, L"", -1, L"", L"打开", L"", L"显示",
                     L"show-window:dlg_target", i % 2, 0);
    }
    Capture();
    ASSERT_FALSE(list->GetRow(3)->linkRect[1].IsRectEmpty()) << "drawn links have their places";
    ASSERT_FALSE(list->GetRow(3)->checkRect.IsRectEmpty());

    // A press on the row's text: message 1 with no link.
    MoveTo(60, 3 * 30 + 25);
    Press(60, 3 * 30 + 25);
    ASSERT_TRUE(PumpUntil([&] { return handler_->Got(L"list.rows", 1); }));
    EXPECT_TRUE(Got(1, 3, -1));
    Release(60, 3 * 30 + 25);

    // A press on link 2 of row 5: message 1 (5, 1); its action shows the target dialog later.
    Capture();
    CPoint link = LinkCentre(list, 5, 1);
    MoveTo(link.x, link.y);
    Press(link.x, link.y);
    ASSERT_TRUE(PumpUntil([&] { return Got(1, 5, 1); }));
    Release(link.x, link.y);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(target->GetSafeHwnd()) != FALSE; }))
        << "the queued action ran";

    // Link 1 has no action: message 1 (6, 0) only.
    CPoint first = LinkCentre(list, 6, 0);
    MoveTo(first.x, first.y);
    Press(first.x, first.y);
    ASSERT_TRUE(PumpUntil([&] { return Got(1, 6, 0); }));
    Release(first.x, first.y);

    // The check box of row 4 (clear): no message 1, and the release toggles it on, then off.
    handler_->received.clear();
    CPoint box = CheckCentre(list, 4);
    for (int expected : {1, 0}) {
        MoveTo(box.x, box.y);
        Press(box.x, box.y);
        Release(box.x, box.y);
        ASSERT_TRUE(PumpUntil([&] { return Got(4, 4, expected); })) << "toggled to " << expected;
        EXPECT_EQ(list->GetRowCheck(4), expected);
    }
    EXPECT_FALSE(handler_->Got(L"list.rows", 1)) << "a press on the check box is not a row press";

    Post(WM_LBUTTONDBLCLK, MK_LBUTTON, 60, 2 * 30 + 25);
    ASSERT_TRUE(PumpUntil([&] { return Got(3, 2, -1); })) << "double click";
}

TEST_F(ListCtrl, DrawnRowsShowTheirBackgroundTheHoverFillAndTheCheckBoxFrames) {
    CDuiListCtrl* list = OpenList(0);
    ASSERT_NE(list, nullptr);
    const COLORREF orange = RGB(255, 128, 0), teal = RGB(0, 128, 128);
    list->AddRow(-1, L"", L"甲", L"", L"", -1, 0, L"", -1, L"", L"", L"", L"", L"", 0, 0xFFFF8000);
    list->AddRow(-1, L"", L"乙", L"", L"", -1, 0, L"", -1, L"", L"", L"", L"", L"", 1, 0xFF008080);
    const int right = 10 + 250;   // clear of the short titles
    const int rowTop[] = {10, 40};
    const int box = 10 + 8;       // check boxes 16 wide, 8 below the top of a 30-pixel row

    Pixels before = Capture();
    EXPECT_TRUE(ColourNear(before.At(right, rowTop[0] + 15), Rgb(orange)));
    EXPECT_TRUE(ColourNear(before.At(right, rowTop[1] + 15), Rgb(teal)));
    EXPECT_TRUE(ColourNear(before.At(box, rowTop[0] + 16), Rgb(RGB(255, 0, 0)))) << "clear: frame 0";
    EXPECT_TRUE(ColourNear(before.At(box, rowTop[1] + 16), Rgb(RGB(0, 0, 255)))) << "set: frame 2";
    // Below the rows the list shows the blue behind it whitened by 30 %, down to its bottom edge.
    for (int y : {100, 200, 305}) {
        EXPECT_TRUE(ColourNear(before.At(right, y), 0x4D4DFF)) << "y " << y;
    }
    EXPECT_TRUE(ColourNear(before.At(320, 200), 0x0000FF)) << "outside the list";

    MoveTo(right, rowTop[0] + 15);
    ASSERT_TRUE(PumpUntil([&] { return list->GetHoverRow() == 0; }));
    Pixels hovered = Capture();
    EXPECT_TRUE(ColourNear(hovered.At(right, rowTop[0] + 15), Rgb(RGB(255, 0, 255)))) << "hover fill";
    EXPECT_TRUE(ColourNear(hovered.At(box, rowTop[0] + 16), Rgb(RGB(0, 255, 0)))) << "clear, hovered: frame 1";
    EXPECT_TRUE(ColourNear(hovered.At(right, rowTop[1] + 15), Rgb(teal)));

    MoveTo(right, rowTop[1] + 15);
    ASSERT_TRUE(PumpUntil([&] { return list->GetHoverRow() == 1; }));
    Pixels second = Capture();
    EXPECT_TRUE(ColourNear(second.At(right, rowTop[0] + 15), Rgb(orange))) << "back to its own fill";
    EXPECT_TRUE(ColourNear(second.At(box, rowTop[1] + 16), Rgb(RGB(255, 255, 0)))) << "set, hovered: frame 4";
}

TEST_F(ListCtrl, RowsFromTheSkinAndRefusedRowHeights) {
    ASSERT_NE(Open(L"<listctrl name=\"list.rows\" pos=\"10,10,310,310\" row-height=\"40\">"
                   L"<row id=\"a\" title=\"[row_title]\" check=\"1\" link1=\"看\" linkaction1=\"link:x\"/>"
                   L"<row id=\"b\" title=\"二\" content=\"说明\" crback=\"10,20,30\"/></listctrl>"),
              nullptr);
    CDuiListCtrl* list = Find<CDuiListCtrl>(L"list.rows");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(list->GetRow(0)->title, CString(L"第一行"));
    EXPECT_EQ(list->GetRow(0)->check, 1);
    EXPECT_EQ(list->GetRow(1)->check, -1);
    EXPECT_EQ(list->GetRow(1)->backColour, DuiArgb(0xFF0A141E));
    EXPECT_FALSE(list->IsSingleLine()) << "a row with content makes two lines";
    EXPECT_EQ(list->GetRow(1)->rect, CRect(0, 40, 292, 80));
    for (const wchar_t* value : {L"0", L"-3", L"x"}) {
        EXPECT_EQ(list->SetAttribute(L"row-height", value, FALSE), E_FAIL) << value;
        EXPECT_EQ(list->GetRowHeight(), 40) << value;
    }
    Capture();   // draws with the kept height
    EXPECT_EQ(list->GetLastVisibleRow(), 1);
}


// Rows below a removed row move up a row; the hover and pressed indexes stay what they were, and
// removing every row hides the bar but keeps its range until rows come again.
TEST_F(ListCtrl, RemovedRowsMoveTheRowsBelowUpAndKeepTheHoverAndPressedIndexes) {
    ASSERT_NE(Open(L"<listctrl name=\"list.rows\" pos=\"10,10,310,310\" row-height=\"30\" down-row=\"1\""
                   L" row-tip=\"0\"/>"),
              nullptr);
    CDuiListCtrl* list = Find<CDuiListCtrl>(L"list.rows");
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 20; ++i) {
        list->AddRowShort(-1, (L"行 " + std::to_wstring(i)).c_str(), -1, 0, -1, L"", L"", L"", L"", 0);
    }
    Capture();
    Click(100, 10 + 5 * 30 + 15);
    ASSERT_TRUE(PumpUntil([&] { return list->GetPressedRow() == 5; }));
    MoveTo(100, 10 + 7 * 30 + 15);
    ASSERT_TRUE(PumpUntil([&] { return list->GetHoverRow() == 7; }));

    EXPECT_FALSE(list->RemoveRow(-1));
    EXPECT_FALSE(list->RemoveRow(20));
    EXPECT_TRUE(list->RemoveRow(2));
    ASSERT_EQ(list->GetRowCount(), 19);
    EXPECT_EQ(list->GetRow(2)->title, CString(L"行 3"));
    EXPECT_EQ(list->GetRow(2)->rect, CRect(0, 60, 292, 90));
    EXPECT_EQ(list->GetRow(18)->rect, CRect(0, 540, 292, 570));
    EXPECT_EQ(list->GetScrollVertical()->GetScrollRange(), 19 * 30);
    EXPECT_EQ(list->GetPressedRow(), 5);
    EXPECT_EQ(list->GetHoverRow(), 7);

    list->RemoveAllRows();
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_FALSE(list->GetScrollVertical()->GetVisible());
    EXPECT_EQ(list->GetScrollVertical()->GetScrollRange(), 19 * 30);
    EXPECT_EQ(list->GetPressedRow(), 5);
    Capture();   // an empty list paints its background only
    list->AddRowShort(-1, L"新", -1, 0, -1, L"", L"", L"", L"", 0);
    EXPECT_EQ(list->GetScrollVertical()->GetScrollRange(), 30);
}

namespace {

// Pixels of a strong red, as a title drawn in red leaves them.
int RedPixels(const Pixels& pixels, const CRect& area) {
    int red = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            uint32_t c = pixels.At(x, y);
            red += (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) < 90 && (c & 0xFF) < 90 ? 1 : 0;
        }
    }
    return red;
}

}  // namespace

// With "down-row" a press makes the row the pressed row, drawn in "crpush" whatever its value (a
// transparent one hides the title); a press inside the pressed row while no row is hovered
// reports it again.
TEST_F(ListCtrl, APressedRowIsDrawnInThePressedColourWhateverItsValue) {
    ASSERT_NE(Open(L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
                   L"<listctrl name=\"list.rows\" pos=\"10,10,310,310\" row-height=\"40\" down-row=\"1\""
                   L" crtitle=\"255,0,0\" crpush=\"0,0,0,0\" crhover=\"255,0,0\" font-title=\"title\""
                   L" row-tip=\"0\"/>"),
              nullptr);
    CDuiListCtrl* list = Find<CDuiListCtrl>(L"list.rows");
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 3; ++i) {
        list->AddRowShort(-1, L"■■■■■■", -1, 0, -1, L"", L"", L"", L"", 0);
    }
    const CRect second(10, 50, 210, 90);
    Pixels before = CaptureAway();
    ASSERT_GT(RedPixels(before, second), 20) << "titles in crtitle";

    MoveTo(100, 70);
    Press(100, 70);
    ASSERT_TRUE(PumpUntil([&] { return Got(1, 1, -1); }));
    Release(100, 70);
    EXPECT_EQ(list->GetPressedRow(), 1);
    EXPECT_EQ(list->GetHoverRow(), -1) << "the pressed row is no hover row";
    Pixels pressed = CaptureAway();
    EXPECT_EQ(RedPixels(pressed, second), 0) << "drawn in the transparent crpush";
    EXPECT_GT(RedPixels(pressed, CRect(10, 10, 210, 50)), 20) << "the other rows keep crtitle";

    list->SetAttribute(L"crpush", L"255,0,0", FALSE);
    list->UpdateControl(TRUE, FALSE);
    EXPECT_GT(RedPixels(CaptureAway(), second), 20) << "drawn in crpush";

    handler_->received.clear();
    Click(100, 70);   // over the pressed row no row is hovered
    ASSERT_TRUE(PumpUntil([&] { return Got(1, 1, -1); })) << "reported again through the pressed row";
    EXPECT_EQ(list->GetHoverRow(), -1);
}

// A row between the first and last rows in view leaves the bar where it is; a row above puts the
// bar at index × h, a row below at (index + 2 − view / h) × h: bar positions, which place the row
// in proportion, not exactly.
TEST_F(ListCtrl, ScrollRowIntoViewMovesTheBarOnlyForRowsOutOfView) {
    CDuiListCtrl* list = OpenList(100);
    ASSERT_NE(list, nullptr);
    CDuiScrollVertical* bar = list->GetScrollVertical();
    struct Case {
        const char* what;
        int start, row, position;
    } cases[] = {
        {"in view", 0, 5, 0},
        {"the last row in view, cut by the bottom", 0, 10, 0},
        {"below", 0, 50, (50 + 2 - 10) * 30},
        {"above", 1800, 3, 3 * 30},
        {"far below, to the end", 0, 99, (99 + 2 - 10) * 30},
    };
    for (const Case& c : cases) {
        bar->SetScrollPosition(c.start);
        Capture();
        EXPECT_TRUE(list->ScrollRowIntoView(c.row)) << c.what;
        EXPECT_EQ(bar->GetScrollPosition(), c.position) << c.what;
    }
    Capture();
    EXPECT_EQ(list->GetLastVisibleRow(), (2700 * 2730 / 3000 + 300) / 30)
        << "a bar position, not a pixel offset: the row ends up below the view";
}

// A check box taken away after a paint (check -1) keeps nothing of its place: a release there
// toggles nothing and a press there is a press on the row.
TEST_F(ListCtrl, ACheckBoxTakenAwayAfterAPaintNeverToggles) {
    CDuiListCtrl* list = OpenList(0);
    ASSERT_NE(list, nullptr);
    list->AddRow(-1, L"", L"标题", L"", L"", -1, 0, L"", -1, L"", L"", L"", L"", L"", 0, 0);
    Capture();
    CPoint box = CheckCentre(list, 0);
    list->SetRowChecked(0, -1);
    MoveTo(box.x, box.y);
    Press(box.x, box.y);
    Release(box.x, box.y);
    ASSERT_TRUE(PumpUntil([&] { return Got(1, 0, -1); })) << "a press on the row";
    Settle();
    EXPECT_FALSE(handler_->Got(L"list.rows", 4));
    EXPECT_EQ(list->GetRowCheck(0), -1);
}

struct TooltipSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindTooltip(HWND window, LPARAM param) {
    TooltipSearch* search = reinterpret_cast<TooltipSearch*>(param);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (lstrcmpiW(name, L"tooltips_class32") == 0 && GetWindow(window, GW_OWNER) == search->owner) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The tooltip window the dialog made for its controls' tips, null while it has made none.
HWND TooltipOf(HWND dialog) {
    TooltipSearch search = {dialog, nullptr};
    EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), FindTooltip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text and place of the dialog's one tool; an empty text when it has none.
struct Tip {
    std::wstring text;
    CRect rect;
};
Tip ToolOf(HWND tooltip, HWND dialog) {
    Tip tip;
    if (tooltip == nullptr || SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0) == 0) {
        return tip;
    }
    wchar_t text[256] = {};
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = dialog;
    tool.uId = 1;
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    tip.text = text;
    tool.lpszText = nullptr;
    if (SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) {
        tip.rect = tool.rect;
    }
    return tip;
}

// With row tips on, the pointer resting on a row whose title does not fit shows that title in the
// dialog's tooltip over the row; on a row that fits, no tip is left.
TEST_F(ListCtrl, APointerRestingOnACutRowShowsItsTitleAsATip) {
    const std::wstring cut = L"A row title far too long for the two hundred pixels of this list";
    ASSERT_NE(Open(L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
                   L"<listctrl name=\"list.rows\" pos=\"10,10,210,310\" row-height=\"30\"/>"),
              nullptr);
    CDuiListCtrl* list = Find<CDuiListCtrl>(L"list.rows");
    ASSERT_NE(list, nullptr);
    list->AddRowShort(-1, L"Short", -1, 0, -1, L"", L"", L"", L"", 0);
    list->AddRowShort(-1, cut.c_str(), -1, 0, -1, L"", L"", L"", L"", 0);
    Capture();   // painting finds which titles are cut
    ASSERT_TRUE(list->GetRow(1)->titleCut);
    ASSERT_FALSE(list->GetRow(0)->titleCut);

    HWND dialog = Window();
    MoveTo(100, 10 + 30 + 15);
    ASSERT_TRUE(PumpUntil([&] { return ToolOf(TooltipOf(dialog), dialog).text == cut; }))
        << "the cut title is the tip";
    HWND tooltip = TooltipOf(dialog);
    const CRect row(10, 40, 10 + list->GetRow(1)->rect.Width(), 70);
    EXPECT_EQ(ToolOf(tooltip, dialog).rect, row) << "over the row, in the dialog's coordinates";
    // The tooltip hears of the moves made after its tool came: the hand settles by a pixel.
    MoveTo(101, 10 + 30 + 15);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(tooltip) != FALSE; })) << "shown while the pointer rests";

    MoveTo(100, 10 + 15);
    EXPECT_TRUE(PumpUntil([&] { return ToolOf(tooltip, dialog).text.empty() && !IsWindowVisible(tooltip); }))
        << "a row that fits leaves no tip";
}

}  // namespace

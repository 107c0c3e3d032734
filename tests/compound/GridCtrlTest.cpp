// The grid in a dialog under Wine, driven by posted window messages: a thousand rows scrolled by
// the wheel and by the bar; presses (left and right) on cells and check boxes reaching a
// recording handler with the row and cell; a cell's link action run later through the task
// queue; a column edge dragged; columns wider than the grid scrolled sideways under their header;
// cell controls placed in their cells, removed by name, by any road of the control base and with
// their rows; cells set again taking their column's place; the rows before a row added after a
// column inserted in front laid out again under the header; the pressed row of a right press; a
// press on another edge while one is dragged; a link's hover colour; and drawn rows read back
// from the window's own pixels.
#include "CompoundTestKit.h"

#include "Canvas.h"
#include "PoisonedHeap.h"
#include "compound/DuiGridCtrl.h"
#include "control/DuiScroll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace zt::test;

namespace {

// The grid at (10, 10) to (410, 334): a 24-pixel header, rows 30 high (10 in view), columns of
// 120, 100 and the rest.
const wchar_t kGrid[] =
    L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
    L"<gridctrl name=\"grid.rows\" pos=\"10,10,410,334\" row-height=\"30\" header-height=\"24\""
    L" img-check=\"image\\check6.png\" modify-column-width=\"true\" grid-tip=\"0\">"
    L"<column title=\"名称\" width=\"120\"/><column title=\"大小\" width=\"100\"/><column title=\"操作\"/>"
    L"</gridctrl>";
const int kLeft = 10, kTop = 10, kHeader = 24, kRow = 30;

class GridCtrl : public CompoundDialogTest {
protected:
    CDuiGridCtrl* OpenGrid(int rows) {
        if (Open(kGrid) == nullptr) {
            return nullptr;
        }
        CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
        for (int i = 0; grid != nullptr && i < rows; ++i) {
            int row = grid->AddRow(-1, L"", -1, 0, L"", -1, L"", i % 3 == 0 ? 0 : -1, 0);
            grid->SetCellText(row, 0, (L"文件 " + std::to_wstring(i)).c_str());
            grid->SetCellText(row, 1, L"1 KB");
            grid->SetCellLink(row, 2, L"打开", i == 2 ? L"show-window:dlg_target" : L"");
        }
        Settle();
        return grid;
    }
    // The middle of a cell of a row in view, in window coordinates.
    CPoint CellCentre(CDuiGridCtrl* grid, int row, int column) {
        CRect rect = grid->GetCell(row, column)->rect;
        rect.OffsetRect(kLeft, kTop + kHeader - grid->GetScrollOffset());
        return rect.CenterPoint();
    }
    bool Got(UINT msg, WPARAM row, LPARAM lParam) {
        for (const ReceivedMessage& m : handler_->received) {
            if (m.name == L"grid.rows" && m.msg == msg && m.wParam == row && m.lParam == lParam) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(GridCtrl, AThousandRowsScrollByWheelAndByTheBar) {
    CDuiGridCtrl* grid = OpenGrid(1000);
    ASSERT_NE(grid, nullptr);
    CDuiScrollVertical* bar = grid->GetScrollVertical();
    EXPECT_TRUE(bar->GetVisible());
    EXPECT_EQ(bar->GetScrollRange(), 30000);
    EXPECT_EQ(bar->GetRect(), CRect(402, 34, 410, 334)) << "beside the rows, below the header";
    EXPECT_FALSE(grid->GetScrollHorizontal()->GetVisible());

    Wheel(100, 100, 50);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == 500; }));
    Capture();
    EXPECT_EQ(grid->GetScrollOffset(), (30000 - 300) * 500 / 30000);
    EXPECT_EQ(grid->GetFirstVisibleRow(), 495 / 30);

    CPoint grip = bar->GetThumbRect().CenterPoint();
    MoveTo(grip.x, grip.y);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, grip.x, grip.y);
    for (int y = grip.y; y <= 360; y += 40) {
        MoveTo(grip.x, y);
    }
    MoveTo(grip.x, 360);
    Post(WM_LBUTTONUP, 0, grip.x, 360);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == 30000; }));
    Capture();
    EXPECT_EQ(grid->GetLastVisibleRow(), 999);

    handler_->received.clear();
    Click(CellCentre(grid, 998, 1).x, CellCentre(grid, 998, 1).y);
    ASSERT_TRUE(PumpUntil([&] { return Got(1, 998, 1); })) << "the row under the pointer at the end";
}

TEST_F(GridCtrl, PressesReportRowAndCellAndACellsLinkActionIsQueued) {
    CDlgBase* target = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg><body/></dlg>", nullptr,
                                                  L"dlg_target", FALSE);
    ASSERT_NE(target, nullptr);
    CDuiGridCtrl* grid = OpenGrid(1000);
    ASSERT_NE(grid, nullptr);
    Capture();

    CPoint size = CellCentre(grid, 1, 1);
    MoveTo(size.x, size.y);
    Press(size.x, size.y);
    Release(size.x, size.y);
    ASSERT_TRUE(PumpUntil([&] { return Got(1, 1, 1); }));

    Post(WM_RBUTTONDOWN, MK_RBUTTON, size.x, size.y);
    Post(WM_RBUTTONUP, 0, size.x, size.y);
    ASSERT_TRUE(PumpUntil([&] { return Got(12, 1, 1); }));
    EXPECT_TRUE(Got(11, 1, 1));

    Post(WM_LBUTTONDBLCLK, MK_LBUTTON, size.x, size.y);
    ASSERT_TRUE(PumpUntil([&] { return Got(3, 1, 1); }));

    CPoint open = CellCentre(grid, 2, 2);
    MoveTo(open.x + 40, open.y);   // anywhere in the cell, not only on the link's text
    Press(open.x + 40, open.y);
    Release(open.x + 40, open.y);
    ASSERT_TRUE(PumpUntil([&] { return Got(1, 2, 2); }));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(target->GetSafeHwnd()) != FALSE; }))
        << "the queued action ran";

    // Row 3 has a clear check box: the release inside it sends 4 with the new state.
    CRect box = grid->GetRow(3)->checkRect;
    ASSERT_FALSE(box.IsRectEmpty());
    box.OffsetRect(kLeft, kTop + kHeader - grid->GetScrollOffset());
    handler_->received.clear();
    MoveTo(box.CenterPoint().x, box.CenterPoint().y);
    Press(box.CenterPoint().x, box.CenterPoint().y);
    Release(box.CenterPoint().x, box.CenterPoint().y);
    ASSERT_TRUE(PumpUntil([&] { return Got(4, 3, 1); }));
    EXPECT_EQ(grid->GetRowCheck(3), 1);
    EXPECT_FALSE(handler_->Got(L"grid.rows", 1)) << "a press on the check box is not a row press";
}

TEST_F(GridCtrl, AColumnEdgeDraggedResizesTheColumnAndMovesTheNextOne) {
    CDuiGridCtrl* grid = OpenGrid(20);
    ASSERT_NE(grid, nullptr);
    const int edgeX = kLeft + 120, y = kTop + 10;   // on the header, at the first column's right edge
    MoveTo(edgeX, y);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetCursor() == LoadCursor(nullptr, IDC_SIZEWE); }));
    Post(WM_LBUTTONDOWN, MK_LBUTTON, edgeX, y);
    for (int x = edgeX; x <= edgeX + 50; x += 10) {
        MoveTo(x, y);
    }
    ASSERT_TRUE(PumpUntil([&] { return grid->GetColumn(0)->width == 170; })) << "follows while dragged";
    Post(WM_LBUTTONUP, 0, edgeX + 50, y);
    Settle();
    EXPECT_EQ(grid->GetColumn(0)->width, 170);
    EXPECT_EQ(grid->GetColumn(1)->rect, CRect(170, 0, 270, kRow));
    EXPECT_EQ(grid->GetCell(4, 1)->rect.left, 170) << "the cells follow their column";
    EXPECT_EQ(grid->GetResizeState(), 1) << "released over the moved edge";
}

// A press on another column's edge while one is dragged (its release never came) makes that
// column the one dragged.
TEST_F(GridCtrl, APressOnAnEdgeWhileDraggingTakesThatColumn) {
    CDuiGridCtrl* grid = OpenGrid(3);
    ASSERT_NE(grid, nullptr);
    const int y = kTop + 10;
    MoveTo(kLeft + 120, y);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, kLeft + 120, y);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetResizeState() == 2; }));
    Post(WM_LBUTTONDOWN, MK_LBUTTON, kLeft + 220, y);   // the second column's edge
    MoveTo(kLeft + 240, y);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetColumn(1)->width == 120; })) << "the second column follows";
    EXPECT_EQ(grid->GetColumn(0)->width, 120) << "the first stays";
    Post(WM_LBUTTONUP, 0, kLeft + 240, y);
    Settle();
    EXPECT_EQ(grid->GetColumn(1)->width, 120);
}

TEST_F(GridCtrl, CellControlsShowInTheirCellsAndOnlyTheOneRemovedByNameLeavesItsCell) {
    std::wstring body = L"<gridctrl name=\"grid.rows\" pos=\"10,10,410,334\" row-height=\"30\">"
                        L"<column title=\"名称\" width=\"200\"/><column title=\"操作\"/>";
    for (int i = 0; i < 30; ++i) {
        body += L"<row><item title=\"行\"/><item><rect name=\"rect.del\" pos=\"2,2,22,-2\" color=\"255,0,0\"/>"
                L"</item></row>";
    }
    ASSERT_NE(Open(body + L"</gridctrl>"), nullptr);
    CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
    ASSERT_NE(grid, nullptr);
    Capture();
    CControlBase* first = grid->GetCell(0, 1)->controls.at(0);
    CControlBase* second = grid->GetCell(1, 1)->controls.at(0);
    EXPECT_TRUE(first->GetVisible());
    EXPECT_EQ(second->GetRect(), CRect(10 + 200 + 2, 10 + 30 + 1 + 2, 10 + 200 + 22, 10 + 60 - 1 - 2));
    EXPECT_FALSE(grid->GetCell(20, 1)->controls.at(0)->GetVisible()) << "rows out of view hide theirs";
    Pixels pixels = Capture();
    EXPECT_TRUE(ColourNear(pixels.At(second->GetRect().CenterPoint().x, second->GetRect().CenterPoint().y), 0xFF0000));

    EXPECT_TRUE(grid->RemoveCellControlByName(L"rect.del", 0xFFFF));
    EXPECT_TRUE(grid->GetCell(0, 1)->controls.empty()) << "the first of the name is gone";
    ASSERT_EQ(grid->GetCell(1, 1)->controls.size(), 1u) << "the others keep their cells";
    EXPECT_EQ(grid->GetCell(1, 1)->controls[0], second);
    Wheel(100, 100, 20);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetScrollVertical()->GetScrollPosition() == 200; }));
    Capture();
    EXPECT_EQ(grid->GetFirstVisibleRow(), 4);
    EXPECT_FALSE(second->GetVisible()) << "scrolled out with its row";
    CControlBase* sixth = grid->GetCell(6, 1)->controls.at(0);
    EXPECT_TRUE(sixth->GetVisible());
    EXPECT_EQ(sixth->GetRect().top, 10 + 6 * 30 - grid->GetScrollOffset() + 1 + 2) << "placed with its row";
}

TEST_F(GridCtrl, ADrawnRowShowsItsBackgroundAndCheckBoxAndTheHoverFill) {
    ASSERT_NE(Open(L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
                   L"<gridctrl name=\"grid.rows\" pos=\"10,10,410,334\" row-height=\"30\" header-height=\"24\""
                   L" img-check=\"image\\check6.png\" crrowhover=\"255,0,255\">"
                   L"<column title=\"名称\" width=\"120\"/><column title=\"操作\"/>"
                   L"<row check=\"1\" crback=\"255,128,0\"><item title=\"甲\"/></row>"
                   L"<row check=\"0\"><item title=\"乙\"/></row></gridctrl>"),
              nullptr);
    CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
    ASSERT_NE(grid, nullptr);
    const int rowTop = kTop + kHeader, right = 300, box = kLeft + 8;
    Pixels pixels = Capture();
    EXPECT_TRUE(ColourNear(pixels.At(right, rowTop + 15), 0xFF8000)) << "own back colour";
    EXPECT_TRUE(ColourNear(pixels.At(box, rowTop + 16), 0x0000FF)) << "set: frame 2";
    EXPECT_TRUE(ColourNear(pixels.At(box, rowTop + kRow + 16), 0xFF0000)) << "clear: frame 0";
    EXPECT_TRUE(ColourNear(pixels.At(right, rowTop + 3 * kRow), 0x4D4DFF)) << "whitened below the rows";

    MoveTo(right, rowTop + kRow + 15);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetHoverRow() == 1; }));
    pixels = Capture();
    EXPECT_TRUE(ColourNear(pixels.At(right, rowTop + kRow + 15), 0xFF00FF)) << "hover fill";
    EXPECT_TRUE(ColourNear(pixels.At(box, rowTop + kRow + 16), 0x00FF00)) << "clear, hovered: frame 1";
}


// Columns wider than the grid show the horizontal bar (range the columns' width) and scroll
// sideways: hits follow the scrolled columns, the band is whitened only where the screen gets it,
// and the header image spans the grid's visible width from the band's left edge, so the header
// scrolled to the end shows the whitened background.
TEST_F(GridCtrl, ColumnsWiderThanTheGridScrollSidewaysUnderTheirHeader) {
    ASSERT_NE(Open(L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
                   L"<gridctrl name=\"grid.rows\" pos=\"10,10,410,334\" row-height=\"30\" header-height=\"24\""
                   L" img-header=\"image\\check6.png\" grid-tip=\"0\">"
                   L"<column title=\"甲\" width=\"300\"/><column title=\"乙\" width=\"300\"/>"
                   L"<column title=\"丙\" width=\"200\"/>"
                   L"<row><item title=\"一\"/><item title=\"二\"/><item title=\"三\"/></row></gridctrl>"),
              nullptr);
    CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
    ASSERT_NE(grid, nullptr);
    CDuiScrollHorizontal* bar = grid->GetScrollHorizontal();
    EXPECT_TRUE(bar->GetVisible());
    EXPECT_EQ(bar->GetScrollRange(), 800);
    EXPECT_EQ(bar->GetRect(), CRect(10, 334 - 8, 410 - 8, 334));
    const int headerY = kTop + 12, rowY = kTop + kHeader + 15;

    Pixels start = Capture();
    EXPECT_TRUE(ColourNear(start.At(15, headerY), Rgb(RGB(255, 0, 0)))) << "the image's first frame";
    // The band is as wide as the columns, but only the window the screen gets (392 wide from the
    // horizontal offset) is whitened: the header and the row right of it are left as they were.
    const auto* band = static_cast<const uint32_t*>(grid->GetCachePixels());
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(grid->GetCacheSize().cx, 800);
    for (CPoint point : {CPoint(790, 1), CPoint(790, kHeader + 2)}) {
        EXPECT_FALSE(ColourNear(band[point.y * 800 + point.x] & 0xFFFFFF, 0xFFFFFF)) << point.x << "," << point.y;
    }
    Click(20, rowY);
    ASSERT_TRUE(PumpUntil([&] { return Got(1, 0, 0); }));

    CPoint grip = bar->GetThumbRect().CenterPoint();   // dragged to the end
    MoveTo(grip.x, grip.y);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, grip.x, grip.y);
    for (int x = grip.x; x <= 440; x += 40) {
        MoveTo(x, grip.y);
    }
    MoveTo(440, grip.y);
    Post(WM_LBUTTONUP, 0, 440, grip.y);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPosition() == 800; }));
    Pixels end = Capture();
    EXPECT_EQ(grid->GetHorizontalScrollOffset(), 800 - 392);
    EXPECT_TRUE(ColourNear(end.At(15, headerY), 0x4D4DFF)) << "past the image's width";
    handler_->received.clear();
    Click(20, rowY);   // content x 418: the second column
    ASSERT_TRUE(PumpUntil([&] { return Got(1, 0, 1); }));
    Click(380, rowY);   // content x 778: the third column
    ASSERT_TRUE(PumpUntil([&] { return Got(1, 0, 2); }));
}

namespace {

// A grid of rows of a title and a red rectangle in the second cell.
std::wstring GridOfRectRows(int rows) {
    std::wstring body = L"<gridctrl name=\"grid.rows\" pos=\"10,10,410,334\" row-height=\"30\">"
                        L"<column title=\"名称\" width=\"200\"/><column title=\"操作\"/>";
    for (int i = 0; i < rows; ++i) {
        body += L"<row><item title=\"行\"/><item><rect pos=\"2,2,22,-2\" color=\"255,0,0\"/></item></row>";
    }
    return body + L"</gridctrl>";
}

}  // namespace

// A removed row takes its cell controls along and the rows below move up; removing every row
// takes every cell control and hides the bar.
TEST_F(GridCtrl, RemovedRowsTakeTheirCellControlsAlong) {
    ASSERT_NE(Open(GridOfRectRows(15)), nullptr);
    CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
    ASSERT_NE(grid, nullptr);
    Capture();
    const size_t children = grid->GetControls().size();
    CControlBase* third = grid->GetCell(2, 1)->controls.at(0);

    EXPECT_FALSE(grid->RemoveRow(15));
    EXPECT_TRUE(grid->RemoveRow(1));
    EXPECT_EQ(grid->GetRowCount(), 14);
    EXPECT_EQ(grid->GetControls().size(), children - 1);
    EXPECT_EQ(grid->GetCell(1, 1)->controls.at(0), third);
    EXPECT_EQ(grid->GetCell(1, 1)->rect, CRect(200, 30, 400, 60));
    EXPECT_EQ(grid->GetScrollVertical()->GetScrollRange(), 14 * 30);
    Capture();
    EXPECT_TRUE(third->GetVisible());
    EXPECT_EQ(third->GetRect().top, 10 + 30 + 1 + 2) << "placed in its new row";

    grid->RemoveAllRows();
    EXPECT_EQ(grid->GetControls().size(), children - 15);
    EXPECT_FALSE(grid->GetScrollVertical()->GetVisible());
    Capture();
}

// A cell control taken out of the grid by any road of the control base leaves its cell and the
// controls the last paint showed.
TEST_F(GridCtrl, ACellControlTakenOutByAnyRoadLeavesItsCell) {
    std::wstring body = L"<gridctrl name=\"grid.rows\" pos=\"10,10,410,334\" row-height=\"30\">"
                        L"<column title=\"名称\" width=\"200\"/><column title=\"操作\"/>";
    for (int i = 0; i < 4; ++i) {
        body += L"<row><item title=\"行\"/><item><rect name=\"rect." + std::to_wstring(i) +
                L"\" pos=\"2,2,22,-2\" color=\"255,0,0\"/></item></row>";
    }
    ASSERT_NE(Open(body + L"</gridctrl>"), nullptr);
    CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
    ASSERT_NE(grid, nullptr);
    Capture();
    CControlBase* asBase = grid;
    EXPECT_TRUE(asBase->RemoveControl(grid->GetCell(0, 1)->controls.at(0)));
    EXPECT_TRUE(grid->GetCell(0, 1)->controls.empty());
    EXPECT_TRUE(asBase->RemoveControlByName(L"rect.1", 0xFFFF));
    EXPECT_TRUE(grid->GetCell(1, 1)->controls.empty());
    EXPECT_TRUE(grid->RemoveCellControl(grid->GetCell(2, 1)->controls.at(0)));
    EXPECT_TRUE(grid->GetCell(2, 1)->controls.empty());
    Capture();   // the paint finds nothing of them
    asBase->RemoveControlsByClass(L"rect");
    EXPECT_TRUE(grid->GetCell(3, 1)->controls.empty());
    Wheel(100, 100, 3);
    Capture();
}

// Columns inserted after the rows leave the cells where they were until a cell is set again (or
// the rows are laid out): it takes its column's place then, while its flag for the title font
// stays.
TEST_F(GridCtrl, ACellSetAgainTakesItsColumnsPlace) {
    ASSERT_NE(Open(L"<gridctrl name=\"grid.rows\" pos=\"10,10,410,334\" row-height=\"30\">"
                   L"<column width=\"100\"/><column/>"
                   L"<row><item title=\"一\" font-title=\"1\"/><item title=\"二\"/></row></gridctrl>"),
              nullptr);
    CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
    ASSERT_NE(grid, nullptr);
    grid->AddColumn(0, L"新", 50);
    EXPECT_EQ(grid->GetColumn(1)->rect, CRect(50, 0, 150, 30));
    EXPECT_EQ(grid->GetCell(0, 0)->rect, CRect(0, 0, 100, 30)) << "not laid out by the new column";
    EXPECT_TRUE(grid->SetCellText(0, 1, L"二", L"", FALSE));
    EXPECT_EQ(grid->GetCell(0, 1)->rect, CRect(50, 0, 150, 30));
    EXPECT_TRUE(grid->SetCellLink(0, 0, L"打开", L""));
    EXPECT_EQ(grid->GetCell(0, 0)->rect, CRect(0, 0, 50, 30));
    EXPECT_TRUE(grid->GetCell(0, 0)->titleFont) << "an existing cell keeps its flag";
    EXPECT_FALSE(grid->SetCellText(0, 3, L"无"));
}

// A row added after a column was inserted in front lays every row out again, not only itself: the
// earlier rows' cells take their columns' sides, so their pictures are drawn under their column's
// header and a press under column 1 reports cell 1.
TEST_F(GridCtrl, ARowAddedAfterAColumnInsertedInFrontBringsEveryRowInLineWithTheHeader) {
    ASSERT_NE(Open(L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
                   L"<gridctrl name=\"grid.rows\" pos=\"10,10,410,334\" row-height=\"30\" header-height=\"24\""
                   L" grid-tip=\"0\"><column title=\"名称\" width=\"120\"/><column title=\"大小\" width=\"100\"/>"
                   L"<column title=\"操作\"/>"
                   L"<row><item title=\"甲\"/><item image=\"image\\check6.png\"/><item title=\"一\"/></row>"
                   L"<row><item title=\"乙\"/><item image=\"image\\check6.png\"/><item title=\"二\"/></row>"
                   L"</gridctrl>"),
              nullptr);
    CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
    ASSERT_NE(grid, nullptr);
    Capture();
    grid->AddColumn(0, L"新", 60);
    EXPECT_EQ(grid->AddRow(-1, L""), 2);
    ASSERT_EQ(grid->GetColumn(1)->rect, CRect(60, 0, 180, kRow));
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const CRect& sides = grid->GetColumn(column)->rect;
            const CRect& cell = grid->GetCell(row, column)->rect;
            EXPECT_EQ(cell.left, sides.left) << "row " << row << ", cell " << column;
            EXPECT_EQ(cell.right, sides.right) << "row " << row << ", cell " << column;
            EXPECT_EQ(cell.top, row * kRow) << "row " << row << ", cell " << column;
        }
    }
    // Cell 1's picture (16 red pixels first) starts where the header's column 1 starts.
    const int column1 = kLeft + grid->GetColumn(1)->rect.left;
    Pixels pixels = Capture();
    for (int row = 0; row < 2; ++row) {
        const int y = kTop + kHeader + row * kRow + 15;
        EXPECT_TRUE(ColourNear(pixels.At(column1 + 3, y), 0xFF0000)) << "row " << row;
        EXPECT_TRUE(ColourNear(pixels.At(column1 + 12, y), 0xFF0000)) << "row " << row;
        EXPECT_FALSE(ColourNear(pixels.At(column1 - 3, y), 0xFF0000)) << "row " << row;
    }
    for (int row = 0; row < 2; ++row) {
        const int y = kTop + kHeader + row * kRow + 15;
        handler_->received.clear();
        Click(column1 + 40, y);   // under column 1, where cell 0 used to end
        ASSERT_TRUE(PumpUntil([&] { return handler_->Got(L"grid.rows", 1); })) << "row " << row;
        const ReceivedMessage* press = handler_->Find(L"grid.rows", 1);
        EXPECT_EQ(press->wParam, WPARAM(row));
        EXPECT_EQ(press->lParam, 1) << "the cell under the pointer, row " << row;
    }
}

// A cell's texts given from another cell of the same row survive the row's cells growing to a
// column added later: the setters read the caller's texts before the cells move (freed memory is
// poisoned, so a text read from the old cells would show as garbage or a fault).
TEST_F(GridCtrl, ACellSetFromAnotherCellOfItsRowAfterNewColumnsKeepsItsTexts) {
    ASSERT_NE(Open(L"<gridctrl name=\"grid.rows\" pos=\"10,10,410,334\" row-height=\"30\"><column width=\"100\"/>"
                   L"<row><item title=\"第一列的标题，长得放不进字符串本身\" content=\"第一列的说明，也一样长\"/></row>"
                   L"</gridctrl>"),
              nullptr);
    CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
    ASSERT_NE(grid, nullptr);
    const CString title = grid->GetCell(0, 0)->title;
    const CString content = grid->GetCell(0, 0)->content;
    // Each setter meets cells that must grow: a column comes before each.
    grid->AddColumn(-1, L"", 50);
    grid->AddColumn(-1, L"", 50);
    ASSERT_TRUE(grid->SetCellText(0, 2, grid->GetCell(0, 0)->title, grid->GetCell(0, 0)->content));
    EXPECT_EQ(grid->GetCell(0, 2)->title, title);
    EXPECT_EQ(grid->GetCell(0, 2)->content, content);
    grid->AddColumn(-1, L"", 50);
    ASSERT_TRUE(grid->SetCellLink(0, 3, grid->GetCell(0, 2)->title, grid->GetCell(0, 0)->content));
    EXPECT_EQ(grid->GetCell(0, 3)->link, title);
    EXPECT_EQ(grid->GetCell(0, 3)->linkAction, content);
    // A cell given its own texts the other way round.
    ASSERT_TRUE(grid->SetCellText(0, 0, grid->GetCell(0, 0)->content, grid->GetCell(0, 0)->title));
    EXPECT_EQ(grid->GetCell(0, 0)->title, content);
    EXPECT_EQ(grid->GetCell(0, 0)->content, title);
    EXPECT_EQ(DamagedFreedBlocks(), 0u);
}

// With "down-row" a right press selects the row as a left press does and reports message 11; the
// release reports 12.
TEST_F(GridCtrl, ARightPressWithDownRowSelectsTheRow) {
    ASSERT_NE(Open(L"<gridctrl name=\"grid.rows\" pos=\"10,10,410,334\" row-height=\"30\" down-row=\"true\""
                   L" grid-tip=\"0\"><column width=\"100\"/><column/>"
                   L"<row><item title=\"一\"/></row><row><item title=\"二\"/><item title=\"三\"/></row>"
                   L"</gridctrl>"),
              nullptr);
    CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
    ASSERT_NE(grid, nullptr);
    Capture();
    MoveTo(200, 10 + 30 + 15);
    Post(WM_RBUTTONDOWN, MK_RBUTTON, 200, 10 + 30 + 15);
    Post(WM_RBUTTONUP, 0, 200, 10 + 30 + 15);
    ASSERT_TRUE(PumpUntil([&] { return Got(12, 1, 1); }));
    EXPECT_TRUE(Got(11, 1, 1));
    EXPECT_EQ(grid->GetPressedRow(), 1);
    EXPECT_EQ(grid->GetHoverRow(), -1);
    MoveTo(50, 10 + 15);
    Post(WM_RBUTTONDOWN, MK_RBUTTON, 50, 10 + 15);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetPressedRow() == 0; }));
    EXPECT_TRUE(Got(11, 0, 0));
}


// A link on the hover row's hovered cell takes "crhover" whatever its value (a transparent one
// hides it there); anywhere else it shows in "crtext".
TEST_F(GridCtrl, ALinkOnTheHoveredCellTakesTheHoverColourWhateverItsValue) {
    ASSERT_NE(Open(L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
                   L"<gridctrl name=\"grid.rows\" pos=\"10,10,410,334\" row-height=\"40\" crtext=\"255,0,0\""
                   L" font=\"title\" grid-tip=\"0\"><column width=\"200\"/><column/>"
                   L"<row><item link=\"■■■■■■\"/><item title=\"二\"/></row></gridctrl>"),
              nullptr);
    CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
    ASSERT_NE(grid, nullptr);
    const CRect link(10, 10, 210, 50);
    struct Case {
        const char* what;
        const wchar_t* hover;
        bool over;       // the pointer rests on the link's cell
        bool red, green;
    } cases[] = {
        {"hovered, transparent crhover", L"0,0,0,0", true, false, false},
        {"hovered, green crhover", L"0,255,0", true, false, true},
        {"the pointer gone from the row", L"0,0,0,0", false, true, false},
    };
    for (const Case& c : cases) {
        grid->SetAttribute(L"crhover", c.hover, FALSE);
        grid->UpdateControl(TRUE, FALSE);
        MoveTo(c.over ? 100 : 450, c.over ? 30 : 380);
        ASSERT_TRUE(PumpUntil([&] { return grid->GetHoverRow() == (c.over ? 0 : -1); })) << c.what;
        EXPECT_EQ(grid->GetRow(0)->hotPart, 0) << c.what << ": the row keeps its hovered cell";
        Pixels pixels = Capture();
        EXPECT_EQ(StrongPixels(pixels, link, 0xFF0000) > 20, c.red) << c.what;
        EXPECT_EQ(StrongPixels(pixels, link, 0x00FF00) > 20, c.green) << c.what;
    }
}

// The rows scroll in the grid's height less its header (330 − 24: ten whole rows, where the
// whole height holds eleven): a row below the rows in view puts the bar at (index + 2 − (height −
// header) / h) × h, a row above at index × h.
TEST_F(GridCtrl, ScrollRowIntoViewCountsTheRowsUnderTheHeader) {
    ASSERT_NE(Open(L"<gridctrl name=\"grid.rows\" pos=\"10,10,410,340\" row-height=\"30\" header-height=\"24\">"
                   L"<column title=\"名称\"/></gridctrl>"),
              nullptr);
    CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < 100; ++i) {
        grid->SetCellText(grid->AddRow(-1, L""), 0, L"行");
    }
    CDuiScrollVertical* bar = grid->GetScrollVertical();
    struct Case {
        const char* what;
        int start, row, position;
    } cases[] = {
        {"in view", 0, 4, 0},
        {"the last row in view", 0, 10, 0},
        {"below", 0, 40, (40 + 2 - 306 / 30) * 30},
        {"above", 2000, 5, 5 * 30},
    };
    for (const Case& c : cases) {
        bar->SetScrollPosition(c.start);
        Capture();
        EXPECT_TRUE(grid->ScrollRowIntoView(c.row)) << c.what;
        EXPECT_EQ(bar->GetScrollPosition(), c.position) << c.what;
    }
}

}  // namespace

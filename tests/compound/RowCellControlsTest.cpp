// Controls inside the cells of grids and trees, in a dialog under Wine: a cell control of a row
// out of view that a handler shows again stays hidden through the paints that follow, whether or
// not they paint the rows again, while those of the rows in view keep showing (read back from the
// controls' state and the window's own pixels).
#include "CompoundTestKit.h"

#include "Canvas.h"
#include "compound/DuiGridCtrl.h"
#include "compound/DuiTreeCtrl.h"
#include "control/DuiScroll.h"
#include "core/DuiHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace zt::test;

namespace {

// Runs its action when "button.show" is clicked, as an application's handler would.
class ShowingHandler : public CDuiHandler {
public:
    // CDuiHandler:
    LRESULT OnDuiMessage(UINT, CString name, UINT msg, WPARAM, LPARAM) override {
        if (name == L"button.show" && msg == 2 && action) {
            action();
            ++clicks;
        }
        return 0;
    }

    std::function<void()> action;
    int clicks = 0;
};

// Forty rows 30 high in a grid and a tree side by side; cell 1 of each row holds a 20-pixel
// rectangle, green in the first row and red in the others.
std::wstring Body() {
    const std::wstring columns = L" row-height=\"30\" grid-tip=\"0\"><column width=\"100\"/><column/>";
    std::wstring grid = L"<gridctrl name=\"grid.rows\" pos=\"10,10,230,310\"" + columns;
    std::wstring tree = L"<treectrl name=\"tree.nodes\" pos=\"240,10,460,310\"" + columns;
    for (int i = 0; i < 40; ++i) {
        std::wstring cell = std::wstring(L"<item title=\"行\"/><item><rect pos=\"2,2,22,-2\" color=\"") +
                            (i == 0 ? L"0,255,0" : L"255,0,0") + L"\"/></item>";
        grid += L"<row>" + cell + L"</row>";
        tree += L"<node>" + cell + L"</node>";
    }
    return L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>" + grid + L"</gridctrl>" + tree +
           L"</treectrl><button name=\"button.show\" pos=\"10,320,90,350\" title=\"b\"/>";
}

class RowCellControls : public CompoundDialogTest {
protected:
    void SetUp() override {
        CompoundDialogTest::SetUp();
        showing_ = new ShowingHandler;
        system_->AddHandler(showing_);
    }

    ShowingHandler* showing_ = nullptr;   // the system object deletes it
};

// The first row is scrolled out of view (its control hidden where it last stood, over the rows);
// a handler shows that control again. The paints that follow hide it before it is drawn.
TEST_F(RowCellControls, ACellControlOfARowOutOfViewNeverShowsWhoeverShowsIt) {
    ASSERT_NE(Open(Body()), nullptr);
    CDuiGridCtrl* grid = Find<CDuiGridCtrl>(L"grid.rows");
    CDuiTreeCtrl* tree = Find<CDuiTreeCtrl>(L"tree.nodes");
    ASSERT_TRUE(grid != nullptr && tree != nullptr);
    Capture();
    CControlBase* gridTop = grid->GetCell(0, 1)->controls.at(0);
    CControlBase* treeTop = tree->GetSubItemInfo(tree->GetRowHandle(0), 1)->controls.at(0);
    CControlBase* gridInView = grid->GetCell(5, 1)->controls.at(0);
    CControlBase* treeInView = tree->GetSubItemInfo(tree->GetRowHandle(5), 1)->controls.at(0);
    ASSERT_TRUE(gridTop->GetVisible() && treeTop->GetVisible());
    Wheel(100, 100, 10);
    Wheel(300, 100, 10);
    ASSERT_TRUE(PumpUntil([&] {
        return grid->GetScrollVertical()->GetScrollPosition() == 100 &&
               tree->GetScrollVertical()->GetScrollPosition() == 100;
    }));
    Capture();
    ASSERT_GE(grid->GetFirstVisibleRow(), 1);
    ASSERT_GE(tree->GetFirstVisibleRow(), 1);
    ASSERT_FALSE(gridTop->GetVisible() || treeTop->GetVisible()) << "scrolled out with their rows";

    struct Case {
        const char* what;
        CControlBase* rows;      // the grid or the tree
        CControlBase* target;    // the first row's control
        CControlBase* inView;    // a control of a row in view
        bool paintRows;          // the handler has the rows painted again
    } cases[] = {
        {"grid, shown with SetVisible", grid, gridTop, gridInView, false},
        {"tree, shown with SetVisible", tree, treeTop, treeInView, false},
        {"grid, shown and the rows painted again", grid, gridTop, gridInView, true},
        {"tree, shown and the rows painted again", tree, treeTop, treeInView, true},
    };
    for (const Case& c : cases) {
        const CRect stood = c.target->GetRect();
        const CRect rows = c.rows->GetRect();
        CRect overRows;
        ASSERT_TRUE(overRows.IntersectRect(&stood, &rows) && overRows == stood)
            << c.what << ": where it last stood lies over the rows";
        showing_->action = [&c] {
            if (c.paintRows) {
                c.target->SetControlVisible(TRUE);
                c.rows->UpdateControl(TRUE, FALSE);
            } else {
                c.target->SetVisible(TRUE);
            }
        };
        const int clicks = showing_->clicks;
        Click(50, 335);
        ASSERT_TRUE(PumpUntil([&] { return showing_->clicks > clicks; })) << c.what;
        for (int paint = 1; paint <= 2; ++paint) {
            Pixels pixels = Capture();
            EXPECT_FALSE(c.target->GetVisible()) << c.what << ", paint " << paint;
            EXPECT_EQ(StrongPixels(pixels, stood, 0x00FF00), 0) << c.what << ", paint " << paint;
            EXPECT_TRUE(c.inView->GetVisible()) << c.what << ", paint " << paint;
            EXPECT_GT(StrongPixels(pixels, c.inView->GetRect(), 0xFF0000), 100)
                << c.what << ", paint " << paint;
        }
    }
}

}  // namespace

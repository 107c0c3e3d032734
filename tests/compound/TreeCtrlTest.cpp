// The tree in a dialog under Wine, driven by posted window messages: nodes from the skin in
// display order, buttons and collapse cells that expand and collapse nodes by click (read back
// from the rows of the view and from the window's pixels), presses, double clicks and check boxes
// reported to a recording handler with node handles, link cells whose actions run through the
// task queue, cells a caller puts together (also from another cell of the node, a collapse cell's
// file name too), pictures given as a file and a strip index, a collapse cell set without a file
// of its own, controls placed in cells (the last row's too) and taken out by any road, cells
// keeping the sides they were set with, a link's hover colour, a press on the selected row's
// button, EnsureVisible at the page's edge, hover and selected rows kept as positions, parent
// links that can never form a cycle, and the node index answering as a scan of the sequence
// would, fast enough for a hundred thousand nodes.
#include "CompoundTestKit.h"

#include "Canvas.h"
#include "PoisonedHeap.h"
#include "compound/DuiTreeCtrl.h"
#include "control/Area.h"
#include "control/DuiScroll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace zt::test;

namespace {

// The tree at (10, 10) to (310, 310), rows 30 high. Buttons and check boxes use the six-frame
// strip (16 wide: red, green, blue, grey, yellow, cyan), so a collapsed button shows red (green
// under the pointer) and an expanded one grey (yellow).
const wchar_t kTree[] =
    L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
    L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"30\" img-toggle=\"image\\check6.png\""
    L" img-check=\"image\\check6.png\" grid-tip=\"0\">"
    L"<column title=\"名称\" width=\"200\"/><column title=\"说明\"/>"
    L"<node id=\"a\"><item title=\"甲\"/></node>"
    L"<node id=\"b\" check=\"0\"><item title=\"乙\"/><item title=\"二\"/>"
    L"  <node id=\"b1\"><item title=\"乙一\"/></node>"
    L"  <node id=\"b2\" collapse=\"1\"><item title=\"乙二\"/><node id=\"b2x\"><item title=\"乙二甲\"/></node></node>"
    L"</node>"
    L"<node id=\"c\"><item title=\"丙\"/></node>"
    L"</treectrl>";

// Handles in document order, depth first.
enum { A = 1, B = 2, B1 = 3, B2 = 4, B2X = 5, C = 6 };

// A row's centre line in the window and the centre of a level's button.
int RowY(int row) {
    return 10 + row * 30 + 15;
}
int ButtonX(int level) {
    return 10 + level * 16 + 8;
}

class TreeCtrl : public CompoundDialogTest {
protected:
    CDuiTreeCtrl* OpenTree(const wchar_t* body = kTree) {
        return Open(body) != nullptr ? Find<CDuiTreeCtrl>(L"tree.nodes") : nullptr;
    }

    std::vector<int> Rows(CDuiTreeCtrl* tree) {
        std::vector<int> handles;
        for (int row = 0; row < tree->GetVisibleRowCount(); ++row) {
            handles.push_back(tree->GetRowHandle(row));
        }
        return handles;
    }

    bool Got(UINT msg, WPARAM handle, LPARAM lParam) {
        for (const ReceivedMessage& m : handler_->received) {
            if (m.name == L"tree.nodes" && m.msg == msg && m.wParam == handle && m.lParam == lParam) {
                return true;
            }
        }
        return false;
    }

    // Clicks away from the tree first, so that no row is under the pointer when it is drawn.
    Pixels CaptureAway() {
        MoveTo(400, 350);
        Settle();
        return Capture();
    }
};

TEST_F(TreeCtrl, NodesLoadInDisplayOrderAndButtonsExpandAndCollapseByClick) {
    CDuiTreeCtrl* tree = OpenTree();
    ASSERT_NE(tree, nullptr);
    struct Expected {
        const wchar_t* id;
        int handle, index, parent, level;
    };
    const Expected nodes[] = {{L"a", A, 0, 0, 0},  {L"b", B, 1, 0, 0},     {L"b1", B1, 2, B, 1},
                              {L"b2", B2, 3, B, 1}, {L"b2x", B2X, 4, B2, 2}, {L"c", C, 5, 0, 0}};
    for (const Expected& node : nodes) {
        EXPECT_EQ(tree->FindNodeById(node.id), node.handle) << node.id;
        EXPECT_EQ(tree->GetNodeIndex(node.handle), node.index) << node.id;
        EXPECT_EQ(tree->GetParentNode(node.handle), node.parent) << node.id;
        EXPECT_EQ(tree->GetNodeLevel(node.handle), node.level) << node.id;
    }
    EXPECT_EQ(tree->GetColumn(1)->rect, CRect(200, 0, 300, 30)) << "the -1 column takes the rest";
    EXPECT_EQ(Rows(tree), (std::vector<int>{A, B, B1, B2, C})) << "b2's child is inside a collapsed node";

    Pixels start = CaptureAway();
    EXPECT_TRUE(ColourNear(start.At(ButtonX(0), RowY(1)), Rgb(RGB(128, 128, 128)))) << "b expanded";
    EXPECT_TRUE(ColourNear(start.At(ButtonX(1), RowY(3)), Rgb(RGB(255, 0, 0)))) << "b2 collapsed";

    Click(ButtonX(1), RowY(3));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetVisibleRowCount() == 6; })) << "b2 expands";
    EXPECT_EQ(Rows(tree), (std::vector<int>{A, B, B1, B2, B2X, C}));
    EXPECT_FALSE(tree->GetNodeInfo(B2)->collapsed);
    Pixels expanded = CaptureAway();
    EXPECT_TRUE(ColourNear(expanded.At(ButtonX(1), RowY(3)), Rgb(RGB(128, 128, 128)))) << "b2 expanded";

    Click(ButtonX(0), RowY(1));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetVisibleRowCount() == 3; })) << "b collapses with its subtree";
    EXPECT_EQ(Rows(tree), (std::vector<int>{A, B, C}));
    Pixels collapsed = CaptureAway();
    EXPECT_TRUE(ColourNear(collapsed.At(ButtonX(0), RowY(1)), Rgb(RGB(255, 0, 0)))) << "b collapsed";

    Click(ButtonX(0), RowY(1));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetVisibleRowCount() == 6; })) << "b expands again, b2 still open";
    EXPECT_FALSE(handler_->Got(L"tree.nodes", MSG_BUTTON_DOWN)) << "a button press is not a row press";
}

TEST_F(TreeCtrl, PressesDoubleClicksAndCheckBoxesReportNodeHandles) {
    CDuiTreeCtrl* tree = OpenTree();
    ASSERT_NE(tree, nullptr);
    Capture();

    Click(250, RowY(1));   // b's second column
    ASSERT_TRUE(PumpUntil([&] { return Got(MSG_BUTTON_DOWN, B, 1); }));
    Click(100, RowY(4));   // c's first column
    ASSERT_TRUE(PumpUntil([&] { return Got(MSG_BUTTON_DOWN, C, 0); }));
    Click(250, RowY(4));   // c has no second cell
    ASSERT_TRUE(PumpUntil([&] { return Got(MSG_BUTTON_DOWN, C, -1); }));
    EXPECT_EQ(tree->GetSelectedNode(), -1) << "without down-row a press selects nothing";

    Post(WM_LBUTTONDBLCLK, MK_LBUTTON, 100, RowY(2));
    ASSERT_TRUE(PumpUntil([&] { return Got(MSG_BUTTON_DBLCLK, B1, 0); }));

    // b's check box stands after its button: x 16 to 32, 8 below the row's top.
    handler_->received.clear();
    const int boxX = 10 + 16 + 8, boxY = 10 + 30 + 8 + 8;
    for (int expected : {1, 0}) {
        Click(boxX, boxY);
        ASSERT_TRUE(PumpUntil([&] { return Got(MSG_CHECK, B, expected); })) << "toggled to " << expected;
        EXPECT_EQ(tree->GetNodeCheck(B), expected);
    }
    EXPECT_FALSE(handler_->Got(L"tree.nodes", MSG_BUTTON_DOWN)) << "a press on the check box is not a row press";
}

// A collapsed node with a hundred children stands above forty top-level nodes: the rows of the
// view count only the nodes that show.
TEST_F(TreeCtrl, EnsureVisibleScrollsByTheRowsThatShow) {
    CDuiTreeCtrl* tree =
        OpenTree(L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,210\" row-height=\"50\"><column/></treectrl>");
    ASSERT_NE(tree, nullptr);
    int parent = tree->InsertNode(0, L"A", L"A", TRUE);
    std::vector<int> children, top;
    for (int i = 0; i < 100; ++i) {
        children.push_back(tree->InsertNode(parent, L"", (L"A" + std::to_wstring(i)).c_str()));
    }
    for (int i = 0; i < 40; ++i) {
        top.push_back(tree->InsertNode(0, L"", (L"B" + std::to_wstring(i)).c_str()));
    }
    CDuiScrollVertical* bar = tree->GetScrollVertical();
    EXPECT_EQ(bar->GetScrollRange(), 41 * 50);
    Capture();
    ASSERT_EQ(tree->GetLastVisibleRow(), 4);

    // B30 shows in row 31 (position 131 in the sequence): (31 + 2 - 200 / 50) × 50.
    EXPECT_TRUE(tree->EnsureVisible(top[30]));
    EXPECT_EQ(bar->GetScrollPosition(), 1450);
    EXPECT_TRUE(tree->GetNodeInfo(parent)->collapsed) << "a visible node expands nothing";
    Capture();
    EXPECT_EQ(tree->GetFirstVisibleRow(), (2050 - 200) * 1450 / 2050 / 50);

    // A hidden child: its parent expands, and it shows in row 51.
    EXPECT_TRUE(tree->EnsureVisible(children[50]));
    EXPECT_FALSE(tree->GetNodeInfo(parent)->collapsed);
    EXPECT_EQ(bar->GetScrollRange(), 141 * 50);
    EXPECT_EQ(bar->GetScrollPosition(), (51 + 2 - 4) * 50);

    EXPECT_FALSE(tree->EnsureVisible(999)) << "no such node";
}

TEST_F(TreeCtrl, ParentLinksCannotFormACycle) {
    CDuiTreeCtrl* tree =
        OpenTree(L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,210\" row-height=\"30\"><column/></treectrl>");
    ASSERT_NE(tree, nullptr);
    int root = tree->InsertNode(0, L"root", L"根");
    ASSERT_EQ(root, 1);
    // Handle 2 is the one the next node gets: a node under it would be its own parent.
    EXPECT_EQ(tree->InsertNodeItem(2, TreeNode()), 0);
    EXPECT_EQ(tree->InsertNode(99, L"x", L"无"), 0);
    EXPECT_EQ(tree->GetNodeCount(), 1) << "refused nodes are not placed";
    int child = tree->InsertNode(root, L"child", L"子");
    int grandchild = tree->InsertNode(child, L"grandchild", L"孙");
    EXPECT_EQ(tree->GetNodeLevel(grandchild), 2);

    // A deleted parent leaves its children in place with a handle nobody gets again.
    EXPECT_TRUE(tree->DeleteNode(child));
    EXPECT_EQ(tree->GetNodeLevel(grandchild), 0);
    EXPECT_EQ(tree->GetParentNode(grandchild), child);
    int later = tree->InsertNode(root, L"later", L"后");
    EXPECT_GT(later, grandchild);
    EXPECT_EQ(tree->GetNodeLevel(later), 1);
    tree->ExpandNode(grandchild, TRUE);   // walks up to a missing parent and stops
    EXPECT_EQ(tree->GetVisibleRowCount(), 3);
}


// A cell a caller puts together: the cells before it are made empty, the texts, link, colour,
// flags and picture (a copy of it) are taken, the frame count is not, and the cell takes its
// column's place in the node's row.
TEST_F(TreeCtrl, ACellPutTogetherByTheCallerFillsTheCellsBeforeItAndTakesACopy) {
    CDuiTreeCtrl* tree = OpenTree(
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"30\">"
        L"<column width=\"100\"/><column width=\"100\"/><column/></treectrl>");
    ASSERT_NE(tree, nullptr);
    int first = tree->InsertNode(0, L"first", L"");
    int node = tree->InsertNode(0, L"second", L"");
    TreeSubItem info;
    info.title = L"标题";
    info.content = L"说明";
    info.link = L"打开";
    info.linkAction = L"show-window:dlg_target";
    info.textColour = 0xFF112233;
    info.titleCut = TRUE;
    info.titleFont = TRUE;
    info.collapse = TRUE;
    info.frameCount = 4;
    info.picture.index = 2;
    info.picture.image.reset(new Gdiplus::Bitmap(8, 6, PixelFormat32bppARGB));
    info.picture.width = 8;
    info.picture.height = 6;
    tree->SetSubItemInfo(node, 2, info);

    for (int column : {0, 1}) {
        TreeSubItem* empty = tree->GetSubItemInfo(node, column);
        ASSERT_NE(empty, nullptr) << column;
        EXPECT_TRUE(empty->title.IsEmpty() && empty->link.IsEmpty()) << column;
        EXPECT_FALSE(empty->titleFont || empty->collapse) << column;
        EXPECT_EQ(empty->picture.index, -1) << column;
        EXPECT_EQ(empty->rect, CRect(100 * column, 30, 100 * column + 100, 60)) << column;
    }
    TreeSubItem* cell = tree->GetSubItemInfo(node, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->title, info.title);
    EXPECT_EQ(cell->content, info.content);
    EXPECT_EQ(cell->link, info.link);
    EXPECT_EQ(cell->linkAction, info.linkAction);
    EXPECT_EQ(cell->textColour, info.textColour);
    EXPECT_TRUE(cell->titleCut && cell->titleFont && cell->collapse);
    EXPECT_FALSE(cell->contentCut);
    EXPECT_EQ(cell->frameCount, 0) << "the frame count is not taken";
    EXPECT_EQ(cell->picture.index, 2);
    ASSERT_NE(cell->picture.image, nullptr);
    EXPECT_NE(cell->picture.image.get(), info.picture.image.get()) << "the cell owns a copy";
    EXPECT_EQ(cell->picture.image->GetWidth(), 8u);
    EXPECT_EQ(cell->picture.width, 8);
    EXPECT_EQ(cell->picture.height, 6);
    EXPECT_EQ(cell->rect, CRect(200, 30, 300, 60));
    info.picture.image.reset();
    Capture();   // draws with the cell's own copy

    tree->SetSubItemInfo(node, 3, info);   // no such column
    tree->SetSubItemInfo(999, 0, info);    // no such node
    EXPECT_EQ(tree->GetSubItemInfo(node, 3), nullptr);
    EXPECT_EQ(tree->GetNodeInfo(node)->items.size(), 3u);
    EXPECT_EQ(tree->GetSubItemInfo(first, 0), nullptr) << "other nodes keep no cells";
}

// A cell set from another cell of the same node (its texts, or the whole record) survives the
// node's cells growing to a column inserted later: the setters read what they are given before
// the cells move (freed memory is poisoned, so a read from the old cells would show).
TEST_F(TreeCtrl, ACellSetFromAnotherCellOfItsNodeAfterNewColumnsKeepsWhatItWasGiven) {
    CDuiTreeCtrl* tree = OpenTree(
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"30\"><column width=\"100\"/>"
        L"<node id=\"n\"><item title=\"第一列的标题，长得放不进字符串本身\" content=\"第一列的说明，也一样长\""
        L" link=\"\"/></node></treectrl>");
    ASSERT_NE(tree, nullptr);
    const int node = 1;
    const CString title = tree->GetSubItemInfo(node, 0)->title;
    const CString content = tree->GetSubItemInfo(node, 0)->content;
    // Each setter meets cells that must grow: a column comes before each.
    ASSERT_TRUE(tree->InsertColumn(-1, L"", 40, 0));
    ASSERT_TRUE(tree->InsertColumn(-1, L"", 40, 0));
    tree->GetSubItemInfo(node, 0)->titleFont = TRUE;
    tree->SetSubItemInfo(node, 2, *tree->GetSubItemInfo(node, 0));
    ASSERT_NE(tree->GetSubItemInfo(node, 2), nullptr);
    EXPECT_EQ(tree->GetSubItemInfo(node, 2)->title, title);
    EXPECT_EQ(tree->GetSubItemInfo(node, 2)->content, content);
    EXPECT_TRUE(tree->GetSubItemInfo(node, 2)->titleFont);
    ASSERT_TRUE(tree->InsertColumn(-1, L"", 40, 0));
    ASSERT_TRUE(tree->SetSubItem(node, 3, tree->GetSubItemInfo(node, 2)->title, tree->GetSubItemInfo(node, 0)->content));
    EXPECT_EQ(tree->GetSubItemInfo(node, 3)->title, title);
    EXPECT_EQ(tree->GetSubItemInfo(node, 3)->content, content);
    ASSERT_TRUE(tree->InsertColumn(-1, L"", 40, 0));
    ASSERT_TRUE(tree->SetSubItemLink(node, 4, tree->GetSubItemInfo(node, 3)->title, tree->GetSubItemInfo(node, 0)->content));
    EXPECT_EQ(tree->GetSubItemInfo(node, 4)->link, title);
    EXPECT_EQ(tree->GetSubItemInfo(node, 4)->linkAction, content);
    EXPECT_EQ(DamagedFreedBlocks(), 0u);
}

// A collapse cell given its picture file from another cell of the same node, after a column was
// inserted, loads that file: the file name is read before the node's cells move.
TEST_F(TreeCtrl, ACollapseCellGivenAnotherCellsTitleAsItsFileAfterANewColumnLoadsIt) {
    CDuiTreeCtrl* tree = OpenTree(
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"30\"><column width=\"100\"/>"
        L"<node id=\"n\"><item title=\"image\\check6.png\"/></node></treectrl>");
    ASSERT_NE(tree, nullptr);
    const int node = 1;
    ASSERT_TRUE(tree->InsertColumn(-1, L"", 40, 0));
    ASSERT_TRUE(tree->SetSubItemCollapse(node, 1, tree->GetSubItemInfo(node, 0)->title, 0));
    const TreeSubItem* collapse = tree->GetSubItemInfo(node, 1);
    ASSERT_NE(collapse, nullptr);
    EXPECT_TRUE(collapse->collapse);
    EXPECT_NE(collapse->picture.image, nullptr) << "the file named by cell 0's title";
    EXPECT_EQ(collapse->frameCount, 6);
    EXPECT_EQ(collapse->picture.width, 96 / 6);
    EXPECT_EQ(tree->GetSubItemInfo(node, 0)->title, L"image\\check6.png");
    EXPECT_EQ(DamagedFreedBlocks(), 0u);
}

// A collapse cell (its own six-frame picture, counted by the tree when "img-count" is 0) expands
// and collapses its node on the release, without reporting a press; a link cell reports the press
// with its column and its action runs later through the task queue.
TEST_F(TreeCtrl, CollapseCellsToggleTheirNodeAndLinkCellsQueueTheirAction) {
    CDlgBase* target = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg><body/></dlg>", nullptr,
                                                  L"dlg_target", FALSE);
    ASSERT_NE(target, nullptr);
    CDuiTreeCtrl* tree = OpenTree(
        L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"30\" grid-tip=\"0\">"
        L"<column width=\"200\"/><column/>"
        L"<node id=\"p\" collapse=\"1\"><item title=\"父\"/>"
        L"<item collapse=\"1\" image=\"image\\check6.png\" img-count=\"0\"/>"
        L"<node id=\"p1\"><item title=\"子\"/></node></node>"
        L"<node id=\"q\"><item title=\"链接\"/><item link=\"打开\" linkaction=\"show-window:dlg_target\"/></node>"
        L"</treectrl>");
    ASSERT_NE(tree, nullptr);
    const int p = 1, q = 3;
    TreeSubItem* button = tree->GetSubItemInfo(p, 1);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->collapse);
    EXPECT_EQ(button->frameCount, 6);
    EXPECT_EQ(button->picture.width, 96 / 6);
    EXPECT_EQ(Rows(tree), (std::vector<int>{p, q}));

    // The button's frame stands at the cell's left, centred in the row: collapsed red, expanded grey.
    const int buttonX = 10 + 200 + 8, buttonY = RowY(0);
    Pixels collapsed = CaptureAway();
    EXPECT_TRUE(ColourNear(collapsed.At(buttonX, buttonY), Rgb(RGB(255, 0, 0))));
    Click(buttonX, buttonY);
    ASSERT_TRUE(PumpUntil([&] { return tree->GetVisibleRowCount() == 3; })) << "p expands";
    EXPECT_FALSE(tree->GetNodeInfo(p)->collapsed);
    EXPECT_TRUE(ColourNear(CaptureAway().At(buttonX, buttonY), Rgb(RGB(128, 128, 128))));
    EXPECT_FALSE(handler_->Got(L"tree.nodes", MSG_BUTTON_DOWN)) << "a press on a collapse cell is no row press";
    Click(buttonX, buttonY);
    ASSERT_TRUE(PumpUntil([&] { return tree->GetVisibleRowCount() == 2; })) << "p collapses again";

    Click(250, RowY(1));   // q's link cell, right of its text
    ASSERT_TRUE(PumpUntil([&] { return Got(MSG_BUTTON_DOWN, q, 1); }));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(target->GetSafeHwnd()) != FALSE; }))
        << "the queued action ran";
    handler_->received.clear();
    Click(100, RowY(1));   // q's first cell has no link
    ASSERT_TRUE(PumpUntil([&] { return Got(MSG_BUTTON_DOWN, q, 0); }));
}

// Pictures given as a file and a strip index keep the index: the file's own picture is drawn
// in its place, and a file that does not load leaves no picture. A collapse cell set without a
// file of its own keeps the cell's picture, drawn before the "img-collapse" button, and the
// frame count it was given; one whose own picture is cut in frames draws its index's strip frame
// before its button. The strip is the six-frame one: red, green, blue, grey, yellow, cyan;
// square2.png is red on its left.
TEST_F(TreeCtrl, PicturesKeepTheirIndexBesideAFileAndACollapseCellWithoutAFileKeepsItsPicture) {
    CDuiTreeCtrl* tree = OpenTree(
        L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"30\" img-count=\"6\""
        L" image=\"image\\check6.png\" img-collapse=\"image\\check6.png\" grid-tip=\"0\">"
        L"<column width=\"100\"/><column/></treectrl>");
    ASSERT_NE(tree, nullptr);
    const int yellow = 4;
    int p = tree->InsertNode(0, L"p", L"", TRUE);
    int q = tree->InsertNode(0, L"q", L"", FALSE, yellow, 0, L"image\\square2.png");
    int r = tree->InsertNode(0, L"r", L"", FALSE, yellow, 0, L"image\\missing.png");
    ASSERT_TRUE(tree->SetSubItem(p, 1, L"", L"", FALSE, yellow));
    ASSERT_TRUE(tree->SetSubItemCollapse(p, 1, L"", 0));
    ASSERT_TRUE(tree->SetSubItem(q, 1, L"", L"", FALSE, yellow, 0, L"image\\square2.png"));
    int s = tree->InsertNode(0, L"s", L"", FALSE);
    ASSERT_TRUE(tree->SetSubItem(s, 1, L"", L"", FALSE, yellow));
    ASSERT_TRUE(tree->SetSubItemCollapse(s, 1, L"image\\check6.png", 6));

    TreeSubItem* button = tree->GetSubItemInfo(p, 1);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->collapse);
    EXPECT_EQ(button->picture.index, yellow);
    EXPECT_EQ(button->frameCount, 0) << "no file: the count as given";
    EXPECT_EQ(tree->GetNodeInfo(q)->picture.index, yellow);
    ASSERT_NE(tree->GetNodeInfo(q)->picture.image, nullptr);
    EXPECT_EQ(tree->GetNodeInfo(q)->picture.width, 32);
    EXPECT_EQ(tree->GetSubItemInfo(q, 1)->picture.index, yellow);
    EXPECT_NE(tree->GetSubItemInfo(q, 1)->picture.image, nullptr);
    EXPECT_EQ(tree->GetNodeInfo(r)->picture.index, -1) << "a file that does not load leaves no picture";
    EXPECT_EQ(tree->GetNodeInfo(r)->picture.image, nullptr);

    // Pictures 16 high stand 8 below a 30-pixel row's top; the cell's button follows its picture
    // and 3 pixels.
    Pixels pixels = CaptureAway();
    const int cell = 10 + 100, y = 10 + 8 + 8;
    EXPECT_TRUE(ColourNear(pixels.At(cell + 8, y), Rgb(RGB(255, 255, 0)))) << "the cell's strip frame";
    EXPECT_TRUE(ColourNear(pixels.At(cell + 16 + 3 + 8, y), Rgb(RGB(255, 0, 0)))) << "the collapsed button";
    EXPECT_TRUE(ColourNear(pixels.At(10 + 8, y + 30), Rgb(RGB(255, 0, 0)))) << "q: the file's picture";
    EXPECT_TRUE(ColourNear(pixels.At(cell + 8, y + 30), Rgb(RGB(255, 0, 0)))) << "q's cell: the file's picture";
    EXPECT_FALSE(ColourNear(pixels.At(10 + 8, y + 60), Rgb(RGB(255, 255, 0)))) << "r: no strip frame";
    EXPECT_TRUE(ColourNear(pixels.At(cell + 8, y + 90), Rgb(RGB(255, 255, 0)))) << "s's cell: the strip frame";
    EXPECT_TRUE(ColourNear(pixels.At(cell + 16 + 3 + 8, y + 90), Rgb(RGB(128, 128, 128))))
        << "s's own button, expanded: frame 3 of its 6";
}

// Cell controls show while they lie between the tree's top and bottom, whatever their sides;
// hidden nodes and rows scrolled out hide theirs; a control taken out of the tree by any road
// leaves its cell, and a deleted node takes its controls along.
TEST_F(TreeCtrl, CellControlsShowBetweenTheTreesTopAndBottomAndLeaveTheirCellsByAnyRoad) {
    std::wstring body =
        L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"30\" grid-tip=\"0\">"
        L"<column width=\"200\"/><column/>"
        L"<node id=\"top\"><item title=\"上\"/><item><rect name=\"rect.wide\" pos=\"0,2,300,-2\" "
        L"color=\"255,0,0\"/></item>";
    for (int i = 0; i < 20; ++i) {
        body += L"<node><item title=\"行\"/><item><rect name=\"rect.cell\" pos=\"2,2,22,-2\" color=\"255,0,0\"/>"
                L"</item></node>";
    }
    CDuiTreeCtrl* tree = OpenTree((body + L"</node></treectrl>").c_str());
    ASSERT_NE(tree, nullptr);
    Capture();
    CControlBase* wide = tree->GetSubItemInfo(1, 1)->controls.at(0);
    EXPECT_GT(wide->GetRect().right, 310) << "it reaches past the tree's right edge";
    EXPECT_TRUE(wide->GetVisible()) << "only the top and bottom count";
    CControlBase* second = tree->GetSubItemInfo(3, 1)->controls.at(0);
    EXPECT_TRUE(second->GetVisible());
    EXPECT_EQ(second->GetRect(), CRect(10 + 200 + 2, 10 + 2 * 30 + 1 + 2, 10 + 200 + 22, 10 + 3 * 30 - 1 - 2));
    EXPECT_TRUE(ColourNear(Capture().At(second->GetRect().CenterPoint().x, second->GetRect().CenterPoint().y),
                           0xFF0000));
    CControlBase* low = tree->GetSubItemInfo(20, 1)->controls.at(0);
    EXPECT_FALSE(low->GetVisible()) << "rows out of view hide theirs";

    Wheel(100, 100, 70);   // to the end: 21 rows of 30
    ASSERT_TRUE(PumpUntil([&] { return tree->GetScrollVertical()->GetScrollPosition() == 630; }));
    Capture();
    EXPECT_TRUE(low->GetVisible());
    EXPECT_FALSE(second->GetVisible()) << "scrolled out with its row";

    tree->ToggleNode(1);
    Capture();
    EXPECT_FALSE(low->GetVisible()) << "a hidden node hides its controls";

    // Taken out through the control base, as a caller holding a plain control would.
    CControlBase* asBase = tree;
    EXPECT_TRUE(asBase->RemoveControl(wide));
    EXPECT_TRUE(tree->GetSubItemInfo(1, 1)->controls.empty());
    asBase->RemoveControlsByClass(L"rect");
    for (int handle = 2; handle <= 21; ++handle) {
        EXPECT_TRUE(tree->GetSubItemInfo(handle, 1)->controls.empty()) << handle;
    }
    tree->ToggleNode(1);
    Capture();   // nothing left to place or hide

    CControlBase* added = new CRectangle(Window(), tree);
    ASSERT_TRUE(tree->AddSubItemControl(5, 1, added));
    EXPECT_FALSE(added->GetVisible()) << "made hidden, painting shows it";
    size_t children = tree->GetControls().size();
    EXPECT_TRUE(tree->DeleteNode(5));
    EXPECT_EQ(tree->GetControls().size(), children - 1) << "deleted with its node";
    Capture();
}

// The last row in view shows its cell controls like any row that lies wholly in view: in a tree
// with fewer nodes than its view holds, and with the bar at its end; a row cut by the bottom edge
// hides its own.
TEST_F(TreeCtrl, TheLastRowInViewShowsItsCellControlsLikeAnyWholeRow) {
    std::wstring body = L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>";
    struct Tree {
        const wchar_t* name;
        const wchar_t* pos;
        int nodes;
    } trees[] = {{L"tree.long", L"10,10,230,325", 20}, {L"tree.short", L"240,10,460,325", 3}};
    for (const Tree& tree : trees) {
        body += std::wstring(L"<treectrl name=\"") + tree.name + L"\" pos=\"" + tree.pos +
                L"\" row-height=\"30\" grid-tip=\"0\"><column width=\"100\"/><column/>";
        for (int i = 0; i < tree.nodes; ++i) {
            body += L"<node><item title=\"行\"/><item><rect pos=\"2,2,22,-2\" color=\"255,0,0\"/></item></node>";
        }
        body += L"</treectrl>";
    }
    ASSERT_NE(Open(body), nullptr);
    CDuiTreeCtrl* longTree = Find<CDuiTreeCtrl>(L"tree.long");
    CDuiTreeCtrl* shortTree = Find<CDuiTreeCtrl>(L"tree.short");
    ASSERT_TRUE(longTree != nullptr && shortTree != nullptr);
    struct Case {
        const char* what;
        CDuiTreeCtrl* tree;
        bool atEnd;   // the long tree's bar at its end
        int handle;
        bool visible;
    } cases[] = {
        {"three nodes, fewer than the view holds: the last", shortTree, false, 3, true},
        {"at the start: the last whole row", longTree, false, 10, true},
        {"at the start: the row cut by the bottom edge", longTree, false, 11, false},
        {"the bar at its end: the last row, ending at the bottom", longTree, true, 20, true},
        {"the bar at its end: the row above it", longTree, true, 19, true},
    };
    Pixels pixels = Capture();
    bool atEnd = false;
    for (const Case& c : cases) {
        if (c.atEnd && !atEnd) {
            Wheel(100, 100, 70);   // past the end
            ASSERT_TRUE(PumpUntil([&] { return longTree->GetScrollVertical()->GetScrollPosition() == 600; }));
            pixels = Capture();
            ASSERT_EQ(longTree->GetLastVisibleRow(), 19);
            atEnd = true;
        }
        CControlBase* control = c.tree->GetSubItemInfo(c.handle, 1)->controls.at(0);
        EXPECT_EQ(control->GetVisible() != FALSE, c.visible) << c.what;
        if (c.visible) {
            CPoint centre = control->GetRect().CenterPoint();
            EXPECT_TRUE(ColourNear(pixels.At(centre.x, centre.y), 0xFF0000)) << c.what;
        }
    }
}

// The rows in view are the view's whole rows from the first: a node in the row cut by the bottom
// edge, or just below it, is scrolled to.
TEST_F(TreeCtrl, EnsureVisibleScrollsToANodeAtThePagesEdge) {
    CDuiTreeCtrl* tree =
        OpenTree(L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,210\" row-height=\"50\"><column/></treectrl>");
    ASSERT_NE(tree, nullptr);
    std::vector<int> nodes;
    for (int i = 0; i < 10; ++i) {
        nodes.push_back(tree->InsertNode(0, L"", (L"N" + std::to_wstring(i)).c_str()));
    }
    CDuiScrollVertical* bar = tree->GetScrollVertical();
    struct Case {
        const char* what;
        int node, start, position;
    } cases[] = {
        {"a whole row in view", 3, 0, 0},
        {"the row just below the page", 4, 0, (4 + 2 - 4) * 50},
        {"the row cut by the bottom edge", 5, 100, (5 + 2 - 4) * 50},
        {"above the first row in view", 0, 250, 0},
        {"the last row", 9, 0, (9 + 2 - 4) * 50},
    };
    for (const Case& c : cases) {
        bar->SetScrollPosition(c.start);
        Capture();
        EXPECT_TRUE(tree->EnsureVisible(nodes[size_t(c.node)])) << c.what;
        EXPECT_EQ(bar->GetScrollPosition(), c.position) << c.what;
    }
}

// A cell keeps the sides its column had when it was set: a column inserted before it does not
// move it until it is set again, and cell 0 of a node whose children all went keeps the room its
// button had. Presses report the column by those sides.
TEST_F(TreeCtrl, CellsKeepTheSidesTheyWereSetWith) {
    CDuiTreeCtrl* tree = OpenTree(
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"30\" img-toggle=\"image\\check6.png\""
        L" grid-tip=\"0\"><column width=\"100\"/><column/>"
        L"<node id=\"p\"><item title=\"甲\"/><item title=\"一\"/><node id=\"p1\"><item title=\"子\"/></node></node>"
        L"<node id=\"q\"><item title=\"乙\"/><item title=\"二\"/></node></treectrl>");
    ASSERT_NE(tree, nullptr);
    const int p = 1, p1 = 2, q = 3;
    EXPECT_EQ(tree->GetSubItemInfo(p, 0)->rect, CRect(16, 0, 100, 30)) << "room for p's button";
    ASSERT_TRUE(tree->InsertColumn(0, L"新", 50, 0));
    ASSERT_TRUE(tree->DeleteNode(p1));   // lays the rows out again
    EXPECT_EQ(tree->GetColumn(1)->rect, CRect(50, 0, 150, 30));
    EXPECT_EQ(tree->GetSubItemInfo(p, 0)->rect, CRect(16, 0, 100, 30));
    EXPECT_EQ(tree->GetSubItemInfo(q, 0)->rect, CRect(0, 30, 100, 60));
    EXPECT_EQ(tree->GetSubItemInfo(q, 1)->rect, CRect(100, 30, 300, 60));
    Capture();

    struct Case {
        const char* what;
        bool setAgain;   // q's second cell set again first
        int x, row, handle, column;
    } cases[] = {
        {"where p's button was", false, 10 + 8, 0, p, -1},
        {"p's first cell after that room", false, 10 + 30, 0, p, 0},
        {"q's first cell, under the inserted column", false, 10 + 60, 1, q, 0},
        {"q's second cell, still on its old sides", false, 10 + 200, 1, q, 1},
        {"q's second cell set again: on its new column's sides", true, 10 + 200, 1, q, -1},
    };
    for (const Case& c : cases) {
        if (c.setAgain) {
            ASSERT_TRUE(tree->SetSubItem(q, 1, L"二"));
            EXPECT_EQ(tree->GetSubItemInfo(q, 1)->rect, CRect(50, 30, 150, 60));
        }
        handler_->received.clear();
        Click(c.x, RowY(c.row));
        EXPECT_TRUE(PumpUntil([&] { return Got(MSG_BUTTON_DOWN, c.handle, c.column); })) << c.what;
    }
}

// Hover and selected rows are positions in the node sequence: they stay where they were while
// nodes come, go and hide.
TEST_F(TreeCtrl, HoverAndSelectedRowsStayPositionsWhileNodesChange) {
    CDuiTreeCtrl* tree = OpenTree(
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"30\" down-row=\"1\" grid-tip=\"0\">"
        L"<column/><node><item title=\"甲\"/><node><item title=\"甲一\"/></node></node>"
        L"<node><item title=\"乙\"/></node><node><item title=\"丙\"/></node></treectrl>");
    ASSERT_NE(tree, nullptr);
    Capture();
    Click(100, RowY(2));   // 乙, position 2
    ASSERT_TRUE(PumpUntil([&] { return tree->GetSelectedNode() == 2; }));
    MoveTo(100, RowY(3));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetHotNode() == 3; }));

    tree->ToggleNode(1);   // 甲一 hides: 乙 and 丙 move up a row, their positions stay
    EXPECT_EQ(tree->GetSelectedNode(), 2);
    EXPECT_EQ(tree->GetHotNode(), 3);
    tree->InsertNode(1, L"", L"甲二");   // goes in at position 2, before 乙
    EXPECT_EQ(tree->GetSelectedNode(), 2);
    tree->ClearNodes();
    EXPECT_EQ(tree->GetSelectedNode(), 2);
    EXPECT_EQ(tree->GetHotNode(), 3);
    EXPECT_FALSE(tree->GetScrollVertical()->GetVisible());
}

// With "down-row" the selected row is never the hover row, and a press anywhere on it reports it
// again, on its button too (whose release then collapses the node); a press on the button of
// another row reports nothing.
TEST_F(TreeCtrl, APressOnTheSelectedRowsButtonReportsTheRowAndTheReleaseCollapsesIt) {
    CDuiTreeCtrl* tree = OpenTree(
        L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"30\" img-toggle=\"image\\check6.png\""
        L" down-row=\"1\" grid-tip=\"0\"><column/>"
        L"<node><item title=\"甲\"/><node><item title=\"甲一\"/></node></node>"
        L"<node><item title=\"乙\"/><node><item title=\"乙一\"/></node></node></treectrl>");
    ASSERT_NE(tree, nullptr);
    const int first = 1, second = 3;
    Capture();
    Click(150, RowY(0));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetSelectedNode() == 0; }));
    ASSERT_TRUE(Got(MSG_BUTTON_DOWN, first, 0));

    handler_->received.clear();
    Click(ButtonX(0), RowY(2));   // the second node's button, its row hovered
    ASSERT_TRUE(PumpUntil([&] { return tree->GetNodeInfo(second)->collapsed; }));
    EXPECT_FALSE(handler_->Got(L"tree.nodes", MSG_BUTTON_DOWN)) << "a button press on the hover row";

    Click(ButtonX(0), RowY(0));   // the selected node's button
    ASSERT_TRUE(PumpUntil([&] { return tree->GetNodeInfo(first)->collapsed; }));
    EXPECT_TRUE(Got(MSG_BUTTON_DOWN, first, -1)) << "the selected row reports a press on its button";
    EXPECT_EQ(tree->GetSelectedNode(), 0);
}

// A node's text colour of 0 is no colour of its own: its text takes "crtext". The column
// rectangles stay as they were laid out when the tree's rectangle changes.
TEST_F(TreeCtrl, ANodeColourOfZeroShowsTheTextColourAndColumnsKeepTheirPlaces) {
    CDuiTreeCtrl* tree = OpenTree(
        L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"40\" crtext=\"255,0,0\""
        L" font=\"title\" grid-tip=\"0\"><column width=\"200\"/><column/></treectrl>");
    ASSERT_NE(tree, nullptr);
    int node = tree->InsertNode(0, L"", L"■■■■■■");
    tree->SetNodeColor(node, 0);
    Pixels pixels = CaptureAway();
    int red = 0;
    for (int y = 10; y < 50; ++y) {
        for (int x = 10; x < 210; ++x) {
            uint32_t c = pixels.At(x, y);
            red += (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) < 90 && (c & 0xFF) < 90 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 20) << "the title shows in the text colour";

    tree->SetRect(CRect(10, 10, 410, 310));
    EXPECT_EQ(tree->GetColumn(1)->rect, CRect(200, 0, 300, 40));
}

// A link on the hot row's hot column takes "crhover" whatever its value (a transparent one hides
// it there); anywhere else it shows in "crtext".
TEST_F(TreeCtrl, ALinkOnTheHotColumnTakesTheHoverColourWhateverItsValue) {
    CDuiTreeCtrl* tree = OpenTree(
        L"<rect pos=\"0,0,-0,-0\" color=\"0,0,255\" response=\"0\"/>"
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"40\" crtext=\"255,0,0\""
        L" font=\"title\" grid-tip=\"0\"><column width=\"200\"/><column/>"
        L"<node><item link=\"■■■■■■\"/><item title=\"二\"/></node></treectrl>");
    ASSERT_NE(tree, nullptr);
    const CRect link(10, 10, 210, 50);
    struct Case {
        const char* what;
        const wchar_t* hover;
        bool over;       // the pointer rests on the link's cell
        bool red, green;
    } cases[] = {
        {"hot, transparent crhover", L"0,0,0,0", true, false, false},
        {"hot, green crhover", L"0,255,0", true, false, true},
        {"the pointer gone from the row", L"0,0,0,0", false, true, false},
    };
    for (const Case& c : cases) {
        tree->SetAttribute(L"crhover", c.hover, FALSE);
        tree->UpdateControl(TRUE, FALSE);
        MoveTo(c.over ? 100 : 400, c.over ? 30 : 350);
        ASSERT_TRUE(PumpUntil([&] { return tree->GetHotNode() == (c.over ? 0 : -1); })) << c.what;
        EXPECT_EQ(tree->GetNodeInfo(1)->hotPart, 0) << c.what << ": the row keeps its hot column";
        Pixels pixels = Capture();
        EXPECT_EQ(StrongPixels(pixels, link, 0xFF0000) > 20, c.red) << c.what;
        EXPECT_EQ(StrongPixels(pixels, link, 0x00FF00) > 20, c.green) << c.what;
    }
}

namespace {

// The placement, relations and rows of nodes as a plain scan of the sequence finds them.
struct ScannedTree {
    struct Node {
        int handle, parent;
        bool collapsed;
    };
    std::vector<Node> nodes;
    int next = 1;

    int Index(int handle) const {
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].handle == handle) {
                return int(i);
            }
        }
        return -1;
    }
    int LastDescendant(int parent) const {
        int last = -1;
        for (size_t i = 0; i < nodes.size(); ++i) {
            last = nodes[i].parent == parent ? int(i) : last;
        }
        if (last < 0) {
            return -1;
        }
        int below = LastDescendant(nodes[size_t(last)].handle);
        return below >= 0 ? below : last;
    }
    int Insert(int parent, bool collapsed) {
        int p = Index(parent), d = LastDescendant(parent);
        int at = d >= 0 ? d + 1 : p >= 0 ? p + 1 : int(nodes.size());
        nodes.insert(nodes.begin() + at, Node{next, parent, collapsed});
        return next++;
    }
    int Sibling(int handle, int step) const {
        int i = Index(handle);
        for (int j = i + step; i >= 0 && j >= 0 && j < int(nodes.size()); j += step) {
            if (nodes[size_t(j)].parent == nodes[size_t(i)].parent) {
                return nodes[size_t(j)].handle;
            }
        }
        return 0;
    }
    int Level(int handle) const {
        int level = 0;
        for (int i = Index(nodes[size_t(Index(handle))].parent); i >= 0; i = Index(nodes[size_t(i)].parent)) {
            ++level;
        }
        return level;
    }
    std::vector<int> Rows() const {
        std::vector<int> rows;
        std::vector<int> hiding;   // handles whose children hide
        for (const Node& node : nodes) {
            bool hidden = std::find(hiding.begin(), hiding.end(), node.parent) != hiding.end();
            if (hidden || node.collapsed) {
                hiding.push_back(node.handle);
            }
            if (!hidden) {
                rows.push_back(node.handle);
            }
        }
        return rows;
    }
};

}  // namespace

// Nodes inserted under random parents (at the end and in the middle), deleted and collapsed: every
// answer of the tree is the one a scan of the sequence gives.
TEST_F(TreeCtrl, TheNodeIndexAnswersAsAScanOfTheSequenceDoes) {
    CDuiTreeCtrl* tree = OpenTree(
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"30\" img-toggle=\"image\\check6.png\">"
        L"<column/></treectrl>");
    ASSERT_NE(tree, nullptr);
    ScannedTree scan;
    uint32_t seed = 28;
    auto random = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    auto compare = [&](int round) {
        ASSERT_EQ(tree->GetNodeCount(), int(scan.nodes.size())) << round;
        for (size_t i = 0; i < scan.nodes.size(); ++i) {
            int handle = scan.nodes[i].handle;
            ASSERT_EQ(tree->GetNodeIndex(handle), int(i)) << round;
            EXPECT_EQ(tree->GetParentNode(handle), scan.nodes[i].parent) << round;
            EXPECT_EQ(tree->GetNextSiblingNode(handle), scan.Sibling(handle, 1)) << round << " " << handle;
            EXPECT_EQ(tree->GetPrevSiblingNode(handle), scan.Sibling(handle, -1)) << round << " " << handle;
            EXPECT_EQ(tree->GetNodeLevel(handle), scan.Level(handle)) << round << " " << handle;
            int children = 0, first = 0;
            for (const ScannedTree::Node& node : scan.nodes) {
                first = first == 0 && node.parent == handle ? node.handle : first;
                children += node.parent == handle ? 1 : 0;
            }
            EXPECT_EQ(tree->GetChildNodeCount(handle), children) << round;
            EXPECT_EQ(tree->GetChildNode(handle), first) << round;
        }
        EXPECT_EQ(Rows(tree), scan.Rows()) << round;
        EXPECT_EQ(tree->GetScrollVertical()->GetScrollRange(), int(scan.Rows().size()) * 30) << round;
    };
    for (int round = 0; round < 12; ++round) {
        for (int i = 0; i < 40; ++i) {
            int parent = scan.nodes.empty() || random(4) == 0 ? 0 : scan.nodes[size_t(random(int(scan.nodes.size())))].handle;
            bool collapsed = random(8) == 0;
            int handle = tree->InsertNode(parent, L"", L"节点", collapsed);
            ASSERT_EQ(handle, scan.Insert(parent, collapsed));
        }
        compare(round);
        for (int i = 0; i < 5 && !scan.nodes.empty(); ++i) {
            size_t gone = size_t(random(int(scan.nodes.size())));
            EXPECT_TRUE(tree->DeleteNode(scan.nodes[gone].handle));
            scan.nodes.erase(scan.nodes.begin() + std::ptrdiff_t(gone));
            ScannedTree::Node& flipped = scan.nodes[size_t(random(int(scan.nodes.size())))];
            bool hasChildren = tree->HasChildNode(flipped.handle);
            tree->ToggleNode(flipped.handle);
            flipped.collapsed = hasChildren ? !flipped.collapsed : flipped.collapsed;
        }
        compare(round);
    }
}

// A hundred thousand nodes, each with a toggle button's room and two cells, filled depth first,
// then more under early nodes (each in the middle of the sequence): the time a node is bounded
// (a hang guard, far above what a fill takes), and the rows come out once, before the paint.
TEST_F(TreeCtrl, AHundredThousandNodesFillInTimeInProportionToTheNodes) {
    CDuiTreeCtrl* tree = OpenTree(
        L"<treectrl name=\"tree.nodes\" pos=\"10,10,310,310\" row-height=\"30\" img-toggle=\"image\\check6.png\">"
        L"<column width=\"200\"/><column/></treectrl>");
    ASSERT_NE(tree, nullptr);
    auto start = std::chrono::steady_clock::now();
    int top = 0, middle = 0;
    for (int i = 0; i < 100000; ++i) {
        int parent = i % 100 == 0 ? 0 : i % 10 == 0 ? top : middle;
        int handle = tree->InsertNode(parent, L"", L"节点");
        tree->SetSubItem(handle, 1, L"说明");
        top = i % 100 == 0 ? handle : top;
        middle = i % 10 == 0 && i % 100 != 0 ? handle : middle;
    }
    for (int i = 0; i < 2000; ++i) {
        tree->InsertNode(1 + i * 50, L"", L"中间");
    }
    EXPECT_EQ(tree->GetVisibleRowCount(), 102000);
    // Node 99,951 has nine leaves, 99,952 to 99,960: its late child stands right after the last.
    const int late = 100001 + 1999;
    EXPECT_EQ(tree->GetParentNode(late), 99951);
    EXPECT_EQ(tree->GetPrevSiblingNode(late), 99960);
    EXPECT_EQ(tree->GetNodeIndex(late), tree->GetNodeIndex(99960) + 1);
    Capture();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 60.0) << "a fill that grows faster than the nodes would take hours here";
    EXPECT_EQ(tree->GetScrollVertical()->GetScrollRange(), 102000 * 30);
}

}  // namespace

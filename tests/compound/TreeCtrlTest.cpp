// The tree in a dialog under Wine, driven by posted window messages: nodes from the skin in
// display order, buttons that expand and collapse nodes by click (read back from the rows of the
// view and from the window's pixels), presses, double clicks and check boxes reported to a
// recording handler with node handles, EnsureVisible scrolling by the rows that show, and parent
// links that can never form a cycle.
#include "CompoundTestKit.h"

#include "Canvas.h"
#include "compound/DuiTreeCtrl.h"
#include "control/DuiScroll.h"

#include <gtest/gtest.h>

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

}  // namespace

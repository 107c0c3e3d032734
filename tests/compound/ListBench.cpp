// Timing of a list of 100,000 rows (run by hand, not by ctest): filling it, then scrolling it end
// to end by its bar with a repaint at every step, a rebuild of the visible band, and a pointer
// move over a row at the top and at the end. Printed per phase, beside the same steps on 1,000
// rows, so that a step whose cost grew with the rows above the view would show at once.
#include "CompoundTestKit.h"

#include "compound/DuiListCtrl.h"
#include "control/DuiScroll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

using namespace zt::test;

namespace {

double Milliseconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

class ListBench : public CompoundDialogTest {
protected:
    // Repaints the list now, its cache rebuilt.
    void Repaint(CDuiListCtrl* list) {
        list->UpdateControl(TRUE, FALSE);
        UpdateWindow(Window());
    }

    // Paints at steps bar positions from 0 to the end; answers the mean milliseconds of the first
    // and of the last tenth of the steps.
    void ScrollEndToEnd(CDuiListCtrl* list, int steps, double& top, double& end) {
        CDuiScrollVertical* bar = list->GetScrollVertical();
        top = end = 0;
        int tenth = steps / 10;
        for (int i = 0; i <= steps; ++i) {
            auto start = std::chrono::steady_clock::now();
            bar->SetScrollPosition(int((long long)bar->GetScrollRange() * i / steps));
            Repaint(list);
            double ms = Milliseconds(start);
            if (i < tenth) {
                top += ms / tenth;
            } else if (i > steps - tenth) {
                end += ms / tenth;
            }
        }
    }

    void Measure(int rows) {
        ASSERT_NE(Open(L"<listctrl name=\"list.rows\" pos=\"10,10,310,370\" row-height=\"30\" crsep=\"200,200,200\"/>"),
                  nullptr);
        CDuiListCtrl* list = Find<CDuiListCtrl>(L"list.rows");
        ASSERT_NE(list, nullptr);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rows; ++i) {
            list->AddRow(-1, L"", (L"第 " + std::to_wstring(i) + L" 行").c_str(), L"", L"12:00", -1, 0, L"", -1,
                         L"", L"打开", L"", L"", L"", i % 2, 0);
        }
        double fill = Milliseconds(start);
        double top = 0, end = 0;
        ScrollEndToEnd(list, 400, top, end);
        EXPECT_EQ(list->GetLastVisibleRow(), rows - 1);

        auto hover = [&](int y) {
            auto begin = std::chrono::steady_clock::now();
            for (int i = 0; i < 2000; ++i) {
                list->OnControlMouseMove(0, CPoint(100, y + (i % 2) * 30));
            }
            return Milliseconds(begin) / 2000;
        };
        double moveEnd = hover(300);
        list->GetScrollVertical()->SetScrollPosition(0);
        Repaint(list);
        double moveTop = hover(40);
        std::printf("rows %7d: fill %9.1f ms (%.2f us a row); repaint while scrolling %.3f ms at the top, "
                    "%.3f ms at the end; pointer move over a row %.4f ms at the top, %.4f ms at the end\n",
                    rows, fill, fill * 1000 / rows, top, end, moveTop, moveEnd);
    }
};

TEST_F(ListBench, ThousandRows) {
    Measure(1000);
}

TEST_F(ListBench, HundredThousandRows) {
    Measure(100000);
}

// The small list once more after the large one, for the noise of the machine.
TEST_F(ListBench, ThousandRowsAgain) {
    Measure(1000);
}

}  // namespace

// The download percentage the update dialog shows for a task's units done of its total: rounded
// up, 0 while the total is unknown, never outside 0..100 whatever the library reports.
#include <gtest/gtest.h>

#include "UpdateLibrary.h"

TEST(UpdateLibrary, DownloadPercent_RoundsUpAndStaysWithinBounds)
{
    struct Case {
        int done, total, percent;
    };
    const Case kCases[] = {
        {37, 200, 19}, {0, 200, 0},     {1, 1000, 1},   {200, 200, 100}, {199, 200, 100},
        {5, 0, 0},     {5, -10, 0},     {-5, 100, 0},   {300, 200, 100}, {2147483647, 1, 100},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.percent, CUpdateLibrary::DownloadPercent(c.done, c.total)) << c.done << " of " << c.total;
    }
}

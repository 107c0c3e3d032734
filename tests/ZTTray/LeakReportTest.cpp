// The leak-repair library's reports as the scan answers them: every report is answered 1, and
// an end report without a result record is taken without touching it.
#include <gtest/gtest.h>

#include "LeakRepair.h"

TEST(LeakReport, EveryReportIsAnsweredAndAMissingRecordIsNotRead) {
    LeakScanResult result = {{0, 0}, 3};
    struct Report {
        int type;
        void* record;
    };
    const Report kReports[] = {
        {kLeakScanFinished, nullptr},  // the library ended the scan without a result
        {kLeakScanFinished, &result},
        {1, nullptr},
        {7, &result},
    };
    CLeakRepair scan;
    for (const Report& report : kReports) {
        SCOPED_TRACE(report.type);
        EXPECT_EQ(1, scan.OnLeakEvent(report.type, report.record));
    }
    // Never started: stopping twice (as exit and the end of the main handler do) is harmless.
    scan.Stop();
    scan.Stop();
}

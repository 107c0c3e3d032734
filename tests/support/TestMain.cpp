// The main of every test program: GoogleTest with the fault watch (FaultWatch.h), so that a case
// during which this program or one it started raised a fault fails, even when the system swallowed
// the fault and the case went on to pass its checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FaultWatch.h"

namespace {

// Fails the case with every fault found while it ran and not yet reported (the kit's waiting
// helpers report those they find at once, see FaultWatch.h). A case's end comes to this listener before
// the result printer (listeners hear of an end in the reverse order of their start), so the
// failures show with the case and count in its result. Faults found at a case's start were raised
// between cases (a suite's set-up or tear-down) and fail the case that starts.
class FaultListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { Fail("before this case started"); }
    void OnTestEnd(const testing::TestInfo&) override { Fail("during this case"); }

private:
    static void Fail(const char* when)
    {
        for (const std::string& fault : zt::test::TakeFaults()) {
            ADD_FAILURE() << "a fault was raised " << when << ": " << fault;
        }
    }
};

void FailTheCase(const std::string& fault)
{
    ADD_FAILURE() << "a fault was raised during this case: " << fault;
}

}  // namespace

int main(int argc, char** argv)
{
    zt::test::WatchFaults();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FaultListener);
    zt::test::ReportFaultsOnThisThread(FailTheCase);
    int result = RUN_ALL_TESTS();
    std::vector<std::string> late = zt::test::TakeFaults();
    for (const std::string& fault : late) {
        std::printf("[  FAILED  ] a fault was raised after the last case: %s", fault.c_str());
    }
    std::fflush(stdout);
    return late.empty() ? result : 1;
}

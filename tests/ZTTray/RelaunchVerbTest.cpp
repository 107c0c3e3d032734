// The relaunch asks for elevation ("runas") from Windows Vista on (major version 6) and uses the
// default verb on XP and older; the version is the one the system reports at run time.
#include <gtest/gtest.h>

#include "core/DuiSystem.h"
#include "ZTTray.h"

TEST(RelaunchVerb, RunasAboveMajorVersionFive)
{
    const struct { int major; const wchar_t* verb; } cases[] = {
        {4, nullptr}, {5, nullptr}, {6, L"runas"}, {10, L"runas"},
    };
    for (const auto& c : cases) {
        const wchar_t* verb = CZTTrayApp::RelaunchVerb(c.major);
        if (c.verb) EXPECT_STREQ(c.verb, verb) << c.major;
        else EXPECT_EQ(nullptr, verb) << c.major;
    }
}

TEST(RelaunchVerb, TestBedSystemAsksForElevation)
{
    // The end-to-end relaunch tests therefore run the "runas" road.
    EXPECT_GT(DuiSystem::GetOSMajorVersion(), 5);
    EXPECT_STREQ(L"runas", CZTTrayApp::RelaunchVerb(DuiSystem::GetOSMajorVersion()));
}

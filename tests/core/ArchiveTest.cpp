// The archive's member extraction (size limit, corrupt data, the lower-case cache), the fall-back
// to the folder when an archive or resource is missing, and nested resource files that loop.
#include "CoreTestKit.h"

#include <gtest/gtest.h>

namespace {

using zt::test::AnyLineContains;
using zt::test::BuildStoredZip;
using zt::test::FixtureDir;
using zt::test::ReadUtf8Lines;
using zt::test::ScratchDir;
using zt::test::SystemScope;
using zt::test::ZipMember;

// The archive's resource turns the log on, written to archive.log, and sets source so a test can
// tell the archive was read rather than the folder.
const char kArchiveResource[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
    "<res type=\"cfg\" name=\"logfile\" value=\"archive.log\"/>"
    "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>"
    "<res type=\"cfg\" name=\"logFileSize\" value=\"1024\"/>"
    "<res type=\"cfg\" name=\"source\" value=\"archive\"/></root>";

// Sets only source, and no log, so a test sees which resource was read.
const char kFolderResource[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
    "<res type=\"cfg\" name=\"source\" value=\"folder\"/></root>";

// The largest member size LoadZipFile is expected to accept.
const DWORD kLimit = 4 * 1024 * 1024;

class ArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        // exact.bin sits at the limit and over.bin is one byte past it. bad.bin has the third
        // ZipMember field set and the tests expect it not to unzip. Mixed/Case.TXT tests the
        // lower-case cache.
        std::vector<ZipMember> members = {
            {"xml/resource.xml", kArchiveResource},
            {"exact.bin", std::string(kLimit, 'e')},
            {"over.bin", std::string(kLimit + 1, 'o')},
            {"bad.bin", std::string(1000, 'b'), true},
            {"empty.bin", ""},
            {"Mixed/Case.TXT", "hello"},
        };
        dir_.WriteFile(L"test.ui", BuildStoredZip(members));
    }

    // The tests read the log only after their SystemScope block has closed.
    std::vector<std::wstring> LogLines() const { return ReadUtf8Lines(dir_.Path() + L"archive.log"); }

    ScratchDir dir_;
};

TEST_F(ArchiveTest, MembersUpToFourMebibytesAreExtracted) {
    std::vector<std::wstring> lines;
    {
        SystemScope system(dir_.Path(), L"test.ui");
        ASSERT_EQ(CString(L"archive"), system->GetConfig(L"source"));
        DWORD size = 0;
        BYTE* exact = system->LoadZipFile(L"exact.bin", size);
        ASSERT_NE(nullptr, exact);
        EXPECT_EQ(kLimit, size);
        EXPECT_EQ('e', exact[kLimit - 1]);
        // A member over the limit gives null and resets size to 0.
        EXPECT_EQ(nullptr, system->LoadZipFile(L"over.bin", size));
        EXPECT_EQ(0u, size);
    }
    lines = LogLines();
    EXPECT_TRUE(AnyLineContains(lines, L"Load zip file over.bin failed, file too large"));
    EXPECT_FALSE(AnyLineContains(lines, L"Load zip file exact.bin failed"));
}

TEST_F(ArchiveTest, CorruptEmptyAndMissingMembersAreRefused) {
    {
        SystemScope system(dir_.Path(), L"test.ui");
        // size starts at 1 so that its reset to 0 on failure shows.
        DWORD size = 1;
        EXPECT_EQ(nullptr, system->LoadZipFile(L"bad.bin", size));
        EXPECT_EQ(0u, size);
        EXPECT_EQ(nullptr, system->LoadZipFile(L"empty.bin", size));
        EXPECT_EQ(nullptr, system->LoadZipFile(L"missing.bin", size));
        MemFileInfo info;
        EXPECT_FALSE(system->LookupMemFile(L"bad.bin", info));   // nothing half-filled is kept
        // The archive stays usable after a bad member.
        EXPECT_NE(nullptr, system->LoadZipFile(L"Mixed\\Case.TXT", size));
    }
    std::vector<std::wstring> lines = LogLines();
    EXPECT_TRUE(AnyLineContains(lines, L"Load zip file bad.bin failed, could not unzip file"));
    EXPECT_TRUE(AnyLineContains(lines, L"Load zip file empty.bin failed, file is empty"));
    EXPECT_TRUE(AnyLineContains(lines, L"Load zip file missing.bin failed, not found file"));
}

TEST_F(ArchiveTest, MembersAreExtractedOnceAndCachedUnderLowerCase) {
    SystemScope system(dir_.Path(), L"test.ui");
    DWORD size = 0;
    // Asked with backslashes and another case, the member is found and extracted. The second call
    // with forward slashes returns the same buffer, and lookup under lower case with forward
    // slashes finds it.
    BYTE* first = system->LoadZipFile(L"MIXED\\case.txt", size);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(5u, size);
    EXPECT_EQ(first, system->LoadZipFile(L"mixed/CASE.txt", size));
    MemFileInfo info;
    ASSERT_TRUE(system->LookupMemFile(L"mixed/case.txt", info));
    EXPECT_EQ(first, info.pBuffer);
    EXPECT_EQ(5u, info.dwSize);
}

TEST(SkinFallback, MissingArchiveOrResourceReadsTheFolder) {
    ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml", kFolderResource);
    // None of these names is a readable archive: a missing file, the two res: names and a plain
    // XML path. Each falls back to the folder's xml\resource.xml.
    for (const wchar_t* resourceFile : {L"nothere.ui", L"res:0", L"res:999", L"xml\\resource.xml"}) {
        SCOPED_TRACE(testing::Message() << resourceFile);
        SystemScope system(dir.Path(), resourceFile);
        EXPECT_FALSE(system->IsArchiveOpen());
        EXPECT_EQ(CString(L"folder"), system->GetConfig(L"source"));
    }
}

// A file that exists but is not an archive does not fall back to the folder: no table is filled,
// so source reads empty.
TEST(SkinFallback, UnreadableArchiveLeavesTheTablesEmpty) {
    ScratchDir dir;
    dir.WriteFile(L"broken.ui", "this is not a zip archive");
    SystemScope system(dir.Path(), L"broken.ui");
    EXPECT_FALSE(system->IsArchiveOpen());
    EXPECT_EQ(CString(L""), system->GetConfig(L"source"));
}

// The two fixture files include each other. Both files' settings are still loaded, and a second
// LoadResourceXml returns TRUE while the cycle is written to cycle.log.
TEST(SkinFallback, ResourceFilesThatIncludeEachOtherStopWithALogLine) {
    ScratchDir dir;
    std::wstring root = dir.Path();
    CreateDirectoryW((root + L"xml").c_str(), nullptr);
    for (const wchar_t* file : {L"xml\\resource.xml", L"xml\\a.xml"}) {
        ASSERT_TRUE(CopyFileW((FixtureDir(L"fixtures\\cycle") + file).c_str(), (root + file).c_str(), FALSE));
    }
    {
        SystemScope system(root, L"xml\\resource.xml");
        EXPECT_EQ(CString(L"1"), system->GetConfig(L"top"));
        EXPECT_EQ(CString(L"1"), system->GetConfig(L"a"));
        // Again, now that the log is on.
        EXPECT_TRUE(system->LoadResourceXml(L"xml\\resource.xml", L""));
    }
    std::vector<std::wstring> lines = ReadUtf8Lines(root + L"cycle.log");
    EXPECT_TRUE(AnyLineContains(lines, L"Load resource file xml\\resource.xml failed, the file includes itself"));
}

}  // namespace

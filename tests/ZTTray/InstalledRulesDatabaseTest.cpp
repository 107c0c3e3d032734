// The installed rules database opens with the password of the installed Settings.ini and shows
// every rule it was made with; on disk it is encrypted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "CppSQLite3Exception.h"
#include "RulesData.h"
#include "SampleRules.h"
#include "TempFolder.h"
#include "TestKit.h"

using zt::test::InstallDir;

TEST(InstalledRulesDatabase, OpensWithTheInstalledKeyAndShowsEveryRule)
{
    const std::wstring dir = InstallDir();
    EXPECT_EQ("QW.TalSem518", RulesData::ReadPassword(dir + L"\\Settings.ini"));
    RulesData rules(dir);
    for (const SampleRule& rule : kSampleRules) {
        std::string table = rule.table;
        // Any table name other than rule_desc or rule_api goes to GetRuleFun.
        std::string text = table == "rule_desc" ? rules.GetRuleDesc(rule.id)
                           : table == "rule_api" ? rules.GetRuleApi(rule.id)
                                                 : rules.GetRuleFun(rule.id);
        EXPECT_EQ(rule.info, text) << rule.table << " " << rule.id;
    }
    // An id with no row gives an empty string, not an exception.
    EXPECT_EQ("", rules.GetRuleDesc(999));
}

TEST(InstalledRulesDatabase, IsEncryptedOnDisk)
{
    const std::wstring path = InstallDir() + L"\\notifyc.bin";
    std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_GE(file.size(), 1024u);
    // A plain SQLite file begins with this 16-byte string, including its terminating NUL.
    EXPECT_NE(0, memcmp(file.data(), "SQLite format 3", 16));
    std::string text = kSampleRules[0].info;
    // The lambda compares each char as an unsigned byte, so the UTF-8 bytes of a rule text match
    // the file's bytes.
    EXPECT_EQ(file.end(), std::search(file.begin(), file.end(), text.begin(), text.end(),
                                      [](uint8_t a, char b) { return a == uint8_t(b); }));
    // With an empty password the encrypted pages cannot be read, so the first query throws.
    EXPECT_THROW(RulesData(path, "").GetRuleDesc(1), CppSQLite3Exception);
}

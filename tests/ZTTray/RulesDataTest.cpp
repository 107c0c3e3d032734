// Rule texts looked up by id in an encrypted rules database, and a whole captured event
// decoded: lookups only read, and failures come out as CppSQLite3Exception.
#include <gtest/gtest.h>

#include <climits>

#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"
#include "RulesData.h"
#include "SchemeReference.h"
#include "TempFolder.h"

namespace {

// The password the rules database is made with; the tests below pass it to RulesData, change it by
// one character or by case, or leave it out, to tell a keyed read from a failed one.
const std::string kPassword = "QW.TalSem518";

// A rules database like the installed one; "rule_fun" is left out unless asked for.
void MakeRulesDatabase(const std::wstring& path, bool withFunctionTable = true)
{
    // The database is made through the same CppSQLite3 wrapper that RulesData reads through, keyed
    // before the first statement so that every page written is encrypted.
    CppSQLite3DB db;
    db.open(Utf8(path));
    db.key(kPassword.data(), int(kPassword.size()));
    // Five rows go into rule_desc, with id 2 given twice, id 3 left NULL and a negative id; later
    // tests count on exactly five cells there and on rule_desc being the first table made.
    db.execDML("create table rule_desc(id integer, info text);"
               "create table rule_api(id integer, info text);"
               "insert into rule_desc values(1, '程序试图修改系统启动项');"
               "insert into rule_desc values(2, '第一条'); insert into rule_desc values(2, '最后一条');"
               "insert into rule_desc values(3, NULL);"
               "insert into rule_desc values(-4, '负数编号');"
               "insert into rule_api values(10, '写入注册表值');");
    // The function table is optional so that one test can see how a table missing from an
    // otherwise good database answers.
    if (withFunctionTable)
        db.execDML("create table rule_fun(id integer, info text); insert into rule_fun values(20, '自启动保护');");
}

} // namespace

TEST(RulesData, LooksUpTextsById)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"notifyc.bin");
    MakeRulesDatabase(path);
    RulesData rules(path, kPassword);
    EXPECT_EQ(u8"程序试图修改系统启动项", rules.GetRuleDesc(1));
    // With two rows for one id, the expectation shows the lookup keeps overwriting its result
    // while stepping, so the last row wins.
    EXPECT_EQ(u8"最后一条", rules.GetRuleDesc(2));  // the row returned last wins
    EXPECT_EQ("", rules.GetRuleDesc(3));              // an absent value is empty
    EXPECT_EQ(u8"负数编号", rules.GetRuleDesc(-4));
    EXPECT_EQ("", rules.GetRuleDesc(99));
    EXPECT_EQ(u8"写入注册表值", rules.GetRuleApi(10));
    EXPECT_EQ("", rules.GetRuleApi(1));
    EXPECT_EQ(u8"自启动保护", rules.GetRuleFun(20));
}

TEST(RulesData, MissingTableOrFileGivesEmptyTextsAndNothingIsWritten)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"notifyc.bin");
    MakeRulesDatabase(path, false);
    const auto before = ReadBytes(path);
    RulesData rules(path, kPassword);
    EXPECT_EQ("", rules.GetRuleFun(20));
    EXPECT_EQ(u8"程序试图修改系统启动项", rules.GetRuleDesc(1));
    // Comparing the bytes before and after shows that a lookup, even one that finds its table
    // missing, writes nothing to the file.
    EXPECT_EQ(before, ReadBytes(path));

    std::wstring missing = temp.Path(L"missing.bin");
    RulesData none(missing, kPassword);
    EXPECT_EQ("", none.GetRuleDesc(1));
    // The attributes of the missing path are still invalid afterwards, so opening for a lookup
    // never creates the file.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(missing.c_str()));
}

TEST(RulesData, WrongPasswordOrDamageIsThrownNeverShown)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"notifyc.bin");
    MakeRulesDatabase(path);
    // Three wrong keys: none at all, the right one a character short, and the right one in lower
    // case; each must throw, not return empty text.
    for (const std::string& password : {std::string(), std::string("QW.TalSem51"), std::string("qw.talsem518")}) {
        RulesData rules(path, password);
        EXPECT_THROW(rules.GetRuleDesc(1), CppSQLite3Exception) << password;
        CapturedEventText text;
        const uint8_t payload[] = {4, 0, 0, 0, 0, 1, 0, 0, 0};
        // Decoding a whole event reads the same database, so a wrong key makes it throw as the
        // single lookup does.
        EXPECT_THROW(rules.DecodeCapturedEvent(text, 1, 10, 20, 0, nullptr, sizeof(payload), payload),
                     CppSQLite3Exception);
    }
    try {
        // A temporary RulesData is enough, because the key is first used by the lookup and not by
        // the constructor.
        RulesData(path, "wrong").GetRuleApi(10);
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(SQLITE_NOTADB, e.errorCode());
        // The exception text is the result code's name, its number in brackets, and SQLite's
        // message for it.
        EXPECT_STREQ("SQLITE_NOTADB[26]: file is not a database", e.errorMessage());
    }
}

TEST(RulesData, TextThatIsNotUtf8IsDamageOnlyForItsOwnId)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"notifyc.bin");
    MakeRulesDatabase(path);
    {
        CppSQLite3DB db;
        db.open(Utf8(path));
        db.key(kPassword.data(), int(kPassword.size()));
        // Two hand-made rows: id 11 holds bytes cast to text that are not valid UTF-8, and a row
        // whose id is text, so no numeric lookup can match it.
        db.execDML("insert into rule_api values(11, cast(x'C3284142FF' as text));"
                   "insert into rule_api values('twelve', 'an id that is not a number')");
    }
    RulesData rules(path, kPassword);
    EXPECT_THROW(rules.GetRuleApi(11), CppSQLite3Exception);
    EXPECT_EQ(u8"写入注册表值", rules.GetRuleApi(10));
    // Another id is looked up by itself: the damaged rows are not read.
    EXPECT_EQ("", rules.GetRuleApi(12));
    // The extreme int values must go into the query intact and simply find nothing.
    EXPECT_EQ("", rules.GetRuleApi(INT_MIN));
    EXPECT_EQ("", rules.GetRuleApi(INT_MAX));
}

TEST(RulesData, AnEmptyDatabaseFileIsDamageAndStaysEmpty)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"notifyc.bin");
    // A file of zero bytes exists, so it counts as a database, and not as a missing one.
    WriteBytes(path, {});
    RulesData rules(path, kPassword);
    try {
        rules.GetRuleDesc(1);
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(SQLITE_NOTADB, e.errorCode());
    }
    CapturedEventText text;
    EXPECT_THROW(rules.DecodeCapturedEvent(text, 1, 10, 20, 0, nullptr, 0, nullptr), CppSQLite3Exception);
    // Even after both failures the file is still empty, so nothing was written to it.
    EXPECT_TRUE(ReadBytes(path).empty());
}

// A damaged page that leaves the table readable with a row gone (its leaf page counts one cell
// less) answers as a missing row would; the file is checked as a whole when it is opened, so the
// damage is thrown, for every lookup.
TEST(RulesData, ADamagedFileIsThrownEvenWhereItStillReads)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"notifyc.bin");
    MakeRulesDatabase(path);
    ref::Bytes file = ReadBytes(path);
    ASSERT_GE(file.size(), 100u);
    // The header stores the page size big-endian at bytes 16 and 17; since the low byte is zero
    // for every size but the special 1, shifting this way works: 0x10 0x00 gives 4096, and 0x00
    // 0x01 gives 65536.
    const uint32_t pageSize = file[16] << 8 | file[17] << 16;   // 1 means 65536
    const ref::Bytes key = ref::DatabaseKey(kPassword);
    ref::Bytes plain = ref::DecryptWholeFile(key, file, pageSize);
    // "rule_desc" was made first: its rows are on page 2, a leaf of the table's b-tree.
    uint8_t* page = &plain[pageSize];
    // 0x0D marks a leaf page of a table b-tree in the SQLite file format.
    ASSERT_EQ(0x0D, page[0]);
    // Bytes 3 and 4 of a b-tree page hold its cell count, big-endian.
    ASSERT_EQ(5, page[3] << 8 | page[4]) << "five rows";
    // Lowering the count to four drops the last cell, the row with id -4, while leaving the page
    // well-formed enough to read.
    page[4] = 4;
    WriteBytes(path, ref::EncryptWholeFile(key, plain, pageSize));

    RulesData rules(path, kPassword);
    // Asking twice shows the damage is reported on every lookup through the same object, not only
    // on the first.
    for (int i = 0; i < 2; ++i) {
        try {
            std::string text = rules.GetRuleDesc(-4);
            FAIL() << "the row of the last cell answered \"" << text << "\"";
        } catch (const CppSQLite3Exception& e) {
            EXPECT_EQ(SQLITE_CORRUPT, e.errorCode()) << e.errorMessage();
        }
    }
    // The damage is thrown even for a lookup in another table whose own pages are untouched.
    EXPECT_THROW(rules.GetRuleApi(10), CppSQLite3Exception);
    EXPECT_THROW(RulesData(path, kPassword).GetRuleDesc(1), CppSQLite3Exception);
}

// Only a file that is not there is no database; a path the system cannot look at is a database
// that cannot be read.
TEST(RulesData, OnlyAMissingFileIsNoDatabase)
{
    TempFolder temp;
    const struct {
        std::wstring path;
        bool missing;
    } kCases[] = {
        {temp.Path(L"missing.bin"), true},
        {temp.Path(L"no such folder\\notifyc.bin"), true},
        {temp.Path(L"notifyc?.bin"), false},
        {temp.Path(L"notifyc.bin\"\"1"), false},
    };
    for (const auto& c : kCases) {
        RulesData rules(c.path, kPassword);
        if (c.missing) {
            EXPECT_EQ("", rules.GetRuleDesc(1)) << Utf8(c.path);
        } else {
            EXPECT_THROW(rules.GetRuleDesc(1), CppSQLite3Exception) << Utf8(c.path);
        }
    }
}

TEST(RulesData, DecodesAWholeEvent)
{
    TempFolder temp;
    std::wstring path = temp.Path(L"notifyc.bin");
    MakeRulesDatabase(path);
    // The buffer goes past its first NUL into trailing garbage and its size covers all of it; the
    // expected process path shows decoding stops at that NUL.
    const wchar_t processPath[] = L"C:\\程序\\app.exe\0garbage";
    // Going by the expectations below, this payload holds the strings K and V and the value xy.
    const uint8_t payload[] = {1, 'K', 0, 0, 0, 'V', 0, 0, 0, 'x', 0, 'y', 0};
    CapturedEventText text;
    // A stale value set beforehand must be replaced by the decoded one, not appended to.
    text.valueText = L"stale";
    RulesData(path, kPassword).DecodeCapturedEvent(text, 1, 10, 20, sizeof(processPath), processPath,
                                                   sizeof(payload), payload);
    EXPECT_EQ(L"程序试图修改系统启动项", text.description);
    EXPECT_EQ(L"写入注册表值", text.operation);
    EXPECT_EQ(L"自启动保护", text.function);
    EXPECT_EQ(L"C:\\程序\\app.exe", text.processPath);
    EXPECT_EQ(L"K", text.firstString);
    EXPECT_EQ(L"V", text.secondString);
    EXPECT_EQ(L"xy", text.valueText);
}

TEST(RulesData, PasswordComesFromTheSettingsFile)
{
    TempFolder temp;
    MakeRulesDatabase(temp.Path(L"notifyc.bin"));
    // Without a settings file the password read is empty.
    EXPECT_EQ("", RulesData::ReadPassword(temp.Path(L"Settings.ini")));
    // A settings file holding only an unrelated section still yields no password, so the lookup
    // with an empty key fails on the encrypted file.
    WritePrivateProfileStringW(L"BOOT", L"TIME", L"0", temp.Path(L"Settings.ini").c_str());
    EXPECT_THROW(RulesData(temp.Dir()).GetRuleDesc(1), CppSQLite3Exception);
    WritePrivateProfileStringW(L"RULES", L"PASSWORD", L"QW.TalSem518", temp.Path(L"Settings.ini").c_str());
    EXPECT_EQ(kPassword, RulesData::ReadPassword(temp.Path(L"Settings.ini")));
    EXPECT_EQ(u8"程序试图修改系统启动项", RulesData(temp.Dir()).GetRuleDesc(1));
    // A folder given with a trailing backslash finds the same settings and database.
    EXPECT_EQ(u8"写入注册表值", RulesData(temp.Dir() + L"\\").GetRuleApi(10));
}

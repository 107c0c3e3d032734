// The files SQLite makes for itself beside an encrypted rules database (statement journals, sort
// files, the tables behind DISTINCT, temporary databases and their journals) never show a rule
// text: every write SQLite's file layer makes is looked at, and so are the temporary files, again
// and again while each statement runs and once more after it. Each operation works on several
// times more rule text than the page cache, so that everything goes to files.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "CodecTestKit.h"
#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"
#include "TempFolder.h"
#include "TemporaryFilesWatch.h"

using namespace codec_test;

namespace {

const std::string kPassword = "QW.TalSem518";
const std::string kMarker = u8"阻止修改注册表-RULE-TEXT";
// Rows of about 300 bytes: 3 MB, more than an ephemeral table keeps in memory (2 MB); a sort
// keeps 250 pages (250 KB), a statement journal 64 KB, the page cache 10 pages.
const int kRows = 10000;

std::string RuleText(int id)
{
    std::string text = kMarker + " " + std::to_string(id * 7919 % kRows) + " ";
    return text + std::string(300 - text.size(), 't');
}

std::string Quoted(const std::wstring& path)
{
    char* text = sqlite3_mprintf("%Q", Utf8(path).c_str());
    std::string quoted(text);
    sqlite3_free(text);
    return quoted;
}

// Steps through every row of a query.
int RowsOf(CppSQLite3DB& db, const std::string& sql)
{
    CppSQLite3Query query = db.execQuery(sql);
    int rows = 0;
    for (; !query.eof(); query.nextRow())
        ++rows;
    return rows;
}

struct Files {
    std::wstring database, other, attached;
};

// An operation on the keyed connection to the rules database (cache of 10 pages), and how many
// virtual machine steps lie between looks at the temporary files while it runs.
struct Operation {
    const char* name;
    std::function<void(CppSQLite3DB& db, const Files& files)> run;
    int looksEvery = 20000;
};

const Operation kOperations[] = {
    {"a sort", [](CppSQLite3DB& db, const Files&) { EXPECT_EQ(kRows, RowsOf(db, "select info from rules order by info desc")); }},
    {"a distinct", [](CppSQLite3DB& db, const Files&) {
         EXPECT_EQ(kRows, db.execScalar("select count(*) from (select distinct info from rules)"));
     }},
    {"a grouping", [](CppSQLite3DB& db, const Files&) {
         EXPECT_EQ(kRows, RowsOf(db, "select info, count(*) from rules group by info"));
     }},
    {"an index build", [](CppSQLite3DB& db, const Files&) {
         db.execDML("create index rules_info on rules(info)");
         db.execDML("drop index rules_info");
     }},
    {"an insert of sorted rows", [](CppSQLite3DB& db, const Files&) {
         db.execDML("begin");
         db.execDML("insert into rules select id + 1000000, info from rules where id < 2500 order by info");
         db.execDML("rollback");
     }},
    {"a temporary table", [](CppSQLite3DB& db, const Files&) {
         db.execDML("create temp table copied as select * from rules");
         db.execDML("begin");
         db.execDML("update copied set info = info || 'x'");
         db.execDML("commit");
         EXPECT_EQ(kRows, RowsOf(db, "select info from copied order by info"));
         db.execDML("drop table copied");
     }},
    // The images of pages changed before a savepoint and again after it go to its statement
    // journal: here after a second connection of this thread began writing a plain file.
    {"a statement journal beside a second writer", [](CppSQLite3DB& db, const Files& files) {
         CppSQLite3DB other;
         other.open(Utf8(files.other));
         other.execDML("create table if not exists notes(x)");
         db.execDML("begin");
         db.execDML("update rules set info = 'first ' || info where id < 1500");
         other.execDML("begin");
         other.execDML("insert into notes values('plain')");
         db.execDML("savepoint inner");
         db.execDML("update rules set info = 'changed ' || info where id < 1500");
         db.execDML("rollback to inner");
         db.execDML("release inner");
         db.execDML("rollback");
         other.execDML("rollback");
     },
     2000},
    // The same after an attached database of another page size began writing.
    {"a statement journal beside an attached database", [](CppSQLite3DB& db, const Files& files) {
         db.execDML("attach " + Quoted(files.attached) + " as aux");
         db.execDML("pragma aux.page_size=4096");
         db.execDML("create table if not exists aux.notes(x)");
         db.execDML("begin");
         db.execDML("update rules set info = 'first ' || info where id < 1500");
         db.execDML("insert into aux.notes values('attached')");
         db.execDML("savepoint inner");
         db.execDML("update rules set info = 'changed ' || info where id < 1500");
         db.execDML("rollback to inner");
         db.execDML("release inner");
         db.execDML("rollback");
         db.execDML("detach aux");
     },
     2000},
};

} // namespace

TEST(TransientFiles, NoRuleTextReachesAnyFileSQLiteMakesForItself)
{
    TempFolder temp, temporaries;
    const Files files{temp.Path(L"notifyc.bin"), temp.Path(L"other.db"), temp.Path(L"attached.bin")};
    MakeRulesDatabase(files.database, kPassword, 1024, kRows, RuleText);
    TemporaryFolderForSqlite folder(temporaries.Dir());
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        TemporaryFilesSeen seen{temporaries.Dir(), kMarker};
        WrittenBytesScan writes(kMarker);
        ASSERT_TRUE(writes.Hooked());
        try {
            CppSQLite3DB db;
            db.open(Utf8(files.database));
            Key(db, kPassword);
            db.execDML("pragma cache_size=10");
            sqlite3_progress_handler(db.handle(), operation.looksEvery, &TemporaryFilesSeen::Look, &seen);
            operation.run(db, files);
            sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
        } catch (const CppSQLite3Exception& e) {
            ADD_FAILURE() << e.errorMessage();
        }
        EXPECT_GT(seen.looks, 0u) << "nothing went to a temporary file";
        EXPECT_EQ(0u, seen.clearText) << "temporary files showing a rule text, of " << seen.looks << " seen";
        EXPECT_EQ(0u, writes.ClearText()) << "writes with a rule text, of " << writes.Writes();
        for (const ref::Bytes& file : FilesIn(temporaries.Dir()))
            EXPECT_FALSE(Contains(file, kMarker)) << "a file left behind";
    }
}

// Small helpers the page codec's tests share: a search for a text in a file's bytes, the code of
// the database kit's exception that an action throws, a database of rule rows and its content, the
// failure of a first statement on a file, and counts from the environment.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"
#include "SchemeReference.h"
#include "TempFolder.h"

namespace codec_test {

// Whether the bytes hold the text anywhere. The text is compared as bytes: a char of a UTF-8 text
// above 0x7F is negative and would never equal a byte.
inline bool Contains(const ref::Bytes& haystack, const std::string& needle)
{
    ref::Bytes bytes(needle.begin(), needle.end());
    return std::search(haystack.begin(), haystack.end(), bytes.begin(), bytes.end()) != haystack.end();
}

// Runs `action` and gives the code of the CppSQLite3Exception it throws (0 for none).
template <typename Action>
int ThrownCode(Action action)
{
    try {
        action();
    } catch (const CppSQLite3Exception& e) {
        return e.errorCode() & 0xFF;
    }
    return 0;
}

// Keys the connection with the password; an empty one leaves it plain.
inline void Key(CppSQLite3DB& db, const std::string& password)
{
    if (!password.empty())
        db.key(password.data(), int(password.size()));
}

// A table "rules" of `rows` rows (id, ruleText(id)) at that page size, encrypted with the password
// (plain without one), written in one transaction.
inline void MakeRulesDatabase(const std::wstring& path, const std::string& password, int pageSize, int rows,
                              const std::function<std::string(int)>& ruleText)
{
    CppSQLite3DB db;
    db.open(Utf8(path));
    Key(db, password);
    db.execDML("pragma page_size=" + std::to_string(pageSize));
    db.execDML("create table rules(id integer primary key, info text)");
    db.execDML("begin");
    CppSQLite3Statement insert = db.compileStatement("insert into rules values(?, ?)");
    for (int id = 0; id < rows; ++id) {
        insert.bind(1, id);
        insert.bind(2, ruleText(id));
        insert.execDML();
    }
    db.execDML("commit");
}

// Every row of the table "rules" (id, info), in order of id, as one text; what failed instead.
inline std::string RulesContent(sqlite3* db)
{
    std::string all;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "select id, info from rules order by id", -1, &query, nullptr) != SQLITE_OK)
        return "(no query: " + std::string(sqlite3_errmsg(db)) + ")";
    int rc;
    while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
        all += reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
        all += "=";
        const unsigned char* info = sqlite3_column_text(query, 1);
        all += info ? reinterpret_cast<const char*>(info) : "";
        all += "\n";
    }
    if (rc != SQLITE_DONE)
        all += "(stopped: " + std::string(sqlite3_errmsg(db)) + ")";
    sqlite3_finalize(query);
    return all;
}

// A count from the environment (scripts/robust sets the full ones), else `fallback`.
inline int EnvNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// The code of the failure of a first statement on the rules of the file (0 when it succeeds).
inline int FailureOf(const std::wstring& path, const std::string& password,
                     int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
{
    return ThrownCode([&] {
        CppSQLite3DB db;
        db.open(Utf8(path), flags);
        Key(db, password);
        db.execScalar("select count(*) from rules");
    });
}

} // namespace codec_test

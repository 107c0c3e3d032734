// A connection to one SQLite database file, the entry point of the database kit: open (with the
// page codec's key when there is one), run statements and queries, close. Every failure is
// thrown as CppSQLite3Exception. Closes itself when it goes.
#pragma once

#include <sqlite3.h>

#include <string>

#include "CppSQLite3Query.h"
#include "CppSQLite3Statement.h"
#include "CppSQLite3Table.h"

class CppSQLite3DB {
public:
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    CppSQLite3DB() = default;
    ~CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;

    // Opens the file at a UTF-8 path (by default creating it when missing) and sets the default
    // busy time-out.
    void open(const std::string& utf8Path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Sets and changes the page codec's key (password bytes and length); see PageCodec.h.
    void key(const void* password, int length);
    void rekey(const void* password, int length);

    bool tableExists(const std::string& table);
    // Runs statements without results; gives the number of rows changed by the last.
    int execDML(const std::string& sql);
    CppSQLite3Query execQuery(const std::string& sql);
    // The first column of the first row as an integer (0 for none).
    int execScalar(const std::string& sql);
    CppSQLite3Table getTable(const std::string& sql);
    CppSQLite3Statement compileStatement(const std::string& sql);
    void setBusyTimeout(int milliseconds);

    sqlite3* handle() const { return db_; }

private:
    void CheckOpen() const;
    sqlite3_stmt* Compile(const std::string& sql);

    sqlite3* db_ = nullptr;
};

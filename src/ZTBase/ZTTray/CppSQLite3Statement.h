// A compiled statement with parameters bound by position (from 1), run as often as needed.
// Owns its statement.
#pragma once

#include <sqlite3.h>

#include <string>

#include "CppSQLite3Query.h"

class CppSQLite3Statement {
public:
    CppSQLite3Statement(sqlite3* db, sqlite3_stmt* statement);
    ~CppSQLite3Statement();
    CppSQLite3Statement(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement& operator=(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement(const CppSQLite3Statement&) = delete;
    CppSQLite3Statement& operator=(const CppSQLite3Statement&) = delete;

    void bind(int parameter, const std::string& utf8Text);
    void bind(int parameter, int value);
    void bind(int parameter, const void* blob, int length);
    void bindNull(int parameter);
    // Runs the statement to its end; gives the number of rows changed. Resets it afterwards.
    int execDML();
    // Runs it as a query, which must end before this statement does; the statement is reset
    // (bindings kept) when the query ends.
    CppSQLite3Query execQuery();
    void reset();
    void finalize();

private:
    void Check(int rc) const;
    sqlite3_stmt* Statement() const;

    sqlite3* db_ = nullptr;  // not owned
    sqlite3_stmt* statement_ = nullptr;
};

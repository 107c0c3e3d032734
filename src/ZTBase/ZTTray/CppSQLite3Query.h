// The rows of a running query, read one at a time: the query stands on its first row (or at
// its end) once made; nextRow steps on. Finalises its statement when it owns it, else resets it.
#pragma once

#include <sqlite3.h>

#include <string>

class CppSQLite3Query {
public:
    // Steps the statement to its first row; `owned`: the query finalises it when done.
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool owned = true);
    ~CppSQLite3Query();
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;

    bool eof() const { return eof_; }
    void nextRow();
    int numFields() const;
    std::string fieldName(int column) const;
    bool fieldIsNull(int column) const;
    // Column values of the current row as UTF-8 text; `nullValue` for an absent value.
    std::string getStringField(int column, const char* nullValue = "") const;
    int getIntField(int column, int nullValue = 0) const;
    void finalize();

private:
    void Step();
    void CheckColumn(int column) const;
    void Release();

    sqlite3* db_ = nullptr;  // not owned
    sqlite3_stmt* statement_ = nullptr;
    bool owned_ = true;
    bool eof_ = true;
};

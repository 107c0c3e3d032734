// A running query of the database kit.
#include "CppSQLite3Query.h"

#include <utility>

#include "CppSQLite3Exception.h"

// Stepping in the constructor means a query is always made standing on its first row or at its
// end. A failing first step throws from here after Release has finalised or reset the statement.
CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool owned)
    : db_(db), statement_(statement), owned_(owned) {
    Step();
}

CppSQLite3Query::~CppSQLite3Query() {
    Release();
}

// The source is left with a null statement and eof set. Finalising or resetting nothing is then a
// no-op when it is released.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : db_(other.db_),
      statement_(std::exchange(other.statement_, nullptr)),
      owned_(other.owned_),
      eof_(std::exchange(other.eof_, true)) {}

// The current statement is given up before the other's is taken.
CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept {
    if (this != &other) {
        Release();
        db_ = other.db_;
        statement_ = std::exchange(other.statement_, nullptr);
        owned_ = other.owned_;
        eof_ = std::exchange(other.eof_, true);
    }
    return *this;
}

// An owned statement is finalised. A borrowed one is only reset, so the CppSQLite3Statement that
// owns it can run it again with its bindings kept.
void CppSQLite3Query::Release() {
    if (owned_)
        sqlite3_finalize(statement_);
    else if (statement_)
        sqlite3_reset(statement_);
    statement_ = nullptr;
}

void CppSQLite3Query::Step() {
    if (!statement_) throw CppSQLite3Exception(SQLITE_MISUSE, "null statement");
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        eof_ = false;
        return;
    }
    // Any code other than a row ends the rows. SQLITE_DONE is a normal end; anything else is an
    // error.
    eof_ = true;
    if (rc != SQLITE_DONE) {
        // The message is copied before Release, which finalises or resets the statement. After the
        // throw statement_ is null, so a later nextRow throws "null statement".
        std::string message = sqlite3_errmsg(db_);
        Release();
        throw CppSQLite3Exception(rc, message);
    }
}

void CppSQLite3Query::nextRow() {
    Step();
}

int CppSQLite3Query::numFields() const {
    return statement_ ? sqlite3_column_count(statement_) : 0;
}

// No current row gives SQLITE_MISUSE, and an index outside 0..numFields()-1 gives SQLITE_RANGE.
void CppSQLite3Query::CheckColumn(int column) const {
    if (!statement_ || eof_) throw CppSQLite3Exception(SQLITE_MISUSE, "no current row");
    if (column < 0 || column >= numFields())
        throw CppSQLite3Exception(SQLITE_RANGE, "invalid field index requested");
}

// Names come from the compiled statement, so unlike values they can be read at the end of the rows
// too.
std::string CppSQLite3Query::fieldName(int column) const {
    if (!statement_ || column < 0 || column >= numFields())
        throw CppSQLite3Exception(SQLITE_RANGE, "invalid field index requested");
    const char* name = sqlite3_column_name(statement_, column);
    return name ? name : "";
}

bool CppSQLite3Query::fieldIsNull(int column) const {
    CheckColumn(column);
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string CppSQLite3Query::getStringField(int column, const char* nullValue) const {
    if (fieldIsNull(column)) return nullValue ? nullValue : "";
    // The text is fetched before its byte count, as SQLite requires for the count to match the
    // UTF-8 form. Building the string from that length keeps embedded NUL bytes.
    const unsigned char* text = sqlite3_column_text(statement_, column);
    int length = sqlite3_column_bytes(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(length)) : std::string();
}

int CppSQLite3Query::getIntField(int column, int nullValue) const {
    if (fieldIsNull(column)) return nullValue;
    // Text or real values are converted by SQLite's own rules.
    return sqlite3_column_int(statement_, column);
}

// Setting eof makes every later field read throw SQLITE_MISUSE.
void CppSQLite3Query::finalize() {
    Release();
    eof_ = true;
}

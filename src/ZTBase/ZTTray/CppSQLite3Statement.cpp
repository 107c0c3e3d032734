// A compiled statement of the database kit.
#include "CppSQLite3Statement.h"

#include <utility>

#include "CppSQLite3Exception.h"

// Takes ownership of a statement from CppSQLite3DB::Compile; db_ is kept only for error messages
// and change counts.
CppSQLite3Statement::CppSQLite3Statement(sqlite3* db, sqlite3_stmt* statement)
    : db_(db), statement_(statement) {}

CppSQLite3Statement::~CppSQLite3Statement() {
    sqlite3_finalize(statement_);
}

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)) {}

CppSQLite3Statement& CppSQLite3Statement::operator=(CppSQLite3Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        db_ = other.db_;
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

// Throws SQLITE_MISUSE once the statement was finalised or moved away.
sqlite3_stmt* CppSQLite3Statement::Statement() const {
    if (!statement_) throw CppSQLite3Exception(SQLITE_MISUSE, "null statement");
    return statement_;
}

void CppSQLite3Statement::Check(int rc) const {
    if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, sqlite3_errmsg(db_));
}

void CppSQLite3Statement::bind(int parameter, const std::string& utf8Text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go before the
    // statement runs. The explicit size keeps embedded NULs.
    Check(sqlite3_bind_text(Statement(), parameter, utf8Text.data(), int(utf8Text.size()), SQLITE_TRANSIENT));
}

void CppSQLite3Statement::bind(int parameter, int value) {
    Check(sqlite3_bind_int(Statement(), parameter, value));
}

void CppSQLite3Statement::bind(int parameter, const void* blob, int length) {
    Check(sqlite3_bind_blob(Statement(), parameter, blob, length, SQLITE_TRANSIENT));
}

void CppSQLite3Statement::bindNull(int parameter) {
    Check(sqlite3_bind_null(Statement(), parameter));
}

// A statement that yields rows stops after its first row, and that is not an error. The change
// count is read before the reset, and the reset leaves bindings in place for the next run.
int CppSQLite3Statement::execDML() {
    int rc = sqlite3_step(Statement());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(statement_);
        throw CppSQLite3Exception(rc, message);
    }
    int changed = sqlite3_changes(db_);
    reset();
    return changed;
}

CppSQLite3Query CppSQLite3Statement::execQuery() {
    // The query borrows the statement and resets it when it ends, so this object must outlive the
    // query.
    return CppSQLite3Query(db_, Statement(), false);
}

void CppSQLite3Statement::reset() {
    // A failing reset repeats the error of the step that was already reported.
    if (statement_) sqlite3_reset(statement_);
}

// Clearing the pointer makes the destructor's finalise a no-op, and later binds throw
// SQLITE_MISUSE.
void CppSQLite3Statement::finalize() {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
}

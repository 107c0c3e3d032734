// A connection of the database kit.
#include "CppSQLite3DB.h"

#include "CodecVfs.h"
#include "CppSQLite3Exception.h"
#include "PageCodec.h"

// The destructor uses sqlite3_close_v2, which does not fail while statements are still open. It
// leaves the handle to close once they are finalised, so nothing is thrown from here.
CppSQLite3DB::~CppSQLite3DB() {
    if (db_) sqlite3_close_v2(db_);
}

// Any open connection is closed first, and that close can throw. The codec layer is registered
// before the open, so the file is opened through it as the default VFS. db_ is set only after
// success, so a failed open leaves the object closed.
void CppSQLite3DB::open(const std::string& utf8Path, int flags) {
    close();
    int rc = CodecVfs::Register();
    if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, "the page codec could not be registered");
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(utf8Path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still hand back a handle, and its message is read before that handle
        // is closed. When no handle came back, the text comes from the result code alone.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw CppSQLite3Exception(rc, message);
    }
    db_ = db;
    // This must follow the assignment to db_, because setBusyTimeout throws through CheckOpen
    // while db_ is null.
    setBusyTimeout(kDefaultBusyTimeoutMs);
}

void CppSQLite3DB::close() {
    if (!db_) return;
    // sqlite3_close fails while queries or statements of this connection still exist. In that case
    // the connection is handed to close_v2 and db_ is cleared anyway, so the object counts as
    // closed even though this throws.
    int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db_);
        sqlite3_close_v2(db_);  // finishes once the statements still open are finalised
        db_ = nullptr;
        throw CppSQLite3Exception(rc, "unable to close database: " + message);
    }
    db_ = nullptr;
}

void CppSQLite3DB::CheckOpen() const {
    if (!db_) throw CppSQLite3Exception(SQLITE_MISUSE, "database not open");
}

void CppSQLite3DB::key(const void* password, int length) {
    CheckOpen();
    int rc = sqlite3_key(db_, password, length);
    if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, "unable to set the database key");
}

void CppSQLite3DB::rekey(const void* password, int length) {
    CheckOpen();
    int rc = sqlite3_rekey(db_, password, length);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc,
                                  "unable to change the database key: " + std::string(sqlite3_errmsg(db_)));
}

// The table name is bound, not spliced, so quotes in it need no escaping. The query is declared
// after the statement, so it is destroyed first and resets the borrowed statement before the
// statement finalises it.
bool CppSQLite3DB::tableExists(const std::string& table) {
    CppSQLite3Statement statement =
        compileStatement("select count(*) from sqlite_master where type='table' and name=?");
    statement.bind(1, table);
    CppSQLite3Query query = statement.execQuery();
    return !query.eof() && query.getIntField(0) > 0;
}

int CppSQLite3DB::execDML(const std::string& sql) {
    CheckOpen();
    char* error = nullptr;
    // sqlite3_exec runs every statement in the text. The error text it allocates is freed with
    // sqlite3_free after being copied.
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw CppSQLite3Exception(rc, message);
    }
    return sqlite3_changes(db_);
}

sqlite3_stmt* CppSQLite3DB::Compile(const std::string& sql) {
    CheckOpen();
    sqlite3_stmt* statement = nullptr;
    // A length of -1 reads up to the terminating NUL. Only the first statement is compiled. Text
    // holding only spaces or comments succeeds with a null statement, which is why the null check
    // follows.
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, sqlite3_errmsg(db_));
    if (!statement) throw CppSQLite3Exception(SQLITE_MISUSE, "empty statement");
    return statement;
}

CppSQLite3Query CppSQLite3DB::execQuery(const std::string& sql) {
    // The query owns the new statement and steps it at once, so an error in the first step is
    // thrown from here.
    return CppSQLite3Query(db_, Compile(sql));
}

int CppSQLite3DB::execScalar(const std::string& sql) {
    CppSQLite3Query query = execQuery(sql);
    // With "select count(*) from t" on 3 rows this gives 3. No row gives 0, and a NULL value gives
    // 0 through getIntField's default.
    return query.eof() ? 0 : query.getIntField(0);
}

CppSQLite3Table CppSQLite3DB::getTable(const std::string& sql) {
    return CppSQLite3Table(execQuery(sql));
}

CppSQLite3Statement CppSQLite3DB::compileStatement(const std::string& sql) {
    return CppSQLite3Statement(db_, Compile(sql));
}

void CppSQLite3DB::setBusyTimeout(int milliseconds) {
    CheckOpen();
    sqlite3_busy_timeout(db_, milliseconds);
}

// The database kit's exception.
#include "CppSQLite3Exception.h"

#include <sqlite3.h>

namespace {

// Maps each primary SQLite result code to its name, searched in order.
struct CodeName {
    int code;
    const char* name;
};

const CodeName kCodeNames[] = {
    {SQLITE_OK, "SQLITE_OK"},
    {SQLITE_ERROR, "SQLITE_ERROR"},
    {SQLITE_INTERNAL, "SQLITE_INTERNAL"},
    {SQLITE_PERM, "SQLITE_PERM"},
    {SQLITE_ABORT, "SQLITE_ABORT"},
    {SQLITE_BUSY, "SQLITE_BUSY"},
    {SQLITE_LOCKED, "SQLITE_LOCKED"},
    {SQLITE_NOMEM, "SQLITE_NOMEM"},
    {SQLITE_READONLY, "SQLITE_READONLY"},
    {SQLITE_INTERRUPT, "SQLITE_INTERRUPT"},
    {SQLITE_IOERR, "SQLITE_IOERR"},
    {SQLITE_CORRUPT, "SQLITE_CORRUPT"},
    {SQLITE_NOTFOUND, "SQLITE_NOTFOUND"},
    {SQLITE_FULL, "SQLITE_FULL"},
    {SQLITE_CANTOPEN, "SQLITE_CANTOPEN"},
    {SQLITE_PROTOCOL, "SQLITE_PROTOCOL"},
    {SQLITE_EMPTY, "SQLITE_EMPTY"},
    {SQLITE_SCHEMA, "SQLITE_SCHEMA"},
    {SQLITE_TOOBIG, "SQLITE_TOOBIG"},
    {SQLITE_CONSTRAINT, "SQLITE_CONSTRAINT"},
    {SQLITE_MISMATCH, "SQLITE_MISMATCH"},
    {SQLITE_MISUSE, "SQLITE_MISUSE"},
    {SQLITE_NOLFS, "SQLITE_NOLFS"},
    {SQLITE_AUTH, "SQLITE_AUTH"},
    {SQLITE_FORMAT, "SQLITE_FORMAT"},
    {SQLITE_RANGE, "SQLITE_RANGE"},
    {SQLITE_NOTADB, "SQLITE_NOTADB"},
    {SQLITE_NOTICE, "SQLITE_NOTICE"},
    {SQLITE_WARNING, "SQLITE_WARNING"},
    {SQLITE_ROW, "SQLITE_ROW"},
    {SQLITE_DONE, "SQLITE_DONE"},
};

}  // namespace

// For SQLITE_IOERR_READ (266) the text is "SQLITE_IOERR[266]: " followed by the message. The full
// extended code stays in code_ and in the brackets.
CppSQLite3Exception::CppSQLite3Exception(int code, const std::string& message)
    : code_(code),
      message_(std::string(errorCodeAsString(code)) + "[" + std::to_string(code) + "]: " + message) {}

// Only the low 8 bits are compared, so an extended code finds its primary name: 266 & 0xFF = 10,
// which gives SQLITE_IOERR. A code outside the table gives UNKNOWN_ERROR.
const char* CppSQLite3Exception::errorCodeAsString(int code) {
    for (const CodeName& entry : kCodeNames) {
        if (entry.code == (code & 0xFF)) return entry.name;
    }
    return "UNKNOWN_ERROR";
}

// The one exception of the database kit: every failure of CppSQLite3DB and its query, table and
// statement classes is thrown as this, with SQLite's code and a message
// "<error name>[<code>]: <SQLite's message>".
#pragma once

#include <exception>
#include <string>

class CppSQLite3Exception : public std::exception {
public:
    CppSQLite3Exception(int code, const std::string& message);

    int errorCode() const { return code_; }
    const char* errorMessage() const { return message_.c_str(); }
    // The name of an SQLite result code ("SQLITE_NOTADB"), by its primary code.
    static const char* errorCodeAsString(int code);

    // std::exception:
    const char* what() const noexcept override { return message_.c_str(); }

private:
    int code_;
    std::string message_;
};

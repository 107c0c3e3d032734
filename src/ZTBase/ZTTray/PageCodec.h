// The page codec's public entry points under SQLite's names, exported from the program file
// with SQLite's own C interface. Keys are set before a connection's first statement.
#pragma once

#include <sqlite3.h>

extern "C" {

// Keys the "main" database: its pages are encrypted and decrypted with the key derived from the
// password's `length` bytes. A null password or a length below 1 leaves it plain. A wrong
// password is not detected here; the first statement then fails with SQLITE_NOTADB.
SQLITE_API int sqlite3_key(sqlite3* db, const void* password, int length);
// The same on a database of the connection by name (null: "main"); SQLITE_ERROR when the
// connection has no database of that name. A null password with a length from 1 on gives an
// attached database the main database's key.
SQLITE_API int sqlite3_key_v2(sqlite3* db, const char* schema, const void* password, int length);
// Rewrites every page of "main" with a new key (plain with a null or empty one). On failure the
// old key stays in force and SQLite's code is returned.
SQLITE_API int sqlite3_rekey(sqlite3* db, const void* password, int length);
SQLITE_API int sqlite3_rekey_v2(sqlite3* db, const char* schema, const void* password, int length);
// Accepted for compatibility; does nothing. PRAGMA activate_extensions='see-...' ends here.
SQLITE_API void sqlite3_activate_see(const char* passPhrase);
}

// What SQLite's ATTACH without a key is given for database `index` of a connection: no key bytes
// (null) and the length 1 when the main database is encrypted, else the length 0.
void QueryCodecKey(sqlite3* db, int index, void** key, int* length);
// Keys database `index` of a connection, whose file is `file`: with key bytes, by them; with a
// null key and a length from 1 on, an attached database (index not 0) takes the main database's
// key when that one is encrypted. A length below 1 leaves the database plain. SQLITE_ERROR for a
// file that does not go through the codec's layer, else SQLITE_OK.
int AttachPageCodec(int index, sqlite3* db, sqlite3_file* file, const void* key, int length);

// The page codec's public entry points over the codec VFS layer.
#include "PageCodec.h"

#include <cstring>

#include "CodecVfs.h"

namespace {

// Holds a connection's mutex for a scope.
class ConnectionLock {
public:
    // The mutex is entered here and left in the destructor, so the whole scope of the lock runs
    // under the connection's mutex.
    explicit ConnectionLock(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
    ~ConnectionLock() { sqlite3_mutex_leave(mutex_); }
    // Copying is deleted so that each enter is matched by exactly one leave.
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* mutex_;
};

bool InMemory(sqlite3_file* file) {
    // A null file, or one with no methods, counts as in memory and is never keyed.
    return !file || !file->pMethods;
}

// The index of a connection's database by its exact name; 0 (main) for null or a name it lacks.
int FindDatabaseIndex(sqlite3* db, const char* schema) {
    if (!schema) return 0;
    // sqlite3_db_name gives null past the last database, which ends the loop; with main, temp and
    // one attached database, that one has index 2.
    for (int i = 0; const char* name = sqlite3_db_name(db, i); ++i) {
        if (strcmp(name, schema) == 0) return i;
    }
    return 0;
}

sqlite3_file* MainFile(sqlite3* db) {
    sqlite3_file* file = nullptr;
    return CodecVfs::FindFile(db, "main", &file) == SQLITE_OK ? file : nullptr;
}

}  // namespace

extern "C" {

SQLITE_API int sqlite3_key(sqlite3* db, const void* password, int length) {
    return sqlite3_key_v2(db, "main", password, length);
}

SQLITE_API int sqlite3_key_v2(sqlite3* db, const char* schema, const void* password, int length) {
    sqlite3_file* file = nullptr;
    int rc = CodecVfs::FindFile(db, schema, &file);
    if (rc != SQLITE_OK) return rc;
    // The name has already been found by FindFile, so the index lookup can only fall back to 0 for
    // a null name.
    return AttachPageCodec(FindDatabaseIndex(db, schema), db, file, password, length);
}

SQLITE_API int sqlite3_rekey(sqlite3* db, const void* password, int length) {
    return sqlite3_rekey_v2(db, "main", password, length);
}

SQLITE_API int sqlite3_rekey_v2(sqlite3* db, const char* schema, const void* password, int length) {
    sqlite3_file* file = nullptr;
    int rc = CodecVfs::FindFile(db, schema, &file);
    if (rc != SQLITE_OK) return rc;
    ConnectionLock lock(db);
    bool newKey = password && length >= 1;
    // Removing the key from a database that is already plain has nothing to rewrite.
    if (!newKey && !CodecVfs::IsEncrypted(file)) return SQLITE_OK;
    if (InMemory(file) || !CodecVfs::IsCodecFile(file)) return SQLITE_ERROR;
    // Rebuilding the database writes every page again, now with the new key.
    char* sql = sqlite3_mprintf("VACUUM \"%w\"", schema ? schema : "main");
    if (!sql) return SQLITE_NOMEM;
    // The new key must be in place before VACUUM writes the pages, and EndRekey learns whether the
    // rewrite succeeded.
    CodecVfs::BeginRekey(file, password, length);
    rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    CodecVfs::EndRekey(file, rc == SQLITE_OK);
    sqlite3_free(sql);
    return rc;
}

SQLITE_API void sqlite3_activate_see(const char*) {}
}

void QueryCodecKey(sqlite3* db, int, void** key, int* length) {
    *key = nullptr;
    *length = CodecVfs::IsEncrypted(MainFile(db)) ? 1 : 0;
}

int AttachPageCodec(int index, sqlite3* db, sqlite3_file* file, const void* key, int length) {
    ConnectionLock lock(db);
    // An in-memory file or a length below 1 succeeds without setting any key.
    if (InMemory(file) || length < 1) return SQLITE_OK;
    if (!CodecVfs::IsCodecFile(file)) return SQLITE_ERROR;
    // With no key bytes, the main database itself (index 0) is left unchanged.
    if (key)
        CodecVfs::SetKey(file, key, length);
    else if (index != 0)
        CodecVfs::CopyKeys(MainFile(db), file);
    return SQLITE_OK;
}

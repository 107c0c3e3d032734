// The page codec as a layer under SQLite: a VFS over the system's default one that encrypts and
// decrypts the pages of keyed database files (see PageCipher) and the page images in their
// rollback journals, and writes every file SQLite makes for itself and deletes again (statement
// journals, sort files, temporary databases and their journals) encrypted with a random key of
// its own (see TransientCipher). It is the process's default VFS, so every connection can be
// keyed with sqlite3_key.
// Memory mapping and write-ahead logs are off for these files (a switch to a write-ahead log is
// refused). A database attached to a connection is keyed as its ATTACH keys it (see
// QueryCodecKey): SQLite tells each file the connection that opens it.
#pragma once

#include <sqlite3.h>

#include <cstdint>

class CodecVfs {
public:
    // Registers the layer as the default VFS; later calls do nothing. Returns an SQLite code.
    static int Register();

    // The database file of a connection's schema ("main" when null): this layer's own file when it
    // goes through this layer, also under another layer stacked over it. Fails with SQLITE_ERROR
    // for a schema the connection does not have.
    static int FindFile(sqlite3* db, const char* schema, sqlite3_file** file);
    static bool IsCodecFile(sqlite3_file* file);

    // Keys a file: pages are read and written with the key derived from the password. A null
    // password or a length below 1 changes nothing.
    static void SetKey(sqlite3_file* file, const void* password, int length);
    // Gives `to` the key of `from` when `from` is encrypted (while `from` is being rekeyed, the
    // key its pages are written with); returns whether it did.
    static bool CopyKeys(sqlite3_file* from, sqlite3_file* to);
    static bool IsEncrypted(sqlite3_file* file);

    // Rekeying: pages are written with the new key (plain when `password` is null or empty)
    // until EndRekey, which makes it the read key on success or restores the old one.
    static void BeginRekey(sqlite3_file* file, const void* password, int length);
    static void EndRekey(sqlite3_file* file, bool succeeded);
};

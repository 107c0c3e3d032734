// A file layer stacked over the page codec's (the process's default VFS) for tests that watch or
// break what SQLite does to its files: every write, truncation and deletion passes the hooks a test
// sets, which may fail it before it reaches the codec, and sees it after it went through. A
// connection uses the layer when it is opened with the layer's name (StackedVfsName).
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>

namespace codec_test {

enum class FileOp { Write, Truncate, Delete };

struct FileEvent {
    FileOp op;
    int openFlags;     // the flags the file was opened with (SQLITE_OPEN_MAIN_DB, ...); 0 for a deletion
    std::string name;  // empty for a temporary file SQLite names itself
    const void* data;  // a write's bytes
    int amount;
    sqlite3_int64 offset;  // a write's offset; a truncation's new size

    bool OnDatabase() const { return (openFlags & SQLITE_OPEN_MAIN_DB) != 0; }
    bool OnJournal() const { return (openFlags & SQLITE_OPEN_MAIN_JOURNAL) != 0 || IsJournalName(name); }
    static bool IsJournalName(const std::string& name);
};

struct LayerHooks {
    // Before the operation: SQLITE_OK lets it through, any other code fails it with that code.
    std::function<int(const FileEvent&)> before;
    // After it went through.
    std::function<void(const FileEvent&)> after;
};

// The layer's name, registered over the codec on first use (not as the default).
const char* StackedVfsName();

// Puts hooks in place for the layer while it lives; none are in place outside such a scope.
class LayerHooksScope {
public:
    explicit LayerHooksScope(LayerHooks hooks);
    ~LayerHooksScope();
    LayerHooksScope(const LayerHooksScope&) = delete;
    LayerHooksScope& operator=(const LayerHooksScope&) = delete;
};

} // namespace codec_test

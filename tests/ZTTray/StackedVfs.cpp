// The test layer over the page codec (see StackedVfs.h).
#include "StackedVfs.h"

namespace codec_test {

namespace {

// SQLite allocates szOsFile bytes per open file and the layer casts that block to this struct, so
// `base` must stay first. The codec's file lives in the same block at InnerOffset.
struct LayerFile {
    sqlite3_file base;
    sqlite3_file* inner;  // the codec's file, stored after this struct
    int openFlags;
    std::string* name;  // owned
};

sqlite3_vfs g_layer;
// The VFS that was the default when the layer was registered; every call is forwarded to it.
sqlite3_vfs* g_below = nullptr;
// Shared by all open layer files and replaced by LayerHooksScope, so hooks apply to every
// connection that uses the layer.
LayerHooks g_hooks;

// Rounds up to a multiple of 8 so the inner file is aligned; a 28-byte struct would give 32.
size_t InnerOffset() { return (sizeof(LayerFile) + 7) & ~size_t(7); }
LayerFile* Layer(sqlite3_file* file) { return reinterpret_cast<LayerFile*>(file); }
sqlite3_file* Inner(sqlite3_file* file) { return Layer(file)->inner; }

// Runs an operation between the hooks.
template <typename Operation>
int Hooked(const FileEvent& event, Operation operation)
{
    if (g_hooks.before) {
        int rc = g_hooks.before(event);
        if (rc != SQLITE_OK)
            return rc;
    }
    int rc = operation();
    if (rc == SQLITE_OK && g_hooks.after)
        g_hooks.after(event);
    return rc;
}

// The name is freed before the inner close, whatever that close returns.
int LayerClose(sqlite3_file* file)
{
    delete Layer(file)->name;
    return Inner(file)->pMethods->xClose(Inner(file));
}
// Reads pass straight through: only writes, truncations and deletions reach the hooks.
int LayerRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
{
    return Inner(file)->pMethods->xRead(Inner(file), data, amount, offset);
}
int LayerWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    const FileEvent event{FileOp::Write, Layer(file)->openFlags, *Layer(file)->name, data, amount, offset};
    return Hooked(event, [&] { return Inner(file)->pMethods->xWrite(Inner(file), data, amount, offset); });
}
int LayerTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    const FileEvent event{FileOp::Truncate, Layer(file)->openFlags, *Layer(file)->name, nullptr, 0, size};
    return Hooked(event, [&] { return Inner(file)->pMethods->xTruncate(Inner(file), size); });
}
int LayerSync(sqlite3_file* file, int flags) { return Inner(file)->pMethods->xSync(Inner(file), flags); }
int LayerFileSize(sqlite3_file* file, sqlite3_int64* size) { return Inner(file)->pMethods->xFileSize(Inner(file), size); }
int LayerLock(sqlite3_file* file, int level) { return Inner(file)->pMethods->xLock(Inner(file), level); }
int LayerUnlock(sqlite3_file* file, int level) { return Inner(file)->pMethods->xUnlock(Inner(file), level); }
int LayerCheckReservedLock(sqlite3_file* file, int* out)
{
    return Inner(file)->pMethods->xCheckReservedLock(Inner(file), out);
}
int LayerFileControl(sqlite3_file* file, int op, void* arg)
{
    return Inner(file)->pMethods->xFileControl(Inner(file), op, arg);
}
int LayerSectorSize(sqlite3_file* file) { return Inner(file)->pMethods->xSectorSize(Inner(file)); }
int LayerDeviceCharacteristics(sqlite3_file* file)
{
    return Inner(file)->pMethods->xDeviceCharacteristics(Inner(file));
}

// Version 1 leaves out the shared-memory and memory-map entries of later versions.
const sqlite3_io_methods kLayerMethods = {
    1, LayerClose, LayerRead, LayerWrite, LayerTruncate, LayerSync, LayerFileSize, LayerLock, LayerUnlock,
    LayerCheckReservedLock, LayerFileControl, LayerSectorSize, LayerDeviceCharacteristics,
};

int LayerOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    LayerFile* f = Layer(file);
    f->inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + InnerOffset());
    f->openFlags = flags;
    // The inner file is opened into the second part of the same allocation.
    int rc = g_below->xOpen(g_below, name, f->inner, flags, outFlags);
    // On failure pMethods stays null, so SQLite does not call LayerClose and no name is allocated.
    f->base.pMethods = rc == SQLITE_OK ? &kLayerMethods : nullptr;
    // SQLite passes a null name for temporary files it names itself; the event then carries an
    // empty name.
    f->name = rc == SQLITE_OK ? new std::string(name ? name : "") : nullptr;
    return rc;
}

int LayerDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    // Open flags are 0 here, so OnDatabase is false and OnJournal depends on the name alone.
    const FileEvent event{FileOp::Delete, 0, name ? name : "", nullptr, 0, 0};
    return Hooked(event, [&] { return g_below->xDelete(g_below, name, syncDir); });
}

int LayerAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_below->xAccess(g_below, name, flags, out); }
int LayerFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_below->xFullPathname(g_below, name, size, out);
}
int LayerRandomness(sqlite3_vfs*, int size, char* out) { return g_below->xRandomness(g_below, size, out); }
int LayerSleep(sqlite3_vfs*, int micro) { return g_below->xSleep(g_below, micro); }
int LayerCurrentTime(sqlite3_vfs*, double* out) { return g_below->xCurrentTime(g_below, out); }
int LayerGetLastError(sqlite3_vfs*, int size, char* out) { return g_below->xGetLastError(g_below, size, out); }

} // namespace

bool FileEvent::IsJournalName(const std::string& name)
{
    const std::string suffix = "-journal";
    // The name must be longer than the suffix: "db-journal" matches, and "-journal" alone does
    // not.
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const char* StackedVfsName()
{
    // Runs once, on the first call; a failed registration returns null on this call and on all
    // later ones.
    static const char* name = [] {
        g_below = sqlite3_vfs_find(nullptr);
        g_layer = sqlite3_vfs{};
        g_layer.iVersion = 1;
        // Leaves room for the layer's own struct, aligned, followed by the inner VFS's file.
        g_layer.szOsFile = int(InnerOffset()) + g_below->szOsFile;
        g_layer.mxPathname = g_below->mxPathname;
        g_layer.zName = "zt-test-layer";
        g_layer.xOpen = LayerOpen;
        g_layer.xDelete = LayerDelete;
        g_layer.xAccess = LayerAccess;
        g_layer.xFullPathname = LayerFullPathname;
        g_layer.xRandomness = LayerRandomness;
        g_layer.xSleep = LayerSleep;
        g_layer.xCurrentTime = LayerCurrentTime;
        g_layer.xGetLastError = LayerGetLastError;
        // Passing 0 registers the layer without making it the default.
        return sqlite3_vfs_register(&g_layer, 0) == SQLITE_OK ? g_layer.zName : nullptr;
    }();
    return name;
}

LayerHooksScope::LayerHooksScope(LayerHooks hooks) { g_hooks = std::move(hooks); }
// Empties the hooks rather than restoring those of an earlier scope.
LayerHooksScope::~LayerHooksScope() { g_hooks = LayerHooks{}; }

} // namespace codec_test

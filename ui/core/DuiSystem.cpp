// The system object's life cycle, identity, lookups, factories, handlers, programs and plug-ins.
// Skin loading is in DuiSystemSkin.cpp, dialogs and the hand-over in DuiSystemWindows.cpp.
#include "core/DuiSystem.h"
#include "core/PhaseLog.h"

#include "core/DuiHandler.h"
#include "core/DuiValues.h"
#include "core/DuiWindowLayer.h"
#include "core/SentMessageWait.h"

#include <objbase.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <gdiplus.h>

namespace {

// Registered while static objects are built; every process that registers the same text gets the
// same message number, which GetAppMessage hands out for the hand-over.
const UINT g_appMessage = RegisterWindowMessageW(L"##RADIRURAR_APPLICATION##");
// When not empty, GetRootPath returns this instead of the executable's folder; only SetRootPath
// writes it.
CString g_rootPathOverride;
// Raised by one on each SetRootPath, so whatever was found under an older root can be told apart
// by comparing numbers.
std::atomic<unsigned> g_rootPathGeneration{0};
// The one published system object: the constructor sets it, and the destructor clears it only
// while it still names that object.
DuiSystem* g_system = nullptr;
bool g_released = false;    // once released, the toolkit is never rebuilt behind the caller's back
// Shared by every system object of the process; AdoptDefaultDialogTemplate fills it once and it is
// never reset.
UINT g_defaultTemplate = 0;
// Fixed arrays filled from static initialisers; each new system object runs every start in its
// constructor, in the order added.
DuiSystem::LayerStart g_layerStarts[DuiSystem::kMaxLayerStarts] = {};
int g_layerStartCount = 0;
// Run by the destructor in the order added, after handlers and dialogs are deleted and before the
// skin tables are cleared.
DuiSystem::LayerStop g_layerStops[DuiSystem::kMaxLayerStops] = {};
int g_layerStopCount = 0;

// After this long the release says in the log what it is still waiting for (and goes on waiting).
const DWORD kEndPatienceMs = 2000;
// One step of the DeleteHandlers wait; messages sent to this thread are served within each step.
const DWORD kEndPollMs = 10;

// A platform id and a major and minor version that together stand for one OS name.
struct OsName {
    DWORD platform;
    DWORD major;
    DWORD minor;
    LPCWSTR name;
};

// GetOSName needs an exact match of all three numbers: NT 6.1 gives "win7", while a version not
// listed (NT 10.0, say) gives an empty name.
const OsName kOsNames[] = {
    {VER_PLATFORM_WIN32_WINDOWS, 4, 0, L"win95"},  {VER_PLATFORM_WIN32_WINDOWS, 4, 10, L"win98"},
    {VER_PLATFORM_WIN32_WINDOWS, 4, 90, L"winme"}, {VER_PLATFORM_WIN32_NT, 5, 0, L"win2000"},
    {VER_PLATFORM_WIN32_NT, 5, 1, L"winxp"},       {VER_PLATFORM_WIN32_NT, 5, 2, L"win2003"},
    {VER_PLATFORM_WIN32_NT, 6, 0, L"vista"},       {VER_PLATFORM_WIN32_NT, 6, 1, L"win7"},
    {VER_PLATFORM_WIN32_NT, 6, 2, L"win8"},
};

// Tries the extended structure first; if the call refuses that size, it asks again with the plain
// structure's size, leaving the extended fields zero. FALSE only when both calls fail.
BOOL QueryVersion(OSVERSIONINFOEXW& version) {
    ZeroMemory(&version, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) {
        return TRUE;
    }
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version));
}

// The directory part keeps its trailing backslash, so "C:\app\prog.exe" gives "C:\app\" and
// callers append file names directly.
CString ExecutableFolder() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    WCHAR drive[_MAX_DRIVE] = {};
    WCHAR dir[_MAX_DIR] = {};
    _wsplitpath(path, drive, dir, nullptr, nullptr);
    CString folder;
    folder.Format(L"%s%s", drive, dir);
    return folder;
}

// A missing name gives an empty text, which is what every public lookup returns for an unknown
// name.
CString Lookup(const std::unordered_map<CString, CString>& table, const CString& name) {
    auto it = table.find(name);
    return it == table.end() ? CString() : it->second;
}

// Case-insensitive prefix test; the path must be strictly longer, so the folder itself is not
// under itself. With "C:\app\", "C:\app\x.dll" passes but "C:\apple.dll" does not, because the
// backslash is part of the prefix.
BOOL IsUnderFolder(const CString& path, const CString& folder) {
    return !folder.IsEmpty() && path.GetLength() > folder.GetLength() &&
           path.Left(folder.GetLength()).CompareNoCase(folder) == 0;
}

}  // namespace

// ---- life cycle ----

DuiSystem::DuiSystem(HINSTANCE instance, DWORD langId, const CString& resourceFile, DWORD appId,
                     UINT dialogTemplateId, const CString& style)
    : instance_(instance), appId_(appId) {
    // Published before anything else, so that LoadResource, the layer starts and whatever they
    // reach through Instance find this object instead of building another.
    g_system = this;
    langId_ = langId;
    // Takes effect only when no earlier object of the process adopted a template.
    AdoptDefaultDialogTemplate(dialogTemplateId);
    style_ = style;
    // Relative to the root path; an empty argument takes the default under "xml\\".
    resourceFile_ = resourceFile.IsEmpty() ? CString(L"xml\\resource.xml") : resourceFile;
    // The tray data starts zeroed; the tray functions fill it.
    ZeroMemory(&trayIcon_, sizeof(trayIcon_));
    Gdiplus::GdiplusStartupInput gdiplusInput;
    // Started before any skin file is read and shut down only at the destructor's last step, after
    // the skin cache holding pictures has been emptied.
    Gdiplus::GdiplusStartup(&gdiplusToken_, &gdiplusInput, nullptr);
    PhaseLog::Mark(L"GDI+ started");
    // The tables come before StartLog because the log's file, level, size and backup count are
    // config entries.
    LoadResource();
    PhaseLog::Mark(L"skin tables read");
    StartLog();
    taskQueue_.StartThread(THREAD_PRIORITY_NORMAL);
    PhaseLog::Mark(L"log and task thread started");
    // S_FALSE also counts as success and needs its own CoUninitialize; on failure comInitialized_
    // stays FALSE, so the destructor does not uninitialise.
    comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
    if (!comInitialized_) {
        WriteLog(LOG_LEVEL_ERROR, L"CoInitialize failed");
    }
    PhaseLog::Mark(L"COM started");
    // Last, once tables, log, worker and COM are up, so the layers can register factories and the
    // window layer against a ready object.
    for (int i = 0; i < g_layerStartCount; ++i) {
        g_layerStarts[i](*this);
    }
    PhaseLog::Mark(L"control types registered");
}

// A start beyond kMaxLayerStarts is dropped without any notice; the same holds for stops.
void DuiSystem::AddLayerStart(LayerStart start) {
    if (g_layerStartCount < kMaxLayerStarts) {
        g_layerStarts[g_layerStartCount++] = start;
    }
}

void DuiSystem::AddLayerStop(LayerStop stop) {
    if (g_layerStopCount < kMaxLayerStops) {
        g_layerStops[g_layerStopCount++] = stop;
    }
}

DuiSystem::~DuiSystem() {
    // Nothing may call into a handler or a dialog while they are deleted: the worker, the other
    // threads' dialogs (which use their handlers and this object until their own threads have
    // deleted them) and every dialog's timers stop first.
    taskQueue_.StopThread(INFINITE);
    // Null when no layer set a window layer; then there are no dialogs, timers or tray icon to
    // deal with.
    if (windowLayer_ != nullptr) {
        windowLayer_->EndOtherThreadsDialogs();
        windowLayer_->StopDialogTimers();
    }
    // Handlers go before the dialogs and after other threads' dialogs have ended and all timers
    // stopped, so no timer or foreign dialog calls a deleted handler.
    DeleteHandlers();
    if (windowLayer_ != nullptr) {
        windowLayer_->DeleteDialogs();
    }
    for (int i = 0; i < g_layerStopCount; ++i) {
        g_layerStops[i]();
    }
    // The tables go only after the layer stops, which may still read them.
    ClearTables();
    skinCache_.Clear();
    {
        // The same lock that guards reads of the archive and its member cache, so no reader sees
        // them half freed.
        DuiLockGuard guard(archiveLock_);
        ClearMemFiles();
        CloseArchive();
    }
    if (windowLayer_ != nullptr) {
        windowLayer_->RemoveTrayIcon();
    }
    if (comInitialized_) {
        CoUninitialize();
    }
    // Each factory's Release hook runs before its record is deleted.
    ReleaseFactories();
    WriteLog(LOG_LEVEL_DEBUG, L"------------------RadIrurar End-------------------");
    // Destroyed late so that every step above, including the end line just written, can still log.
    LogManager::Destroy();
    Gdiplus::GdiplusShutdown(gdiplusToken_);
    // A second object built directly replaced the published pointer; deleting the older one then
    // leaves the newer one published.
    if (g_system == this) {
        g_system = nullptr;
    }
}

// The constructor publishes itself in g_system, so the pointer from new is not kept here; after
// Release this returns null for the rest of the process.
DuiSystem* DuiSystem::Instance() {
    if (g_system == nullptr && !g_released) {
        new DuiSystem(nullptr);
    }
    return g_system;
}

// g_released is set before the delete, so an Instance call made during destruction never builds a
// new object; until the destructor's end it still returns the dying one.
void DuiSystem::Release() {
    DuiSystem* system = g_system;
    if (system == nullptr) {
        return;
    }
    g_released = true;
    delete system;
    g_system = nullptr;
}

BOOL DuiSystem::IsCreated() {
    return g_system != nullptr;
}

// GDI+ stays up across a reload: the pictures the controls hold must stay valid. What the old
// skin shared (files, pictures, fonts) is forgotten with its tables.
void DuiSystem::Reload() {
    // The constructor's first three steps again, without GDI+, COM or the layer starts.
    LoadResource();
    StartLog();
    taskQueue_.StartThread(THREAD_PRIORITY_NORMAL);
}

void DuiSystem::ClearTables() {
    config_.clear();
    styles_.clear();
    xmlFiles_.clear();
    imageFiles_.clear();
    strings_.clear();
    fonts_.clear();
}

// ---- identity and environment ----

namespace {

// Language ids 1028, 3076 and 4100 give "zh-tw", 2052 gives "zh-cn", and every other id gives
// "en-us".
LPCWSTR LanguageName(DWORD id) {
    switch (id) {
    case 1028:
    case 3076:
    case 4100: return L"zh-tw";
    case 2052: return L"zh-cn";
    default: return L"en-us";
    }
}

}  // namespace

CString DuiSystem::GetLanguage() const {
    // A language id of 0 follows the system's default language.
    return LanguageName(langId_ != 0 ? langId_ : GetSystemDefaultLangID());
}

UINT DuiSystem::GetDefaultDialogTemplate() {
    return g_defaultTemplate;
}

void DuiSystem::AdoptDefaultDialogTemplate(UINT id) {
    // With the constructor given 0 and a later call 200, 200 is adopted; a further call with 300
    // changes nothing.
    if (g_defaultTemplate == 0 && id != 0) {
        g_defaultTemplate = id;
    }
}

CString DuiSystem::GetOSName() {
    OSVERSIONINFOEXW version;
    if (!QueryVersion(version)) {
        return CString();
    }
    // NT 4 and earlier share "winnt", since the table has no row for them.
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion <= 4) {
        return L"winnt";
    }
    for (const OsName& os : kOsNames) {
        if (os.platform == version.dwPlatformId && os.major == version.dwMajorVersion &&
            os.minor == version.dwMinorVersion) {
            return os.name;
        }
    }
    return CString();
}

// Pieces are split at commas and compared case-insensitively without trimming: "winxp,win7" on NT
// 6.1 matches on its second piece, "winxp, win7" does not. An empty list, or one ending in a comma
// without a match before it, gives FALSE.
BOOL DuiSystem::MatchOSList(const CString& list) {
    CString os = GetOSName();
    int start = 0;
    for (;;) {
        int comma = list.Find(L',', start);
        if (comma < 0) {
            CString last = list.Mid(start);
            return (!last.IsEmpty() && last.CompareNoCase(os) == 0) ? TRUE : FALSE;
        }
        if (list.Mid(start, comma - start).CompareNoCase(os) == 0) {
            return TRUE;
        }
        start = comma + 1;
    }
}

// Asked by every font control as it is made: the version is read once a process.
int DuiSystem::GetOSMajorVersion() {
    // Built once, on first use, by the language's thread-safe static initialisation; a failed
    // query gives 0, which the font code treats like a major version of 5 or less.
    static const int major = [] {
        OSVERSIONINFOEXW version;
        return QueryVersion(version) ? int(version.dwMajorVersion) : 0;
    }();
    return major;
}

// Asked for every skin file and picture: the program's folder is found once a process (kept in
// plain characters, valid to the very end of the process).
CString DuiSystem::GetRootPath() {
    // The buffer is filled once under call_once; the override is read on every call and wins
    // whenever it is not empty.
    static WCHAR folder[MAX_PATH * 2];
    static std::once_flag found;
    std::call_once(found, [] { lstrcpynW(folder, ExecutableFolder(), MAX_PATH * 2); });
    return g_rootPathOverride.IsEmpty() ? CString(folder) : g_rootPathOverride;
}

void DuiSystem::SetRootPath(const CString& path) {
    // Taken as given: GetXmlPath and ResolvePluginPath append names directly, so no separator is
    // added here.
    g_rootPathOverride = path;
    g_rootPathGeneration.fetch_add(1);
}

unsigned DuiSystem::GetRootPathGeneration() {
    return g_rootPathGeneration.load();
}

CString DuiSystem::GetXmlPath() {
    return GetRootPath() + L"xml\\";
}

UINT DuiSystem::GetAppMessage() {
    return g_appMessage;
}

// Folds "." and ".." in a MAX_PATH buffer: "C:\app\..\x.dll" becomes "C:\x.dll", which then fails
// the folder test of ResolvePluginPath.
BOOL CanonicalizePath(CString& path) {
    WCHAR buffer[MAX_PATH] = {};
    if (!PathCanonicalizeW(buffer, path)) {
        return FALSE;
    }
    path = buffer;
    return TRUE;
}

// ---- lookups ----

CString DuiSystem::GetConfig(const CString& name) const {
    return Lookup(config_, name);
}

CString DuiSystem::GetStyleValue(const CString& name) const {
    return Lookup(styles_, name);
}

CString DuiSystem::GetXmlFile(const CString& name) const {
    return Lookup(xmlFiles_, name);
}

CString DuiSystem::GetImageFile(const CString& name) const {
    // The "skin:" prefix is stripped case-sensitively, so "skin:bg.png" and "bg.png" find the same
    // entry.
    CString key = name.Left(5) == L"skin:" ? name.Mid(5) : name;
    return Lookup(imageFiles_, key);
}

CString DuiSystem::GetString(const CString& name) const {
    // References inside the value are expanded on every call, from the same string table.
    CString value = Lookup(strings_, name);
    ExpandStringRefs(value);
    return value;
}

BOOL DuiSystem::GetFont(const CString& name, DuiFontInfo& font) const {
    // The output is written only on a hit; on a miss it keeps what the caller put there.
    auto it = fonts_.find(name);
    if (it == fonts_.end()) {
        return FALSE;
    }
    font = it->second;
    return TRUE;
}

namespace {

// The faces the default face is chosen from; made once and never destroyed, so that a control
// made at any time finds them.
enum DefaultFace { FACE_TAHOMA, FACE_YAHEI, FACE_SEGOE, FACE_COUNT };

const CString& DefaultFaceText(DefaultFace face) {
    // A heap array that is never freed, so references handed out stay valid even while static
    // objects are destroyed at process end.
    static const CString* const faces = new CString[FACE_COUNT]{L"Tahoma", L"微软雅黑", L"Segoe UI"};
    return faces[face];
}

}  // namespace

// On OS major version 5 or less, or when the version is unknown, the two faces compared here are
// replaced with Tahoma; any other face passes unchanged.
CString DuiSystem::GetDefaultFontFace(const CString& face) const {
    if (face.IsEmpty()) {
        return GetDefaultFontFace();
    }
    if (GetOSMajorVersion() <= 5 && (face == DefaultFaceText(FACE_YAHEI) || face == DefaultFaceText(FACE_SEGOE))) {
        return DefaultFaceText(FACE_TAHOMA);
    }
    return face;
}

const CString& DuiSystem::GetDefaultFontFace() const {
    if (GetOSMajorVersion() <= 5) {
        return DefaultFaceText(FACE_TAHOMA);
    }
    LPCWSTR language = LanguageName(langId_ != 0 ? langId_ : GetSystemDefaultLangID());
    // "zh-cn" takes FACE_YAHEI; "zh-tw" and "en-us" take Segoe UI.
    return DefaultFaceText(wcscmp(language, L"zh-cn") == 0 ? FACE_YAHEI : FACE_SEGOE);
}

void DuiSystem::ExpandStringRefs(CString& text) const {
    // Answers false for an unknown name and leaves ExpandStringReferences to decide what happens
    // to that reference.
    ExpandStringReferences(text, [this](const CString& name, CString& value) {
        auto it = strings_.find(name);
        if (it == strings_.end()) {
            return false;
        }
        value = it->second;
        return true;
    });
}

// ---- control factories ----

void DuiSystem::RegisterControlFactory(ControlFactoryInfo* factory) {
    // Duplicates are found by pointer: registering the same record twice keeps one entry.
    if (std::find(factories_.begin(), factories_.end(), factory) == factories_.end()) {
        factories_.push_back(factory);
    }
}

BOOL DuiSystem::UnregisterControlFactory(const CString& tag) {
    for (auto it = factories_.begin(); it != factories_.end(); ++it) {
        // Only the first factory whose tag equals the text exactly is removed; unlike
        // ReleaseFactories, its Release hook is not called.
        if (*it != nullptr && (*it)->GetTag != nullptr && tag == (*it)->GetTag()) {
            delete *it;
            factories_.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

ControlFactoryInfo* DuiSystem::GetControlFactoryAt(int index) const {
    return (index >= 0 && index < int(factories_.size())) ? factories_[size_t(index)] : nullptr;
}

void DuiSystem::ReleaseFactories() {
    for (ControlFactoryInfo* factory : factories_) {
        if (factory == nullptr) {
            continue;
        }
        if (factory->Release != nullptr) {
            factory->Release();
        }
        delete factory;
    }
    factories_.clear();
}

// ---- handlers ----

void DuiSystem::AddHandler(CDuiHandler* handler) {
    DuiLockGuard guard(listLock_);
    if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) {
        handlers_.push_back(handler);
    }
}

BOOL DuiSystem::RemoveHandler(CDuiHandler* handler) {
    {
        DuiLockGuard guard(listLock_);
        auto it = std::find(handlers_.begin(), handlers_.end(), handler);
        if (it == handlers_.end()) {
            return FALSE;
        }
        handlers_.erase(it);
        // Any running dispatch, on any thread, may hold this handler in its copy, so deletion
        // waits for the last EndDispatch; IsHandlerListed keeps the walk from calling it
        // meanwhile.
        if (!dispatching_.empty()) {
            removedHandlers_.push_back(handler);   // deleted when the running dispatches end
            return TRUE;
        }
    }
    // Deleted outside the lock, so its destructor may itself use the handler list.
    delete handler;
    return TRUE;
}

CDuiHandler* DuiSystem::GetHandlerAt(int index) {
    DuiLockGuard guard(listLock_);
    return (index >= 0 && index < int(handlers_.size())) ? handlers_[size_t(index)] : nullptr;
}

int DuiSystem::GetHandlerCount() {
    DuiLockGuard guard(listLock_);
    return int(handlers_.size());
}

std::vector<CDuiHandler*> DuiSystem::HandlerSnapshot() {
    DuiLockGuard guard(listLock_);
    // Recorded under the same lock as the copy, so a RemoveHandler after this point defers its
    // delete; every call must be paired with one EndDispatch.
    dispatching_.push_back(GetCurrentThreadId());
    return handlers_;
}

// The listed handlers not in seen, in list order; they join seen.
std::vector<CDuiHandler*> DuiSystem::HandlersAddedSince(std::vector<CDuiHandler*>& seen) {
    std::vector<CDuiHandler*> added;
    DuiLockGuard guard(listLock_);
    for (CDuiHandler* handler : handlers_) {
        if (std::find(seen.begin(), seen.end(), handler) == seen.end()) {
            added.push_back(handler);
            seen.push_back(handler);
        }
    }
    return added;
}

BOOL DuiSystem::IsHandlerListed(CDuiHandler* handler) {
    DuiLockGuard guard(listLock_);
    return std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end();
}

void DuiSystem::EndDispatch() {
    std::vector<CDuiHandler*> removed;
    {
        DuiLockGuard guard(listLock_);
        // One entry per call: nested dispatches on one thread push several, and each end removes
        // only one.
        auto mine = std::find(dispatching_.begin(), dispatching_.end(), GetCurrentThreadId());
        if (mine != dispatching_.end()) {
            dispatching_.erase(mine);
        }
        // Only the last running dispatch to end takes the deferred handlers, and deletes them
        // outside the lock.
        if (dispatching_.empty()) {
            removed.swap(removedHandlers_);
        }
    }
    for (CDuiHandler* handler : removed) {
        delete handler;
    }
}

// The list may change from other threads and from the handlers themselves: the walk goes over a
// copy, skips a handler that has left the list meanwhile, and then takes in the handlers added
// while it ran, until no new one has come; a handler is called once per dispatch.
void DuiSystem::CallEachHandler(const std::function<void(CDuiHandler*)>& call) {
    std::vector<CDuiHandler*> seen = HandlerSnapshot();
    // With [A,B] copied and A adding C during its call, the next batch is [C]; after C the batch
    // is empty and the loop ends. If A removed B, B is skipped.
    for (std::vector<CDuiHandler*> batch = seen; !batch.empty(); batch = HandlersAddedSince(seen)) {
        for (CDuiHandler* handler : batch) {
            if (IsHandlerListed(handler)) {
                call(handler);
            }
        }
    }
    EndDispatch();
}

LRESULT DuiSystem::DispatchToHandlers(UINT id, const CString& name, UINT msg, WPARAM wParam,
                                      LPARAM lParam) {
    // The handlers' answers are dropped; the dispatch always answers 0.
    CallEachHandler([&](CDuiHandler* handler) { handler->OnDuiMessage(id, name, msg, wParam, lParam); });
    return 0;
}

void DuiSystem::DispatchTimerToHandlers(UINT timerId, const CString& timerName) {
    CallEachHandler([&](CDuiHandler* handler) { handler->OnTimer(timerId, timerName); });
}

BOOL DuiSystem::OtherThreadsDispatch() {
    DuiLockGuard guard(listLock_);
    DWORD self = GetCurrentThreadId();
    // The calling thread's own dispatches are left out, since it cannot wait on them.
    return std::any_of(dispatching_.begin(), dispatching_.end(), [self](DWORD t) { return t != self; });
}

// A dispatch that another thread started before the list was emptied may still be running
// through a handler: every handler stays until those have ended, however long they take (the
// messages they send to this thread are served meanwhile). A dispatch of this thread (the
// release called from a handler) cannot end before the release does and is not waited for.
void DuiSystem::DeleteHandlers() {
    std::vector<CDuiHandler*> handlers;
    {
        DuiLockGuard guard(listLock_);
        // The list is emptied first, so no dispatch that starts from now on sees these handlers.
        handlers.swap(handlers_);
    }
    BOOL told = FALSE;
    for (DWORD start = GetTickCount(); OtherThreadsDispatch();) {
        if (!told && GetTickCount() - start >= kEndPatienceMs) {
            WriteLog(LOG_LEVEL_ERROR, L"Delete handlers waits, dispatches of other threads still run after %u ms",
                     unsigned(kEndPatienceMs));
            told = TRUE;
        }
        // Serving sent messages lets another thread's dispatch that is blocked sending to this
        // thread finish.
        WaitServingSentMessages(nullptr, kEndPollMs);
    }
    {
        DuiLockGuard guard(listLock_);
        // Deferred handlers that EndDispatch has not deleted yet (those held back by this thread's
        // own dispatch) are collected and deleted here with the rest.
        handlers.insert(handlers.end(), removedHandlers_.begin(), removedHandlers_.end());
        removedHandlers_.clear();
    }
    for (CDuiHandler* handler : handlers) {
        delete handler;
    }
}

LRESULT DuiSystem::AskBkSkin(UINT msg, WPARAM wParam, LPARAM lParam) {
    std::vector<CDuiHandler*> handlers = HandlerSnapshot();
    LRESULT result = 0;
    // Only the first listed handler is asked, with id 905 and name "skin.wnd"; it is counted as a
    // dispatch, so a concurrent RemoveHandler defers its delete.
    if (!handlers.empty() && handlers[0] != nullptr && IsHandlerListed(handlers[0])) {
        result = handlers[0]->OnDuiMessage(905, L"skin.wnd", msg, wParam, lParam);
    }
    EndDispatch();
    return result;
}

BOOL DuiSystem::GetWindowBkSkin(int& type, UINT& resourceId, COLORREF& colour, CString& file) {
    if (GetHandlerAt(0) == nullptr) {
        return FALSE;
    }
    // Message 1 fills the type through the pointer in wParam; a zero answer means no background,
    // else message 2 asks for the value matching that type.
    if (AskBkSkin(1, reinterpret_cast<WPARAM>(&type), 0) == 0) {
        return FALSE;
    }
    switch (type) {
    case 0: return BOOL(AskBkSkin(2, 0, reinterpret_cast<LPARAM>(&resourceId)));
    case 1: return BOOL(AskBkSkin(2, 1, reinterpret_cast<LPARAM>(&colour)));
    case 2: return BOOL(AskBkSkin(2, 2, reinterpret_cast<LPARAM>(&file)));
    default: return FALSE;
    }
}

BOOL DuiSystem::SetWindowBkSkin(int type, UINT resourceId, COLORREF colour, const CString& file) {
    if (GetHandlerAt(0) == nullptr) {
        return FALSE;
    }
    switch (type) {
    // Message 3 passes the resource id and the colour by value and the file by pointer; an unknown
    // type answers TRUE without asking anyone.
    case 0: return BOOL(AskBkSkin(3, 0, LPARAM(resourceId)));
    case 1: return BOOL(AskBkSkin(3, 1, LPARAM(colour)));
    case 2: return BOOL(AskBkSkin(3, 2, reinterpret_cast<LPARAM>(&file)));
    default: return TRUE;
    }
}

// ---- tasks ----

// On the worker thread; blocks until the first dialog's thread has run the task.
LRESULT DuiSystem::SendTaskToMainWindow(RadIrurar::IBaseTask* task, TaskQueue* queue) {
    // After Release there is no system object, and the answer is 0.
    DuiSystem* system = Instance();
    IDuiWindowLayer* windows = system != nullptr ? system->GetWindowLayer() : nullptr;
    return windows != nullptr ? windows->SendTaskToFirstDialog(task, queue) : 0;
}

void DuiSystem::QueueTask(RadIrurar::IBaseTask* task) {
    DuiSystem* system = Instance();
    if (system == nullptr) {
        // With no system object nothing would ever run the task, so it is deleted here.
        delete task;
        return;
    }
    TaskQueue& queue = system->GetTaskQueue();
    // Added before Signal, so the woken worker finds the task.
    queue.AddTaskLocked(task);
    queue.Signal();
}

void DuiSystem::ForgetTaskObject(CDuiObject* object) {
    // IsCreated is checked first so that an object destroyed before any system object exists does
    // not make Instance build one.
    if (object != nullptr && IsCreated()) {
        Instance()->GetTaskQueue().ForgetObject(object);
    }
}

// ---- programs and plug-ins ----

BOOL RunProgram(const CString& program, const CString& cmdLine, BOOL asAdmin, BOOL wait) {
    HANDLE process = nullptr;
    BOOL started = FALSE;
    if (asAdmin) {
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof(info);
        // Keeps the process handle for waiting; the shell may still return none, which the check
        // below allows.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = L"runas";
        info.lpFile = program;
        info.lpParameters = cmdLine;
        info.nShow = SW_SHOWNORMAL;
        started = ShellExecuteExW(&info);
        process = info.hProcess;
    } else {
        // The started program reads its own name first on its command line, then the parameters.
        std::wstring writable = L"\"" + program.Str() + L"\"";
        if (!cmdLine.IsEmpty()) writable += L" " + cmdLine.Str();
        // The buffer ends in an explicit NUL because CreateProcessW may write into its command
        // line.
        writable.push_back(L'\0');
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        // The program is also the application name, so no search path is used; handles are not
        // inherited.
        started = CreateProcessW(program, &writable[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &info);
        if (started) {
            // Only the process handle is used; the thread handle is closed at once.
            CloseHandle(info.hThread);
            process = info.hProcess;
        }
    }
    if (started && process != nullptr) {
        if (wait) {
            // With wait, the caller blocks until the program exits, however long that takes.
            WaitForSingleObject(process, INFINITE);
        }
        CloseHandle(process);
    }
    return started;
}

// A plug-in is taken only from a full path that lies under the skin's or the program's folder:
// a relative name is joined to the skin folder, never searched for in the current directory.
CString DuiSystem::ResolvePluginPath(const CString& name) const {
    // A relative name is joined to the root path, which ends in a backslash.
    CString path = PathIsRelativeW(name) ? GetRootPath() + name : name;
    if (!CanonicalizePath(path)) {
        return CString();
    }
    // Either folder may contain the module: the root path (possibly overridden) or the
    // executable's own folder.
    if (!IsUnderFolder(path, GetRootPath()) && !IsUnderFolder(path, ExecutableFolder())) {
        return CString();
    }
    DWORD attributes = GetFileAttributesW(path);
    // The path must exist and be a file, not a directory.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return CString();
    }
    return path;
}

BOOL DuiSystem::LoadPlugin(const CString& file, const CString& type, HMODULE& module,
                           LPVOID& object) {
    typedef LPVOID(__cdecl * CreateObjectFunc)(LPCWSTR type, int* result, int reserved);
    module = nullptr;
    object = nullptr;
    CString name = file;
    // A name without ".dll" (case-sensitive) is first looked up as a skin XML alias; an unmapped
    // name is used as it stands.
    if (name.Find(L".dll") < 0) {
        CString mapped = GetXmlFile(name);
        if (!mapped.IsEmpty()) {
            name = mapped;
        }
    }
    CString path = ResolvePluginPath(name);
    HMODULE loaded = nullptr;
    if (path.IsEmpty()) {
        // Sets the error code that the log line below reports for a refused path.
        SetLastError(ERROR_FILE_NOT_FOUND);
    } else {
        // The module's own folder is searched first for the libraries it depends on.
        loaded = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    if (loaded == nullptr) {
        WriteLog(LOG_LEVEL_ERROR, L"Load UI plugin %s failed, errorcode is %u", (LPCWSTR)name,
                 unsigned(GetLastError()));
        return FALSE;
    }
    // Converted through void* to turn the FARPROC into the expected signature.
    CreateObjectFunc create =
        reinterpret_cast<CreateObjectFunc>(reinterpret_cast<void*>(GetProcAddress(loaded, "CreateObject")));
    if (create == nullptr) {
        FreeLibrary(loaded);
        WriteLog(LOG_LEVEL_ERROR, L"Load UI plugin %s failed, not found CreateObject function",
                 (LPCWSTR)name);
        return FALSE;
    }
    WriteLog(LOG_LEVEL_DEBUG, L"Load UI plugin %s succ", (LPCWSTR)name);
    int result = 0;
    LPVOID created = create(type, &result, 0);
    if (created == nullptr) {
        FreeLibrary(loaded);
        WriteLog(LOG_LEVEL_ERROR, L"Create UI plugin %s - %s object failed", (LPCWSTR)name,
                 (LPCWSTR)type);
        return FALSE;
    }
    WriteLog(LOG_LEVEL_DEBUG, L"Create UI plugin %s - %s object succ", (LPCWSTR)name, (LPCWSTR)type);
    // The outputs are set only on full success; every failure above frees the module and leaves
    // both null.
    module = loaded;
    object = created;
    return TRUE;
}

// ---- log ----

void DuiSystem::WriteLog(int level, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    LogManager::Instance()->LogV(level, format, args);
    va_end(args);
}

void DuiSystem::StartLog() {
    // Without a "logfile" entry the log keeps whatever settings it had.
    CString file = GetConfig(L"logfile");
    if (file.IsEmpty()) {
        return;
    }
    LogManager* log = LogManager::Instance();
    log->SetLogFile((GetRootPath() + file).Str());
    // A missing entry converts to 0 for the level, size limit and backup count.
    log->SetThreshold(_wtoi(GetConfig(L"loglevel")));
    log->SetSizeLimit(LogManager::KilobytesToLimit(_wtoi64(GetConfig(L"logFileSize"))));
    log->SetBackupCount(_wtoi(GetConfig(L"logFileNumber")));
    WriteLog(LOG_LEVEL_DEBUG, L"------------------RadIrurar Start-------------------");
}

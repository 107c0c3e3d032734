// The toolkit's process-wide system object: the skin and its tables, the application's identity,
// the dialogs and handlers, the control factories, the task queue, the tray icon and the log.
// The application builds it once before any other toolkit use and releases it after its loop.
// The layers above the core define what needs their classes: the control lookups and factories
// (ui/control), the dialogs, boxes, timers, tray icon and hand-over (ui/window); the core reaches
// them only through the window layer's interface (DuiWindowLayer.h).
#pragma once

#include "platform/Platform.h"

#include <shellapi.h>

#include <functional>
#include <unordered_map>
#include <vector>

#include "core/ControlFactory.h"
#include "core/DuiLock.h"
#include "core/DuiXml.h"
#include "core/LogManager.h"
#include "core/Singleton.h"
#include "core/SkinCache.h"
#include "core/SkinIncludes.h"
#include "core/TaskQueue.h"
#include "core/ZipArchive.h"

class CControlBase;
class CDlgBase;
class CDuiHandler;
class CDuiObject;
class IDuiWindowLayer;

// One "font" entry of the skin. Style bits: 1 bold, 2 italic, 4 underline, 8 strikeout.
struct DuiFontInfo {
    CString strName;
    CString strFont;
    int nFontSize = 0;
    int nFontStyle = 0;
    CString strOS;
};

// One extracted archive member; the buffer belongs to the system object's cache.
struct MemFileInfo {
    BYTE* pBuffer = nullptr;
    DWORD dwSize = 0;
};

// Starts a program; with asAdmin through the shell's "runas" verb. TRUE when it started.
BOOL RunProgram(const CString& program, const CString& cmdLine, BOOL asAdmin, BOOL wait);
// The system's path canonicalisation; the text stays as it was when that fails.
BOOL CanonicalizePath(CString& path);

class DuiSystem : public Singleton<DuiSystem> {
public:
    DuiSystem(HINSTANCE instance, DWORD langId = 0, const CString& resourceFile = L"",
              DWORD appId = 0, UINT dialogTemplateId = 0, const CString& style = L"");
    ~DuiSystem() override;

    // The existing object. Before any was built, a default one is built here; once the toolkit
    // has been released, null (nothing may bring the toolkit back behind the application's back).
    static DuiSystem* Instance();
    static void Release();
    static BOOL IsCreated();
    void Reload();

    // Every layer above the core hands over what it offers (its controls, its windows) from a
    // start function that each system object runs when it is built, in the order they were added.
    // Added from the layers' static initialisers; at most kMaxLayerStarts.
    typedef void (*LayerStart)(DuiSystem& system);
    enum { kMaxLayerStarts = 8 };
    static void AddLayerStart(LayerStart start);
    // What a layer lets go of when a system object goes (a library it loaded), run by the
    // destructor once the handlers and dialogs are gone; at most kMaxLayerStops.
    typedef void (*LayerStop)();
    enum { kMaxLayerStops = 8 };
    static void AddLayerStop(LayerStop stop);
    // The window layer (not owned; it lives as long as the program); null before it started.
    void SetWindowLayer(IDuiWindowLayer* layer) { windowLayer_ = layer; }
    IDuiWindowLayer* GetWindowLayer() const { return windowLayer_; }

    // Identity and environment.
    HINSTANCE GetInstance() const { return instance_; }
    DWORD GetAppID() const { return appId_; }
    DWORD GetLanguageID() const { return langId_; }
    void SetLanguageID(DWORD langId) { langId_ = langId; }
    CString GetLanguage() const;
    const CString& GetStyle() const { return style_; }
    static UINT GetDefaultDialogTemplate();
    // The template every dialog is made from when none is asked for: the first non-zero id
    // offered while it is still 0.
    static void AdoptDefaultDialogTemplate(UINT id);
    static CString GetOSName();
    static BOOL MatchOSList(const CString& list);
    static int GetOSMajorVersion();
    static CString GetRootPath();
    static void SetRootPath(const CString& path);
    // A number that changes whenever SetRootPath is called: what was found under one root
    // path is known to be stale when it differs.
    static unsigned GetRootPathGeneration();
    static CString GetXmlPath();
    // The registered message of the second-instance hand-over.
    static UINT GetAppMessage();

    // Lookups; a missing name gives an empty text.
    CString GetConfig(const CString& name) const;
    CString GetStyleValue(const CString& name) const;
    CString GetXmlFile(const CString& name) const;
    CString GetImageFile(const CString& name) const;
    CString GetString(const CString& name) const;
    BOOL GetFont(const CString& name, DuiFontInfo& font) const;
    CString GetDefaultFontFace(const CString& face) const;
    // GetDefaultFontFace(L"") without a text made for it: what every font control starts with.
    const CString& GetDefaultFontFace() const;
    void ExpandStringRefs(CString& text) const;

    // Skin loading.
    BOOL LoadResource();
    BOOL LoadResourceXml(const CString& file, const CString& style);
    BOOL LoadXmlFile(DuiXmlDocument& document, const CString& name);
    CString ResolveXmlFile(const CString& name) const;
    BOOL LoadFileData(const CString& file, BYTE*& buffer, DWORD& size);
    BYTE* LoadZipFile(const CString& name, DWORD& size);
    BOOL LookupMemFile(const CString& name, MemFileInfo& info);
    void AddMemFile(const CString& name, const MemFileInfo& info);
    BOOL IsArchiveOpen() const { return archive_ != nullptr; }
    // Pictures of skin files, found in the order every skin file is: root folder + file, the file
    // by itself as a full path, then the archive's member file and "skins\\" + file. Each file is
    // read and decoded once per skin, whatever the spelling of its name, and again once it changed
    // on disk (SkinCache::RecentStamp); every caller gets a picture of its own. A picture that does not fit beside the
    // decoded pictures alive (SkinBounds::kMaxPictureBytes) is refused.
    BOOL LoadImageFile(const CString& file, BOOL useColourManagement, Gdiplus::Image*& image);
    // The same picture as the skin cache keeps it: the shared pixels of a bitmap (no GDI+ image
    // made), or a copy of the caller's own of any other picture.
    SkinCache::Picture LoadPictureFile(const CString& file, BOOL useColourManagement);
    // A bitmap of the picture (transparent pixels opaque black) and its size; the device
    // context is not needed and may be null.
    BOOL LoadBitmapFile(const CString& file, CDC* dc, CBitmap& bitmap, CSize& size);
    // A file on disk gives the icon the system associates with it, an archive member the icon
    // made from its bytes.
    BOOL LoadIconFile(const CString& file, HICON& icon);
    // The files, pictures and fonts shared while this skin is loaded.
    SkinCache& GetSkinCache() { return skinCache_; }
    // Where a skin file is found on disk: root folder + file, or an absolute file name.
    CString FindSkinFile(const CString& file) const;

    // Control factories. The control layer registers the built-in ones when the object starts.
    void RegisterControlFactory(ControlFactoryInfo* factory);
    BOOL UnregisterControlFactory(const CString& tag);
    // (Defined by the control layer.) The first control a factory builds for the element name, with the parent object (a control,
    // a dialog or a popup); null when no factory takes the name.
    static CControlBase* CreateControl(LPCWSTR tag, HWND owner, CDuiObject* parent);
    // The same for a caller that knows its parent as a control already (null: a dialog or popup).
    static CControlBase* CreateControl(LPCWSTR tag, HWND owner, CDuiObject* parent, CControlBase* parentControl);
    int GetControlFactoryCount() const { return int(factories_.size()); }
    ControlFactoryInfo* GetControlFactoryAt(int index) const;

    // (Defined by the window layer, down to BroadcastToInstances but the tasks.)
    // Controls by id from a starting object (itself when it is a control with that id, else
    // below it), falling back on the body controls of every dialog of the calling thread; by name
    // below the starting object only; by dialog name and control name, among the calling
    // thread's dialogs. Another thread's controls are never read: its dialogs may be building or
    // deleting them, and a pointer to one could not be used here anyway.
    static CControlBase* GetControl(CDuiObject* start, UINT id);
    static CControlBase* GetControl(CDuiObject* start, const CString& name);
    static CControlBase* GetControl(const CString& dialogName, const CString& controlName);

    // Handlers. A removed handler is deleted once no dispatch is running any more.
    void AddHandler(CDuiHandler* handler);
    BOOL RemoveHandler(CDuiHandler* handler);
    CDuiHandler* GetHandlerAt(int index);
    int GetHandlerCount();
    static BOOL RegisterHandler(CDuiObject* object, CDuiHandler* handler,
                                const CString& controlName = L"", BOOL init = FALSE);
    LRESULT DispatchToHandlers(UINT id, const CString& name, UINT msg, WPARAM wParam, LPARAM lParam);
    void DispatchTimerToHandlers(UINT timerId, const CString& timerName);
    BOOL GetWindowBkSkin(int& type, UINT& resourceId, COLORREF& colour, CString& file);
    BOOL SetWindowBkSkin(int type, UINT resourceId, COLORREF colour, const CString& file);
    // (Defined by the window layer.) Every listed dialog reads and applies its background again:
    // the calling thread's at once, another thread's on its own thread (posted to its window).
    static void ResetAllWindowsBkSkin();

    // Dialogs. Element 0 of the list is the first dialog: it carries the tray icon, the named
    // timers, the tasks sent to the UI thread and the hand-over.
    static CDlgBase* CreateDuiDialog(LPCWSTR xmlTemplate, CDuiObject* parent,
                                     const CString& name = L"", BOOL modal = TRUE,
                                     UINT templateId = 0, BOOL addToList = TRUE);
    static int ShowDuiDialog(LPCWSTR xmlTemplate, CDuiObject* parent, const CString& name = L"",
                             BOOL modal = TRUE);
    // FALSE (and the dialog not listed) for another thread's dialog once the system object is
    // ending: nothing could wait for it any more.
    BOOL AddDuiDialog(CDlgBase* dialog);
    CDlgBase* GetDuiDialogAt(int index);
    CDlgBase* GetDuiDialog(const CString& name);
    // The window of the first dialog of that name, read under the list's lock; null when none.
    HWND GetDuiDialogWindow(const CString& name);
    int GetDuiDialogCount();
    // On the dialog's own thread (the one that made it), which alone deletes it.
    void RemoveDuiDialog(CDlgBase* dialog);
    // The listed dialogs made on the calling thread, in list order: only this thread deletes
    // them, so the copy stays valid for as long as this thread does not remove one.
    std::vector<CDlgBase*> DialogsOfThisThread();
    // The windows of the listed dialogs of other threads (a dialog without a window yet has none).
    std::vector<HWND> WindowsOfOtherThreads();
    // TRUE when the object is a listed dialog, or a control in a listed dialog of the calling
    // thread: another thread's dialog may be building or deleting its controls meanwhile.
    BOOL DialogListHolds(const CDuiObject* object);
    // A skinned message box ("dlg_msgbox"): the type's low four bits pick the button group
    // "msgbox.type.N", bits 4 to 7 the icon; width and height 0 keep the skin's size. The answer
    // is the dialog's end code (1 OK, 2 cancel, 6 yes, 7 no), 0 without the skin dialog.
    static int DuiMessageBox(CDuiObject* parent, const CString& text, const CString& caption = L"",
                             UINT type = 0, int width = 0, int height = 0);
    // The image of a message or notification box's icon for the type's bits 4 to 7.
    static CString MessageBoxIconOf(UINT type);
    // The pending values that fill a message or notification box whose controls start with
    // prefix ("msgbox" or "notify"); no caption keeps the skin's title.
    static void SetBoxValues(CDlgBase* dialog, const CString& prefix, const CString& text,
                             const CString& caption, UINT type, int width, int height);

    // The notification box: one hidden dialog that pops up at the bottom right of the screen.
    // Each operation does nothing without a box or for a control it does not have. On the UI
    // thread.
    // The first dialog's window; the end of the dialogs (timers first, then the dialogs).
    HWND FirstDialogWindow();
    // At the end: asks every dialog of another thread to end (as its cancel does) and waits,
    // serving the messages sent to this thread, until each has been removed and deleted by its
    // own thread; a dialog whose thread is gone is left to DeleteDialogs. No dialog of another
    // thread is listed afterwards.
    void EndOtherThreadsDialogs();
    void StopDialogTimers();
    void DeleteDialogs();

    void CreateNotifyBox(const CString& xmlName, const CString& name = L"");
    void RemoveNotifyBox();
    CDlgBase* GetNotifyBox() const { return notifyBox_; }
    void SetNotifyControlTitle(const CString& control, const CString& text);
    void SetNotifyControlImage(const CString& control, const CString& image);
    void SetNotifyControlVisible(const CString& control, BOOL visible);
    void SetNotifyBoxSize(int width, int height);
    // Bottom-right corner at the full-screen client area's size; topmost; hides after delayMs.
    void ShowNotifyBox(UINT delayMs);
    void HideNotifyBox();

    // Tasks: the queue and its worker; a task for the UI thread runs on the first dialog.
    // (Defined by the core, but the action tasks by the control layer and QueueNotifyTask by the
    // window layer.)
    TaskQueue& GetTaskQueue() { return taskQueue_; }
    static LRESULT SendTaskToMainWindow(RadIrurar::IBaseTask* task, TaskQueue* queue);
    // Adds a task to the queue and wakes its worker; without a system object the task is deleted.
    static void QueueTask(RadIrurar::IBaseTask* task);
    // Queue a toolkit event (or its action text) to be handled later on the UI thread; the object
    // is the dialog, popup or control that queued it, the sender the control that reported it
    // when the task must not outlive it either (neither owned: the task dies with them, see
    // ForgetTaskObject).
    static void QueueActionTask(UINT id, UINT msg, WPARAM wParam, LPARAM lParam,
                                const CString& name, const CString& action, CDuiObject* object,
                                CDuiObject* sender = nullptr);
    // Queue a notification for the notification box; width and height 0 keep the skin's size.
    static void QueueNotifyTask(const CString& text, UINT typeBits, const CString& title,
                                int delayMs, int width, int height);
    // An object is being deleted: the pending tasks that name it die with it (a running one on
    // another thread is waited for). Toolkit objects call it first thing in their destructors.
    static void ForgetTaskObject(CDuiObject* object);

    // Named timers on the first dialog; 0 when there is no dialog.
    static UINT AddDuiTimer(UINT period, const CString& name, BOOL nameFlag = TRUE);
    static void RemoveDuiTimer(UINT id);
    static void RemoveDuiTimer(const CString& name);

    // The tray icon, attached to the first dialog's window with the callback message WM_USER+4.
    // The icon name is an icon file (it contains ".") or an icon resource number of the program;
    // an empty name or tip takes the skin's "IDB_TRAY_ICON" or "APP_NAME".
    BOOL InitTrayIcon(UINT id, const CString& iconName, const CString& tip, const CString& name);
    BOOL SetTrayIcon(const CString& iconName);
    // The tip becomes "APP_NAME", and the text on a second line when it is not empty.
    BOOL SetTrayTip(const CString& text);
    // Adds the recorded icon again (a new taskbar), with its icon, callback message and tip.
    BOOL AddTrayIcon();
    void RemoveTrayIcon();
    const NOTIFYICONDATAW& GetTrayIconData() const { return trayIcon_; }
    // The registered "TaskbarCreated" message.
    static UINT GetTaskbarCreatedMessage();
    // Every notification-area call goes through this function (Shell_NotifyIconW unless
    // replaced); the answer is the one it replaces.
    typedef BOOL(WINAPI* ShellNotifyProc)(DWORD message, PNOTIFYICONDATAW data);
    static ShellNotifyProc SetShellNotifyProc(ShellNotifyProc proc);

    // Second-instance hand-over (sender side).
    BOOL BroadcastToInstances(UINT msg, WPARAM wParam, LPARAM lParam, const CString& key,
                              const CString& data);

    // Plug-ins: a module exporting "CreateObject", loaded only from a full path under the skin's
    // or the program's folder. The caller owns the module and the object on success.
    BOOL LoadPlugin(const CString& file, const CString& type, HMODULE& module, LPVOID& object);
    // The full path of a module a skin names (relative names against the skin folder), or an empty
    // text when it lies outside those folders or no such file exists.
    CString ResolvePluginPath(const CString& name) const;

    // The toolkit log.
    static void WriteLog(int level, LPCWSTR format, ...);
    void StartLog();

private:
    typedef std::unordered_map<CString, CString> StringTable;

    void ClearTables();
    void ClearMemFiles();
    void CloseArchive();
    BOOL OpenArchiveFile(const CString& path);
    BOOL OpenArchiveResource(UINT id);
    CString ResourceFilePath(const CString& file, BOOL& onDisk) const;
    BOOL LoadResourceDocument(DuiXmlDocument& document, const CString& file);
    // The resource files of one load, found by ResourceFilePath and parsed by LoadResourceDocument.
    SkinIncludes ResourceIncludes();
    BOOL ReadResourceXml(const CString& file);
    void ApplyResourceEntry(DuiXmlNode entry);
    SkinCache::Bytes FindZipMember(const CString& file);
    DWORD ZipMemberSize(const CString& member);
    BOOL ExtractZipMember(const CString& member, BYTE* buffer, DWORD size);
    size_t KeepMemFile(const CString& name, const MemFileInfo& info);
    SkinCache::Bytes ZipMemberBytes(const CString& name);
    CString XmlFileOf(const CString& name) const;
    // The bytes of a skin file, read once per skin; null when it is not found.
    SkinCache::Bytes SkinFileBytes(const CString& file);
    // LoadPictureFile's picture when the name is not known yet: the file found and decoded (or
    // found kept) for the file it is.
    SkinCache::Picture FindPicture(const CString& file, BOOL useColourManagement);
    // The archive member a skin file name finds (the name itself, else below "skins"); empty when
    // neither is there.
    CString FindZipMemberName(const CString& file);
    CString XmlFilePath(const CString& file) const;
    BOOL NotifyTray(DWORD message, int retries, DWORD pauseMs);
    // One dispatch: every handler listed at its start or added while it runs, once each.
    void CallEachHandler(const std::function<void(CDuiHandler*)>& call);
    std::vector<CDuiHandler*> HandlerSnapshot();
    std::vector<CDuiHandler*> HandlersAddedSince(std::vector<CDuiHandler*>& seen);
    BOOL IsHandlerListed(CDuiHandler* handler);
    void EndDispatch();
    BOOL OtherThreadsDispatch();
    void DeleteHandlers();
    void ReleaseFactories();
    LRESULT AskBkSkin(UINT msg, WPARAM wParam, LPARAM lParam);
    // A dialog that RemoveDuiDialog counted in removing_ has been deleted.
    static void RemovedDialogDeleted();

    CString resourceFile_;
    ZipArchive archive_ = nullptr;
    HGLOBAL archiveMemory_ = nullptr;   // the archive file's bytes, kept for the whole run
    StringTable config_;
    StringTable styles_;
    StringTable xmlFiles_;
    StringTable imageFiles_;
    StringTable strings_;
    std::unordered_map<CString, DuiFontInfo> fonts_;
    std::unordered_map<CString, MemFileInfo> memFiles_;
    size_t memFilesBytes_ = 0;          // the cached members' total size
    SkinIncludes resourceFiles_ = ResourceIncludes();   // the resource files of the load being read
    DuiLock archiveLock_;               // the archive and its member cache
    SkinCache skinCache_;               // emptied with the skin, before GDI+ ends
    HINSTANCE instance_ = nullptr;
    DWORD appId_ = 0;
    DWORD langId_ = 0;
    CString style_;
    TaskQueue taskQueue_;
    IDuiWindowLayer* windowLayer_ = nullptr;
    std::vector<ControlFactoryInfo*> factories_;
    DuiLock listLock_;                  // the dialog and handler lists below
    std::vector<CDlgBase*> dialogs_;
    std::vector<CDuiHandler*> handlers_;
    std::vector<CDuiHandler*> removedHandlers_;   // waiting for running dispatches to end
    std::vector<DWORD> dispatching_;    // the thread of every dispatch running now
    BOOL ending_ = FALSE;               // the end has begun: other threads list no new dialog
    int removing_ = 0;                  // dialogs erased from the list and not yet deleted
    CDlgBase* notifyBox_ = nullptr;
    NOTIFYICONDATAW trayIcon_;
    ULONG_PTR gdiplusToken_ = 0;
    BOOL comInitialized_ = FALSE;
};

// What the system object, its tasks and the handlers need from the windows of the layer above
// (dialogs, popups, menus, the tray icon): declared here, implemented by the window layer, which
// hands it to the system object when the system object starts (DuiSystem::AddLayerStart).
#pragma once

#include "platform/Platform.h"

#include "core/TaskQueue.h"

class CControlBase;
class CDlgPopup;
class CDuiObject;

class IDuiWindowLayer {
public:
    virtual ~IDuiWindowLayer() = default;

    // On the worker thread; blocks until the first dialog's thread has run the task (0 when
    // there is no first dialog).
    virtual LRESULT SendTaskToFirstDialog(RadIrurar::IBaseTask* task, TaskQueue* queue) = 0;
    // The window of the first listed dialog of that name; null when none.
    virtual HWND GetDialogWindow(const CString& name) = 0;
    // Shows the skin dialog of that name modally over the parent object.
    virtual int ShowDialog(const CString& name, CDuiObject* parent) = 0;
    // Opens the named menu from a control, closing the one it opened before.
    virtual void OpenMenu(CControlBase& opener, const CString& name) = 0;
    // A control's own popup: made at rect (screen coordinates) over the control's owner window,
    // shown when asked. FALSE when no window could be made (the popup stays the caller's).
    virtual BOOL OpenPopup(CControlBase& opener, CDlgPopup* popup, CRect rect, UINT notifyMessage,
                           BOOL show) = 0;
    // Asks a control's popup to close when its window still exists; the popup no longer reports
    // to that control.
    virtual void ClosePopup(CControlBase& opener, CDlgPopup* popup) = 0;
    // Hands a message to the handler chain of the control of that id found from a starting
    // object (falling back on every dialog's body); FALSE when there is no such control.
    virtual BOOL DeliverToControl(CDuiObject* start, UINT id, UINT msg, WPARAM wParam,
                                  LPARAM lParam) = 0;
    // TRUE when the object is a listed dialog or lies in one (compared by address only).
    virtual BOOL IsInListedDialog(CDuiObject* object) = 0;

    // The system object's end, in this order: other threads' dialogs end on their threads, the
    // timers stop before handlers are deleted, this thread's dialogs go after them, the tray icon
    // last.
    virtual void EndOtherThreadsDialogs() = 0;
    virtual void StopDialogTimers() = 0;
    virtual void DeleteDialogs() = 0;
    virtual void RemoveTrayIcon() = 0;

    // The message that ends a dialog's modal loop with wParam as its end code (1 OK, 2 cancel).
    enum { WM_DUI_ENDDIALOG = WM_USER + 5 };
};

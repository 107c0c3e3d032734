// The two action tables, side by side. They differ on purpose: a control's "close-window:" ends
// the program (the named dialog's thread gets WM_QUIT) while a task's ends only that dialog, as
// its cancel button would; "show-window:" exists for tasks only, "popup:" and "menu:" for controls
// only; a control acts on its release, or once per user action (menu), a task on a release with
// an argument.
#include "control/ActionTables.h"

#include "control/ControlBase.h"
#include "control/ControlHost.h"
#include "core/ActionCommand.h"
#include "core/DuiObjectRef.h"
#include "core/DuiSystem.h"
#include "core/DuiWindowLayer.h"

namespace {

IDuiWindowLayer* Windows() {
    DuiSystem* system = DuiSystem::Instance();
    return system != nullptr ? system->GetWindowLayer() : nullptr;
}

HWND DialogWindow(const CString& name) {
    IDuiWindowLayer* windows = Windows();
    return windows != nullptr ? windows->GetDialogWindow(name) : nullptr;
}

void ShowDialog(const CString& name, CDuiObject* parent) {
    if (IDuiWindowLayer* windows = Windows()) {
        windows->ShowDialog(name, parent);
    }
}

// The first entry whose prefix starts the action, with the rest of it; null when none.
template <class Entry, size_t N>
const Entry* FindAction(const Entry (&table)[N], const CString& action, CString& argument) {
    for (const Entry& entry : table) {
        int length = lstrlenW(entry.prefix);
        if (action.Left(length) == entry.prefix) {
            argument = action.Mid(length);
            return &entry;
        }
    }
    return nullptr;
}

// ---- a control's actions ----

// An action that acts on the press, or on a click that no press of the same control came before.
const UINT kOncePerAction = 0;

struct ControlAction {
    LPCWSTR prefix;
    UINT msg;                                                 // the message it acts on
    void (*run)(CControlBase& control, const CString& argument);   // null: taken, does nothing
};

// A press and the click that ends it (a button's, a shortcut's) are one user action: the press
// acts and its click does not. A control that reports the click alone (a check box, a radio
// button) acts on the click. Other messages never act. One user's input per thread: the control
// whose press acted and whose click is still to come is remembered for the thread.
BOOL ActsOncePerAction(CControlBase& control, UINT msg) {
    thread_local DuiObjectRef<CControlBase> pressed;
    if (msg == MSG_BUTTON_DOWN) {
        pressed.Set(&control);
        return TRUE;
    }
    if (msg != MSG_BUTTON_UP) {
        return FALSE;
    }
    BOOL pressActed = pressed.Get() == &control;
    pressed.Reset();
    return !pressActed;
}

CDuiObject* OwningDialogObject(CControlBase& control) {
    CControlHost* host = control.GetParentDialog(TRUE);
    return host != nullptr ? host->GetHostObject() : nullptr;
}

// A menu opens once per user action: a press and the release that follow each other must not
// build a second menu over the first, and a control without a press still opens one.
const ControlAction kControlActions[] = {
    {L"dlg:", MSG_BUTTON_UP,
     [](CControlBase& c, const CString& a) { ShowDialog(a, OwningDialogObject(c)); }},
    {L"popup:", MSG_BUTTON_UP, nullptr},
    {L"menu:", kOncePerAction,
     [](CControlBase& c, const CString& a) {
         if (IDuiWindowLayer* windows = Windows()) {
             windows->OpenMenu(c, a);
         }
     }},
    {L"link:", MSG_BUTTON_UP, [](CControlBase&, const CString& a) { OpenActionLink(a); }},
    {L"run:", MSG_BUTTON_UP, [](CControlBase&, const CString& a) { RunActionCommand(a); }},
    {L"close-window:", MSG_BUTTON_UP,
     [](CControlBase&, const CString& a) {
         HWND window = a.IsEmpty() ? nullptr : DialogWindow(a);
         if (window != nullptr) {
             ::PostMessageW(window, WM_QUIT, 0, 0);
         }
     }},
};

// ---- a queued task's actions (on MSG_BUTTON_UP with an argument only) ----

struct TaskAction {
    LPCWSTR prefix;
    void (*run)(CDuiObject* object, const CString& argument);
};

const TaskAction kTaskActions[] = {
    {L"dlg:", [](CDuiObject* o, const CString& a) { ShowDialog(a, o); }},
    {L"link:", [](CDuiObject*, const CString& a) { OpenActionLink(a); }},
    {L"run:", [](CDuiObject*, const CString& a) { RunActionCommand(a); }},
    {L"close-window:",
     [](CDuiObject*, const CString& a) {
         if (HWND window = DialogWindow(a)) {
             ::PostMessageW(window, IDuiWindowLayer::WM_DUI_ENDDIALOG, IDCANCEL, 0);
         }
     }},
    {L"show-window:",
     [](CDuiObject*, const CString& a) {
         HWND window = DialogWindow(a);
         if (window == nullptr) {
             return;
         }
         SetForegroundWindow(window);
         ShowWindow(window, SW_SHOWNORMAL);
         ShowWindow(window, SW_SHOW);
         UpdateWindow(window);
         BringWindowToTop(window);
     }},
};

}  // namespace

BOOL RunControlAction(CControlBase& control, const CString& action, UINT msg) {
    CString argument;
    const ControlAction* entry = FindAction(kControlActions, action, argument);
    if (entry == nullptr) {
        return FALSE;
    }
    BOOL acts = entry->msg == kOncePerAction ? ActsOncePerAction(control, msg) : msg == entry->msg;
    if (entry->run != nullptr && acts) {
        entry->run(control, argument);
    }
    return TRUE;
}

void RunTaskAction(CDuiObject* object, const CString& action, UINT msg) {
    CString argument;
    const TaskAction* entry = FindAction(kTaskActions, action, argument);
    if (entry != nullptr && msg == MSG_BUTTON_UP && !argument.IsEmpty()) {
        entry->run(object, argument);
    }
}

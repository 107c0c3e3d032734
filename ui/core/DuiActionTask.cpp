// The queued action task.
#include "DuiActionTask.h"

#include "ActionCommand.h"
#include "ControlBase.h"
#include "DlgBase.h"
#include "DuiSystem.h"

namespace {

const UINT kClicked = 2;   // actions run on message 2 only

}  // namespace

// The queuing object, control id, name, message, parameters and action text are stored so they can
// be used later. The task is marked for the UI thread, so Run happens there.
CDuiActionTask::CDuiActionTask(CDuiObject* object, UINT controlId, const CString& controlName,
                               UINT msg, WPARAM wParam, LPARAM lParam, const CString& action)
    : IBaseTask(TASK_TYPE), object_(object), controlId_(controlId), controlName_(controlName),
      msg_(msg), wParam_(wParam), lParam_(lParam), action_(action) {
    SetUIThreadTask(TRUE);
}

// The pointer is compared by address only. Clearing it means a later Run hands null on instead of
// an object that is going away.
void CDuiActionTask::ForgetObject(CDuiObject* object) {
    if (object_ == object) {
        object_ = nullptr;
    }
}

// On the UI thread. A prefix counts only at the very start of the action.
BOOL CDuiActionTask::Run(TaskQueue* queue) {
    CDuiObject* object = nullptr;
    // The object is read under the queue's lock. With no queue, delivery and the actions get a
    // null object.
    if (queue != nullptr) {
        queue->Lock();
        object = object_;
        queue->Unlock();
    }
    // An empty action means the task only carries a message to a handler.
    if (action_.IsEmpty()) {
        DeliverMessage(object);
        return TRUE;
    }
    typedef void (*Perform)(CDuiActionTask& task, CDuiObject* object, const CString& argument);
    static const struct {
        LPCWSTR prefix;
        Perform perform;
    } kActions[] = {
        {L"dlg:", [](CDuiActionTask& t, CDuiObject* o, const CString& a) { t.ShowDialog(o, a); }},
        {L"link:", [](CDuiActionTask&, CDuiObject*, const CString& a) { OpenActionLink(a); }},
        {L"run:", [](CDuiActionTask&, CDuiObject*, const CString& a) { RunActionCommand(a); }},
        {L"close-window:", [](CDuiActionTask& t, CDuiObject*, const CString& a) { t.CloseWindow(a); }},
        {L"show-window:", [](CDuiActionTask& t, CDuiObject*, const CString& a) { t.ShowWindowForward(a); }},
    };
    // The first matching prefix ends the search, even when nothing is performed. For example,
    // "dlg:main" on a message other than 2 does nothing, and so does "link:" with an empty
    // argument.
    for (const auto& entry : kActions) {
        int length = lstrlenW(entry.prefix);
        // The match is case-sensitive. An action without a known prefix is not performed and is
        // not delivered as a message either.
        if (action_.Left(length) == entry.prefix) {
            CString argument = action_.Mid(length);
            if (msg_ == kClicked && !argument.IsEmpty()) {
                entry.perform(*this, object, argument);
            }
            break;
        }
    }
    return TRUE;
}

// Without an action the message goes to the handler chain of the control found from the queuing
// object by id, or, when there is none, to every registered handler.
void CDuiActionTask::DeliverMessage(CDuiObject* object) {
    // A control found by id takes the message through its own handler chain, and the registered
    // handlers are then not asked.
    if (CControlBase* control = DuiSystem::GetControl(object, controlId_)) {
        control->CallHandler(msg_, wParam_, lParam_);
        return;
    }
    if (DuiSystem* system = DuiSystem::Instance()) {
        system->DispatchToHandlers(controlId_, controlName_, msg_, wParam_, lParam_);
    }
}

void CDuiActionTask::ShowDialog(CDuiObject* object, const CString& name) {
    DuiSystem::ShowDuiDialog(name, object);
}

void CDuiActionTask::CloseWindow(const CString& name) {
    DuiSystem* system = DuiSystem::Instance();
    HWND window = system != nullptr ? system->GetDuiDialogWindow(name) : nullptr;
    if (window != nullptr) {
        // Posted rather than sent, so the dialog ends later from its own message loop and not
        // inside this task.
        PostMessageW(window, CDlgBase::WM_DUI_ENDDIALOG, 2, 0);
    }
}

void CDuiActionTask::ShowWindowForward(const CString& name) {
    DuiSystem* system = DuiSystem::Instance();
    HWND window = system != nullptr ? system->GetDuiDialogWindow(name) : nullptr;
    if (window == nullptr) {
        return;
    }
    // Foreground first, then shown normal (which restores a minimized window), then repainted and
    // raised. If the name is unknown, nothing happens.
    SetForegroundWindow(window);
    ShowWindow(window, SW_SHOWNORMAL);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    BringWindowToTop(window);
}

// The queued action task, and the system object's queuing of it.
#include "control/DuiActionTask.h"

#include "control/ActionTables.h"
#include "core/DuiSystem.h"
#include "core/DuiWindowLayer.h"

CDuiActionTask::CDuiActionTask(CDuiObject* object, UINT controlId, const CString& controlName,
                               UINT msg, WPARAM wParam, LPARAM lParam, const CString& action,
                               CDuiObject* sender)
    : IBaseTask(TASK_TYPE), object_(object), sender_(sender), controlId_(controlId),
      controlName_(controlName), msg_(msg), wParam_(wParam), lParam_(lParam), action_(action) {
    SetUIThreadTask(TRUE);
}

BOOL CDuiActionTask::ForgetObject(const void* object) {
    if (object == nullptr || (object != object_ && object != sender_)) {
        return FALSE;
    }
    object_ = nullptr;
    sender_ = nullptr;
    orphaned_ = TRUE;
    return TRUE;
}

// On the UI thread. A prefix counts only at the very start of the action. A task whose object or
// sender is gone does nothing: its dialog, panel or control no longer exists to act for.
BOOL CDuiActionTask::Run(TaskQueue* queue) {
    CDuiObject* object = object_;
    BOOL orphaned = orphaned_;
    if (queue != nullptr) {
        queue->Lock();
        object = object_;
        orphaned = orphaned_;
        queue->Unlock();
    }
    if (orphaned) {
        return FALSE;
    }
    if (action_.IsEmpty()) {
        DeliverMessage(object);
        return TRUE;
    }
    RunTaskAction(object, action_, msg_);
    return TRUE;
}

// Without an action the message goes to the handler chain of the control found from the queuing
// object by id, or, when there is none, to every registered handler.
void CDuiActionTask::DeliverMessage(CDuiObject* object) {
    DuiSystem* system = DuiSystem::Instance();
    IDuiWindowLayer* windows = system != nullptr ? system->GetWindowLayer() : nullptr;
    if (windows != nullptr && windows->DeliverToControl(object, controlId_, msg_, wParam_, lParam_)) {
        return;
    }
    if (system != nullptr) {
        system->DispatchToHandlers(controlId_, controlName_, msg_, wParam_, lParam_);
    }
}

// ---- queuing (the system object's) ----

void DuiSystem::QueueActionTask(UINT id, UINT msg, WPARAM wParam, LPARAM lParam,
                                const CString& name, const CString& action, CDuiObject* object,
                                CDuiObject* sender) {
    QueueTask(new CDuiActionTask(object, id, name, msg, wParam, lParam, action, sender));
}

// The queued action task, and the system object's queuing of it.
#include "control/DuiActionTask.h"

#include "control/ActionTables.h"
#include "core/DuiSystem.h"
#include "core/DuiWindowLayer.h"

CDuiActionTask::CDuiActionTask(CDuiObject* object, UINT controlId, const CString& controlName,
                               UINT msg, WPARAM wParam, LPARAM lParam, const CString& action)
    : IBaseTask(TASK_TYPE), object_(object), controlId_(controlId), controlName_(controlName),
      msg_(msg), wParam_(wParam), lParam_(lParam), action_(action) {
    SetUIThreadTask(TRUE);
}

void CDuiActionTask::ForgetObject(CDuiObject* object) {
    if (object_ == object) {
        object_ = nullptr;
    }
}

// On the UI thread. A prefix counts only at the very start of the action.
BOOL CDuiActionTask::Run(TaskQueue* queue) {
    CDuiObject* object = nullptr;
    if (queue != nullptr) {
        queue->Lock();
        object = object_;
        queue->Unlock();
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
                                const CString& name, const CString& action, CDuiObject* object) {
    QueueTask(new CDuiActionTask(object, id, name, msg, wParam, lParam, action));
}

void DuiSystem::ForgetTaskObject(CDuiObject* object) {
    if (!IsCreated() || object == nullptr) {
        return;
    }
    Instance()->GetTaskQueue().VisitPendingTasks([](RadIrurar::IBaseTask* task, void* context) {
        if (CDuiActionTask* action = dynamic_cast<CDuiActionTask*>(task)) {
            action->ForgetObject(static_cast<CDuiObject*>(context));
        }
    }, object);
}

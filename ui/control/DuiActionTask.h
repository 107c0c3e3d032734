// A toolkit event deferred through the task queue: on the UI thread it performs its action text
// (the task's table in ActionTables.cpp) or, without one, hands the message to the handlers.
#pragma once

#include "platform/Platform.h"

#include "core/TaskQueue.h"

class CDuiObject;

class CDuiActionTask : public RadIrurar::IBaseTask {
public:
    enum { TASK_TYPE = 1 };

    CDuiActionTask(CDuiObject* object, UINT controlId, const CString& controlName, UINT msg,
                   WPARAM wParam, LPARAM lParam, const CString& action);

    // Under the queue's lock: the object that queued this task is going away.
    void ForgetObject(CDuiObject* object);

    CDuiObject* GetQueuingObject() const { return object_; }   // under the queue's lock
    UINT GetControlID() const { return controlId_; }
    const CString& GetControlName() const { return controlName_; }
    UINT GetMsg() const { return msg_; }
    const CString& GetAction() const { return action_; }

    // RadIrurar::IBaseTask:
    BOOL Run(TaskQueue* queue) override;

private:
    void DeliverMessage(CDuiObject* object);

    CDuiObject* object_;   // not owned; cleared when the object goes (ForgetObject)
    UINT controlId_;
    CString controlName_;
    UINT msg_;
    WPARAM wParam_;
    LPARAM lParam_;
    CString action_;
};

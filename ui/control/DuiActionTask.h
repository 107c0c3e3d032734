// A toolkit event deferred through the task queue: on the UI thread it performs its action text
// (the task's table in ActionTables.cpp) or, without one, hands the message to the handlers.
#pragma once

#include "platform/Platform.h"

#include "core/TaskQueue.h"

class CDuiObject;

class CDuiActionTask : public RadIrurar::IBaseTask {
public:
    enum { TASK_TYPE = 1 };

    // sender: the control whose report this is, when the task must die with it too (null: the
    // task outlives its sender, as a menu entry's does its menu).
    CDuiActionTask(CDuiObject* object, UINT controlId, const CString& controlName, UINT msg,
                   WPARAM wParam, LPARAM lParam, const CString& action, CDuiObject* sender = nullptr);

    CDuiObject* GetQueuingObject() const { return object_; }   // under the queue's lock
    // Under the queue's lock: the object or the sender was deleted, so the task runs as nothing.
    BOOL IsOrphaned() const { return orphaned_; }
    UINT GetControlID() const { return controlId_; }
    const CString& GetControlName() const { return controlName_; }
    UINT GetMsg() const { return msg_; }
    const CString& GetAction() const { return action_; }

    // RadIrurar::IBaseTask:
    BOOL Run(TaskQueue* queue) override;
    BOOL ForgetObject(const void* object) override;

private:
    void DeliverMessage(CDuiObject* object);

    CDuiObject* object_;   // not owned; cleared when it or the sender goes (ForgetObject)
    CDuiObject* sender_;   // not owned; likewise
    BOOL orphaned_ = FALSE;
    UINT controlId_;
    CString controlName_;
    UINT msg_;
    WPARAM wParam_;
    LPARAM lParam_;
    CString action_;
};

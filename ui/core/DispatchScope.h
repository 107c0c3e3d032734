// The toolkit's one lifetime rule for code that may run a handler: while a window message, an
// input dispatch or a message to a handler runs on a thread, an object removed on that thread is
// not freed at once but when the outermost such call returns. So a control, popup or dialog whose
// handler removed it (or its parent, or its window) can finish the function it was in without
// touching freed memory; what it must not do any more (report again) it learns from its own state.
#pragma once

#include "platform/Platform.h"

class CDuiObject;

class DispatchScope {
public:
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

    // Told once the object is deleted (whoever deleted it), on the deleting thread.
    typedef void (*Deleted)();

    // Deletes the object now when no dispatch runs on this thread, else when the outermost one
    // returns: once, however often it is asked (a later ask, with its deleted, is ignored). Null
    // does nothing.
    static void Delete(CDuiObject* object, Deleted deleted = nullptr);
    // Whether a dispatch runs on this thread.
    static BOOL IsActive();
    // How many objects wait here, on this thread, for its outermost dispatch to return, with that
    // deleted to be told: none of them can go before that dispatch returns.
    static int CountWaiting(Deleted deleted);
    // The object is being deleted by someone else before its turn came: it leaves the waiting list
    // (its deleted is told now).
    static void Forget(CDuiObject* object);

private:
    static void DeleteWaiting();
};

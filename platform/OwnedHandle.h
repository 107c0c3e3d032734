// The ownership of a GDI handle held by a wrapper object (a DC, a pen, a bitmap ...): attaching
// one, giving it up, deleting it, and keeping a handle a Create call just made.
#pragma once

#include <windows.h>

namespace OwnedHandle {

// Takes a handle into held; FALSE when held already has one or the handle is null.
template <class Handle>
BOOL Attach(Handle& held, Handle handle) {
    if (handle == nullptr || held != nullptr) return FALSE;
    held = handle;
    return TRUE;
}

// Gives the held handle up without deleting it.
template <class Handle>
Handle Detach(Handle& held) {
    Handle handle = held;
    held = nullptr;
    return handle;
}

// Deletes the held handle with destroy; FALSE when none is held.
template <class Handle, class Destroy>
BOOL Delete(Handle& held, Destroy destroy) {
    if (held == nullptr) return FALSE;
    return destroy(Detach(held));
}

// Attaches a handle just made; deletes it again with destroy when it cannot be attached.
template <class Handle, class Destroy>
BOOL AttachCreated(Handle& held, Handle handle, Destroy destroy) {
    if (Attach(held, handle)) return TRUE;
    if (handle != nullptr) destroy(handle);
    return FALSE;
}

}  // namespace OwnedHandle

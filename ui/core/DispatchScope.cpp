// The dispatch depth of each thread and the objects waiting for it to return to 0.
#include "core/DispatchScope.h"

#include "core/DuiObject.h"

#include <algorithm>
#include <deque>

namespace {

// Per thread; the list is made on the first deferred deletion and freed once it is emptied, so a
// thread that ends leaves nothing behind.
thread_local int t_depth = 0;
thread_local std::deque<CDuiObject*>* t_waiting = nullptr;

}  // namespace

DispatchScope::DispatchScope() {
    ++t_depth;
}

DispatchScope::~DispatchScope() {
    if (t_depth == 1 && t_waiting != nullptr) {
        DeleteWaiting();
    }
    --t_depth;
}

// Still inside the outermost scope: what a destructor removes meanwhile waits its turn here too.
void DispatchScope::DeleteWaiting() {
    while (t_waiting != nullptr && !t_waiting->empty()) {
        CDuiObject* object = t_waiting->front();
        t_waiting->pop_front();
        object->deleteDeferred_ = FALSE;
        delete object;
    }
    delete t_waiting;
    t_waiting = nullptr;
}

void DispatchScope::Delete(CDuiObject* object) {
    if (object == nullptr || object->deleteDeferred_) {
        return;
    }
    object->going_ = TRUE;
    if (t_depth == 0) {
        delete object;
        return;
    }
    if (t_waiting == nullptr) {
        t_waiting = new std::deque<CDuiObject*>;
    }
    object->deleteDeferred_ = TRUE;
    t_waiting->push_back(object);
}

BOOL DispatchScope::IsActive() {
    return t_depth > 0;
}

void DispatchScope::Forget(CDuiObject* object) {
    if (t_waiting != nullptr) {
        t_waiting->erase(std::remove(t_waiting->begin(), t_waiting->end(), object), t_waiting->end());
    }
}

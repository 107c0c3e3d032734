// The dispatch depth of each thread and the objects waiting for it to return to 0.
#include "core/DispatchScope.h"

#include "core/DuiObject.h"

#include <algorithm>
#include <deque>

namespace {

struct Waiting {
    CDuiObject* object;
    DispatchScope::Deleted deleted;
};

// Per thread; the list is made on the first deferred deletion and freed once it is emptied, so a
// thread that ends leaves nothing behind.
thread_local int t_depth = 0;
thread_local std::deque<Waiting>* t_waiting = nullptr;

void DeleteNow(CDuiObject* object, DispatchScope::Deleted deleted) {
    delete object;
    if (deleted != nullptr) {
        deleted();
    }
}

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
        Waiting waiting = t_waiting->front();
        t_waiting->pop_front();
        waiting.object->deleteDeferred_ = FALSE;
        DeleteNow(waiting.object, waiting.deleted);
    }
    delete t_waiting;
    t_waiting = nullptr;
}

void DispatchScope::Delete(CDuiObject* object, Deleted deleted) {
    if (object == nullptr || object->deleteDeferred_) {
        return;
    }
    object->going_ = TRUE;
    if (t_depth == 0) {
        DeleteNow(object, deleted);
        return;
    }
    if (t_waiting == nullptr) {
        t_waiting = new std::deque<Waiting>;
    }
    object->deleteDeferred_ = TRUE;
    t_waiting->push_back(Waiting{object, deleted});
}

BOOL DispatchScope::IsActive() {
    return t_depth > 0;
}

int DispatchScope::CountWaiting(Deleted deleted) {
    if (t_waiting == nullptr) {
        return 0;
    }
    return int(std::count_if(t_waiting->begin(), t_waiting->end(),
                             [deleted](const Waiting& waiting) { return waiting.deleted == deleted; }));
}

// Called from the object's destructor: whoever waits for its deletion is told now.
void DispatchScope::Forget(CDuiObject* object) {
    if (t_waiting == nullptr) {
        return;
    }
    auto it = std::find_if(t_waiting->begin(), t_waiting->end(),
                           [object](const Waiting& waiting) { return waiting.object == object; });
    if (it != t_waiting->end()) {
        Deleted deleted = it->deleted;
        t_waiting->erase(it);
        if (deleted != nullptr) {
            deleted();
        }
    }
}

// A weak reference to a toolkit object (a dialog, popup or control): whoever keeps one across
// messages learns from Get that the object was deleted meanwhile, instead of following a freed
// pointer. Set on the object's thread; the object it gives is used on that thread only.
#pragma once

#include "core/DuiObject.h"

#include <atomic>
#include <memory>

template <class T>
class DuiObjectRef {
public:
    DuiObjectRef() = default;
    explicit DuiObjectRef(T* object) { Set(object); }

    void Set(T* object) {
        object_ = object;
        life_ = object != nullptr ? static_cast<const CDuiObject*>(object)->GetLifeFlag() : nullptr;
    }
    void Reset() { Set(nullptr); }
    // The object while it lives, else null.
    T* Get() const { return life_ != nullptr && life_->load() ? object_ : nullptr; }
    // The pointer it was set to, alive or not: only for comparing.
    const T* Address() const { return object_; }

private:
    T* object_ = nullptr;   // not owned
    std::shared_ptr<const std::atomic<bool>> life_;
};

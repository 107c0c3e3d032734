// A pointer a control keeps to a control of its own subtree (a scroll bar, a page, a pane): the
// control base clears it when that control, or a control above it, leaves the tree by any of the
// removal calls, so the keeper finds null instead of freed memory and need not remember to forget
// it. Costs no allocation: the reference links itself into a list of the control that keeps it.
// Window thread only.
#pragma once

class CControlBase;

class ChildRefBase {
public:
    ChildRefBase(const ChildRefBase& other) { Bind(other.keeper_, other.target_); }
    ChildRefBase& operator=(const ChildRefBase& other) {
        if (this != &other) {
            Bind(other.keeper_, other.target_);
        }
        return *this;
    }

    // The control it points at, as the control base sees it; only for comparing.
    const CControlBase* Target() const { return target_; }

protected:
    ChildRefBase() = default;
    explicit ChildRefBase(CControlBase& keeper) { Bind(&keeper, nullptr); }
    ~ChildRefBase() { Bind(nullptr, nullptr); }

    // Links into keeper's list (none: into no list) and points at target.
    void Bind(CControlBase* keeper, CControlBase* target);
    CControlBase* keeper_ = nullptr;   // not owned; the control whose subtree holds the target
    CControlBase* target_ = nullptr;   // null once the target left the keeper's subtree

private:
    friend class CControlBase;

    ChildRefBase* previous_ = nullptr;   // the keeper's list
    ChildRefBase* next_ = nullptr;
};

template <class T>
class ChildRef : public ChildRefBase {
public:
    ChildRef() = default;
    explicit ChildRef(CControlBase& keeper) : ChildRefBase(keeper) {}

    // Points at child (null forgets it); a reference made without a keeper takes one here.
    void Set(T* child) { Set(keeper_, child); }
    void Set(CControlBase& keeper, T* child) { Set(&keeper, child); }
    void Reset() { Set(nullptr); }

    // The child while it stands in the keeper's subtree, else null.
    T* Get() const { return target_ != nullptr ? object_ : nullptr; }
    T* operator->() const { return Get(); }
    operator T*() const { return Get(); }

private:
    void Set(CControlBase* keeper, T* child) {
        object_ = child;
        Bind(keeper, child);
    }

    T* object_ = nullptr;   // the same control as the base's target, as its own class
};

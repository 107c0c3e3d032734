// A weak reference to a popup: whoever opened a popup keeps one of these instead of a raw
// pointer, and the popup clears it when its window is destroyed, whichever road closed it.
// Window thread only.
#pragma once

class CDlgPopup;

class CPopupRef {
public:
    CPopupRef() = default;
    ~CPopupRef() { Reset(); }
    CPopupRef(const CPopupRef&) = delete;
    CPopupRef& operator=(const CPopupRef&) = delete;

    // Points at the popup (null forgets it) and registers with it.
    void Set(CDlgPopup* popup);
    void Reset() { Set(nullptr); }
    // The popup while its window lives; null once it closed.
    CDlgPopup* Get() const { return popup_; }
    explicit operator bool() const { return popup_ != nullptr; }

private:
    friend class CDlgPopup;
    CDlgPopup* popup_ = nullptr;   // not owned
};

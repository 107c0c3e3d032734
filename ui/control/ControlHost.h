// What a control sees of the window object that holds it (a dialog or a popup): its window, the
// object above it, the focus among its controls and the tooltip. Declared here so that controls
// talk to it without knowing the window layer, which implements it.
#pragma once

#include "platform/Platform.h"

#include <vector>

class CControlBase;
class CDuiObject;

class CControlHost {
public:
    virtual ~CControlHost() = default;

    virtual HWND GetHostWindow() = 0;
    // The dialog template the host's window was made from; 0 for a host not made from one.
    virtual UINT GetHostTemplate() const { return 0; }
    // Logs a call from a thread other than the one the host belongs to; a host without such a
    // check (a popup) does nothing.
    virtual void TestMainThread() {}
    // The host as a toolkit object (the parent its controls have), and the object that opened it.
    virtual CDuiObject* GetHostObject() = 0;
    virtual CDuiObject* GetHostParent() = 0;

    // The list of the host's own controls that holds control (top level only); null when none.
    virtual std::vector<CControlBase*>* GetListHolding(const CControlBase*) { return nullptr; }

    virtual CControlBase* GetFocusControl() const = 0;
    virtual void SetFocusControl(CControlBase* control) = 0;
    // A control is going away: the host keeps no pointer into it (its hot and focus control,
    // its tooltip's owner).
    virtual void ForgetControl(CControlBase*) {}

    // The animation step: the host calls OnTimer of its controls every 30 ms while any of them
    // animates (CControlBase::NeedsAnimationStep) and not at all otherwise. A control that starts
    // animating asks for it here; it ends by itself after the step in which none animates any
    // more. Any thread.
    virtual void StartAnimationStep() {}

    // The tooltip; a host without one (a popup) ignores these.
    virtual void SetTooltip(CControlBase*, const CString&, CRect, BOOL, int) {}
    virtual void ClearTooltip() {}
    virtual void SetTooltipCtrlID(UINT) {}
    virtual UINT GetTooltipCtrlID() const { return 0; }
};

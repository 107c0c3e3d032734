// The part of a control host that dialogs and popups share: the hot and focus control, finding a
// control by name or id in a list of control trees, the mouse and wheel routing both do alike and
// the walk over a window's message table. What differs is left to the host through the hooks below.
#pragma once

#include "platform/Platform.h"

#include "control/ControlHost.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

class CControlBase;

class CControlHostBase : public CControlHost {
public:
    // The control under the mouse and the control with the keyboard focus; not owned.
    CControlBase* GetHotControl() const { return hotControl_; }

    // CControlHost:
    CControlBase* GetFocusControl() const override { return focusControl_; }
    void SetFocusControl(CControlBase* control) override;
    // The hot and focus control let go of a removed control (or one in its subtree).
    void ForgetControl(CControlBase* removed) override;

    // One line of a window's message table: the message and the member that answers it.
    template <class Host>
    struct MessageEntry {
        UINT msg;
        LRESULT (Host::*handle)(WPARAM, LPARAM);
    };
    // Runs the entry for msg, if the table has one; TRUE with its answer in *result when it did.
    template <class Host, std::size_t N>
    static BOOL RunMessageTable(Host* host, const MessageEntry<Host> (&table)[N], UINT msg,
                                WPARAM wParam, LPARAM lParam, LRESULT* result) {
        for (const MessageEntry<Host>& entry : table) {
            if (entry.msg == msg) {
                *result = (host->*entry.handle)(wParam, lParam);
                return TRUE;
            }
        }
        return FALSE;
    }

protected:
    using ControlLists = std::initializer_list<std::vector<CControlBase*>*>;
    // The first of the lists that holds control at its top level; null when none does.
    static std::vector<CControlBase*>* ListHolding(ControlLists lists, const CControlBase* control);
    // Each control, then its descendants, in list order.
    static CControlBase* FindInTrees(const std::vector<CControlBase*>& controls, const CString& name);
    static CControlBase* FindInTrees(const std::vector<CControlBase*>& controls, UINT id);
    // Whether a control of the list, or one below it, animates (needs the animation step).
    static BOOL AnyAnimates(const std::vector<CControlBase*>& controls);
    // Every control of the list sees the move; the last one under the point that takes the mouse.
    static CControlBase* MoveOver(const std::vector<CControlBase*>& controls, UINT flags, CPoint point);

    // The hot control is visible, answers the mouse and takes a press at point.
    BOOL HotControlTakes(UINT flags, CPoint point) const;
    // The hot control keeps the mouse at point: under it, taking input and answering, or the
    // left button went down on it.
    BOOL HotControlKeeps(UINT flags, CPoint point) const;
    // A press the focus control is not hot for takes its focus away.
    void DropFocusForPress();
    // The mouse left the window: a hot control not pressed is told and dropped. TRUE when one was.
    BOOL LeaveHotControl();
    // The window lost the activation: a pressed hot control gets its release, any other its
    // leave, and no control is hot or pressed afterwards.
    void EndHotControlInput();
    // The next (forward) or previous control of the list that takes the focus by Tab: the first
    // visible, enabled tab stop past the focus control; else, wrapping round, the first one (or
    // what the hot control offers among its children). While nothing is hot, the control looked
    // at becomes the hot control. Null when none; the focus control itself when it is the only one.
    CControlBase* FindTabTarget(const std::vector<CControlBase*>& controls, BOOL forward);
    // Each whole notch of a wheel turn to the hot control, else to OfferWheelNotch. TRUE when
    // any control took one.
    BOOL RouteWheel(short delta, CPoint point);

    // Changes one of the host's controls (none: nothing), then finds the hot control again, since
    // a control moved, shown, hidden, enabled or disabled may no longer be the one under the
    // pointer. Answers the control.
    CControlBase* ChangeControl(CControlBase* control, const std::function<void(CControlBase&)>& change);
    // Hook: the hot control found again from where the pointer is now (a host without a window
    // has nothing to do).
    virtual void RefreshHotControl() {}

    // Hook: a notch the hot control did not take, offered to the host's own lists (a dialog its
    // frame and then its body list, a popup a fresh copy of its list for every notch, since a
    // control may change the list while it scrolls). TRUE when a control took it.
    virtual BOOL OfferWheelNotch(BOOL down, CPoint point) = 0;

    CControlBase* hotControl_ = nullptr;     // not owned; one of the host's controls, or null
    CControlBase* focusControl_ = nullptr;   // not owned
    BOOL leftDownOnControl_ = FALSE;         // the left button went down on the hot control
    BOOL captured_ = FALSE;                  // the window holds the mouse capture for that press
};

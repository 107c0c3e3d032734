// The interface through which the application hears from the toolkit's windows: once when its
// window is ready, for every toolkit message that travels up to it, and for every named timer;
// with a few operations to find and change controls under the object it is attached to.
#pragma once

#include "platform/Platform.h"

#include "core/DuiObjectRef.h"

class CControlBase;
class CDlgBase;
class CDuiObject;

class CDuiHandler {
public:
    CDuiHandler() = default;
    virtual ~CDuiHandler() = default;

    virtual void OnInit();
    virtual LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(UINT uTimerID, CString strTimerName);

    // Called when the handler is attached to an object (CDuiObject::SetDuiHandler).
    void SetDuiObject(CDuiObject* object);
    // The object while it lives (a popup deletes itself with its window); null once it is gone.
    CDuiObject* GetDuiObject() const { return object_.Get(); }

    // Controls under the owner object (defined with the dialogs they search, in the window
    // layer). Each does nothing (or answers null or an empty text) when
    // the control is missing, or when the owner lay in a dialog of the system object that is gone.
    CControlBase* GetControl(UINT id);
    CControlBase* GetControl(const CString& name);
    CDlgBase* GetControlDialog(UINT id);
    void SetVisible(const CString& name, BOOL visible);
    void SetDisable(const CString& name, BOOL disable);
    // Only a control that shows a title takes one.
    void SetTitle(const CString& name, const CString& title);
    CString GetTitle(const CString& name);

protected:
    // The toolkit log line of a message an application handler got; mouse moves are not written.
    static void LogMessage(LPCWSTR handlerClass, UINT uID, const CString& name, UINT uMsg,
                           WPARAM wParam, LPARAM lParam);

private:
    BOOL IsOwnerAlive();

    DuiObjectRef<CDuiObject> object_;   // the object this handler is attached to
    BOOL ownerListed_ = FALSE;       // the owner lay in a listed dialog when it was attached
};

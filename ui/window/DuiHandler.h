// The interface through which the application hears from the toolkit's windows: once when its
// window is ready, for every toolkit message that travels up to it, and for every named timer.
#pragma once

#include "Platform.h"

class CDuiObject;

class CDuiHandler {
public:
    CDuiHandler() = default;
    virtual ~CDuiHandler() = default;

    virtual void OnInit();
    virtual LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(UINT uTimerID, CString strTimerName);

    void SetDuiObject(CDuiObject* object) { object_ = object; }
    CDuiObject* GetDuiObject() const { return object_; }

protected:
    CDuiObject* object_ = nullptr;   // not owned; the object this handler is attached to
};

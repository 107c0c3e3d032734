// The handler interface: do-nothing defaults, the owner it is attached to and its log line. The
// convenience operations on controls are defined with the dialogs (window/DuiHandlerControls.cpp).
#include "core/DuiHandler.h"

#include "core/DuiSystem.h"
#include "core/DuiWindowLayer.h"

namespace {

const UINT kMouseMove = 7;

// TRUE when the object is one of the system object's dialogs or lies in one of them.
BOOL IsInListedDialog(CDuiObject* object) {
    DuiSystem* system = DuiSystem::IsCreated() ? DuiSystem::Instance() : nullptr;
    IDuiWindowLayer* windows = system != nullptr ? system->GetWindowLayer() : nullptr;
    return windows != nullptr && windows->IsInListedDialog(object);
}

}  // namespace

void CDuiHandler::OnInit() {}

LRESULT CDuiHandler::OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM) {
    return 0;
}

void CDuiHandler::OnTimer(UINT, CString) {}

void CDuiHandler::SetDuiObject(CDuiObject* object) {
    object_.Set(object);
    ownerListed_ = object != nullptr && IsInListedDialog(object);
}

// A handler may outlive its owner (a popup that deleted itself, a dialog deleted while a named
// timer still ticks): once the owner is deleted, or its dialog is gone from the list, the owner is
// not touched any more.
BOOL CDuiHandler::IsOwnerAlive() {
    CDuiObject* object = object_.Get();
    return object != nullptr && (!ownerListed_ || IsInListedDialog(object));
}

void CDuiHandler::LogMessage(LPCWSTR handlerClass, UINT uID, const CString& name, UINT uMsg,
                             WPARAM wParam, LPARAM lParam) {
    if (uMsg == kMouseMove) {
        return;
    }
    DuiSystem::WriteLog(LOG_LEVEL_DEBUG, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                        handlerClass, int(uID), (LPCWSTR)name, int(uMsg), int(wParam), int(lParam));
}

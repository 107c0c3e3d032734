// The road of a control's toolkit messages: to the parent, back to the control's action executor
// (queue it, run the action string, end the dialog), and up the handler chain.
#include "control/ControlBase.h"

#include "control/ActionTables.h"
#include "control/ControlTask.h"
#include "control/ControlTree.h"
#include "control/ControlHost.h"
#include "core/DispatchScope.h"
#include "core/DuiHandler.h"
#include "core/DuiSystem.h"
#include "core/DuiWindowLayer.h"

namespace {

const LPCWSTR kFilterNames[] = {
    L"mousemove", L"mouseldown", L"mouselup", L"mouseldblclk",
    L"mouserdown", L"mouserup", L"mouserdblclk", L"keydown",
};

// The reserved buttons that end their dialog on a click, with the dialog's result.
struct EndButton {
    UINT id;
    LPCWSTR name;
    WPARAM result;
};

const EndButton kEndButtons[] = {
    {910, L"button.ok", IDOK}, {911, L"button.cancel", IDCANCEL},
    {912, L"button.yes", IDYES}, {913, L"button.no", IDNO},
};

thread_local const CControlBase* t_sending = nullptr;   // innermost SendMessageToParent

}  // namespace

// The handler that gets the message may remove this control or anything above it: they are
// deleted once the outermost dispatch on this thread returns, not under the sender's feet.
LRESULT CControlBase::SendMessageToParent(UINT msg, WPARAM wParam, LPARAM lParam) {
    DispatchScope scope;
    CDuiObject* parent = GetParent();
    if (parent == nullptr || IsRemoved()) {
        return 0;
    }
    const CControlBase* outer = t_sending;
    t_sending = this;
    LRESULT result = parent->OnMessage(GetID(), msg, wParam, lParam);
    t_sending = outer;
    return result;
}

const CControlBase* CControlBase::SendingControl() {
    return t_sending;
}

LRESULT CControlBase::SendMessageWithData(UINT msg, WPARAM wParam, const void* data, size_t size) {
    DispatchScope scope;
    MessageData outer = messageData_;
    messageData_ = MessageData{data, size};
    LRESULT result = SendMessageToParent(msg, wParam, reinterpret_cast<LPARAM>(data));
    messageData_ = outer;
    return result;
}

BOOL CControlBase::SetMessageFilter(const CString& name) {
    for (int i = 0; i < FILTER_COUNT; ++i) {
        if (name == kFilterNames[i]) {
            filters_[i] = 1;
            return TRUE;
        }
    }
    return FALSE;
}

void CControlBase::OnPlacedInList() {}

LRESULT CControlBase::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (taskMsg_ != 0) {
        // What lParam points at lives only during this call: the task gets its own copy.
        const MessageData* data = (messageData_.data != nullptr &&
                                   lParam == reinterpret_cast<LPARAM>(messageData_.data))
                                      ? &messageData_ : nullptr;
        QueueControlTask(*this, id, msg, wParam, lParam, data != nullptr ? data->data : nullptr,
                         data != nullptr ? data->size : 0);
        return 0;
    }
    if (RunControlAction(*this, action_, msg)) {
        return 0;
    }
    for (const EndButton& button : kEndButtons) {
        if (IsThisObject(button.id, button.name)) {
            CControlHost* dialog = GetParentDialog(TRUE);
            if (msg == MSG_BUTTON_UP && dialog != nullptr && dialog->GetHostWindow() != nullptr) {
                ::PostMessageW(dialog->GetHostWindow(), IDuiWindowLayer::WM_DUI_ENDDIALOG,
                               button.result, 0);
            }
            return 0;
        }
    }
    return CallHandler(msg, wParam, lParam);
}

BOOL CControlBase::OnControlWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

LRESULT CControlBase::CallHandler(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (handler_ != nullptr) {
        return handler_->OnDuiMessage(GetID(), GetName(), msg, wParam, lParam);
    }
    for (CDuiObject* object = GetParent(); object != nullptr; object = ObjectAbove(object)) {
        if (CDuiHandler* handler = object->GetDuiHandler()) {
            return handler->OnDuiMessage(GetID(), GetName(), msg, wParam, lParam);
        }
    }
    DuiSystem* system = DuiSystem::Instance();
    return system != nullptr ? system->DispatchToHandlers(GetID(), GetName(), msg, wParam, lParam) : 0;
}

CPoint CControlBase::GetMenuAnchor() {
    CPoint anchor(rect_.left + (rect_.right - rect_.left) / 2, rect_.bottom);
    if (menuPosCount_ >= 2) {
        anchor.x = EvaluatePositionItem(menuPos_[0], rect_.left, rect_.right);
        anchor.y = EvaluatePositionItem(menuPos_[1], rect_.top, rect_.bottom);
    }
    ClientToScreen(anchor);
    return anchor;
}

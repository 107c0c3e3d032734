// The road of a control's toolkit messages: to the parent, back to the control's action executor
// (queue it, run the action string, end the dialog), and up the handler chain.
#include "ControlBase.h"

#include "ActionCommand.h"
#include "ControlTask.h"
#include "ControlTree.h"
#include "DlgBase.h"
#include "DlgPopup.h"
#include "DuiMenu.h"
#include "DuiHandler.h"
#include "DuiSystem.h"

namespace {

const LPCWSTR kFilterNames[] = {
    L"mousemove", L"mouseldown", L"mouselup", L"mouseldblclk",
    L"mouserdown", L"mouserup", L"mouserdblclk", L"keydown",
};

CDuiObject* OwningDialogObject(CControlBase& control) {
    return control.GetParentDialog(TRUE);
}

void ShowDialogAction(CControlBase& control, const CString& name, UINT msg) {
    if (msg == MSG_BUTTON_UP) {
        DuiSystem::ShowDuiDialog(name, OwningDialogObject(control), L"", TRUE);
    }
}

void NoAction(CControlBase&, const CString&, UINT) {}

// Menus open on the press alone: a press and release that follow each other (a click, a shortcut)
// must not build a second menu over the first.
// Opens the named menu at the control's anchor, closing the menu this control opened before.
// With four "menupos" items, a from-end third or fourth item puts the menu left of or above the
// anchor.
void MenuAction(CControlBase& control, const CString& name, UINT msg) {
    if (msg != MSG_BUTTON_DOWN) {
        return;
    }
    if (CDlgPopup* previous = control.GetOpenPopup()) {
        ::PostMessageW(previous->GetSafeHwnd(), WM_CLOSE, 0, 0);
    }
    CDlgBase* dialog = CDlgPopup::FindOwningDialog(&control);
    BOOL fourItems = control.GetMenuPosCount() == 4;
    BOOL leftOf = fourItems && control.GetMenuPosItem(2).bFromEnd;
    BOOL above = fourItems && control.GetMenuPosItem(3).bFromEnd;
    CDuiMenu* menu = CDuiMenu::Open(&control, dialog != nullptr ? dialog->GetSafeHwnd() : nullptr, name,
                                    control.GetMenuAnchor(), leftOf, above);
    control.SetOpenPopup(menu);
}

void LinkAction(CControlBase&, const CString& target, UINT msg) {
    if (msg == MSG_BUTTON_UP) {
        OpenActionLink(target);
    }
}

void RunAction(CControlBase&, const CString& command, UINT msg) {
    if (msg == MSG_BUTTON_UP) {
        RunActionCommand(command);
    }
}

void CloseWindowAction(CControlBase&, const CString& name, UINT msg) {
    if (msg != MSG_BUTTON_UP || name.IsEmpty()) {
        return;
    }
    DuiSystem* system = DuiSystem::Instance();
    HWND window = system != nullptr ? system->GetDuiDialogWindow(name) : nullptr;
    if (window != nullptr) {
        ::PostMessageW(window, WM_QUIT, 0, 0);
    }
}

struct ActionPrefix {
    LPCWSTR prefix;
    void (*run)(CControlBase& control, const CString& argument, UINT msg);
};

const ActionPrefix kActions[] = {
    {L"dlg:", ShowDialogAction},   {L"popup:", NoAction}, {L"menu:", MenuAction},
    {L"link:", LinkAction},        {L"run:", RunAction},  {L"close-window:", CloseWindowAction},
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

// The next object of the handler chain above this one.
CDuiObject* NextHandlerObject(CDuiObject* object) {
    if (object->IsClass(L"dlg") || object->IsClass(L"popup")) {
        return ParentOfWindowObject(object);
    }
    CControlBase* control = dynamic_cast<CControlBase*>(object);
    return control != nullptr ? control->GetParent() : nullptr;
}

}  // namespace

LRESULT CControlBase::SendMessageToParent(UINT msg, WPARAM wParam, LPARAM lParam) {
    CDuiObject* parent = GetParent();
    return parent != nullptr ? parent->OnMessage(GetID(), msg, wParam, lParam) : 0;
}

LRESULT CControlBase::SendMessageWithData(UINT msg, WPARAM wParam, const void* data, size_t size) {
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
    for (const ActionPrefix& action : kActions) {
        int length = lstrlenW(action.prefix);
        if (action_.Left(length) == action.prefix) {
            action.run(*this, action_.Mid(length), msg);
            return 0;
        }
    }
    for (const EndButton& button : kEndButtons) {
        if (IsThisObject(button.id, button.name)) {
            CDlgBase* dialog = GetParentDialog(TRUE);
            if (msg == MSG_BUTTON_UP && dialog != nullptr && dialog->GetSafeHwnd() != nullptr) {
                ::PostMessageW(dialog->GetSafeHwnd(), CDlgBase::WM_DUI_ENDDIALOG, button.result, 0);
            }
            return 0;
        }
    }
    return CallHandler(msg, wParam, lParam);
}

LRESULT CControlBase::CallHandler(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (handler_ != nullptr) {
        return handler_->OnDuiMessage(GetID(), GetName(), msg, wParam, lParam);
    }
    for (CDuiObject* object = GetParent(); object != nullptr; object = NextHandlerObject(object)) {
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

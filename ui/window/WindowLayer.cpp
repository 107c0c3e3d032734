// The window layer's side of the system object: what the core and the controls reach through
// IDuiWindowLayer (the first dialog, dialogs by name, menus, the end of the dialogs), handed to
// every system object when it starts.
#include "window/WindowLayer.h"

#include "control/ControlBase.h"
#include "core/DuiSystem.h"
#include "core/DuiWindowLayer.h"
#include "window/DlgBase.h"
#include "window/DlgPopup.h"
#include "window/DuiMenu.h"

namespace {

class CWindowLayer : public IDuiWindowLayer {
public:
    // IDuiWindowLayer:
    LRESULT SendTaskToFirstDialog(RadIrurar::IBaseTask* task, TaskQueue* queue) override {
        HWND window = System() != nullptr ? System()->FirstDialogWindow() : nullptr;
        if (window == nullptr) {
            return 0;
        }
        return ::SendMessageW(window, CDlgBase::WM_DUI_RUNTASK, reinterpret_cast<WPARAM>(task),
                              reinterpret_cast<LPARAM>(queue));
    }

    HWND GetDialogWindow(const CString& name) override {
        return System() != nullptr ? System()->GetDuiDialogWindow(name) : nullptr;
    }

    int ShowDialog(const CString& name, CDuiObject* parent) override {
        return DuiSystem::ShowDuiDialog(name, parent, L"", TRUE);
    }

    // With four "menupos" items, a from-end third or fourth item puts the menu left of or above
    // the anchor.
    void OpenMenu(CControlBase& control, const CString& name) override {
        control.ClosePopup();
        CDlgBase* dialog = CDlgPopup::FindOwningDialog(&control);
        BOOL fourItems = control.GetMenuPosCount() == 4;
        BOOL leftOf = fourItems && control.GetMenuPosItem(2).bFromEnd;
        BOOL above = fourItems && control.GetMenuPosItem(3).bFromEnd;
        CDuiMenu* menu = CDuiMenu::Open(&control, dialog != nullptr ? dialog->GetSafeHwnd() : nullptr,
                                        name, control.GetMenuAnchor(), leftOf, above);
        control.SetOpenPopup(menu);
    }

    BOOL OpenPopup(CControlBase& opener, CDlgPopup* popup, CRect rect, UINT notifyMessage,
                   BOOL show) override {
        popup->SetOpener(&opener);
        if (!popup->Create(opener.GetOwnerHwnd(), rect, notifyMessage)) {
            popup->SetOpener(nullptr);
            return FALSE;
        }
        if (show) {
            popup->ShowWindow(SW_SHOW);
        }
        return TRUE;
    }

    void ClosePopup(CControlBase& opener, CDlgPopup* popup) override {
        popup->ForgetOpener(&opener);
        popup->PostCloseMessage();
    }

    BOOL DeliverToControl(CDuiObject* start, UINT id, UINT msg, WPARAM wParam,
                          LPARAM lParam) override {
        CControlBase* control = DuiSystem::GetControl(start, id);
        if (control == nullptr) {
            return FALSE;
        }
        control->CallHandler(msg, wParam, lParam);
        return TRUE;
    }

    BOOL IsInListedDialog(CDuiObject* object) override {
        DuiSystem* system = System();
        return system != nullptr && system->DialogListHolds(object);
    }

    void EndOtherThreadsDialogs() override {
        if (DuiSystem* system = System()) {
            system->EndOtherThreadsDialogs();
        }
    }

    void StopDialogTimers() override {
        if (DuiSystem* system = System()) {
            system->StopDialogTimers();
        }
    }

    void DeleteDialogs() override {
        if (DuiSystem* system = System()) {
            system->DeleteDialogs();
        }
    }

    void RemoveTrayIcon() override {
        if (DuiSystem* system = System()) {
            system->RemoveTrayIcon();
        }
    }

private:
    // Called from the system object's own functions and its end: never builds a new one.
    static DuiSystem* System() { return DuiSystem::IsCreated() ? DuiSystem::Instance() : nullptr; }
};

CWindowLayer g_windowLayer;

void StartWindowLayer(DuiSystem& system) {
    system.SetWindowLayer(&g_windowLayer);
}

}  // namespace

BOOL AttachWindowLayer() {
    static const bool added = (DuiSystem::AddLayerStart(&StartWindowLayer), true);
    return added ? TRUE : FALSE;
}

namespace {

// Every system object built after the program started gets the window layer.
const BOOL g_attached = AttachWindowLayer();

}  // namespace

// The queued notification.
#include "DuiNotifyMsgTask.h"

#include "DlgBase.h"
#include "DuiSystem.h"

// Text and title are copied, and the task is marked for the UI thread.
CDuiNotifyMsgTask::CDuiNotifyMsgTask(const CString& text, UINT typeBits, const CString& title,
                                     int delayMs, int width, int height)
    : IBaseTask(TASK_TYPE), typeBits_(typeBits), text_(text), title_(title), width_(width),
      height_(height), delayMs_(delayMs) {
    SetUIThreadTask(TRUE);
}

CString CDuiNotifyMsgTask::IconImageOf(UINT typeBits) {
    static const struct {
        UINT bits;
        LPCWSTR image;
    } kIcons[] = {
        {0x40, L"skin:IDB_ICON_INFO"},
        {0x20, L"skin:IDB_ICON_QUESTION"},
        {0x30, L"skin:IDB_ICON_WARN"},
        {0x10, L"skin:IDB_ICON_ERROR"},
    };
    for (const auto& entry : kIcons) {
        // Only bits 0xF0 are compared, and they must equal an entry exactly. So 0x31 picks the
        // warn image, while 0x50 or 0 falls through to the check image.
        if ((typeBits & 0xF0) == entry.bits) {
            return entry.image;
        }
    }
    return L"skin:IDB_ICON_CHECK";
}

// On the UI thread.
BOOL CDuiNotifyMsgTask::Run(TaskQueue*) {
    CDlgBase* box = EnsureNotifyBox();
    // With no system, there is nothing to show. Returning TRUE still marks the task as done.
    if (box == nullptr) {
        return TRUE;
    }
    // The box's controls ("notify.text", "notify.title", "notify.type.%u", "notify.icon") are
    // filled from KindOf and IconImageOf once dialogs look up their controls by name.
    ApplySize(box);
    return TRUE;
}

CDlgBase* CDuiNotifyMsgTask::EnsureNotifyBox() {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr) {
        return nullptr;
    }
    CDlgBase* box = system->GetNotifyBox();
    // The box is created again when it is missing or its window is destroyed. The pointer is read
    // again afterward and may still be null.
    if (box == nullptr || !::IsWindow(box->GetSafeHwnd())) {
        system->CreateNotifyBox(L"dlg_notifymsg");
        box = system->GetNotifyBox();
    }
    return box;
}

void CDuiNotifyMsgTask::ApplySize(CDlgBase* box) const {
    // A zero width or height keeps the current size and leaves the box hidden, because the show
    // below is skipped.
    if (width_ == 0 || height_ == 0) {
        return;   // the skin's size
    }
    box->SetRect(CRect(0, 0, width_, height_));
    // The flags keep the window's position, z-order and activation unchanged.
    box->SetWindowPos(nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    box->ShowWindow(SW_SHOW);
}

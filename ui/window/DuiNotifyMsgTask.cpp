// The queued notification.
#include "window/DuiNotifyMsgTask.h"

#include "window/DlgBase.h"
#include "core/DuiSystem.h"

CDuiNotifyMsgTask::CDuiNotifyMsgTask(const CString& text, UINT typeBits, const CString& title,
                                     int delayMs, int width, int height)
    : IBaseTask(TASK_TYPE), typeBits_(typeBits), text_(text), title_(title), width_(width),
      height_(height), delayMs_(delayMs) {
    // Run creates and shows the box window, so the task is marked to be run on the UI thread
    // rather than on the queue's own thread.
    SetUIThreadTask(TRUE);
}

CString CDuiNotifyMsgTask::IconImageOf(UINT typeBits) {
    // The icon comes from the high four bits through the same table the message box uses.
    return DuiSystem::MessageBoxIconOf(typeBits);
}

// On the UI thread: the box is filled, sized when asked, and shown for the delay.
BOOL CDuiNotifyMsgTask::Run(TaskQueue*) {
    CDlgBase* box = EnsureNotifyBox();
    DuiSystem* system = DuiSystem::Instance();
    if (box == nullptr || system == nullptr) {
        return TRUE;
    }
    system->SetNotifyControlTitle(L"notify.text", text_);
    if (!title_.IsEmpty()) {
        system->SetNotifyControlTitle(L"notify.title", title_);
    }
    // All ten kind controls are set, and only the one whose index equals the low four bits shows:
    // typeBits 0x23 shows "notify.type.3". A kind above 9, such as 0x0C, shows none of them.
    for (UINT i = 0; i < 10; ++i) {
        system->SetNotifyControlVisible(CString(FormatWide(L"notify.type.%u", i).c_str()),
                                        i == KindOf(typeBits_));
    }
    system->SetNotifyControlImage(L"notify.icon", IconImageOf(typeBits_));
    // The size changes only when both are given; a zero in either keeps the box's current size.
    if (width_ != 0 && height_ != 0) {
        system->SetNotifyBoxSize(width_, height_);
    }
    // A negative delay becomes 0 before the unsigned conversion, so -1 cannot turn into a huge
    // delay.
    system->ShowNotifyBox(UINT(delayMs_ < 0 ? 0 : delayMs_));
    return TRUE;
}

CDlgBase* CDuiNotifyMsgTask::EnsureNotifyBox() {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr) {
        return nullptr;
    }
    CDlgBase* box = system->GetNotifyBox();
    // A box whose window has been destroyed is made again; CreateNotifyBox removes the old one
    // first.
    if (box == nullptr || !::IsWindow(box->GetSafeHwnd())) {
        system->CreateNotifyBox(L"dlg_notifymsg");
        box = system->GetNotifyBox();
    }
    return box;
}

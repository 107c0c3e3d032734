// The system object's windows: the dialog list, handler registration, the notification box,
// tasks and named timers on the first dialog, and the hand-over's sender.
#include "core/DuiSystem.h"

#include "control/ControlBase.h"
#include "window/DlgBase.h"
#include "window/DlgPopup.h"
#include "window/DuiNotifyMsgTask.h"
#include "core/DispatchScope.h"
#include "core/DuiHandler.h"
#include "core/HandOverMapping.h"
#include "core/HandOverRecord.h"
#include "core/SentMessageWait.h"

#include <algorithm>
#include <memory>
#include <new>

// ---- dialogs ----

CDlgBase* DuiSystem::CreateDuiDialog(LPCWSTR xmlTemplate, CDuiObject* parent, const CString& name,
                                     BOOL modal, UINT templateId, BOOL addToList) {
    DuiSystem* system = Instance();
    if (system == nullptr) {
        return nullptr;
    }
    CString text(xmlTemplate);
    CString content;
    CString file;
    if (text.Left(5) == L"<?xml") {
        content = text;
    } else if (text.Find(L".xml") >= 0) {
        file = text.Find(L':') >= 0 ? text : L"xml:" + text;
    } else {
        file = system->GetXmlFile(text);
        if (file.IsEmpty()) {
            return nullptr;
        }
    }
    CDlgBase* parentDialog = (parent != nullptr && parent->IsClass(L"dlg"))
                                 ? static_cast<CDlgBase*>(parent) : nullptr;
    UINT chosen = templateId;
    if (chosen == 0 && parentDialog != nullptr) {
        chosen = parentDialog->GetIDTemplate();
    }
    if (chosen == 0) {
        chosen = GetDefaultDialogTemplate();
    }
    AdoptDefaultDialogTemplate(chosen);
    CDlgBase* dialog = new CDlgBase(chosen, parentDialog);
    dialog->SetParentObject(parent);
    dialog->SetXmlFile(file);
    dialog->SetXmlContent(content);
    if (!name.IsEmpty()) {
        dialog->SetName(name);
    }
    if (addToList && !system->AddDuiDialog(dialog)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create dialog %s refused, the toolkit is ending",
                            file.IsEmpty() ? L"from text" : file.GetString());
        delete dialog;
        return nullptr;
    }
    if (!modal) {
        dialog->Create(chosen, nullptr);
    }
    return dialog;
}

int DuiSystem::ShowDuiDialog(LPCWSTR xmlTemplate, CDuiObject* parent, const CString& name,
                             BOOL modal) {
    CDlgBase* dialog = CreateDuiDialog(xmlTemplate, parent, name, modal, 0, TRUE);
    if (dialog == nullptr) {
        return 0;
    }
    if (!modal) {
        dialog->ShowWindow(SW_SHOW);
        return 0;
    }
    int result = int(dialog->DoModal());
    if (DuiSystem* system = Instance()) {
        system->RemoveDuiDialog(dialog);
    } else {
        delete dialog;
    }
    return result;
}

BOOL DuiSystem::AddDuiDialog(CDlgBase* dialog) {
    DuiLockGuard guard(listLock_);
    if (ending_ && dialog != nullptr && !dialog->MadeOnThisThread()) {
        return FALSE;
    }
    dialogs_.push_back(dialog);
    return TRUE;
}

CDlgBase* DuiSystem::GetDuiDialogAt(int index) {
    DuiLockGuard guard(listLock_);
    return (index >= 0 && index < int(dialogs_.size())) ? dialogs_[size_t(index)] : nullptr;
}

CDlgBase* DuiSystem::GetDuiDialog(const CString& name) {
    DuiLockGuard guard(listLock_);
    for (CDlgBase* dialog : dialogs_) {
        if (dialog != nullptr && dialog->GetName() == name) {
            return dialog;
        }
    }
    return nullptr;
}

HWND DuiSystem::GetDuiDialogWindow(const CString& name) {
    DuiLockGuard guard(listLock_);
    for (CDlgBase* dialog : dialogs_) {
        if (dialog != nullptr && dialog->GetName() == name) {
            return dialog->GetSafeHwnd();
        }
    }
    return nullptr;
}

HWND DuiSystem::FirstDialogWindow() {
    DuiLockGuard guard(listLock_);
    return dialogs_.empty() || dialogs_[0] == nullptr ? nullptr : dialogs_[0]->GetSafeHwnd();
}

std::vector<CDlgBase*> DuiSystem::DialogsOfThisThread() {
    std::vector<CDlgBase*> own;
    DuiLockGuard guard(listLock_);
    for (CDlgBase* dialog : dialogs_) {
        if (dialog != nullptr && dialog->MadeOnThisThread()) {
            own.push_back(dialog);
        }
    }
    return own;
}

std::vector<HWND> DuiSystem::WindowsOfOtherThreads() {
    std::vector<HWND> windows;
    DuiLockGuard guard(listLock_);
    for (CDlgBase* dialog : dialogs_) {
        if (dialog != nullptr && !dialog->MadeOnThisThread() && dialog->GetSafeHwnd() != nullptr) {
            windows.push_back(dialog->GetSafeHwnd());
        }
    }
    return windows;
}

BOOL DuiSystem::DialogListHolds(const CDuiObject* object) {
    {
        DuiLockGuard guard(listLock_);
        if (std::find(dialogs_.begin(), dialogs_.end(), object) != dialogs_.end()) {
            return TRUE;
        }
    }
    for (CDlgBase* dialog : DialogsOfThisThread()) {
        if (dialog->HoldsControl(object)) {
            return TRUE;
        }
    }
    return FALSE;
}

int DuiSystem::GetDuiDialogCount() {
    DuiLockGuard guard(listLock_);
    return int(dialogs_.size());
}

// The end (EndOtherThreadsDialogs) waits for the dialog's deletion, not only for its leaving
// the list: nothing of the system object is touched here once the count has gone down. A dialog
// removed while a dispatch of its thread runs (its own handler removed it) is deleted, and counted
// out, once that dispatch returns; one already waiting for that is left as it is. The end does not
// wait for such a dialog of its own thread: that dispatch cannot return before the end does.
void DuiSystem::RemoveDuiDialog(CDlgBase* dialog) {
    if (dialog == nullptr || dialog->IsGoing()) {
        return;
    }
    dialog->TestMainThread();
    {
        DuiLockGuard guard(listLock_);
        auto it = std::find(dialogs_.begin(), dialogs_.end(), dialog);
        if (it != dialogs_.end()) {
            dialogs_.erase(it);
        }
        if (notifyBox_ == dialog) {
            notifyBox_ = nullptr;
        }
        ++removing_;
    }
    DispatchScope::Delete(dialog, &DuiSystem::RemovedDialogDeleted);
}

void DuiSystem::RemovedDialogDeleted() {
    if (DuiSystem* system = Instance()) {
        DuiLockGuard guard(system->listLock_);
        --system->removing_;
    }
}

void DuiSystem::CreateNotifyBox(const CString& xmlName, const CString& name) {
    if (notifyBox_ != nullptr) {
        RemoveNotifyBox();
    }
    // Made without its window, which then starts hidden: the box never flashes up at start.
    CDlgBase* box = CreateDuiDialog(xmlName, nullptr, name, TRUE, 0, TRUE);
    if (box == nullptr) {
        return;
    }
    {
        DuiLockGuard guard(listLock_);
        notifyBox_ = box;
    }
    box->CreateHidden();
}

void DuiSystem::RemoveNotifyBox() {
    RemoveDuiDialog(notifyBox_);
}

namespace {

const DWORD kEndAskPeriodMs = 50;       // how often a dialog of another thread is asked to end
const DWORD kEndPatienceMs = 2000;      // then the log says what the end waits for

BOOL IsThreadRunning(DWORD threadId) {
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, threadId);
    if (thread == nullptr) {
        return FALSE;
    }
    BOOL running = WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
    CloseHandle(thread);
    return running;
}

}  // namespace

// A dialog whose window is still to come is asked again once it has one: the request is posted
// every few milliseconds until the dialog is gone.
void DuiSystem::EndOtherThreadsDialogs() {
    {
        DuiLockGuard guard(listLock_);
        ending_ = TRUE;
    }
    BOOL told = FALSE;
    for (DWORD start = GetTickCount();; ) {
        int waiting = 0;
        {
            DuiLockGuard guard(listLock_);
            for (CDlgBase* dialog : dialogs_) {
                if (dialog != nullptr && !dialog->MadeOnThisThread() &&
                    IsThreadRunning(dialog->GetCreatingThread())) {
                    ++waiting;
                    if (HWND window = dialog->GetSafeHwnd()) {
                        ::PostMessageW(window, CDlgBase::WM_DUI_ENDDIALOG, IDCANCEL, 0);
                    }
                }
            }
            // Those this thread removed inside a dispatch that is still running (the end called
            // from their own handler) go when that dispatch returns, after the end: not waited for.
            waiting += removing_ - DispatchScope::CountWaiting(&DuiSystem::RemovedDialogDeleted);
        }
        if (waiting == 0) {
            return;
        }
        if (!told && GetTickCount() - start >= kEndPatienceMs) {
            WriteLog(LOG_LEVEL_ERROR, L"End of the toolkit waits for %d dialogs of other threads", waiting);
            told = TRUE;
        }
        WaitServingSentMessages(nullptr, kEndAskPeriodMs);
    }
}

void DuiSystem::StopDialogTimers() {
    std::vector<CDlgBase*> dialogs;
    {
        DuiLockGuard guard(listLock_);
        dialogs = dialogs_;
    }
    for (CDlgBase* dialog : dialogs) {
        if (dialog != nullptr) {
            dialog->KillAllTimers();
        }
    }
}

void DuiSystem::DeleteDialogs() {
    std::vector<CDlgBase*> dialogs;
    {
        DuiLockGuard guard(listLock_);
        dialogs.swap(dialogs_);
        notifyBox_ = nullptr;
    }
    for (CDlgBase* dialog : dialogs) {
        delete dialog;
    }
}

// ---- controls ----

CControlBase* DuiSystem::GetControl(CDuiObject* start, UINT id) {
    if (start == nullptr) {
        return nullptr;
    }
    CControlBase* control = dynamic_cast<CControlBase*>(start);
    if (control != nullptr && control->GetID() == id) {
        return control;
    }
    CControlBase* found = nullptr;
    if (CDlgBase* dialog = dynamic_cast<CDlgBase*>(start)) {
        found = dialog->FindControlById(id);
    } else if (CDlgPopup* popup = dynamic_cast<CDlgPopup*>(start)) {
        found = popup->FindControl(id);
    } else if (control != nullptr) {
        found = control->FindControlById(id);
    }
    DuiSystem* system = found == nullptr ? Instance() : nullptr;
    if (system != nullptr) {
        for (CDlgBase* dialog : system->DialogsOfThisThread()) {
            if ((found = dialog->FindBodyControlById(id)) != nullptr) {
                break;
            }
        }
    }
    return found;
}

CControlBase* DuiSystem::GetControl(CDuiObject* start, const CString& name) {
    if (start == nullptr) {
        return nullptr;
    }
    CControlBase* control = dynamic_cast<CControlBase*>(start);
    if (control != nullptr) {
        return control->GetName() == name ? control : control->FindControl(name);
    }
    if (CDlgBase* dialog = dynamic_cast<CDlgBase*>(start)) {
        CControlBase* found = dialog->FindControl(name);
        return found != nullptr ? found : dialog->FindFrameControl(name);
    }
    if (CDlgPopup* popup = dynamic_cast<CDlgPopup*>(start)) {
        return popup->FindControl(name);
    }
    return nullptr;
}

CControlBase* DuiSystem::GetControl(const CString& dialogName, const CString& controlName) {
    DuiSystem* system = Instance();
    if (system == nullptr) {
        return nullptr;
    }
    for (CDlgBase* dialog : system->DialogsOfThisThread()) {
        if (dialog->GetName() == dialogName) {
            CControlBase* found = dialog->FindControl(controlName);
            return found != nullptr ? found : dialog->FindFrameControl(controlName);
        }
    }
    return nullptr;
}

// ---- handlers ----

BOOL DuiSystem::RegisterHandler(CDuiObject* object, CDuiHandler* handler, const CString& controlName,
                                BOOL init) {
    DuiSystem* system = Instance();
    if (system == nullptr || object == nullptr || handler == nullptr) {
        return FALSE;
    }
    system->AddHandler(handler);
    if (!controlName.IsEmpty()) {
        // A name that is not found leaves the handler registered: it still hears every message.
        CControlBase* control = GetControl(object, controlName);
        if (control == nullptr) {
            return FALSE;
        }
        object = control;
    }
    object->SetDuiHandler(handler);
    if (init) {
        handler->OnInit();
    }
    return TRUE;
}

// ---- tasks and timers on the first dialog ----

void DuiSystem::QueueNotifyTask(const CString& text, UINT typeBits, const CString& title,
                                int delayMs, int width, int height) {
    DuiSystem::QueueTask(new CDuiNotifyMsgTask(text, typeBits, title, delayMs, width, height));
}

UINT DuiSystem::AddDuiTimer(UINT period, const CString& name, BOOL nameFlag) {
    DuiSystem* system = Instance();
    CDlgBase* first = system != nullptr ? system->GetDuiDialogAt(0) : nullptr;
    return first != nullptr ? first->SetTimer(period, name, nameFlag) : 0;
}

void DuiSystem::RemoveDuiTimer(UINT id) {
    DuiSystem* system = Instance();
    if (CDlgBase* first = system != nullptr ? system->GetDuiDialogAt(0) : nullptr) {
        first->KillTimer(id);
    }
}

void DuiSystem::RemoveDuiTimer(const CString& name) {
    DuiSystem* system = Instance();
    if (CDlgBase* first = system != nullptr ? system->GetDuiDialogAt(0) : nullptr) {
        first->KillTimer(name);
    }
}

// ---- second-instance hand-over ----

namespace {

const DWORD kHandOverPatience = 5000;      // a running copy that is still starting gets this long
const DWORD kHandOverRetryPause = 100;
const UINT kHandOverAnswerTime = 200;      // the longest wait for one window's answer
const DWORD kHandOverTurnWait = 30000;     // the longest wait for the copies handing over before

struct HandOverOffer {
    UINT message;
    WPARAM appId;
    const HandOverRecord* inView;
};

BOOL CALLBACK OfferToWindow(HWND window, LPARAM param) {
    HandOverOffer* offer = reinterpret_cast<HandOverOffer*>(param);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, offer->message, offer->appId, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                        kHandOverAnswerTime, &answer);
    return !IsHandOverRecordTaken(*offer->inView);
}

// Offers the hand-over to every top-level window, again and again for a few seconds, until a
// running copy has taken the record: it may not have its first dialog yet. A copy that took the
// record but answered too late has marked it taken, and is not offered it again. When none took
// it in time the offer is withdrawn, unless a copy took it at that very moment.
BOOL OfferUntilTaken(UINT message, WPARAM appId, HandOverRecord& inView) {
    DWORD start = GetTickCount();
    for (;;) {
        HandOverOffer offer = {message, appId, &inView};
        EnumWindows(OfferToWindow, reinterpret_cast<LPARAM>(&offer));
        if (IsHandOverRecordTaken(inView)) {
            return TRUE;
        }
        if (GetTickCount() - start >= kHandOverPatience) {
            return !WithdrawHandOverRecord(inView);
        }
        Sleep(kHandOverRetryPause);
    }
}

}  // namespace

// Texts that do not fit their fields are refused rather than cut: a cut command line could mean
// something else. Copies that hand over at once take turns; the mapping stays open until a
// running copy has taken the record, or until none did in time; TRUE only in the first case.
BOOL DuiSystem::BroadcastToInstances(UINT msg, WPARAM wParam, LPARAM lParam, const CString& key,
                                     const CString& data) {
    std::unique_ptr<HandOverRecord> record(new (std::nothrow) HandOverRecord);
    if (record == nullptr ||
        !BuildHandOverRecord(*record, key, msg, INT32(wParam), INT32(lParam), data)) {
        WriteLog(LOG_LEVEL_ERROR, L"Broadcast to instances failed, command line too long");
        return FALSE;
    }
    HandOverSenderTurn turn;
    if (!turn.Take(kHandOverTurnWait, L"Broadcast to instances")) {
        WriteLog(LOG_LEVEL_ERROR, L"Broadcast to instances failed, other copies kept the hand-over");
        return FALSE;
    }
    HandOverView view;
    if (!view.Open(L"Broadcast to instances")) {
        WriteLog(LOG_LEVEL_ERROR, L"Broadcast to instances failed, no usable shared memory");
        return FALSE;
    }
    PublishHandOverRecord(*view.Record(), *record);
    if (!OfferUntilTaken(GetAppMessage(), wParam, *view.Record())) {
        WriteLog(LOG_LEVEL_ERROR, L"Broadcast to instances failed, no running copy took the command line within %u ms",
                 unsigned(kHandOverPatience));
        return FALSE;
    }
    return TRUE;
}

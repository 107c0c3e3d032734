// The toolkit dialog: skin loading at creation, tasks from the worker, the hand-over message,
// named timers passed to the handlers, and the end-dialog message.
#include "DlgBase.h"

#include "DuiHandler.h"
#include "DuiSystem.h"
#include "HandOverMapping.h"
#include "HandOverRecord.h"

#include <memory>

CDlgBase::CDlgBase(UINT templateId, CDlgBase* parentDialog)
    : CDialog(templateId, parentDialog), parentDialog_(parentDialog) {}

CDlgBase::~CDlgBase() {
    KillAllTimers();
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
}

BOOL CDlgBase::IsClass(LPCWSTR classTag) {
    return lstrcmpW(classTag, L"dlg") == 0;
}

void CDlgBase::OnTimer(UINT) {}

void CDlgBase::OnTimer(UINT timerId, const CString& timerName) {
    DuiSystem* system = DuiSystem::Instance();
    if (system != nullptr && IsFirstDialog()) {
        system->DispatchTimerToHandlers(timerId, timerName);
    }
}

BOOL CDlgBase::IsFirstDialog() const {
    DuiSystem* system = DuiSystem::Instance();
    return system != nullptr && system->GetDuiDialogAt(0) == this;
}

void CDlgBase::LoadSkin() {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr) {
        return;
    }
    DuiXmlDocument document;
    BOOL loaded = (!xmlFile_.IsEmpty() && system->LoadXmlFile(document, xmlFile_)) ||
                  (!xmlContent_.IsEmpty() && document.LoadFromString(xmlContent_));
    if (loaded) {
        Load(document.Child(L"dlg"));
    }
}

BOOL CDlgBase::OnInitDialog() {
    LoadSkin();
    if (handler_ != nullptr) {
        handler_->OnInit();
    }
    return TRUE;
}

BOOL CDlgBase::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_DUI_RUNTASK) {
        RadIrurar::IBaseTask* task = reinterpret_cast<RadIrurar::IBaseTask*>(wParam);
        TaskQueue* queue = reinterpret_cast<TaskQueue*>(lParam);
        BOOL done = task != nullptr && task->Run(queue);
        if (task != nullptr) {
            task->OnComplete(queue, done ? RadIrurar::IBaseTask::STATUS_DONE
                                         : RadIrurar::IBaseTask::STATUS_FAILED);
        }
        *result = done;
        return TRUE;
    }
    if (msg == WM_DUI_ENDDIALOG) {
        KillAllTimers();
        if (wParam == 1) {
            OnOK();
        } else if (wParam == 2) {
            OnCancel();
        } else {
            EndDialog(int(wParam));
        }
        *result = 0;
        return TRUE;
    }
    if (msg == DuiSystem::GetAppMessage() && msg != 0) {
        *result = OnAppMessage(wParam, lParam);
        return TRUE;
    }
    return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

LRESULT CDlgBase::OnAppMessage(WPARAM wParam, LPARAM) {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr || !IsFirstDialog() || DWORD(wParam) != system->GetAppID()) {
        return 0;
    }
    HANDLE mapping = OpenHandOverMapping();
    if (mapping == nullptr) {
        return 0;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (view == nullptr) {
        CloseHandle(mapping);
        return 0;
    }
    std::unique_ptr<HandOverRecord> record(new HandOverRecord);
    memcpy(record.get(), view, sizeof(HandOverRecord));
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    // The texts are read only up to the end of their fields, terminated or not.
    record->key[127] = 0;
    record->name[63] = 0;
    record->data[10239] = 0;
    if (system->GetConfig(L"appMutex") != record->key) {
        return 0;
    }
    system->DispatchToHandlers(record->controlId, CString(record->name), record->message,
                               WPARAM(record->wParam), reinterpret_cast<LPARAM>(record.get()));
    return 1;
}

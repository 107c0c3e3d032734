// The toolkit dialog: skin loading at creation, timer ticks and the animation step, tasks from
// the worker, the tray icon's callback and a new taskbar, the hand-over message, named timers
// passed to the handlers, and the end-dialog message.
#include "DlgBase.h"

#include "DuiHandler.h"
#include "DuiSystem.h"
#include "HandOverMapping.h"
#include "HandOverRecord.h"

#include <memory>

CDlgBase::CDlgBase(UINT templateId, CDlgBase* parentDialog)
    : CDialog(templateId, parentDialog), parentDialog_(parentDialog) {}

namespace {

const UINT kAnimationPeriodMs = 30;
const UINT kTrayIconId = 800;
const wchar_t kTrayIconName[] = L"tray.icon";

}  // namespace

CDlgBase::~CDlgBase() {
    KillAllTimers();
    DuiSystem::ForgetTaskObject(this);
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
    SetTickWindow(nullptr);
    DeleteControls();
}

BOOL CDlgBase::IsClass(LPCWSTR classTag) {
    return lstrcmpW(classTag, L"dlg") == 0;
}

// On the dialog's thread. Each tick of the animation timer (GetAnimationTimer) is the step of
// the controls' own timer work, frame controls first, then body controls.
void CDlgBase::OnTimer(UINT timerId) {
    if (timerId == animationTimer_) {
        OnTimerStep();
    }
}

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
    if (!loaded) {
        return;
    }
    DuiXmlNode root = document.Child(L"dlg");
    Load(root);
    GetClientRect(&rect_);
    BuildControls(root.Child(L"base"), frameControls_, backgroundControls_);
    BuildControls(root.Child(L"body"), bodyControls_, bodyBackgroundControls_);
}

BOOL CDlgBase::OnInitDialog() {
    SetTickWindow(m_hWnd);
    LoadSkin();
    animationTimer_ = SetTimer(kAnimationPeriodMs);
    if (handler_ != nullptr) {
        handler_->OnInit();
    }
    return TRUE;
}

BOOL CDlgBase::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (HandleTickMessage(msg, wParam, lParam)) {
        *result = 0;
        return TRUE;
    }
    if (OnToolkitMessage(msg, wParam, lParam, result)) {
        return TRUE;
    }
    if (msg == DuiSystem::GetAppMessage() && msg != 0) {
        *result = OnAppMessage(wParam, lParam);
        return TRUE;
    }
    if (msg == DuiSystem::GetTaskbarCreatedMessage() && msg != 0) {
        DuiSystem* system = DuiSystem::Instance();
        if (system != nullptr && IsFirstDialog()) {
            system->AddTrayIcon();
        }
        *result = 1;
        return TRUE;
    }
    BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
    if (msg == WM_DESTROY) {
        KillAllTimers();
        SetTickWindow(nullptr);
    }
    return handled;
}

BOOL CDlgBase::OnToolkitMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    static const struct {
        UINT msg;
        LRESULT (CDlgBase::*handle)(WPARAM, LPARAM);
    } kMessages[] = {
        {WM_DUI_RUNTASK, &CDlgBase::OnRunTaskMessage},
        {WM_DUI_TRAYICON, &CDlgBase::OnTrayIconMessage},
        {WM_DUI_ENDDIALOG, &CDlgBase::OnEndDialogMessage},
    };
    for (const auto& entry : kMessages) {
        if (entry.msg == msg) {
            *result = (this->*entry.handle)(wParam, lParam);
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT CDlgBase::OnRunTaskMessage(WPARAM wParam, LPARAM lParam) {
    RadIrurar::IBaseTask* task = reinterpret_cast<RadIrurar::IBaseTask*>(wParam);
    TaskQueue* queue = reinterpret_cast<TaskQueue*>(lParam);
    if (task == nullptr || queue == nullptr || !TaskQueue::ClaimTaskInFlight(task, queue)) {
        return 0;
    }
    BOOL done = task->Run(queue);
    task->OnComplete(queue, done ? RadIrurar::IBaseTask::STATUS_DONE
                                 : RadIrurar::IBaseTask::STATUS_FAILED);
    return done;
}

LRESULT CDlgBase::OnTrayIconMessage(WPARAM, LPARAM lParam) {
    UINT toolkitMsg = 0;
    switch (UINT(lParam)) {
    case WM_LBUTTONDOWN: toolkitMsg = 2; break;
    case WM_RBUTTONUP: toolkitMsg = 3; break;
    case WM_LBUTTONDBLCLK: {
        DuiSystem* system = DuiSystem::Instance();
        if (system != nullptr && system->GetConfig(L"trayDbClickMsg") == L"1") {
            toolkitMsg = 1;
        } else {
            BringForward();
        }
        break;
    }
    default: break;
    }
    if (toolkitMsg != 0) {
        DuiSystem::QueueActionTask(kTrayIconId, toolkitMsg, 0, 0, kTrayIconName, L"", this);
    }
    return 0;
}

LRESULT CDlgBase::OnEndDialogMessage(WPARAM wParam, LPARAM) {
    KillAllTimers();
    if (wParam == 1) {
        OnOK();
    } else if (wParam == 2) {
        OnCancel();
    } else {
        EndDialog(int(wParam));
    }
    return 0;
}

void CDlgBase::BringForward() {
    SetForegroundWindow(m_hWnd);
    ShowWindow(SW_SHOWNORMAL);
    ShowWindow(SW_SHOW);
    UpdateWindow(m_hWnd);
    BringWindowToTop(m_hWnd);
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

// The main dialog's handler (see DuiHandlerMain.h).
#include "DuiHandlerMain.h"

#include <cwchar>
#include <vector>

#include "BootClock.h"
#include "BootScore.h"
#include "DefenceBridge.h"
#include "control/CheckButton.h"
#include "control/ControlBaseFont.h"
#include "window/DlgBase.h"
#include "window/DuiMenu.h"
#include "core/DuiSystem.h"
#include "core/HandOverRecord.h"
#include "core/PhaseLog.h"
#include "PopupBall.h"
#include "SuiteProgram.h"
#include "platform/WideFormat.h"

namespace {

// Message code of a click. Only kClicked starts programs; the routes match on both message and
// name.
const UINT kClicked = 2;
const UINT kTrayRightClick = 3;
const UINT kAppTimerMs = 500;
const UINT kMenuClosed = WM_USER + 20;
const UINT kBootTipMs = 180000;
const UINT kInfoIcon = 0x40;
// Passed to CDefenceBridge::EndOpenAlerts as its timeout when background work ends.
const DWORD kAlertsEndMs = 5000;  // how long the exit waits for open defence alerts to answer
const int kMenuTopMargin = 10;

// The text split at blanks; runs of blanks give no empty words.
std::vector<CString> SplitAtBlanks(const CString& text) {
    // For example, "  -ball  0" gives the two words "-ball" and "0".
    std::vector<CString> words;
    int start = 0;
    // The loop runs up to the length itself, so the last word is flushed without a trailing blank.
    for (int i = 0; i <= text.GetLength(); ++i) {
        if (i == text.GetLength() || text[i] == L' ') {
            if (i > start) words.push_back(text.Mid(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

CString IniText(const CString& file, LPCWSTR key) {
    WCHAR value[MAX_PATH] = {0};
    // Reads section "BOOT", with an empty text as the default. The value is cut at MAX_PATH - 1
    // characters.
    GetPrivateProfileStringW(L"BOOT", key, L"", value, MAX_PATH, file);
    return value;
}

void WriteIniText(const CString& file, LPCWSTR key, const CString& value) {
    // A failed write is only logged. The caller goes on as if the value had been stored.
    if (!WritePrivateProfileStringW(L"BOOT", key, value, file)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Write %s to %s failed, error %u", key, file.GetString(),
                            unsigned(GetLastError()));
    }
}

}  // namespace

// A control's message and the action it takes.
struct CDuiHandlerMain::Route {
    LPCWSTR name;
    UINT msg;
    Action action;
};

// A control's message that starts one of the suite's programs.
struct CDuiHandlerMain::ProgramEntry {
    LPCWSTR name;
    LPCWSTR program;  // relative to the program's folder
    LPCWSTR arguments;
};

// "tray.icon" appears twice and is told apart by message: a click opens the main program, a right
// click opens the menu.
const CDuiHandlerMain::Route CDuiHandlerMain::kRoutes[] = {
    {L"tray.icon", kClicked, &CDuiHandlerMain::OnTrayClick},
    {L"tray.icon", kTrayRightClick, &CDuiHandlerMain::ShowTrayMenu},
    {L"checkbox.show_accelerator", kClicked, &CDuiHandlerMain::OnToggleBall},
    {L"button.exit", kClicked, &CDuiHandlerMain::OnExit},
    {L"button.confirm_exit", kClicked, &CDuiHandlerMain::OnConfirmExit},
    {L"button.cancel_exit", kClicked, &CDuiHandlerMain::OnCancelExit},
    {L"button.prevent", kClicked, &CDuiHandlerMain::OnPrevent},
    {L"button.allow", kClicked, &CDuiHandlerMain::OnAllow},
    {L"button.upgrade", kClicked, &CDuiHandlerMain::OnUpgrade},
    {L"button.exit_upgrade", kClicked, &CDuiHandlerMain::OnExitUpgrade},
    {L"button.retry", kClicked, &CDuiHandlerMain::OnRetry},
};

// Matched only after kRoutes, and only for clicks. The path is handed to CSuiteProgram::Start
// relative to the program's folder.
const CDuiHandlerMain::ProgramEntry CDuiHandlerMain::kPrograms[] = {
    {L"button.menu1", L"Zantar.exe", L"5"},
    {L"button.menu2", L"Zantar.exe", L"0"},
    {L"button.menu3", L"Zantar.exe", L"2"},
    {L"button.menu4", L"Zantar.exe", L"3"},
    {L"button.menu5", L"REVaroZur\\REVaroZur.exe", L""},
    {L"button.menu6", L"Zantar.exe", L"6"},
    {L"button.setting", L"REDaroraDur\\REDaroraDur.exe", L""},
    {L"button.optimize", L"Zantar.exe", L"3"},
};

// ---- set-up ----

namespace {

// The handler whose set-up waits for the main loop, and the timer that continues it. One main
// handler at a time; both are touched on the UI thread only.
CDuiHandlerMain* g_waitingSetUp = nullptr;
// Zero while no thread timer is pending. The timer has no window, so its callback runs from the UI
// thread's message loop.
UINT_PTR g_setUpTimer = 0;

void StopSetUpTimer() {
    if (g_setUpTimer) KillTimer(nullptr, g_setUpTimer);
    g_setUpTimer = 0;
}

void CALLBACK ContinueSetUp(HWND, UINT, UINT_PTR, DWORD) {
    // Stopped first so the callback runs once, even though it is a repeating timer.
    StopSetUpTimer();
    if (CDuiHandlerMain* handler = g_waitingSetUp) handler->FinishSetUp();
}

// The handler's set-up is no longer to be continued.
void ForgetWaitingSetUp(CDuiHandlerMain* handler) {
    if (g_waitingSetUp != handler) return;
    g_waitingSetUp = nullptr;
    StopSetUpTimer();
}

}  // namespace

CDuiHandlerMain::~CDuiHandlerMain() {
    ForgetWaitingSetUp(this);
}

// The tray icon and the application timer at once; the rest once the main loop runs: a timer's
// message comes only when the loop has found nothing else to do, so the program answers its icon
// and its messages first. Anything the handler is asked before then finishes the set-up first.
void CDuiHandlerMain::OnInit() {
    PhaseLog::Mark(L"main dialog's window made");
    DuiSystem* system = DuiSystem::Instance();
    system->InitTrayIcon(0, L"", L"", L"");
    timerId_ = DuiSystem::AddDuiTimer(kAppTimerMs, L"", TRUE);
    PhaseLog::Mark(L"tray icon and timer");
    // A handler still waiting from an earlier OnInit finishes its set-up before this one takes the
    // slot.
    if (g_waitingSetUp && g_waitingSetUp != this) g_waitingSetUp->FinishSetUp();
    g_waitingSetUp = this;
    // USER_TIMER_MINIMUM is the shortest period allowed. The tick still comes only when the loop
    // is idle.
    g_setUpTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, ContinueSetUp);
    // If the timer cannot be made, the set-up is finished now rather than never.
    if (!g_setUpTimer) FinishSetUp();
}

void CDuiHandlerMain::FinishSetUp() {
    // Runs once per handler. ForgetWaitingSetUp clears the slot before any work, so a message
    // arriving while the dialogs are made returns here at once instead of recursing.
    if (g_waitingSetUp != this) return;
    ForgetWaitingSetUp(this);
    PhaseLog::Mark(L"set-up continued");
    // The exit and boot-time dialogs are made before MeasureBootTime, which shows or hides the
    // boot-time dialog.
    exitDialog_ = CreateOwnDialog(L"dlg_exit");
    PhaseLog::Mark(L"exit dialog made");
    bootDialog_ = CreateOwnDialog(L"dlg_boottime");
    PlaceBootTimeDialog();
    PhaseLog::Mark(L"boot-time dialog made");
    OpenBall();
    PhaseLog::Mark(L"memory ball made");
    MeasureBootTime();
    PhaseLog::Mark(L"boot time measured");
    LoadDefenceApi();
    PhaseLog::Mark(L"defence library loaded");
    update_.Init(m_pDlg);
    PhaseLog::Mark(L"update checker started");
    scan_.Init();
    PhaseLog::Mark(L"vulnerability scan started");
}

BOOL CDuiHandlerMain::IsSetUp() const {
    // True also for a handler that never waited, such as one after ForgetWaitingSetUp.
    return g_waitingSetUp != this;
}

// A modeless dialog of the skin with the main dialog as parent, listed with the system object.
// Its window is made hidden: it never flashes up at start, and shows when its time comes.
CDlgBase* CDuiHandlerMain::CreateOwnDialog(LPCWSTR name) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(name, m_pDlg, L"", TRUE, 0, TRUE);
    if (dialog) {
        dialog->CreateHidden();
    }
    // A dialog object without a window is logged but still returned. Callers check only for null.
    if (!dialog || !dialog->GetSafeHwnd()) DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create dialog %s failed", name);
    return dialog;
}

// At its own size, at the bottom right of the primary screen.
void CDuiHandlerMain::PlaceBootTimeDialog() {
    if (!bootDialog_) return;
    CRect window;
    bootDialog_->GetWindowRect(&window);
    int x = GetSystemMetrics(SM_CXSCREEN) - window.Width() - 10;
    int y = GetSystemMetrics(SM_CYSCREEN) - window.Height() - 50;
    bootDialog_->MoveWindow(CRect(x, y, x + window.Width(), y + window.Height()), TRUE);
}

// The memory ball, as the main dialog's popup; it takes its size from its skin.
void CDuiHandlerMain::OpenBall() {
    CPopupBall* ball = new CPopupBall();
    ball->LoadXmlFile(L"xml:pop_ball");
    // showBall_ gives the popup's first visibility. If it fails to open, the ball is deleted here
    // and ball_ stays as it was.
    if (!m_pDlg->OpenPopup(ball, CRect(0, 0, 0, 0), 0, showBall_)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Open memory ball %s failed", L"xml:pop_ball");
        delete ball;
        return;
    }
    ball_.Set(ball);
}

void CDuiHandlerMain::LoadDefenceApi() {
    // Null when the defence bridge stays off. Otherwise this holds the library's end-of-capture
    // entry, which is never called.
    quitCapturing_ = CDefenceBridge::Load(CSuiteProgram::ProgramFolder().GetString());
}

// ---- messages ----

LRESULT CDuiHandlerMain::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam);
    // A message the base handler answers is not logged or routed here.
    if (answer) return answer;
    // Only on the main window's thread, where g_waitingSetUp may be touched. The set-up is
    // finished before the first routed message is acted on.
    if (OnSetUpThread()) FinishSetUp();
    LogMessage(L"CDuiHandlerMain", uID, strName, uMsg, wParam, lParam);
    // Messages from a second copy of the program carry a HandOverRecord in lParam.
    if (uID == kHandOverControlId) return OnInterprocessCommand(lParam);
    return RunRoute(strName, uMsg) || StartProgramFor(strName, uMsg) ? 1 : 0;
}

BOOL CDuiHandlerMain::RunRoute(const CString& name, UINT uMsg) {
    for (const Route& route : kRoutes) {
        if (route.msg == uMsg && name == route.name) {
            (this->*route.action)();
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDuiHandlerMain::StartProgramFor(const CString& name, UINT uMsg) {
    if (uMsg != kClicked) return FALSE;
    for (const ProgramEntry& entry : kPrograms) {
        if (name == entry.name) {
            CSuiteProgram::Start(entry.program, entry.arguments);
            return TRUE;
        }
    }
    return FALSE;
}

// The application timer's ticks need no work here.
void CDuiHandlerMain::OnTimer(UINT, CString) {}

void CDuiHandlerMain::OnTrayClick() {
    BringMainForward();
    CSuiteProgram::Start(L"Zantar.exe", L"5");
}

void CDuiHandlerMain::OnToggleBall() {
    showBall_ = !showBall_;
    ShowBall(showBall_);
}

void CDuiHandlerMain::OnExit() {
    if (exitDialog_) exitDialog_->ShowWindow(SW_SHOW);
}

void CDuiHandlerMain::OnConfirmExit() {
    scan_.Stop();
    // Ends the main loop. The open defence alerts are answered afterwards, in EndBackgroundWork.
    PostQuitMessage(0);
}

void CDuiHandlerMain::EndBackgroundWork() {
    // A loop that ended before its first idle moment starts nothing more while the program ends.
    ForgetWaitingSetUp(this);
    scan_.Stop();
    CDefenceBridge::EndOpenAlerts(kAlertsEndMs);
}

void CDuiHandlerMain::OnCancelExit() {
    if (exitDialog_) exitDialog_->ShowWindow(SW_HIDE);
}

void CDuiHandlerMain::OnPrevent() {
    DuiSystem::DuiMessageBox(m_pDlg, L"立即阻止", L"", kInfoIcon, 0, 0);
}

void CDuiHandlerMain::OnAllow() {
    DuiSystem::DuiMessageBox(m_pDlg, L"允许", L"", kInfoIcon, 0, 0);
}

void CDuiHandlerMain::OnUpgrade() {
    update_.OnUpgradeButton();
}

void CDuiHandlerMain::OnExitUpgrade() {
    update_.OnClose();
}

void CDuiHandlerMain::OnRetry() {
    update_.OnRetry();
}

void CDuiHandlerMain::ShowBall(BOOL show) {
    if (CDlgPopup* ball = ball_.Get()) ball->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CDuiHandlerMain::OnSetUpThread() const {
    HWND main = m_pDlg ? m_pDlg->GetSafeHwnd() : nullptr;
    // Compares the thread that owns the main window with the caller's. It is false while the main
    // window has no handle.
    return main && GetWindowThreadProcessId(main, nullptr) == GetCurrentThreadId();
}

void CDuiHandlerMain::BringMainForward() {
    if (m_pDlg && m_pDlg->GetSafeHwnd()) SetForegroundWindow(m_pDlg->GetSafeHwnd());
}

// ---- the tray menu ----

void CDuiHandlerMain::ShowTrayMenu() {
    BringMainForward();
    CDuiMenu* menu = new CDuiMenu(DuiSystem::Instance()->GetDefaultFontFace(L""), 12, 0);
    // Kept open while it is moved, and allowed to close by itself only once it is shown.
    menu->SetAutoCloseFlag(FALSE);
    menu->SetParentObject(m_pDlg);
    CPoint cursor;
    GetCursorPos(&cursor);
    OutputDebugStringW(L"On Right Click");
    if (!menu->LoadXmlFile(L"menu_tray", m_pDlg->GetSafeHwnd(), cursor.x, cursor.y, kMenuClosed, L"")) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Load menu %s failed", L"menu_tray");
        // A menu that fails to load is discarded through CDuiMenu::Discard and never shown.
        CDuiMenu::Discard(menu);
        return;
    }
    OutputDebugStringW(L"Show Menutray");
    CControlBase* check = menu->FindControl(CString(L"checkbox.show_accelerator"));
    if (check && check->IsClass(L"chkbtn")) static_cast<CCheckButton*>(check)->SetCheck(showBall_);

    CRect rect;
    menu->GetWindowRect(&rect);
    // Lifted by its own height so it stands above the point where it was placed. A 150x200 menu at
    // 1900,1060 on a 1920-wide screen ends at 1750,860.
    rect.OffsetRect(0, -rect.Height());
    if (rect.right > GetSystemMetrics(SM_CXSCREEN)) rect.OffsetRect(-rect.Width(), 0);
    // When lifting pushes it above the screen, it is moved down so its top sits 10 px from the
    // top.
    if (rect.top < 0) rect.OffsetRect(0, kMenuTopMargin - rect.top);
    menu->MoveWindow(rect, TRUE);
    menu->ShowWindow(SW_SHOW);
    menu->SetAutoCloseFlag(TRUE);
}

// ---- the boot-time score ----

void CDuiHandlerMain::MeasureBootTime() {
    CString settings = CSuiteProgram::ProgramFolder() + L"Settings.ini";
    CString previous = IniText(settings, L"TIME");
    // A missing INSTALL key reads as 1, so a settings file without it counts as a first run.
    UINT firstRun = GetPrivateProfileIntW(L"BOOT", L"INSTALL", 1, settings);
    IBootClock& clock = CurrentBootClock();
    CString stamp = clock.BootStamp();
    // On the first run only the stamp is stored and nothing is scored.
    if (firstRun != 0) {
        HideBootTimeDialog();
        WriteIniText(settings, L"INSTALL", L"0");
        WriteIniText(settings, L"TIME", stamp);
        return;
    }
    DWORD seconds = clock.MillisecondsSinceStart() / 1000;
    // An unchanged stamp is taken as already scored: the dialog stays hidden and nothing is
    // written.
    if (stamp == previous) {
        HideBootTimeDialog();
        return;
    }
    WriteIniText(settings, L"TIME", stamp);
    // For example, 95000 ms since start gives 95 seconds, shown as 1 minute 35 seconds.
    ShowBootTime(int(seconds / 60), int(seconds % 60), TRUE);
}

void CDuiHandlerMain::ShowBootTime(int minutes, int seconds, BOOL bShow) {
    if (!bootDialog_) return;
    // Scores of 60 minutes or more, or negative ones, hide the dialog.
    if (minutes < 0 || minutes >= 60 || seconds < 0 || seconds >= 60 || !LayOutBootDigits(minutes, seconds)) {
        // Nothing to score: the dialog would show the skin's own figures.
        HideBootTimeDialog();
        return;
    }
    // With bShow FALSE the digits are laid out but the dialog keeps its current visibility. When
    // shown, it closes itself after three minutes.
    if (bShow) {
        bootDialog_->ShowWindow(SW_SHOW);
        bootDialog_->SetAutoClose(kBootTipMs, TRUE);
    }
}

// Digits, bands and text of the score; FALSE when the dialog lacks one of its controls.
BOOL CDuiHandlerMain::LayOutBootDigits(int minutes, int seconds) {
    CControlBase* places[BootScore::PLACES];
    for (int i = 0; i < BootScore::PLACES; ++i) {
        places[i] = bootDialog_->FindControl(CString(BootScore::kControlNames[i]));
        // Any missing digit place gives FALSE, and ShowBootTime then hides the dialog.
        if (!places[i]) return FALSE;
    }
    CControlBase* yellow = bootDialog_->FindControl(CString(L"area.yellow"));
    CControlBase* green = bootDialog_->FindControl(CString(L"area.green"));
    auto* tips = dynamic_cast<CControlBaseFont*>(bootDialog_->FindControl(CString(L"text_optimize_tips")));
    if (!yellow || !green || !tips) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Show boot time failed, %s lacks its bands or tips",
                            L"dlg_boottime");
        return FALSE;
    }
    const BootScore::Layout& layout = BootScore::LayoutFor(minutes, seconds);
    for (int i = 0; i < BootScore::PLACES; ++i) {
        int digit = BootScore::DigitAt(i, minutes, seconds);
        // A negative digit leaves the place's skin as it was.
        if (digit >= 0) {
            places[i]->SetAttribute(L"skin", FormatWide(L"IDB_BOOTTIME_NUMBER_%1d", digit).c_str(), FALSE);
        }
        // A null pos hides the place. An empty pos keeps the skin's position but leaves the place
        // visible.
        if (layout.pos[i] && *layout.pos[i]) places[i]->SetAttribute(L"pos", layout.pos[i], FALSE);
        bootDialog_->SetControlVisible(places[i], layout.pos[i] != nullptr);
    }
    // The share of the minute that has passed, as a percentage: 35 seconds gives 58.
    CString share = FormatWide(L"%d", seconds * 100 / 60).c_str();
    CControlBase* band = minutes == 0 ? green : yellow;
    band->SetAttribute(L"begin-transparent", share, FALSE);
    band->SetAttribute(L"end-transparent", share, FALSE);
    bootDialog_->SetControlVisible(green, minutes == 0);
    // Green shows only under a minute. Yellow shows under two minutes, and only the band chosen
    // above gets the share.
    bootDialog_->SetControlVisible(yellow, minutes <= 1);
    tips->SetControlTitle(BootScore::TipText(minutes, seconds));
    return TRUE;
}

void CDuiHandlerMain::HideBootTimeDialog() {
    if (bootDialog_) bootDialog_->ShowWindow(SW_HIDE);
}

// ---- the second copy's command ----

LRESULT CDuiHandlerMain::OnInterprocessCommand(LPARAM lParam) {
    const auto* record = reinterpret_cast<const HandOverRecord*>(lParam);
    if (!record) return 1;
    // wcsnlen stops at the end of the array, so data without a terminator is read only up to the
    // array's size.
    CString text(record->data, int(wcsnlen(record->data, ARRAYSIZE(record->data))));
    // An empty command only brings "dlg_main" forward and shows it.
    if (text.IsEmpty()) {
        CDlgBase* main = DuiSystem::Instance()->GetDuiDialog(L"dlg_main");
        if (main && main->GetSafeHwnd()) {
            SetForegroundWindow(main->GetSafeHwnd());
            main->ShowWindow(SW_SHOWNORMAL);
            main->ShowWindow(SW_SHOW);
            BringWindowToTop(main->GetSafeHwnd());
        }
        return 1;
    }
    std::vector<CString> words = SplitAtBlanks(text);
    for (size_t i = 0; i < words.size(); ++i) {
        // "-ball 0" hides the ball and any other following word shows it. A "-ball" with no word
        // after it is ignored.
        if (words[i] == L"-ball" && i + 1 < words.size()) {
            showBall_ = words[++i] != L"0";
            ShowBall(showBall_);
        } else if (words[i] == L"-upgrade") {
            BringMainForward();
            update_.ShowAndCheck();
        }
    }
    // Every record, known words or not, is answered 1.
    return 1;
}

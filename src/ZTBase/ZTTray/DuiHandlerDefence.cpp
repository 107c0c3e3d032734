// The defence alert's handler (see DuiHandlerDefence.h).
#include "DuiHandlerDefence.h"

#include "control/CheckButton.h"
#include "control/ControlBaseFont.h"
#include "core/DuiSystem.h"
#include "platform/WideFormat.h"
#include "window/DlgBase.h"

namespace {

// Message code of a click. OnDuiMessage answers any other code with 0 and takes no action.
const UINT kClicked = 2;
// Posted to the alert's window with kEndOk or kEndCancel as its wParam. When the countdown runs
// out it posts kEndCancel, just as the prevent button does.
const UINT kEndDialog = WM_USER + 5;
const WPARAM kEndOk = 1;
const WPARAM kEndCancel = 2;
// For example, a 200-pixel name is cut. The loop keeps adding characters until the prefix measures
// 150 pixels or more, then appends an ellipsis.
const int kNameMaxWidth = 170;  // a wider software name is cut
const int kNameCutWidth = 150;  // to its shortest prefix at least this wide
const wchar_t kWindowProp[] = L"ZTTray.DefenceHandler";

// Read when each alert makes its timer, so a new period applies only to alerts opened after the
// change.
std::atomic<UINT> g_tickMs{1000};

// Posted by the countdown to the alert's window: its thread shows the seconds left.
UINT CountMessage() {
    // Registered on first use only. The name gives the same message number to every thread that
    // asks, so the countdown's thread and the alert's thread agree on it.
    static const UINT message = RegisterWindowMessageW(L"ZTTray.DefenceCountdown");
    return message;
}

// Mouse-button messages that WindowProc drops during the input guard after the alert appears.
bool IsClick(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN ||
           msg == WM_RBUTTONUP || msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP;
}

int TextWidth(HDC dc, const std::wstring& text, size_t length) {
    SIZE size = {0, 0};
    // Measures only the first `length` characters of the text in the window's current font.
    GetTextExtentPoint32W(dc, text.c_str(), int(length), &size);
    return int(size.cx);
}

}  // namespace

// A control's click and the action it takes.
struct CDuiHandlerDefence::Route {
    LPCWSTR name;
    Action action;
};

const CDuiHandlerDefence::Route CDuiHandlerDefence::kRoutes[] = {
    {L"button.detail", &CDuiHandlerDefence::OnDetail},
    {L"button.prevent", &CDuiHandlerDefence::OnPreventButton},
    {L"button.allow", &CDuiHandlerDefence::OnAllowButton},
    {L"chkbtn.remember", &CDuiHandlerDefence::OnRemember},
    {L"radio.prevent", &CDuiHandlerDefence::OnPreventRadio},
    {L"radio.allow", &CDuiHandlerDefence::OnAllowRadio},
};

CDuiHandlerDefence::~CDuiHandlerDefence() {
    // Takes the countdown's timer away, so no tick can reach a handler that has been deleted.
    StopCountdown();
}

void CDuiHandlerDefence::SetTickPeriod(UINT ms) {
    // A period of 0 falls back to 1000 ms, so the countdown can never be stopped this way.
    g_tickMs = ms == 0 ? 1000 : ms;
}

UINT CDuiHandlerDefence::GetTickPeriod() {
    return g_tickMs;
}

CDlgBase* CDuiHandlerDefence::OwnerDialog() {
    CDuiObject* owner = GetDuiObject();
    // Null when there is no owner or the owner is not a dialog. OnInit then sets nothing up.
    return owner != nullptr && owner->IsClass(L"dlg") ? static_cast<CDlgBase*>(owner) : nullptr;
}

// ---- set-up, on the alert's thread while its window is made ----

void CDuiHandlerDefence::OnInit() {
    CDlgBase* dialog = OwnerDialog();
    if (!dialog) return;
    // The window first: a countdown that runs out must find it to end the alert.
    WatchWindow(dialog->GetSafeHwnd());
    // Only this id is matched in OnTimer. The empty name is shared with the main handler's timer.
    timerId_ = DuiSystem::AddDuiTimer(g_tickMs, L"", TRUE);
    PlaceDialog(dialog);
    int nameWidth = ShowSoftName(dialog);
    if (CControlBase* detail = GetControl(CString(L"button.detail"))) {
        // Centred on the name's width. A 150-pixel name puts the button at "280,325".
        detail->SetAttribute(L"pos", FormatWide(L"%d,325", nameWidth / 2 + 205).c_str(), FALSE);
    }
    ShowCount();
    if (auto* remember = dynamic_cast<CCheckButton*>(GetControl(CString(L"chkbtn.remember")))) {
        remember->SetCheck(remember_);
    }
    if (auto* prevent = dynamic_cast<CDuiRadioButton*>(GetControl(CString(L"radio.prevent")))) {
        // Starts checked to match block_'s initial TRUE.
        prevent->SetCheck(TRUE);
    }
    FillTexts();
    ShowRegistryRows();
}

// At its own size, at the bottom right of the primary screen.
void CDuiHandlerDefence::PlaceDialog(CDlgBase* dialog) {
    CRect window;
    dialog->GetWindowRect(&window);
    // 10 px from the right edge and 50 px from the bottom. A 400x300 alert on a 1920x1080 screen
    // goes to 1510,730.
    int x = GetSystemMetrics(SM_CXSCREEN) - window.Width() - 10;
    int y = GetSystemMetrics(SM_CYSCREEN) - window.Height() - 50;
    dialog->MoveWindow(CRect(x, y, x + window.Width(), y + window.Height()), TRUE);
}

// "text.softname" with the name, cut when it is too wide; answers the width shown.
int CDuiHandlerDefence::ShowSoftName(CDlgBase* dialog) {
    const std::wstring& name = info_.softName;
    HDC dc = GetDC(dialog->GetSafeHwnd());
    int width = TextWidth(dc, name, name.size());
    std::wstring shown = name;
    if (width > kNameMaxWidth) {
        size_t length = 1;
        while (length < name.size() && (width = TextWidth(dc, name, length)) < kNameCutWidth)
            ++length;
        // Measured once more: when the loop stops because the whole name has been reached, width
        // still holds the previous prefix's width.
        width = TextWidth(dc, name, length);
        shown = name.substr(0, length) + L"...";
    }
    ReleaseDC(dialog->GetSafeHwnd(), dc);
    if (CControlBase* text = GetControl(CString(L"text.softname"))) {
        SetTitle(L"text.softname", CString((L"软件名称：" + shown).c_str()));
        text->SetAttribute(L"tip", name.c_str(), FALSE);
        text->SetAttribute(L"pos", FormatWide(L"0,320,%d,350", width / 2 + 200).c_str(), FALSE);
    }
    // The width of the prefix shown, without the ellipsis. OnInit uses it to place the detail
    // button.
    return width;
}

void CDuiHandlerDefence::FillTexts() {
    SetTitle(L"text.notice", info_.description.c_str());
    SetTitle(L"text.detail_notice", info_.description.c_str());
    SetTitle(L"text.detail_softname", info_.softName.c_str());
    SetTitleAndTip(L"text.opt_type", info_.operation);
    SetTitleAndTip(L"text.proc_path", info_.processPath);
    SetTitleAndTip(L"text.content", info_.firstString);
}

// The registry rows show only for an event with a second string, in a skin that has them.
void CDuiHandlerDefence::ShowRegistryRows() {
    // Skins without a "text.reg_key" control, and events with an empty secondString, keep the rows
    // hidden.
    if (!GetControl(CString(L"text.reg_key")) || info_.secondString.empty()) return;
    SetTitleAndTip(L"text.reg_key", info_.secondString);
    SetTitleAndTip(L"text.reg_value", info_.valueText);
    for (LPCWSTR name :
         {L"text.reg_key", L"text.reg_value", L"text.reg_key_title", L"text.reg_value_title"}) {
        SetVisible(name, TRUE);
    }
}

void CDuiHandlerDefence::SetTitleAndTip(LPCWSTR control, const std::wstring& text) {
    if (CControlBase* found = GetControl(CString(control))) {
        SetTitle(control, text.c_str());
        found->SetAttribute(L"tip", text.c_str(), FALSE);
    }
}

// On the alert's thread.
void CDuiHandlerDefence::ShowCount() {
    int left = secondsLeft_;
    if (left >= 0) SetTitle(L"button.prevent", FormatWide(L"确定(%d)", left).c_str());
}

// ---- the alert's window ----

void CDuiHandlerDefence::WatchWindow(HWND window) {
    if (!window) return;
    shownAt_ = GetTickCount();
    // The property lets the static WindowProc find this handler from the window alone.
    SetPropW(window, kWindowProp, this);
    // SetWindowLongPtrW returns the dialog's own procedure. Every message WindowProc does not
    // swallow is passed on to it.
    dialogProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CDuiHandlerDefence::WindowProc)));
    window_ = window;
}

LRESULT CALLBACK CDuiHandlerDefence::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CDuiHandlerDefence*>(GetPropW(window, kWindowProp));
    if (!self) return DefWindowProcW(window, msg, wParam, lParam);
    WNDPROC next = self->dialogProc_;
    // A countdown tick, refreshed on the alert's thread. It is not forwarded to the dialog.
    if (msg == CountMessage()) {
        self->ShowCount();
        return 0;
    }
    // DWORD subtraction keeps the elapsed time right even when GetTickCount wraps.
    if (IsClick(msg) && GetTickCount() - self->shownAt_ < kInputGuardMs) return 0;
    // The dialog's own procedure and the property are restored before the last message is
    // forwarded, so nothing reaches this handler after its window is gone.
    if (msg == WM_NCDESTROY) {
        self->window_ = nullptr;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
        RemovePropW(window, kWindowProp);
    }
    return CallWindowProcW(next, window, msg, wParam, lParam);
}

// ---- the countdown, on the first dialog's thread ----

void CDuiHandlerDefence::OnTimer(UINT uTimerID, CString) {
    // Ignores ticks of other timers, and any tick that arrives after StopCountdown has set the id
    // to 0.
    if (uTimerID == 0 || uTimerID != timerId_) return;
    // Starting from 30, the 30th tick shows 0 and the 31st gives -1, which ends the alert as
    // blocked.
    int left = --secondsLeft_;
    if (left < 0) {
        StopCountdown();
        EndDialog(kEndCancel);
        return;
    }
    // Posted, not drawn here, because the tick runs on the first dialog's thread and not on the
    // alert's.
    if (HWND window = window_) PostMessageW(window, CountMessage(), 0, 0);
}

void CDuiHandlerDefence::StopCountdown() {
    // exchange lets only one caller see the id, so the timer is removed once even when several
    // threads race.
    UINT id = timerId_.exchange(0);
    if (id != 0) DuiSystem::RemoveDuiTimer(id);
}

void CDuiHandlerDefence::EndDialog(WPARAM how) {
    // Does nothing once the window is gone.
    if (HWND window = window_) PostMessageW(window, kEndDialog, how, 0);
}

// ---- the alert's messages, on its thread ----

LRESULT CDuiHandlerDefence::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    LogMessage(L"CDuiHandlerDefence", uID, strName, uMsg, wParam, lParam);
    if (uMsg != kClicked) return 0;
    for (const Route& route : kRoutes) {
        if (strName == route.name) {
            (this->*route.action)();
            return 1;
        }
    }
    return 0;
}

void CDuiHandlerDefence::OnDetail() {
    SetVisible(L"div.detail", TRUE);
}

void CDuiHandlerDefence::OnPreventButton() {
    EndDialog(kEndCancel);
}

void CDuiHandlerDefence::OnAllowButton() {
    EndDialog(kEndOk);
}

void CDuiHandlerDefence::OnRemember() {
    if (auto* remember = dynamic_cast<CCheckButton*>(GetControl(CString(L"chkbtn.remember")))) {
        remember_ = remember->GetCheck();
    }
}

void CDuiHandlerDefence::OnPreventRadio() {
    block_ = TRUE;
}

void CDuiHandlerDefence::OnAllowRadio() {
    block_ = FALSE;
}

void CDuiHandlerDefence::ReadVerdict() {
    auto* allow = dynamic_cast<CToggleButton*>(GetControl(CString(L"radio.allow")));
    auto* prevent = dynamic_cast<CToggleButton*>(GetControl(CString(L"radio.prevent")));
    // The allow radio wins when checked; otherwise a checked prevent radio blocks. If neither is
    // found, block_ keeps the value its radio clicks last set.
    if (allow && allow->GetCheck()) {
        block_ = FALSE;
    } else if (prevent && prevent->GetCheck()) {
        block_ = TRUE;
    }
    if (auto* remember = dynamic_cast<CToggleButton*>(GetControl(CString(L"chkbtn.remember")))) {
        remember_ = remember->GetCheck();
    }
}

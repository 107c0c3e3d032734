// The memory ball's rocket (see PopupRocket.h).
#include "PopupRocket.h"

#include "core/DuiSystem.h"
#include "platform/WideFormat.h"

namespace {

const DWORD kStepMs = 30;
const float kBoostStep = 0.008f;
const float kMaxBoost = 1.2f;

// The steps that change the rocket's picture: every odd one from 3 to 21.
BOOL HasFramePicture(int step) {
    return step >= 3 && step <= 21 && step % 2 == 1;
}

}  // namespace

void RocketFlight::Advance() {
    if (boost_ < kMaxBoost) boost_ += kBoostStep;
    speed_ = boost_ * speed_;
    step_ = int(float(step_) + speed_);
}

CPopupRocket::CPopupRocket() : stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CPopupRocket::~CPopupRocket() {
    StopFlight();
    if (stop_ != nullptr) CloseHandle(stop_);
}

void CPopupRocket::OnInitWindow(CRect client) {
    CDlgPopup::OnInitWindow(client);
    HWND window = GetSafeHwnd();
    HANDLE stop = stop_;
    if (stop == nullptr || !flight_.Start([window, stop] { Fly(window, stop); })) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Start rocket %s failed", (LPCWSTR)GetXmlFile());
    }
}

BOOL CPopupRocket::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_ROCKET_STEP) {
        *result = OnRocketStep(wParam, lParam);
        return TRUE;
    }
    if (msg == WM_DESTROY) StopFlight();
    return CDlgPopup::OnWndMsg(msg, wParam, lParam, result);
}

// On the window's thread. Answers 1: the flight goes on.
LRESULT CPopupRocket::OnRocketStep(WPARAM wParam, LPARAM lParam) {
    const RECT* rect = reinterpret_cast<const RECT*>(lParam);
    if (rect != nullptr) MoveWindow(*rect, TRUE);
    int step = int(wParam);
    if (HasFramePicture(step)) {
        SetBackgroundImage(FormatWide(L"skins\\ball\\ball_rocket_%02d.png", step).c_str());
    }
    return 1;
}

void CPopupRocket::StopFlight() {
    if (stop_ != nullptr) SetEvent(stop_);
    flight_.Join();
}

// On the flight's thread: up by one step every 30 ms until the rocket has left the top of the
// screen, then the window is asked to close. A window that is gone, or a stop, ends it at once.
void CPopupRocket::Fly(HWND window, HANDLE stop) {
    RECT rect = {};
    if (!::GetWindowRect(window, &rect)) return;
    RocketFlight flight;
    for (;;) {
        OffsetRect(&rect, 0, -flight.Step());
        if (::SendMessageW(window, WM_ROCKET_STEP, WPARAM(flight.Step()), LPARAM(&rect)) == 0) return;
        flight.Advance();
        if (WaitForSingleObject(stop, kStepMs) != WAIT_TIMEOUT) return;
        if (rect.bottom <= 0) break;
    }
    ::PostMessageW(window, WM_CLOSE, 0, 0);
}

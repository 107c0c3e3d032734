// The memory ball (see PopupBall.h).
#include "PopupBall.h"

#include "control/ControlBaseFont.h"
#include "core/DuiSystem.h"
#include "window/DlgBase.h"
#include "platform/WideFormat.h"

#include "MyImage.h"
#include "PopupRocket.h"

namespace {

const UINT kRefreshMs = 500;
const UINT kAnimationMs = 30;
const UINT kTipsShowMs = 3000;
const int kWidthStep = 6;     // pixels the ball shrinks and grows by per step
const int kSpinDegrees = 36;  // the ring's turn per step
const int kCleanAngle = 1080;
const int kRestWidth = 122;   // the ball's width when the clean-up has ended
const UINT kFigureSteps = 9;  // the figure counts down and up in nine steps
// The animation's frames: shrinking, counting down, counting up, the clean-up, growing, the end.
const UINT kShrinkLast = 9;
const UINT kCountDownFirst = 10;
const UINT kCountUpFirst = 20;
const UINT kCleanFrame = 30;
const UINT kGrowFirst = 31;
const UINT kEndFrame = 40;
const int kScreenRightGap = 10;
const int kScreenBottomGap = 196;
const CPoint kRocketOrigin(31, -100);  // the rocket's top-left, in the ball's client coordinates
const CPoint kTipsOffset(-15, -35);    // the tip's top-left from the ball's

CControlBase* FindNamed(CDlgPopup& popup, LPCWSTR name) {
    CControlBase* control = popup.FindControl(CString(name));
    if (control == nullptr) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Memory ball skin %s lacks %s", (LPCWSTR)popup.GetXmlFile(),
                            name);
    }
    return control;
}

BOOL IsListed(DuiSystem& system, CDlgBase* dialog) {
    for (int i = 0; i < system.GetDuiDialogCount(); ++i) {
        if (system.GetDuiDialogAt(i) == dialog) return TRUE;
    }
    return FALSE;
}

}  // namespace

// The animation's frames first to last and what each does.
struct CPopupBall::Phase {
    UINT first;
    UINT last;
    void (CPopupBall::*step)(UINT frame);
};

const CPopupBall::Phase CPopupBall::kPhases[] = {
    {1, kShrinkLast, &CPopupBall::ShrinkStep},
    {kCountDownFirst, kCleanFrame - 1, &CPopupBall::SpinStep},
    {kCleanFrame, kCleanFrame, &CPopupBall::CleanStep},
    {kGrowFirst, kEndFrame - 1, &CPopupBall::GrowStep},
    {kEndFrame, kEndFrame, &CPopupBall::EndStep},
};

// ---- set-up ----

void CPopupBall::OnInitWindow(CRect client) {
    CDlgPopup::OnInitWindow(client);
    PlaceAtBottomRight();
    FindSkinControls();
    RefreshMemory(TRUE);
    refreshTimer_ = SetTimer(kRefreshMs);
    CreateTips();
}

void CPopupBall::PlaceAtBottomRight() {
    CRect window;
    GetWindowRect(&window);
    int x = GetSystemMetrics(SM_CXSCREEN) - window.Width() - kScreenRightGap;
    int y = GetSystemMetrics(SM_CYSCREEN) - window.Height() - kScreenBottomGap;
    MoveWindow(CRect(x, y, x + window.Width(), y + window.Height()), TRUE);
}

void CPopupBall::FindSkinControls() {
    rightBackground_ = FindNamed(*this, L"img.bkgnd_right");
    percentText_ = dynamic_cast<CControlBaseFont*>(FindNamed(*this, L"text.used_percent"));
    CControlBase* circle = FindNamed(*this, L"img.circle");
    if (circle != nullptr && circle->IsClass(L"myimg")) {
        circle_ = static_cast<CMyImage*>(circle);
    } else if (circle != nullptr) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Memory ball skin %s: %s is no %s", (LPCWSTR)GetXmlFile(),
                            L"img.circle", L"myimg");
    }
}

void CPopupBall::CreateTips() {
    // Made without its window, which then starts hidden: it never flashes up at start.
    tips_ = DuiSystem::CreateDuiDialog(L"dlg_ball_tips", this, L"", TRUE, 0, TRUE);
    if (tips_ == nullptr) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create dialog %s failed", L"dlg_ball_tips");
        return;
    }
    tips_->CreateHidden();
    tips_->ShowWindow(SW_HIDE);
}

// The tip goes with the ball. While the system object deletes its dialogs the tip is no longer
// listed; it is deleted with them and only forgets the ball.
void CPopupBall::ReleaseTips() {
    CDlgBase* tips = tips_;
    tips_ = nullptr;
    DuiSystem* system = DuiSystem::Instance();
    if (tips == nullptr) return;
    if (system != nullptr && IsListed(*system, tips)) {
        system->RemoveDuiDialog(tips);
    } else {
        tips->SetParentObject(nullptr);
    }
}

// ---- memory ----

void CPopupBall::RefreshMemory(BOOL updateText) {
    CurrentBallMemory().Read(reading_);
    if (updateText) ShowFigure(reading_.load);
}

// The same figure again changes nothing on the screen: the ball is not repainted for it.
void CPopupBall::ShowFigure(UINT percent) {
    CString figure(FormatWide(L"%d%%", int(percent)).c_str());
    if (percentText_ != nullptr && percentText_->GetTitle() != figure) percentText_->SetControlTitle(figure);
}

// ---- the window ----

BOOL CPopupBall::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
        case WM_WINDOWPOSCHANGING:
            OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
            break;
        case WM_BALL_CLEANED:
            OnCleaned();
            *result = 0;
            return TRUE;
        case WM_DESTROY:
            ReleaseTips();
            break;
        default:
            break;
    }
    return CDlgPopup::OnWndMsg(msg, wParam, lParam, result);
}

// The ball stays on the work area, wherever it is dragged or moved.
void CPopupBall::OnWindowPosChanging(WINDOWPOS* pos) {
    if (pos == nullptr || (pos->flags & SWP_NOMOVE)) return;
    CRect work;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return;
    CRect window;
    GetWindowRect(&window);
    int width = (pos->flags & SWP_NOSIZE) ? window.Width() : pos->cx;
    int height = (pos->flags & SWP_NOSIZE) ? window.Height() : pos->cy;
    if (pos->x < 0) {
        pos->x = 0;
    } else if (pos->x + width > work.right) {
        pos->x = work.right - width;
    }
    if (pos->y < 0) {
        pos->y = 0;
    } else if (pos->y + height > work.bottom) {
        pos->y = work.bottom - height;
    }
}

// A press drags the ball (the system moves it with the mouse), unless it is busy freeing memory.
BOOL CPopupBall::OnWindowLButtonDown(CPoint point) {
    if (animationTimer_ == 0) {
        CPoint screen = point;
        ClientToScreen(&screen);
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    }
    return TRUE;
}

BOOL CPopupBall::OnWindowLButtonDblClk(CPoint) {
    StartRocket();
    return TRUE;
}

// ---- the clean-up ----

void CPopupBall::StartRocket() {
    if (animationTimer_ != 0) return;
    animationTimer_ = SetTimer(kAnimationMs);
    frame_ = 0;
    if (tips_ != nullptr) tips_->ShowWindow(SW_HIDE);
    LaunchRocket();
}

void CPopupBall::LaunchRocket() {
    CPopupRocket* rocket = new CPopupRocket();
    rocket->LoadXmlFile(L"xml:pop_rocket");
    CPoint origin = kRocketOrigin;
    ClientToScreen(&origin);
    if (!rocket->Create(GetSafeHwnd(), CRect(origin.x, origin.y, origin.x, origin.y), 0)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Open rocket %s failed", L"xml:pop_rocket");
        delete rocket;
        return;
    }
    rocket_.Set(rocket);
    rocket->ShowWindow(SW_SHOWNOACTIVATE);
}

void CPopupBall::OnTimer(UINT timerId) {
    if (timerId == refreshTimer_) {
        if (animationTimer_ == 0) RefreshMemory(TRUE);
    } else if (timerId == animationTimer_) {
        StepAnimation();
    } else {
        CDlgPopup::OnTimer(timerId);
    }
}

// The last step waits for the clean-up's answer: the ticks meanwhile change nothing.
void CPopupBall::StepAnimation() {
    if (frame_ + 1 == kEndFrame && cleaning_) return;
    UINT frame = ++frame_;
    for (const Phase& phase : kPhases) {
        if (frame >= phase.first && frame <= phase.last) {
            (this->*phase.step)(frame);
            return;
        }
    }
}

void CPopupBall::ShrinkStep(UINT frame) {
    CRect window;
    GetWindowRect(&window);
    SetBallWidth(window.Width() - kWidthStep);
    if (frame < kShrinkLast) {
        MoveRightBackground(-kWidthStep);
    } else if (rightBackground_ != nullptr) {
        SetControlVisible(rightBackground_, FALSE);
    }
}

// The ring turns while the figure counts down to 0 and up again to the load.
void CPopupBall::SpinStep(UINT frame) {
    if (circle_ != nullptr) circle_->SetAngle(kSpinDegrees * int(frame));
    UINT steps = frame < kCountUpFirst ? kCountUpFirst - 1 - frame : frame - kCountUpFirst;
    ShowFigure(steps * reading_.load / kFigureSteps);
}

void CPopupBall::CleanStep(UINT) {
    if (circle_ != nullptr) circle_->SetAngle(kCleanAngle);
    availableBefore_ = reading_.available;
    StartCleanup();
}

// The working sets are emptied on a worker thread; its answer comes back as WM_BALL_CLEANED.
// Without a thread they are emptied here, and the memory is read again at once.
BOOL CPopupBall::StartCleanup() {
    if (cleaning_) return FALSE;
    HWND window = GetSafeHwnd();
    IBallMemory* memory = &CurrentBallMemory();
    cleaning_ =
        cleanup_.Start([window, memory] { ::PostMessageW(window, WM_BALL_CLEANED, memory->Clean(), 0); });
    if (!cleaning_) {
        memory->Clean();
        RefreshMemory(FALSE);
    }
    return TRUE;
}

void CPopupBall::OnCleaned() {
    cleanup_.Join();
    cleaning_ = FALSE;
    RefreshMemory(FALSE);
}

void CPopupBall::GrowStep(UINT frame) {
    CRect window;
    GetWindowRect(&window);
    SetBallWidth(window.Width() + kWidthStep);
    if (frame == kGrowFirst) {
        if (rightBackground_ != nullptr) SetControlVisible(rightBackground_, TRUE);
    } else {
        MoveRightBackground(kWidthStep);
    }
}

void CPopupBall::EndStep(UINT) {
    KillTimer(animationTimer_);
    animationTimer_ = 0;
    frame_ = 0;
    SetBallWidth(kRestWidth);
    if (reading_.available > availableBefore_) ShowFreedTips();
}

void CPopupBall::ShowFreedTips() {
    auto* text = tips_ != nullptr ? dynamic_cast<CControlBaseFont*>(tips_->FindControl(CString(L"text.tips")))
                                  : nullptr;
    if (text == nullptr) return;
    CRect ball;
    GetWindowRect(&ball);
    int freedMb = int(DWORD((reading_.available - availableBefore_) / 1048576));
    text->SetControlTitle(FormatWide(L"已腾出%dMB内存", freedMb).c_str());
    tips_->SetWindowPos(nullptr, ball.left + kTipsOffset.x, ball.top + kTipsOffset.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    tips_->ShowWindow(SW_SHOWNOACTIVATE);
    tips_->SetAutoClose(kTipsShowMs, TRUE);
}

// The left edge stays where it is.
void CPopupBall::SetBallWidth(int width) {
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, width, window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate(FALSE);
}

void CPopupBall::MoveRightBackground(int dx) {
    if (rightBackground_ == nullptr) return;
    CRect rect = rightBackground_->GetRect();
    rect.OffsetRect(dx, 0);
    rightBackground_->SetRect(rect);
}

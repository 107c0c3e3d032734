// The memory ball: a small floating window near the bottom right of the screen that shows how
// much of the physical memory is in use, refreshed every half second, and can be dragged. A
// double click frees memory: a rocket takes off while the ball shrinks, spins its ring, counts the
// figure down and up again and has the running processes' working sets emptied on a worker
// thread; afterwards a tip tells how much was freed.
#pragma once

#include "window/DlgPopup.h"

#include "BallMemory.h"
#include "WorkerThread.h"

class CControlBaseFont;
class CMyImage;

// Posted to the ball when its clean-up has ended; wParam: the clean-up's answer.
enum { WM_BALL_CLEANED = WM_USER + 112 };

class CPopupBall : public CDlgPopup {
public:
    CPopupBall() = default;
    // Waits for a clean-up still running.
    ~CPopupBall() override = default;

    // Reads the memory; with updateText the figure shows the new load.
    void RefreshMemory(BOOL updateText);
    // The double click's clean-up: the animation, the rocket and the working sets emptied. Nothing
    // while an animation runs.
    void StartRocket();
    // Empties the working sets on a worker thread; the new reading is taken when it has ended.
    // When the thread cannot start they are emptied on this thread before the call returns.
    // FALSE while one runs.
    BOOL StartCleanup();
    BOOL IsCleaning() const { return cleaning_; }

    BOOL IsAnimating() const { return animationTimer_ != 0; }
    const MemoryReading& GetReading() const { return reading_; }
    CDlgBase* GetTipsDialog() const { return tips_; }
    CDlgPopup* GetRocket() const { return rocket_.Get(); }

    // CDlgPopup:
    void OnInitWindow(CRect client) override;
    BOOL OnWindowLButtonDown(CPoint point) override;
    BOOL OnWindowLButtonDblClk(CPoint point) override;

    // CTimer:
    void OnTimer(UINT timerId) override;
    using CDlgPopup::OnTimer;

protected:
    // CWnd:
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    struct Phase;
    static const Phase kPhases[];

    void PlaceAtBottomRight();
    void FindSkinControls();
    void CreateTips();
    void ReleaseTips();
    void LaunchRocket();
    void OnWindowPosChanging(WINDOWPOS* pos);
    void OnCleaned();

    // The animation's steps by frame.
    void StepAnimation();
    void ShrinkStep(UINT frame);
    void SpinStep(UINT frame);
    void CleanStep(UINT frame);
    void GrowStep(UINT frame);
    void EndStep(UINT frame);

    void ShowFigure(UINT percent);
    void SetBallWidth(int width);
    void MoveRightBackground(int dx);
    void ShowFreedTips();

    UINT animationTimer_ = 0;  // the 30 ms clean-up animation; 0 while none runs
    UINT frame_ = 0;           // the animation's step, 0 while idle
    UINT refreshTimer_ = 0;    // the 500 ms refresh
    MemoryReading reading_;
    ULONGLONG availableBefore_ = 0;  // read just before the clean-up
    CDlgBase* tips_ =
        nullptr;  // "dlg_ball_tips", listed with the system object; removed with the ball's window
    // Skin controls, owned by the popup; null when the skin lacks them.
    CControlBase* rightBackground_ = nullptr;  // "img.bkgnd_right"
    CControlBaseFont* percentText_ = nullptr;  // "text.used_percent"
    CMyImage* circle_ = nullptr;               // "img.circle", a "myimg"
    CPopupRef rocket_;                         // cleared when the rocket's window goes
    CWorkerThread cleanup_;
    BOOL cleaning_ = FALSE;  // from the clean-up's start until its answer has been read
};

// The memory ball: a small floating window near the bottom right of the screen that shows how
// much of the physical memory is in use. This first form shows the figure once, when it opens;
// its refresh, dragging and clean-up animation come later.
#pragma once

#include "window/DlgPopup.h"

class CPopupBall : public CDlgPopup {
public:
    CPopupBall() = default;

    // CDlgPopup:
    void OnInitWindow(CRect client) override;

private:
    void ShowMemoryLoad();
};

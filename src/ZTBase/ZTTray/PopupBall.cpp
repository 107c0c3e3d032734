// The memory ball's first form (see PopupBall.h).
#include "PopupBall.h"

#include "control/ControlBaseFont.h"
#include "platform/WideFormat.h"

void CPopupBall::OnInitWindow(CRect client) {
    CDlgPopup::OnInitWindow(client);
    CRect window;
    GetWindowRect(&window);
    int x = GetSystemMetrics(SM_CXSCREEN) - window.Width() - 10;
    int y = GetSystemMetrics(SM_CYSCREEN) - window.Height() - 196;
    MoveWindow(CRect(x, y, x + window.Width(), y + window.Height()), TRUE);
    ShowMemoryLoad();
}

void CPopupBall::ShowMemoryLoad() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status)) return;
    if (auto* text = dynamic_cast<CControlBaseFont*>(FindControl(CString(L"text.used_percent")))) {
        text->SetControlTitle(CString(FormatWide(L"%d%%", int(status.dwMemoryLoad)).c_str()));
    }
}

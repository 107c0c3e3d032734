// The main dialog's handler (see DuiHandlerMain.h).
#include "DuiHandlerMain.h"

#include "core/DuiSystem.h"

void CDuiHandlerMain::OnInit()
{
}

LRESULT CDuiHandlerMain::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT answer = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam);
    if (answer) return answer;
    if (uMsg != 7) {   // mouse moves are not logged
        DuiSystem::WriteLog(LOG_LEVEL_DEBUG, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d",
                            L"CDuiHandlerMain", uID, strName.GetString(), uMsg, int(wParam), int(lParam));
    }
    return 0;
}

void CDuiHandlerMain::OnTimer(UINT, CString)
{
}

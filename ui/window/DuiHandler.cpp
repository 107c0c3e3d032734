// The handler interface's do-nothing defaults.
#include "DuiHandler.h"

void CDuiHandler::OnInit() {}

LRESULT CDuiHandler::OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM) {
    return 0;
}

void CDuiHandler::OnTimer(UINT, CString) {}

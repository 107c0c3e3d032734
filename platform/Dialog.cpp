// CDialog: dialog windows from template resources and their modal loop (see Dialog.h).
#include "platform/Dialog.h"

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

INT_PTR CALLBACK CDialog::StaticDlgProc(HWND, UINT, WPARAM, LPARAM) {
    // Every message already went through the bound object's WindowProc (see OnWndMsg).
    return FALSE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (m_hWnd) return FALSE;
    if (templateId) templateId_ = templateId;
    if (parent) parent_ = parent;
    HookCreation();
    HWND hWnd = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId_),
                                   parent_ ? parent_->m_hWnd : nullptr, StaticDlgProc, 0);
    UnhookCreation();
    return hWnd != nullptr;
}

INT_PTR CDialog::DoModal() {
    HWND parentWnd = parent_ ? parent_->m_hWnd : nullptr;
    BOOL parentEnabled = parentWnd && ::IsWindowEnabled(parentWnd);
    if (!Create(templateId_, parent_)) return -1;
    if (parentEnabled) ::EnableWindow(parentWnd, FALSE);
    int result = RunModalLoop(MLF_SHOWONIDLE);
    if (parentEnabled) ::EnableWindow(parentWnd, TRUE);
    DestroyWindow();
    return result;
}

int CDialog::RunModalLoop(DWORD flags) {
    if (!m_hWnd) return -1;
    continueModal_ = TRUE;
    inModalLoop_ = TRUE;
    modalResult_ = -1;
    BOOL showOnIdle = (flags & MLF_SHOWONIDLE) && !IsWindowVisible();
    MSG msg;
    while (continueModal_) {
        if (showOnIdle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            ShowWindow(SW_SHOWNORMAL);
            showOnIdle = FALSE;
        }
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            // The quit message ends this loop and goes on to the loop outside it.
            PostQuitMessage(int(msg.wParam));
            continueModal_ = FALSE;
            modalResult_ = -1;
            break;
        }
        if (!WalkPreTranslateTree(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    inModalLoop_ = FALSE;
    return modalResult_;
}

void CDialog::EndModalLoop(int result) {
    modalResult_ = result;
    if (!continueModal_) return;
    continueModal_ = FALSE;
    // Wake the loop in case it sleeps in GetMessage.
    if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

void CDialog::EndDialog(int result) {
    if (inModalLoop_) EndModalLoop(result);
    if (m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
        case WM_INITDIALOG:
            *result = OnInitDialog();
            return TRUE;
        case WM_COMMAND:
            // Only a click or an accelerator: a child edit or list with the id 1 or 2 sends its
            // own notifications (EN_CHANGE, ...) with that id, which must not end the dialog.
            if (HIWORD(wParam) > 1) break;
            if (LOWORD(wParam) == IDOK) {
                OnOK();
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                OnCancel();
                return TRUE;
            }
            break;
        default:
            break;
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

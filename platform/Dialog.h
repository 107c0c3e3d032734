// CDialog: a window made from a dialog-template resource of the program, created modeless
// (Create) or run modally (DoModal, or RunModalLoop on an existing window). A modal loop runs on
// whichever thread owns the window and ends with EndModalLoop/EndDialog, or when WM_QUIT arrives
// (the loop ends with -1 and the quit message is posted again for the loop outside).
#pragma once

#include "platform/Wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);

    // Modeless creation from a template id of the program. FALSE when the window was not made.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Creates the window, disables the parent, runs the modal loop and destroys the window;
    // answers the result given to EndDialog, or -1 when the window could not be made.
    virtual INT_PTR DoModal();

    // Runs the window's messages until EndModalLoop (answering its result) or WM_QUIT (-1).
    // flags: MLF_SHOWONIDLE shows a hidden window once the queue is empty.
    int RunModalLoop(DWORD flags = 0);
    virtual void EndModalLoop(int result);
    BOOL ContinueModal() const { return continueModal_; }
    // Ends the modal loop (when one runs) with the result and lets the system end the dialog.
    void EndDialog(int result);

    UINT GetTemplateId() const { return templateId_; }

    enum { MLF_NOIDLEMSG = 0x0001, MLF_NOKICKIDLE = 0x0002, MLF_SHOWONIDLE = 0x0004 };

protected:
    // CDialog:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    // CWnd:
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    UINT templateId_;
    CWnd* parent_;  // not owned

private:
    static INT_PTR CALLBACK StaticDlgProc(HWND, UINT, WPARAM, LPARAM);

    BOOL continueModal_ = FALSE;
    BOOL inModalLoop_ = FALSE;
    int modalResult_ = -1;
};

// What the popup and menu tests share: a system object over the test skin with the menu entry
// factory, a handler that records what reaches it, a toolkit dialog to open menus from (its
// window records WM_USER+20), real mouse input and a bounded message pump.
#pragma once

#include "DlgBase.h"
#include "DuiHandler.h"
#include "DuiSystem.h"

#include <functional>
#include <string>
#include <vector>

namespace zt::test {

struct HandledMessage {
    UINT id;
    CString name;
    UINT msg;
    WPARAM wParam;
};

class RecordingHandler : public CDuiHandler {
public:
    // CDuiHandler:
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    const HandledMessage* Find(const CString& name, UINT msg) const;
    std::vector<HandledMessage> received;
};

// A system object over the test skin for the length of a test, with a recording handler.
class WindowScope {
public:
    WindowScope();
    ~WindowScope();
    WindowScope(const WindowScope&) = delete;
    WindowScope& operator=(const WindowScope&) = delete;

    RecordingHandler* handler = nullptr;   // the system object owns it
};

// A toolkit dialog whose window counts the WM_USER+20 it receives (wParam 1, lParam 0).
class OwnerDialog {
public:
    OwnerDialog();
    ~OwnerDialog();
    CDlgBase* dialog = nullptr;
    HWND Window() const { return dialog != nullptr ? dialog->GetSafeHwnd() : nullptr; }
    static int closedNotices;   // WM_USER+20 with wParam 1 and lParam 0
    static int otherNotices;    // WM_USER+20 with other values

private:
    static LRESULT CALLBACK Record(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    static WNDPROC previous_;
};

std::wstring TestProgramDir();
std::wstring SkinDir();

// The pointer goes to the client point of the window, and the window gets the move.
void MoveMouse(HWND window, int x, int y);
// A click there: move, press, release.
void ClickAt(HWND window, int x, int y);

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000);
void PumpFor(DWORD ms);

}  // namespace zt::test

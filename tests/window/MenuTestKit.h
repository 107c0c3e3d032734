// What the popup and menu tests share: a system object over the test skin with the menu entry
// factory, a handler that records what reaches it, a toolkit dialog to open menus from (its
// window records WM_USER+20); the message pump and the mouse come from TestKit.
#pragma once

#include "window/DlgBase.h"
#include "core/DuiHandler.h"
#include "core/DuiSystem.h"
#include "TestKit.h"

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

std::wstring SkinDir();

}  // namespace zt::test

// What the popup and menu tests share: a system object over the test skin with the menu entry
// factory and a recording handler, a toolkit dialog to open menus from (its window records
// WM_USER+20); the message pump and the mouse come from the test kit.
#pragma once

#include "window/DlgBase.h"
#include "core/DuiHandler.h"
#include "core/DuiSystem.h"
#include "RecordingHandler.h"
#include "SystemScope.h"
#include "TestKit.h"

#include <string>

namespace zt::test {

// The system object over the menu tests' skin with the menu entry factory, and a recording
// handler, for the length of a test.
class WindowScope : public SystemScope {
public:
    WindowScope();

    RecordingHandler* handler = nullptr;   // the system object owns it
};

// A toolkit dialog whose window counts the WM_USER+20 it receives (wParam 1, lParam 0); `body`
// holds its controls.
class OwnerDialog {
public:
    explicit OwnerDialog(const std::wstring& body = L"");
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

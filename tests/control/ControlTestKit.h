// What the control tests share: a small concrete control that records its input and reports
// presses and clicks like a button, a handler that records and logs what reaches it, and a system
// object over the test skin (the message pump and the mouse come from TestKit).
#pragma once

#include "control/ControlBaseFont.h"
#include "core/DuiHandler.h"
#include "core/DuiSystem.h"
#include "TestKit.h"

#include <functional>
#include <string>
#include <vector>

namespace zt::test {

class TestControl : public CControlBaseFont {
public:
    TestControl(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {}
    TestControl(HWND owner, CDuiObject* parent, UINT id, CRect rect)
        : CControlBaseFont(owner, parent, id, rect, L"") {}

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return lstrcmpW(tag, L"testctl") == 0; }
    LPCWSTR GetClassTag() override { return L"testctl"; }

    // CControlBase:
    void DrawControl(CDC&, const CRect&) override {}
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;

    int downs = 0;
    int ups = 0;
    int keys = 0;
    BOOL hover = FALSE;
    BOOL pressed = FALSE;
};

// The factory record of "testctl", made with new (the system object deletes it).
ControlFactoryInfo* NewTestControlFactory();

struct ReceivedMessage {
    UINT id;
    CString name;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    CPoint point;   // read through lParam for the mouse filter messages, while it is valid
};

class RecordingHandler : public CDuiHandler {
public:
    // CDuiHandler:
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    std::vector<ReceivedMessage> received;
    bool Got(const CString& name, UINT msg) const;
};

std::wstring SkinDir();

// A system object over the test skin for the length of a test.
class SystemScope {
public:
    SystemScope();
    ~SystemScope();
    SystemScope(const SystemScope&) = delete;
    SystemScope& operator=(const SystemScope&) = delete;

    DuiSystem* operator->() const { return system_; }

private:
    DuiSystem* system_;
};

}  // namespace zt::test

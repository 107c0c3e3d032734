// What the window tests share: a "swatch" control (a solid colour, optionally with its image,
// that presses and clicks like a button and remembers its focus; "press-answer" is what its
// press answers, 1 by default, and with "press-yields" it stops answering the mouse once
// pressed, so the dialog takes no capture for it), a "group" container that loads
// its children and hands their messages back to them, a system object over the test skin with
// both, and real mouse input (the message pump and screen pixels come from the test kit).
#pragma once

#include "control/ControlBaseFont.h"
#include "core/DuiHandler.h"
#include "core/DuiSystem.h"
#include "SystemScope.h"
#include "TestKit.h"

#include <functional>
#include <string>

namespace zt::test {

class SwatchControl : public CControlBaseFont {
public:
    SwatchControl(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) { SetImageCount(1); }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return lstrcmpW(tag, L"swatch") == 0; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL OnCheckMouseResponse(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

    BOOL focused = FALSE;

protected:
    static const AttributeTable& Attributes();

private:
    COLORREF colour_ = 0;
    BOOL pressed_ = FALSE;
    BOOL pressAnswer_ = TRUE;
    BOOL pressYields_ = FALSE;
};

class GroupControl : public CControlBase {
public:
    GroupControl(HWND owner, CDuiObject* parent) : CControlBase(owner, parent) {}

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return lstrcmpW(tag, L"group") == 0; }
    BOOL Load(DuiXmlNode element, BOOL loadSubControl) override;
    LRESULT OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // CControlBase:
    void DrawControl(CDC&, const CRect&) override {}
};

// A handler that keeps what reaches it; every lParam is taken for a hand-over record and copied
// while it is valid (for the hand-over tests only).
class KeepingHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    struct Message {
        UINT id;
        CString name;
        UINT msg;
        WPARAM wParam;
    };
    std::vector<Message> received;
    std::vector<BYTE> lastRecord;   // the record of the last message
};

// The application id of the test programs: broadcasts of the real program (another id) pass
// them by.
const DWORD kTestAppId = 21160;

std::wstring SkinDir();

// The system object over the test skin, with the two test controls, for the length of a test.
class WindowSystem : public SystemScope {
public:
    WindowSystem();
};

// Real mouse input at a screen point (the system's own button state follows it).
void MoveMouse(int x, int y);
void PressLeft(int x, int y);
void ReleaseLeft(int x, int y);

}  // namespace zt::test

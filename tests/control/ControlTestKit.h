// What the control tests share: a small concrete control that records its input and reports
// presses and clicks like a button, the system object over the test skin with it, and a test
// that opens dialogs of controls (the recording handler, the pump and the mouse come from the
// test kit).
#pragma once

#include "control/ControlBaseFont.h"
#include "core/DuiHandler.h"
#include "core/DuiSystem.h"
#include "window/DlgBase.h"
#include "RecordingHandler.h"
#include "SystemScope.h"
#include "TestKit.h"

#include <gtest/gtest.h>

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
    BOOL OnControlRButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlRButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlScroll(BOOL vertical, UINT down, CPoint point) override;

    // Double clicks reach OnControlLButtonDblClk instead of counting as a second press.
    void TellDoubleClicks() { dblClk_ = 1; }

    int moves = 0;
    int downs = 0;
    int ups = 0;
    int keys = 0;
    int rightDowns = 0;
    int rightUps = 0;
    CPoint rightDownAt;          // the point the last right press and release came with
    CPoint rightUpAt;
    BOOL takesWheel = FALSE;     // whether it answers TRUE to a wheel notch
    std::vector<UINT> scrolls;   // the direction of every wheel notch offered (TRUE: down)
    BOOL hover = FALSE;
    BOOL pressed = FALSE;
};

// The factory record of "testctl", made with new (the system object deletes it).
ControlFactoryInfo* NewTestControlFactory();

// The control tests' skin folder (beside the test program).
std::wstring SkinDir();

// The system object over the control tests' skin, with the test control's factory.
class ControlSystem : public SystemScope {
public:
    ControlSystem();
};

// A test with a recording handler on the system object over the control tests' skin, that
// opens toolkit dialogs made of a body of controls.
class ControlDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    // The dialog shown, without activation, at that place of the screen; null when not made.
    // `base` holds its frame controls.
    CDlgBase* OpenDialog(const std::wstring& body, const CRect& place, const std::wstring& base = L"");

    ControlSystem system_;
    RecordingHandler* handler_ = nullptr;   // the system object deletes it
};

}  // namespace zt::test

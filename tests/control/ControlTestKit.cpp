// Shared pieces of the control tests.
#include "ControlTestKit.h"

#include "platform/Platform.h"
#include "TestFactory.h"

namespace zt::test {

namespace {

// The tag the factory registers; it must match GetClassTag and IsClass, or the skin's "testctl"
// elements would not become this control.
LPCWSTR TestControlTag() {
    return L"testctl";
}

}  // namespace

// Hover follows whether the point lies in the control's rectangle. The result is TRUE only when
// that changes: a first move inside gives TRUE, a second move inside gives FALSE.
BOOL TestControl::OnControlMouseMove(UINT, CPoint point) {
    ++moves;
    BOOL inside = rect_.PtInRect(point);
    BOOL changed = inside != hover;
    hover = inside;
    return changed;
}

// A press counts wherever it lands, but only a press inside marks the control pressed and sends
// message 1 to its parent. The press is claimed (TRUE) either way.
BOOL TestControl::OnControlLButtonDown(UINT, CPoint point) {
    ++downs;
    pressed = rect_.PtInRect(point);
    if (pressed) {
        SendMessageToParent(1, 0, 0);
    }
    return TRUE;
}

// A click needs both a press inside and a release inside; pressed is cleared on every release, so
// a second release never clicks twice.
BOOL TestControl::OnControlLButtonUp(UINT, CPoint point) {
    ++ups;
    BOOL click = pressed && rect_.PtInRect(point);
    pressed = FALSE;
    if (click) {
        SendMessageToParent(2, 0, 0);
    }
    return TRUE;
}

// After counting, the key goes on to the base, so the base's own key handling, such as a
// "shortcut" attribute, still applies.
BOOL TestControl::OnControlKeyDown(UINT key, UINT repeat, UINT modifier) {
    ++keys;
    return CControlBaseFont::OnControlKeyDown(key, repeat, modifier);
}

BOOL TestControl::OnControlRButtonDown(UINT, CPoint point) {
    ++rightDowns;
    rightDownAt = point;
    return TRUE;
}

BOOL TestControl::OnControlRButtonUp(UINT, CPoint point) {
    ++rightUps;
    rightUpAt = point;
    return TRUE;
}

// Records the direction and answers takesWheel, so a test decides whether the notch is consumed.
BOOL TestControl::OnControlScroll(BOOL, UINT down, CPoint) {
    scrolls.push_back(down);
    return takesWheel;
}

ControlFactoryInfo* NewTestControlFactory() {
    return NewFactory<TestControl, TestControlTag>();
}

std::wstring SkinDir() {
    return FixtureDir(L"fixtures\\skin");
}

// The factory is registered once the system object over the skin folder exists.
ControlSystem::ControlSystem() : SystemScope(SkinDir()) {
    (*this)->RegisterControlFactory(NewTestControlFactory());
}

void ControlDialogTest::SetUp() {
    handler_ = new RecordingHandler;
    system_->AddHandler(handler_);
}

// The body's controls are wrapped in <body> and the frame controls in <base> of a minimal dialog
// document.
CDlgBase* ControlDialogTest::OpenDialog(const std::wstring& body, const CRect& place,
                                        const std::wstring& base) {
    std::wstring xml = L"<?xml version=\"1.0\"?><dlg><base>" + base + L"</base><body>" + body +
                       L"</body></dlg>";
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(xml.c_str(), nullptr, L"", FALSE);
    // A dialog that could not be made is returned as null without being placed or shown.
    if (dialog != nullptr) {
        dialog->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
        dialog->ShowWindow(SW_SHOWNOACTIVATE);
    }
    return dialog;
}

}  // namespace zt::test

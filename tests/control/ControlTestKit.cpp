// Shared pieces of the control tests.
#include "ControlTestKit.h"

#include "platform/Platform.h"

namespace zt::test {

namespace {

const UINT kMouseFilterFirst = 7;
const UINT kMouseFilterLast = 12;

LPCWSTR TestControlTag() {
    return L"testctl";
}

CControlBase* CreateTestControl(LPCWSTR tag, HWND owner, CControlBase* parent) {
    return lstrcmpW(tag, L"testctl") == 0 ? new TestControl(owner, parent) : nullptr;
}

}  // namespace

BOOL TestControl::OnControlMouseMove(UINT, CPoint point) {
    BOOL inside = rect_.PtInRect(point);
    BOOL changed = inside != hover;
    hover = inside;
    return changed;
}

BOOL TestControl::OnControlLButtonDown(UINT, CPoint point) {
    ++downs;
    pressed = rect_.PtInRect(point);
    if (pressed) {
        SendMessageToParent(1, 0, 0);
    }
    return TRUE;
}

BOOL TestControl::OnControlLButtonUp(UINT, CPoint point) {
    ++ups;
    BOOL click = pressed && rect_.PtInRect(point);
    pressed = FALSE;
    if (click) {
        SendMessageToParent(2, 0, 0);
    }
    return TRUE;
}

BOOL TestControl::OnControlKeyDown(UINT key, UINT repeat, UINT modifier) {
    ++keys;
    return CControlBaseFont::OnControlKeyDown(key, repeat, modifier);
}

ControlFactoryInfo* NewTestControlFactory() {
    return new ControlFactoryInfo{TestControlTag, CreateTestControl, nullptr};
}

LRESULT RecordingHandler::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam,
                                       LPARAM lParam) {
    LogMessage(L"RecordingHandler", uID, strName, uMsg, wParam, lParam);
    ReceivedMessage message{uID, strName, uMsg, wParam, lParam, CPoint()};
    if (uMsg >= kMouseFilterFirst && uMsg <= kMouseFilterLast && lParam != 0) {
        message.point = *reinterpret_cast<const CPoint*>(lParam);
    }
    received.push_back(message);
    return 0;
}

bool RecordingHandler::Got(const CString& name, UINT msg) const {
    for (const ReceivedMessage& message : received) {
        if (message.name == name && message.msg == msg) {
            return true;
        }
    }
    return false;
}

std::wstring SkinDir() {
    return TestProgramDir() + L"fixtures\\skin\\";
}

SystemScope::SystemScope() {
    DuiSystem::SetRootPath(SkinDir().c_str());
    system_ = new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", 11160, 102);
    system_->RegisterControlFactory(NewTestControlFactory());
}

SystemScope::~SystemScope() {
    DuiSystem::Release();
    DuiSystem::SetRootPath(L"");
}

}  // namespace zt::test

// Shared pieces of the window tests.
#include "WindowTestKit.h"

#include "core/AttributeTable.h"
#include "core/HandOverRecord.h"
#include "TestFactory.h"

#include <gdiplus.h>

namespace zt::test {

namespace {

// The tag given to the swatch factory in the WindowSystem constructor; it is the same string
// SwatchControl::IsClass compares against.
LPCWSTR SwatchTag() {
    return L"swatch";
}

LPCWSTR GroupTag() {
    return L"group";
}

}  // namespace

// ---- swatch ----

const AttributeTable& SwatchControl::Attributes() {
    // The table is built once, on the first call, on top of the font control's table. Any nonzero
    // number turns a flag on, so press-answer="0" makes presses answer FALSE.
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"colour", Attr::HexColorRef, [](SwatchControl& s, COLORREF c) { s.colour_ = c; }},
        {L"press-answer", Attr::Number, [](SwatchControl& s, int n) { s.pressAnswer_ = n != 0; }},
        {L"press-yields", Attr::Number, [](SwatchControl& s, int n) { s.pressYields_ = n != 0; }},
    });
    return table;
}

HRESULT SwatchControl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// The update rectangle is ignored: all of rect_ is filled with the colour each time, then the
// image is drawn at its own size from the top-left corner.
void SwatchControl::DrawControl(CDC& dc, const CRect&) {
    dc.FillSolidRect(&rect_, colour_);
    if (image_ != nullptr) {
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        graphics.DrawImage(image_, Gdiplus::Rect(rect_.left, rect_.top, int(image_->GetWidth()),
                                                 int(image_->GetHeight())));
    }
}

BOOL SwatchControl::SetControlFocus(BOOL focus) {
    focused = focus;
    return CControlBaseFont::SetControlFocus(focus);
}

// Answers FALSE only while press-yields is on and the swatch is pressed; in every other case it
// answers TRUE.
BOOL SwatchControl::OnCheckMouseResponse(UINT, CPoint) {
    return !(pressYields_ && pressed_);
}

// A press outside rect_ clears pressed_ and sends nothing, but either way the answer is the
// configured press answer.
BOOL SwatchControl::OnControlLButtonDown(UINT, CPoint point) {
    pressed_ = rect_.PtInRect(point);
    if (pressed_) {
        SendMessageToParent(1, 0, 0);
    }
    return pressAnswer_;
}

BOOL SwatchControl::OnControlLButtonUp(UINT, CPoint point) {
    // A click needs both the press and the release inside rect_; a press inside and a release
    // outside clears pressed_ without sending message 2.
    BOOL click = pressed_ && rect_.PtInRect(point);
    pressed_ = FALSE;
    if (click) {
        SendMessageToParent(2, 0, 0);
    }
    return TRUE;
}

// ---- group ----

BOOL GroupControl::Load(DuiXmlNode element, BOOL loadSubControl) {
    CControlBase::Load(element, loadSubControl);
    // Children whose tag the system cannot make give null and are skipped; each child that is made
    // also loads its own children.
    for (DuiXmlNode child = element.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        if (CControlBase* control = DuiSystem::CreateControl(child.Name(), owner_, this)) {
            control->Load(child, TRUE);
            AddControl(control);
        }
    }
    return TRUE;
}

LRESULT GroupControl::OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only the first child with a matching ID gets the message; if none matches, the answer is 0.
    for (CControlBase* child : controls_) {
        if (child->GetID() == id) {
            return child->OnControlMessage(id, msg, wParam, lParam);
        }
    }
    return 0;
}

// ---- handler ----

LRESULT KeepingHandler::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Every message is kept. A nonzero lParam replaces lastRecord with sizeof(HandOverRecord)
    // bytes read from it; a zero lParam leaves the previous record.
    received.push_back(Message{uID, strName, uMsg, wParam});
    if (lParam != 0) {
        const BYTE* record = reinterpret_cast<const BYTE*>(lParam);
        lastRecord.assign(record, record + sizeof(HandOverRecord));
    }
    return 0;
}

// ---- system, input ----

std::wstring SkinDir() {
    return FixtureDir(L"fixtures\\skin");
}

WindowSystem::WindowSystem() : SystemScope(SkinDir(), L"xml\\resource.xml", 2052, kTestAppId) {
    (*this)->RegisterControlFactory(NewFactory<SwatchControl, SwatchTag>());
    (*this)->RegisterControlFactory(NewFactory<GroupControl, GroupTag>());
}

namespace {

void SendMouse(DWORD flags, int x, int y) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    // Absolute input spans 0 to 65535 over the primary screen, so the last pixel maps to 65535. On
    // a 1920-wide screen, x 959 becomes 959 × 65535 / 1919 ≈ 32750.
    input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    SendInput(1, &input, sizeof(input));
}

}  // namespace

void MoveMouse(int x, int y) {
    SendMouse(MOUSEEVENTF_MOVE, x, y);
}

void PressLeft(int x, int y) {
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, x, y);
}

void ReleaseLeft(int x, int y) {
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP, x, y);
}

}  // namespace zt::test

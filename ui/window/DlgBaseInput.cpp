// The dialog's input: the hot control under the mouse and the focus control, mouse buttons and
// the wheel carried to them, a press that no control takes dragging the window, keys with Tab
// moving the focus, deactivation, the tooltip, and dropped pictures. All on the dialog's thread.
#include "window/DlgBase.h"

#include "control/ControlBase.h"
#include "core/DuiSystem.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

namespace {

const UINT kTooltipToolId = 1;

// The modifier code of a key: Alt, else Shift, with Ctrl added.
UINT KeyModifier() {
    UINT modifier = 0;
    if (GetKeyState(VK_MENU) < 0) {
        modifier = VK_MENU;
    } else if (GetKeyState(VK_SHIFT) < 0) {
        modifier = VK_SHIFT;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        modifier |= VK_CONTROL;
    }
    return modifier;
}

BOOL IsPictureFile(const CString& path) {
    CString ending = path.Right(3);
    return ending.CompareNoCase(L"bmp") == 0 || ending.CompareNoCase(L"jpg") == 0 ||
           ending.CompareNoCase(L"png") == 0;
}

}  // namespace

// ---- hot control ----

// After a control changed through the dialog: the cursor is handled as a move with no flags.
void CDlgBase::RefreshHotControl() {
    if (m_hWnd == nullptr) {
        return;
    }
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    // A pointer elsewhere arms no leave tracking (that would hold back an auto-close); it only
    // leaves no hot control behind.
    if (!tracking_ && !client.PtInRect(cursor)) {
        if (!leftDownOnControl_) {
            hotControl_ = nullptr;
        }
        return;
    }
    OnMouseMove(0, cursor);
}

void CDlgBase::OnMouseMove(UINT flags, CPoint point) {
    if (!tracking_) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER | TME_LEAVE, m_hWnd, 1};
        if (TrackMouseEvent(&track)) {
            tracking_ = TRUE;
            if (autoCloseTimer_ != 0) {
                KillTimer(autoCloseTimer_);
                autoCloseTimer_ = 0;
            }
        }
    }
    if (HotControlKeeps(flags, point)) {
        if (hotControl_ != nullptr && tracking_) {
            hotControl_->OnMouseMove(flags, point);
            return;
        }
        if (leftDownOnControl_) {
            return;
        }
    }
    hotControl_ = tracking_ ? HitControl(flags, point) : nullptr;
}

// Every control sees the move; the last one under the point that takes the mouse is hit, a frame
// control before any body control.
CControlBase* CDlgBase::HitControl(UINT flags, CPoint point) {
    CControlBase* frameHit = MoveOver(frameControls_, flags, point);
    CControlBase* bodyHit = MoveOver(bodyControls_, flags, point);
    return frameHit != nullptr ? frameHit : bodyHit;
}

LRESULT CDlgBase::OnMouseLeave(WPARAM, LPARAM) {
    tracking_ = FALSE;
    LeaveHotControl();
    StartAutoCloseTimer();
    return 0;
}

// Deactivation ends whatever the mouse was doing on a control.
LRESULT CDlgBase::OnNcActivate(WPARAM wParam, LPARAM) {
    active_ = BOOL(wParam);
    if (!wParam) {
        tracking_ = FALSE;
        captured_ = FALSE;
        leftDblClk_ = FALSE;
        EndHotControlInput();
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return TRUE;
}

// ---- buttons ----

// A focus control that the press is not for loses the focus.
void CDlgBase::OnLButtonDown(UINT flags, CPoint point) {
    leftDblClk_ = FALSE;
    DropFocusForPress();
    if (!HotControlTakes(flags, point)) {
        StartCaptionDrag(point);
        return;
    }
    leftDownOnControl_ = TRUE;
    focusControl_ = hotControl_;
    BOOL answered = hotControl_->OnLButtonDown(flags, point);
    if (!captured_ && (hotControl_ == nullptr || hotControl_->OnCheckMouseResponse(flags, point))) {
        SetCapture(m_hWnd);
        captured_ = TRUE;
        return;
    }
    if (answered) {
        Default();
    }
}

// The user drags the window by any point no control takes. A press that only looks like one (a
// closing menu posts it) starts no move loop: the button must really be down.
void CDlgBase::StartCaptionDrag(CPoint point) {
    if (GetKeyState(VK_LBUTTON) >= 0) {
        Default();
        return;
    }
    ClientToScreen(&point);
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CDlgBase::OnLButtonUp(UINT flags, CPoint point) {
    if (captured_) {
        captured_ = FALSE;
        ReleaseCapture();
    }
    leftDownOnControl_ = FALSE;
    PassToHotControl(&CControlBase::OnLButtonUp, flags, point, TRUE);
    leftDblClk_ = FALSE;
    Default();
}

// A release or a double click goes to the hot control while it is shown and answers the mouse,
// and it stays hot only while the point lies in it: in the rectangle it had before a release, in
// the control after a double click. Otherwise no control is hot.
void CDlgBase::PassToHotControl(BOOL (CControlBase::*handle)(UINT, CPoint), UINT flags, CPoint point,
                                BOOL release) {
    if (hotControl_ == nullptr || !hotControl_->GetVisible() || !hotControl_->GetResponse()) {
        hotControl_ = nullptr;
        return;
    }
    CRect before = hotControl_->GetRect();
    (hotControl_->*handle)(flags, point);
    if (hotControl_ != nullptr && !(release ? before.PtInRect(point) : hotControl_->PtInControl(point))) {
        hotControl_ = nullptr;
    }
}

void CDlgBase::OnLButtonDblClk(UINT flags, CPoint point) {
    leftDblClk_ = TRUE;
    PassToHotControl(&CControlBase::OnLButtonDblClk, flags, point, FALSE);
    CControlBase* caption = FindCaption();
    if (caption != nullptr && caption->PtInControl(point)) {
        CPoint screen = point;
        ClientToScreen(&screen);
        PostMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    }
    Default();
}

// "win.caption" by name, else the control with id 906, frame controls before background ones.
CControlBase* CDlgBase::FindCaption() {
    if (CControlBase* byName = FindFrameControl(L"win.caption")) {
        return byName;
    }
    for (auto* list : {&frameControls_, &backgroundControls_}) {
        for (CControlBase* control : *list) {
            if (control->GetID() == 906) {
                return control;
            }
        }
    }
    return nullptr;
}

void CDlgBase::OnRButtonDown(UINT flags, CPoint point) {
    rightDown_ = TRUE;
    rightDblClk_ = FALSE;
    DropFocusForPress();
    if (HotControlTakes(flags, point)) {
        focusControl_ = hotControl_;
        hotControl_->OnRButtonDown(flags, point);
    }
    Default();
}

void CDlgBase::OnRButtonUp(UINT flags, CPoint point) {
    rightDown_ = FALSE;
    PassToHotControl(&CControlBase::OnRButtonUp, flags, point, TRUE);
    rightDblClk_ = FALSE;
    Default();
}

void CDlgBase::OnRButtonDblClk(UINT flags, CPoint point) {
    rightDblClk_ = TRUE;
    PassToHotControl(&CControlBase::OnRButtonDblClk, flags, point, FALSE);
    Default();
}

BOOL CDlgBase::OnMouseWheel(UINT, short delta, CPoint point) {
    ScreenToClient(&point);
    return RouteWheel(delta, point);
}

// A notch the hot control left: the first frame control that takes it, and then the first body
// control that takes it (both lists are offered the notch).
BOOL CDlgBase::OfferWheelNotch(BOOL down, CPoint point) {
    BOOL taken = FALSE;
    for (auto* list : {&frameControls_, &bodyControls_}) {
        for (CControlBase* control : *list) {
            if (control->OnScroll(TRUE, down, point)) {
                taken = TRUE;
                break;
            }
        }
    }
    return taken;
}

// ---- keys ----

// The hot control, then each frame control, then each body control; the first that takes it.
// A hot control that is also in the lists is offered the key twice.
BOOL CDlgBase::OfferKey(UINT key, UINT modifier) {
    if (hotControl_ != nullptr && hotControl_->OnKeyDown(key, 1, modifier)) {
        return TRUE;
    }
    for (auto* list : {&frameControls_, &bodyControls_}) {
        for (CControlBase* control : *list) {
            if (control->OnKeyDown(key, 1, modifier)) {
                return TRUE;
            }
        }
    }
    return FALSE;
}

// The next (or previous) tab stop among the body controls after the focus control, wrapping to
// the first; a hot control with children of its own is asked for its next one on the way.
BOOL CDlgBase::HandleTab(BOOL forward) {
    CControlBase* target = FindTabTarget(bodyControls_, forward);
    if (target == focusControl_) {
        return FALSE;
    }
    SetFocusControl(target);
    return TRUE;
}

BOOL CDlgBase::PreTranslateMessage(MSG* msg) {
    if (msg->hwnd == m_hWnd && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)) {
        UINT key = UINT(msg->wParam);
        UINT modifier = KeyModifier();
        if (key == VK_TAB && (modifier == 0 || modifier == VK_SHIFT) && HandleTab(modifier == 0)) {
            return TRUE;
        }
        if (OfferKey(key, modifier)) {
            return TRUE;
        }
        if (key == VK_ESCAPE || key == VK_RETURN) {
            return TRUE;   // neither ends a toolkit dialog by itself
        }
    }
    if (msg->hwnd == m_hWnd) {
        RelayToTooltip(msg);
    }
    return CDialog::PreTranslateMessage(msg);
}

// ---- focus ----

void CDlgBase::ForgetControl(CControlBase* removed) {
    if (removed == nullptr) {
        return;
    }
    if (removed->IsInSubtree(hotControl_)) {
        hotControl_ = nullptr;
        leftDownOnControl_ = FALSE;
    }
    if (removed->IsInSubtree(focusControl_)) {
        focusControl_ = nullptr;
    }
    if (tooltipCtrlId_ != 0 &&
        (removed->GetID() == tooltipCtrlId_ || removed->FindControlById(tooltipCtrlId_) != nullptr)) {
        ClearTooltip();
    }
}

// ---- tooltip ----

void CDlgBase::CreateTooltip() {
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
    typedef BOOL(WINAPI * InitProc)(const INITCOMMONCONTROLSEX*);
    if (HMODULE common = LoadLibraryW(L"comctl32.dll")) {
        if (InitProc initProc = reinterpret_cast<InitProc>(
                reinterpret_cast<void*>(GetProcAddress(common, "InitCommonControlsEx")))) {
            initProc(&init);
        }
    }
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
}

void CDlgBase::SetTooltip(CControlBase* control, const CString& text, CRect rect, BOOL useControlWidth,
                          int width) {
    ClearTooltip();
    if (tooltip_ == nullptr) {
        return;
    }
    ::SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
    if (text.IsEmpty()) {
        return;
    }
    if (useControlWidth && control != nullptr) {
        ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, control->GetRect().Width());
    } else if (width > 0) {
        ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, width);
    }
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_hWnd;
    tool.uId = kTooltipToolId;
    tool.rect = rect;
    tool.lpszText = const_cast<LPWSTR>(text.GetString());
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tooltip_, TTM_ACTIVATE, TRUE, 0);
    tooltipCtrlId_ = control != nullptr ? control->GetID() : 0;
}

void CDlgBase::ClearTooltip() {
    if (tooltip_ != nullptr) {
        TOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        tool.hwnd = m_hWnd;
        tool.uId = kTooltipToolId;
        ::SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    tooltipCtrlId_ = 0;
}

void CDlgBase::RelayToTooltip(MSG* msg) {
    if (tooltip_ != nullptr && (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN ||
                                msg->message == WM_LBUTTONUP)) {
        ::SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
    }
}

// ---- dropped files ----

// At WM_CREATE: the flag set any earlier (while the window is bound to this object, before the
// system has applied the creation styles) is lost again under Wine.
void CDlgBase::AcceptDroppedFiles() {
    DuiSystem* system = DuiSystem::Instance();
    if (system != nullptr && system->GetConfig(L"enableDragFile") == L"1") {
        DragAcceptFiles(m_hWnd, TRUE);
    }
}

// The first dropped picture file becomes every dialog's background. Each path's length is asked
// first, so a long path is read whole and never judged by a cut copy of itself.
LRESULT CDlgBase::OnDropFiles(WPARAM wParam, LPARAM) {
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) {
            continue;
        }
        CString path;
        DragQueryFileW(drop, i, path.GetBuffer(int(length) + 1), length + 1);
        path.ReleaseBuffer();
        DWORD attributes = GetFileAttributesW(path);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            continue;
        }
        if (IsPictureFile(path)) {
            TakeBackgroundFile(path);
            break;
        }
    }
    DragFinish(drop);
    return 0;
}

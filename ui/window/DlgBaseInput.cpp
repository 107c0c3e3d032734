// The dialog's input: its part of the shared mouse road (frame and body controls hit, a press that
// no control takes dragging the window, the caption's double-click, the auto-close), the wheel,
// keys with Tab moving the focus, deactivation, the tooltip, and dropped pictures. All on the
// dialog's thread.
#include "window/DlgBase.h"

#include "control/ControlBase.h"
#include "core/DispatchScope.h"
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

// ---- mouse ----

// Every control sees the move; the last one under the point that takes the mouse is hit, a frame
// control before any body control.
CControlBase* CDlgBase::HitControl(UINT flags, CPoint point) {
    CControlBase* frameHit = MoveOver(frameControls_, flags, point);
    CControlBase* bodyHit = MoveOver(bodyControls_, flags, point);
    return frameHit != nullptr ? frameHit : bodyHit;
}

// The mouse is over the dialog: the auto-close waits for it to leave.
void CDlgBase::OnMouseTracked() {
    if (autoCloseTimer_ != 0) {
        KillTimer(autoCloseTimer_);
        autoCloseTimer_ = 0;
    }
}

void CDlgBase::OnMouseLeft() {
    StartAutoCloseTimer();
}

// Deactivation ends whatever the mouse was doing on a control.
LRESULT CDlgBase::OnNcActivate(WPARAM wParam, LPARAM) {
    active_ = BOOL(wParam);
    if (!wParam) {
        EndMouseInput();
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return TRUE;
}

// A left press that did not end with the mouse captured drags the window, unless the hot control
// took it and answered it (then the default handling ends it); a right press always gets the
// default handling.
void CDlgBase::OnPressEnded(UINT msg, BOOL taken, BOOL answered, CPoint point) {
    if (msg == WM_LBUTTONDOWN && !(taken && answered)) {
        StartCaptionDrag(point);
    } else {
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

// A left double-click on the caption area maximises or restores the window.
void CDlgBase::OnMouseRouted(UINT msg, CPoint point) {
    if (msg != WM_LBUTTONDBLCLK) {
        return;
    }
    CControlBase* caption = FindCaption();
    if (caption != nullptr && caption->PtInControl(point)) {
        ClientToScreen(&point);
        PostMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(point.x, point.y));
    }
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

BOOL CDlgBase::OnMouseWheel(UINT, short delta, CPoint point) {
    return RouteScreenWheel(delta, point);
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

// Keys typed into a native child window (an edit box's) take the same road as the dialog's own:
// Tab moves the focus, shortcuts fire, Esc and Enter never reach the child.
BOOL CDlgBase::PreTranslateMessage(MSG* msg) {
    DispatchScope scope;
    bool ours = msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd);
    if (ours && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)) {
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
    if (ours) {
        RelayToTooltip(msg);
    }
    return CDialog::PreTranslateMessage(msg);
}

// ---- focus ----

void CDlgBase::ForgetControl(CControlBase* removed) {
    if (removed == nullptr) {
        return;
    }
    CControlHostWindow::ForgetControl(removed);
    if (tooltipCtrlId_ != 0 &&
        (removed->GetID() == tooltipCtrlId_ || removed->FindControlById(tooltipCtrlId_) != nullptr)) {
        ClearTooltip();
    }
}

// ---- tooltip ----

// Made for the first tip the window shows: a window that never shows one loads no common
// controls and makes no tooltip window.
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
    if (tooltip_ != nullptr) {
        ::SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
    }
    if (text.IsEmpty()) {
        return;
    }
    if (tooltip_ == nullptr && m_hWnd != nullptr) {
        CreateTooltip();
    }
    if (tooltip_ == nullptr) {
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

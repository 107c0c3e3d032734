// The system object's boxes: the skinned message box run modally, and the notification box that
// pops up at the bottom right of the screen and hides itself again.
#include "core/DuiSystem.h"

#include "control/ControlBase.h"
#include "control/ControlBaseFont.h"
#include "window/DlgBase.h"

namespace {

// The count of "<prefix>.type.N" controls, matching the kinds 0 to 9 that the low four bits carry.
const int kTypeGroups = 10;

CString Number(int value) {
    return CString(FormatWide(L"%d", value).c_str());
}

}  // namespace

CString DuiSystem::MessageBoxIconOf(UINT type) {
    static const struct {
        UINT bits;
        LPCWSTR image;
    } kIcons[] = {
        {0x40, L"skin:IDB_ICON_INFO"},
        {0x20, L"skin:IDB_ICON_QUESTION"},
        {0x30, L"skin:IDB_ICON_WARN"},
        {0x10, L"skin:IDB_ICON_ERROR"},
    };
    for (const auto& entry : kIcons) {
        // The high four bits must equal an entry exactly, so the order of the table does not
        // matter: 0x34 gives 0x30, the warning icon. Zero and any value not listed fall through to
        // the check icon.
        if ((type & 0xF0) == entry.bits) {
            return entry.image;
        }
    }
    return L"skin:IDB_ICON_CHECK";
}

void DuiSystem::SetBoxValues(CDlgBase* dialog, const CString& prefix, const CString& text,
                             const CString& caption, UINT type, int width, int height) {
    dialog->SetControlValue(prefix + L".text", L"title", text);
    // An empty caption leaves the title that the XML gave.
    if (!caption.IsEmpty()) {
        dialog->SetControlValue(prefix + L".title", L"title", caption);
    }
    for (int i = 0; i < kTypeGroups; ++i) {
        // Only the control whose index equals the low four bits is made visible: type 0x12 shows
        // "msgbox.type.2" and hides the other nine.
        dialog->SetControlValue(prefix + L".type." + Number(i), L"visible",
                                UINT(i) == (type & 0x0F) ? L"1" : L"0");
    }
    dialog->SetControlValue(prefix + L".icon", L"image", MessageBoxIconOf(type));
    // Width and height are set separately, and a zero keeps the value from the XML.
    if (width != 0) {
        dialog->SetControlValue(L"", L"width", Number(width));
    }
    if (height != 0) {
        dialog->SetControlValue(L"", L"height", Number(height));
    }
}

// Runs on the calling thread, in the box's own modal loop.
int DuiSystem::DuiMessageBox(CDuiObject* parent, const CString& text, const CString& caption,
                             UINT type, int width, int height) {
    // The dialog is made modal, so it has no window yet; DoModal creates it. A failed creation
    // returns 0.
    CDlgBase* box = CreateDuiDialog(L"dlg_msgbox", parent, L"", TRUE, 0, TRUE);
    if (box == nullptr) {
        return 0;
    }
    SetBoxValues(box, L"msgbox", text, caption, type, width, height);
    int result = int(box->DoModal());
    // RemoveDuiDialog takes the dialog out of the list and deletes it; it is deleted directly only
    // when the system object is gone.
    if (DuiSystem* system = Instance()) {
        system->RemoveDuiDialog(box);
    } else {
        delete box;
    }
    return result;
}

// ---- the notification box ----

namespace {

// The box's body control of that name, else its frame control.
CControlBase* FindBoxControl(CDlgBase* box, const CString& name) {
    if (box == nullptr) {
        return nullptr;
    }
    CControlBase* control = box->FindControl(name);
    // Body controls are searched first, so a body control hides a frame control of the same name.
    return control != nullptr ? control : box->FindFrameControl(name);
}

}  // namespace

void DuiSystem::SetNotifyControlTitle(const CString& control, const CString& text) {
    // Only controls with a font take a title; any other control found is passed over without
    // notice.
    if (CControlBaseFont* found = dynamic_cast<CControlBaseFont*>(FindBoxControl(notifyBox_, control))) {
        found->SetControlTitle(text);
    }
}

void DuiSystem::SetNotifyControlImage(const CString& control, const CString& image) {
    // Unlike the title and visibility setters, this looks only at body controls and never at the
    // frame.
    if (CControlBase* found = notifyBox_ != nullptr ? notifyBox_->FindControl(control) : nullptr) {
        found->SetAttribute(L"image", image, FALSE);
    }
}

void DuiSystem::SetNotifyControlVisible(const CString& control, BOOL visible) {
    if (CControlBase* found = FindBoxControl(notifyBox_, control)) {
        notifyBox_->SetControlVisible(found, visible);
    }
}

void DuiSystem::SetNotifyBoxSize(int width, int height) {
    if (notifyBox_ == nullptr) {
        return;
    }
    // The minimum size, the control rectangle and the window all take the same size, and
    // SWP_SHOWWINDOW shows the box.
    notifyBox_->SetMinSize(width, height);
    notifyBox_->SetRect(CRect(0, 0, width, height));
    notifyBox_->SetWindowPos(nullptr, 0, 0, width, height,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// The corner goes to the size of a full-screen window's client area (the taskbar stays free).
void DuiSystem::ShowNotifyBox(UINT delayMs) {
    CDlgBase* box = notifyBox_;
    if (box == nullptr || box->GetSafeHwnd() == nullptr) {
        return;
    }
    CRect window;
    box->GetWindowRect(&window);
    // With a full-screen client area of 1920 x 1040 and a box of 300 x 200, the top-left corner
    // lands at (1620, 840).
    int right = GetSystemMetrics(SM_CXFULLSCREEN);
    int bottom = GetSystemMetrics(SM_CYFULLSCREEN);
    box->SetWindowPos(nullptr, right - window.Width(), bottom - window.Height(), 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    SetForegroundWindow(box->GetSafeHwnd());
    box->ShowWindow(SW_SHOW);
    BringWindowToTop(box->GetSafeHwnd());
    // The box is made topmost so that it stays above other windows for as long as it shows.
    box->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    box->SetAutoClose(delayMs, TRUE);
}

void DuiSystem::HideNotifyBox() {
    if (notifyBox_ != nullptr && notifyBox_->GetSafeHwnd() != nullptr) {
        // The box is only hidden, not removed, so the next notification uses it again without
        // making it anew.
        notifyBox_->ShowWindow(SW_HIDE);
    }
}

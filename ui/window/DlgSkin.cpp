// The skin chooser: switching its two pages and handing a choice to the opening dialog.
#include "window/DlgSkin.h"

#include "control/ControlBase.h"
#include "control/SelectBox.h"
#include "window/DlgBase.h"

namespace {

const int kMarkerStep = 40;   // how far the page marker moves between the two page buttons

}  // namespace

// A control the skin lacks is left out of what a message does.
LRESULT CDlgSkin::OnControlMessage(UINT id, UINT msg, WPARAM, LPARAM lParam) {
    CControlBase* control = FindControl(id);
    if (control == nullptr) {
        return 0;
    }
    const CString name = control->GetName();
    if (name == L"skin.button.image" && msg == MSG_BUTTON_UP && !imagePage_) {
        ShowPage(TRUE);
    } else if (name == L"skin.button.color" && msg == MSG_BUTTON_UP && imagePage_) {
        ShowPage(FALSE);
    } else if ((name == L"skin.box.color" || name == L"skin.box.image") && msg == MSG_BUTTON_DOWN) {
        HandOverChoice(control, lParam);
    } else if (name == L"skin.button.customize" && msg == MSG_BUTTON_DOWN) {
        PostMessageToParentWnd(GetNotifyMessage(), 1002, lParam);
    }
    return 0;
}

void CDlgSkin::ShowPage(BOOL imagePage) {
    imagePage_ = imagePage;
    if (CControlBase* marker = FindControl(L"skin.pic.select")) {
        CRect rect = marker->GetRect();
        rect.OffsetRect(imagePage ? -kMarkerStep : kMarkerStep, 0);
        SetControlRect(marker, rect);
    }
    if (CControlBase* hidden = FindControl(imagePage ? L"skin.box.color" : L"skin.box.image")) {
        SetControlVisible(hidden, FALSE);
    }
    if (CControlBase* shown = FindControl(imagePage ? L"skin.box.image" : L"skin.box.color")) {
        SetControlVisible(shown, TRUE);
    }
}

// The box's record lives only during its report: it is copied into the record the opening
// dialog owns, and the dialog reads that one while the message is sent.
void CDlgSkin::HandOverChoice(CControlBase* box, LPARAM lParam) {
    CDlgBase* dialog = FindOwningDialog(this);
    if (dialog == nullptr || lParam == 0 || !box->IsClass(L"selectbox")) {
        return;
    }
    const SelectBoxChoice& choice = *reinterpret_cast<const SelectBoxChoice*>(lParam);
    CDlgBase::SkinChoice* record = dialog->GetSkinChoice();
    *record = CDlgBase::SkinChoice{choice.kind, choice.colour, choice.index};
    SendMessageToParentWnd(GetNotifyMessage(), 1001, reinterpret_cast<LPARAM>(record));
}

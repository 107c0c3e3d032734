// The compound layer's start: one record per element name whose class lives in this layer.
#include "compound/CompoundLayer.h"

#include "compound/ActiveXControls.h"
#include "compound/DuiComboBox.h"
#include "compound/DuiEdit.h"
#include "compound/DuiGridCtrl.h"
#include "compound/DuiListCtrl.h"
#include "compound/DuiRichEdit.h"
#include "compound/DuiTabCtrl.h"
#include "compound/DuiTreeCtrl.h"

#include "control/BasicControls.h"
#include "core/DuiSystem.h"

#include <new>

namespace {

// Factory constructors (owner window, parent); a failed allocation gives null.
template <class T>
CControlBase* Make(HWND owner, CControlBase* parent) {
    return new (std::nothrow) T(owner, parent);
}

struct CompoundControl {
    LPCWSTR tag;
    MakeControl make;   // null while the class is not built
};

const CompoundControl kCompound[] = {
    {L"listctrl", &Make<CDuiListCtrl>},
    {L"gridctrl", &Make<CDuiGridCtrl>},
    {L"treectrl", &Make<CDuiTreeCtrl>},
    {L"tabctrl", &Make<CDuiTabCtrl>},
    {L"edit", &Make<CDuiEdit>},
    {L"combobox", &Make<CDuiComboBox>},
    {L"richedit", &Make<CDuiRichEdit>},
    {L"activex", &MakeActiveX},
    {L"webbrowser", &MakeWebBrowser},
    {L"flash", &MakeFlash},
    {L"mediaplayer", &MakeMediaPlayer},
};

void StartCompoundLayer(DuiSystem&) {
    for (const CompoundControl& control : kCompound) {
        if (control.make != nullptr) {
            SetBuiltinControlMaker(control.tag, control.make);
        }
    }
}

}  // namespace

BOOL AttachCompoundLayer() {
    static const bool added = (DuiSystem::AddLayerStart(&StartCompoundLayer), true);
    return added ? TRUE : FALSE;
}

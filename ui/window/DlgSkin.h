// The skin chooser ("dlg_skin"): a popup under a dialog's skin button with a page of background
// pictures and a page of colours, and a button that asks for a picture file. A choice goes to the
// dialog that opened it with WM_USER+1: 1001 and the dialog's own choice record, filled here from
// the select box's report; 1002 for a file.
#pragma once

#include "window/DlgPopup.h"

class CDlgSkin : public CDlgPopup {
public:
    CDlgSkin() = default;
    ~CDlgSkin() override = default;

    BOOL IsImagePage() const { return imagePage_; }

    // CDlgPopup:
    LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowPage(BOOL imagePage);
    void HandOverChoice(CControlBase* box, LPARAM lParam);

    BOOL imagePage_ = TRUE;
};

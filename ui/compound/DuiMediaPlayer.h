// The system media player in a dialog ("mediaplayer"), playing what "url" names; hiding the
// element switches the player's own controls off instead of hiding its window.
#pragma once

#include "compound/DuiActiveX.h"

struct IWMPPlayer4;

class CDuiMediaPlayer : public CDuiActiveX {
public:
    CDuiMediaPlayer(HWND owner, CDuiObject* parent);
    ~CDuiMediaPlayer() override;

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return L"mediaplayer"; }
    LPCWSTR GetBaseClassTag() override { return L"activex"; }

    // CControlBase:
    void SetControlWndVisible(BOOL show) override;

protected:
    // CDuiActiveX:
    void OnBeforeCreate() override;
    void OnCreated(IUnknown* control) override;
    BOOL LoadUrl(const CString& url) override;

private:
    void SetUiMode(LPCWSTR mode);
    void ReleasePlayer();

    IWMPPlayer4* player_ = nullptr;   // one reference
};

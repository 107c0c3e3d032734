// The child window ("ActiveXWnd") a windowed ActiveX control lives in: it activates the control in
// place when clicked, hands the focus to it and leaves the painting to the control.
#pragma once

#include "compound/WindowWnd.h"

class CActiveXCtrl;

class CActiveXWnd : public CWindowWnd {
public:
    // The site is not owned: it owns this window and destroys it before it goes.
    explicit CActiveXWnd(CActiveXCtrl* site) : site_(site) {}

protected:
    // CWindowWnd:
    LPCWSTR QueryClassName() override { return L"ActiveXWnd"; }
    void OnWindowGone(HWND) override {}
    LRESULT OnMouseActivate(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnSetFocus(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnKillFocus(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnEraseBkgnd(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnPaint(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    CActiveXCtrl* site_;
};

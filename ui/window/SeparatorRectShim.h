// Temporary stand-in for the filled rectangle control until the basic controls are merged: a
// rectangle of one ARGB colour, used by the menu for its separator lines.
#pragma once

#include "ControlBase.h"

#include <gdiplus.h>

class CRectangle : public CControlBase {
public:
    CRectangle(HWND owner, CDuiObject* parent, UINT id, CRect rect, DWORD colour, BOOL visible)
        : CControlBase(owner, parent, id, rect, visible, FALSE, FALSE), colour_(colour) {}

    // CDuiObject:
    BOOL IsClass(LPCWSTR classTag) override { return lstrcmpW(classTag, L"rect") == 0; }
    LPCWSTR GetClassTag() override { return L"rect"; }

    // CControlBase:
    void DrawControl(CDC& dc, const CRect&) override {
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        Gdiplus::SolidBrush brush{Gdiplus::Color(colour_)};
        graphics.FillRectangle(&brush, rect_.left, rect_.top, rect_.Width(), rect_.Height());
    }

private:
    DWORD colour_;
};

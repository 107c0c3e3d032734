// A picture ("img"): the first frame of the control's image drawn in one of five fitting modes
// (normal, tile, extrude, nine-part frame, nine-part with four edge sizes). Every dialog's
// background picture is one.
#pragma once

#include "control/ControlBaseFont.h"

class CDuiPicture : public CControlBaseFont {
public:
    enum Mode { MODE_NORMAL = 0, MODE_TILE = 1, MODE_EXTRUDE = 2, MODE_FRAME = 3, MODE_MID = 4 };

    CDuiPicture(HWND owner, CDuiObject* parent);
    CDuiPicture(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible = TRUE);

    // FALSE when nothing changes; else stores both and redraws.
    BOOL SetShowMode(int mode, int frameSize);
    BOOL SetShowModeMid(int leftWidth, int topHeight, int rightWidth, int bottomHeight);
    int GetShowMode() const { return mode_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"img"); }
    LPCWSTR GetClassTag() override { return L"img"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;

protected:
    static const AttributeTable& Attributes();
    CString LookKey(int cx, int cy) const;
    void DrawPicture(Gdiplus::Graphics& graphics, int cx, int cy);
    void DrawTiles(Gdiplus::Graphics& graphics, int cx, int cy);

    int mode_ = MODE_NORMAL;
    int frameSize_ = 3;
    int leftWidth_ = 0;
    int topHeight_ = 0;
    int rightWidth_ = 0;
    int bottomHeight_ = 0;
};

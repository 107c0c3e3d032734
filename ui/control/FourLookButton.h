// The text buttons: a text that changes colour with the mouse (CTextButton), a link that opens
// its "href" through the shell (CLinkButton), and a label followed by a link-coloured title shown
// only while the mouse is over the control (CHideButton). They share CFourLookButton: four looks
// drawn once into the paint cache, a hot area, a press (message 1) and a click (message 2).
#pragma once

#include "control/ControlBaseFont.h"

class CFourLookButton : public CControlBaseFont {
public:
    enum State { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2 };
    enum { LOOK_COUNT = 4 };

    int GetState() const { return state_; }
    // The part of the owner window that takes the mouse; empty until the first paint where it
    // depends on the text's extent.
    virtual CRect GetHotArea() { return rect_; }
    // The cache cell the control shows now.
    virtual int GetShownCell() const { return disabled_ ? 3 : state_; }

    // CDuiObject:
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    void SetControlDisable(BOOL disable) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

protected:
    CFourLookButton(HWND owner, CDuiObject* parent, DuiArgb normal, DuiArgb hover, DuiArgb pushed);

    static const AttributeTable& Attributes();
    // Draws the four looks into the cache; cell c is c × cx wide to the right.
    virtual void DrawLooks(Gdiplus::Graphics& graphics, int cx, int cy) = 0;
    // The mouse moved while not pressed; TRUE when the shown look changed.
    virtual BOOL TrackMouse(CPoint point);
    // A release outside the hot area.
    virtual void ReleasedElsewhere(CPoint) {}
    // What a click does before the control reports it.
    virtual void Clicked() {}
    // TRUE: message 2 goes before the new look is shown (the hide and text buttons).
    virtual BOOL ReportsBeforeLook() const { return TRUE; }
    BOOL ChangeState(int state);
    // A string format with the control's alignments and no wrapping.
    void AlignedFormat(Gdiplus::StringFormat& format) const;

    int state_ = STATE_NORMAL;
    DuiArgb normalColour_;
    DuiArgb hoverColour_;
    DuiArgb pushedColour_;
    DuiArgb disabledColour_ = 0xFF808080;
};

class CTextButton : public CFourLookButton {
public:
    CTextButton(HWND owner, CDuiObject* parent);

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"textbtn"); }
    LPCWSTR GetClassTag() override { return L"textbtn"; }

protected:
    // CFourLookButton:
    void DrawLooks(Gdiplus::Graphics& graphics, int cx, int cy) override;
};

class CLinkButton : public CFourLookButton {
public:
    CLinkButton(HWND owner, CDuiObject* parent);

    const CString& GetLink() const { return link_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"linkbtn"); }
    LPCWSTR GetClassTag() override { return L"linkbtn"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CFourLookButton:
    CRect GetHotArea() override { return linkRect_; }

protected:
    static const AttributeTable& Attributes();

    // CFourLookButton:
    void DrawLooks(Gdiplus::Graphics& graphics, int cx, int cy) override;
    void Clicked() override;
    BOOL ReportsBeforeLook() const override { return FALSE; }

    CString link_;          // "href"
    CRect linkRect_;        // owner window coordinates
};

class CHideButton : public CFourLookButton {
public:
    CHideButton(HWND owner, CDuiObject* parent);

    BOOL IsMouseOver() const { return mouseOver_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"hidebtn"); }
    LPCWSTR GetClassTag() override { return L"hidebtn"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CFourLookButton:
    CRect GetHotArea() override { return titleRect_; }
    int GetShownCell() const override { return mouseOver_ && !disabled_ ? state_ + 1 : 0; }

protected:
    static const AttributeTable& Attributes();

    // CFourLookButton:
    void DrawLooks(Gdiplus::Graphics& graphics, int cx, int cy) override;
    BOOL TrackMouse(CPoint point) override;
    void ReleasedElsewhere(CPoint point) override;

    DuiArgb labelColour_ = 0xFF383838;   // "crtip"
    CString label_;                      // "text"
    CRect titleRect_;                    // owner window coordinates
    int mouseOver_ = 0;
};

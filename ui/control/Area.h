// The background shapes a skin lays under other controls: CArea ("area", a colour wash whose
// transparency runs from top to bottom), CDuiFrame ("frame", a rectangle outline over the
// background) and CRectangle ("rect", a filled rectangle of one ARGB colour). None of them takes
// the mouse beyond the control base.
#pragma once

#include "control/ControlBase.h"
#include "core/DuiValues.h"

class CArea : public CControlBase {
public:
    CArea(HWND owner, CDuiObject* parent);
    // Made in code: enabled, not responsive to the mouse.
    CArea(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible, int beginTransparency,
          int endTransparency, COLORREF colour);

    int GetBeginTransparency() const { return beginTransparency_; }
    int GetEndTransparency() const { return endTransparency_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"area"); }
    LPCWSTR GetClassTag() override { return L"area"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;

protected:
    static const AttributeTable& Attributes();
    static AttributeTable::Entry TransparencyEntry(LPCWSTR name, int CArea::*field);

    int beginTransparency_ = 50;    // percent, 0 .. 100
    int endTransparency_ = 50;
    COLORREF colour_ = RGB(255, 255, 255);
};

class CDuiFrame : public CControlBase {
public:
    CDuiFrame(HWND owner, CDuiObject* parent);
    CDuiFrame(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible, int beginTransparency,
              int endTransparency, DuiArgb colour);

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"frame"); }
    LPCWSTR GetClassTag() override { return L"frame"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;

protected:
    static const AttributeTable& Attributes();

    int beginTransparency_ = 50;    // stored only
    int endTransparency_ = 50;
    int frameWidth_ = 1;
    int dashStyle_ = 0;             // GDI+ dash style: solid, dash, dot, dash-dot, dash-dot-dot, custom
    DuiArgb colour_ = 0xFFFFFF;     // stored only
    DuiArgb frameColour_ = 0;
};

class CRectangle : public CControlBase {
public:
    CRectangle(HWND owner, CDuiObject* parent);
    CRectangle(HWND owner, CDuiObject* parent, UINT id, CRect rect, DuiArgb colour, BOOL visible);

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"rect"); }
    LPCWSTR GetClassTag() override { return L"rect"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;

protected:
    static const AttributeTable& Attributes();

    DuiArgb colour_ = 0xFEFFFFFF;
};

// A colour text of the frame and the rectangle: "a,r,g,b" or "r,g,b" with a comma, else "RRGGBB".
DuiArgb ParseShapeColor(const CString& text);

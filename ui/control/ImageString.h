// A text, typically a number, drawn with glyph pictures cut from one image strip ("imgstr"):
// frame k of the strip shows the k-th character of the "mask".
#pragma once

#include "control/ControlBaseFont.h"

class CImageString : public CControlBaseFont {
public:
    CImageString(HWND owner, CDuiObject* parent);
    // Built in code: the font control's positional values, then the mask.
    CImageString(HWND owner, CDuiObject* parent, UINT id, CRect rect, const CString& title,
                 BOOL visible = TRUE, BOOL disable = FALSE, BOOL response = TRUE,
                 const CString& fontFace = L"", int fontSize = 12, int fontStyle = 0,
                 const CString& mask = L"");

    // Shows the number as its title.
    void SetNumber(int number);
    const CString& GetMask() const { return mask_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"imgstr"); }
    LPCWSTR GetClassTag() override { return L"imgstr"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;

protected:
    static const AttributeTable& Attributes();
    void SetMask(const CString& mask);

    CString mask_;
};

// A text ("text"): the title wrapped in the control with colours, an optional shadow, an icon at
// its left, a highlighted part (the "mask" text) and a vertical scroll bar that the wheel moves
// when the text is taller than the control. The bar's position changes reach the handlers as
// message 5 of the text itself.
#pragma once

#include "control/ChildRef.h"
#include "control/ControlBaseFont.h"

class CDuiScrollVertical;
class CacheCanvas;

class CDuiText : public CControlBaseFont {
public:
    CDuiText(HWND owner, CDuiObject* parent);

    // The bar, null once it was removed: the text then shows its top and leaves the wheel alone.
    CDuiScrollVertical* GetScrollBar() const { return scroll_.Get(); }
    int GetContentHeight() const { return contentHeight_; }
    int GetMouseState() const { return mouseState_; }
    // The width the title is wrapped at, the same for measuring and drawing.
    int GetTextWidth() const;

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"text"); }
    LPCWSTR GetClassTag() override { return L"text"; }
    LRESULT OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    void SetControlRect(CRect rect) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlScroll(BOOL vertical, UINT down, CPoint point) override;
    LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    static const AttributeTable& Attributes();
    HRESULT SetScrollImage(const CString& value, BOOL loading);
    // Measures the title, shows the bar when it is taller than the control and gives the bar
    // the height as its range; answers the larger of the height and the control's.
    CString ShownText() const;
    int CalcContentHeight();
    int TextLeft() const;
    void AlignedFormat(Gdiplus::StringFormat& format) const;
    void DrawBackground(CDC& cache, CDC& target, int cx, int cy, int offset);
    void DrawContent(CacheCanvas& canvas, int cx, int cy);
    // The title in three parts around the first mark text at or after the mark start; FALSE
    // when there is no such mark.
    BOOL DrawMarked(CacheCanvas& canvas, const Gdiplus::Font& font, const Gdiplus::StringFormat& format, int x);
    BOOL ChangeMouseState(int state);

    ChildRef<CDuiScrollVertical> scroll_{*this};   // a child (id 1): owned through the control list
    int hasScrollImage_ = 0;
    int scrollWidth_ = 8;
    int hoverSet_ = 0;
    int shadowSet_ = 0;
    int backSet_ = 0;
    DuiArgb backColour_ = 0xFF008000;
    DuiArgb textColour_ = 0xFE000000;
    DuiArgb hoverColour_ = 0xFF805050;
    DuiArgb shadowColour_ = 0xFF505050;
    DuiArgb markColour_ = 0xFFED801B;
    CString mark_;
    int markStart_ = 0;
    int mouseState_ = 0;
    int contentHeight_ = 0;
    CString measuredFor_;              // what the content height was measured for
    int bkTransparent_ = 0;            // 0 .. 100
};

// A slider ("slider"): a horizontal track with a thumb the user drags or clicks to set a value
// from 0 to a maximum, optionally showing the value as text. Each change the user makes is
// reported with message 5 and the new value.
#pragma once

#include "control/ControlBaseFont.h"

#include <gdiplus.h>

class CDuiSlider : public CControlBaseFont {
public:
    enum ThumbState { THUMB_NORMAL = 0, THUMB_HOVER = 1, THUMB_DRAGGING = 2, THUMB_STATES = 4 };

    CDuiSlider(HWND owner, CDuiObject* parent);
    ~CDuiSlider() override;

    // Geometry of a track `width` wide. A maximum or width of 0 or below counts as the value 0;
    // values outside 0..maximum are shown at the nearer end.
    static int ThumbLeft(int width, int value, int maxValue, int thumbWidth);
    static int ValueAt(int offset, int width, int maxValue);

    // Not while disabled; a value above the maximum is lowered to it, a negative one ignored.
    // Answers the value now held.
    int SetValue(int value);
    int GetValue() const { return value_; }
    int GetMaxValue() const { return maxValue_; }
    int GetThumbState() const { return thumbState_; }
    // Where the thumb is hit, in window coordinates.
    CRect GetThumbRect() const { return thumbRect_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"slider"); }
    LPCWSTR GetClassTag() override { return L"slider"; }
    LPCWSTR GetBaseClassTag() override { return nullptr; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    void SetControlRect(CRect rect) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

protected:
    static const AttributeTable& Attributes();

private:
    HRESULT SetTrackImage(Gdiplus::Image*& image, CSize& size, int frames, const CString& value,
                          BOOL loading);
    void PlaceThumb();
    void MoveThumbTo(int x);
    void SetThumbState(int state);
    void DrawTrack(Gdiplus::Graphics& graphics, int left, int width);
    void DrawBand(Gdiplus::Graphics& graphics, int band, int width, int height);

    int thumbState_ = THUMB_NORMAL;
    BOOL pointerInside_ = FALSE;
    int value_ = 0;
    int maxValue_ = 100;
    int trackHeight_ = 0;   // 0: the control's height below the track's top, at the first layout
    int thumbWidth_ = 0;    // 0: one frame of the thumb strip
    int thumbHeight_ = 0;   // 0: the thumb strip's height
    int thumbTop_ = 0;      // the track's top inside the control
    int headLength_ = 0;
    CRect thumbRect_;
    DuiArgb textColour_ = 0xFE808080;
    BOOL showText_ = FALSE;
    Gdiplus::Image* back_ = nullptr;    // owned
    Gdiplus::Image* fore_ = nullptr;    // owned
    Gdiplus::Image* thumb_ = nullptr;   // owned, four frames side by side
    CSize backSize_;
    CSize foreSize_;
    CSize thumbSize_;                   // one frame
};

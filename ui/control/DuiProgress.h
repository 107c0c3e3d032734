// A progress bar ("progress"): a value of a maximum shown as a back and a fore image (or the two
// frames of the strip) with an optional value text; while "run" is on it counts up by itself on
// the animation step as a busy indicator.
#pragma once

#include "control/ControlBaseFont.h"

class CacheCanvas;

class CDuiProgress : public CControlBaseFont {
public:
    CDuiProgress(HWND owner, CDuiObject* parent);
    ~CDuiProgress() override;

    // Not while disabled; a value above the maximum is lowered to it, a negative one ignored.
    // Answers the value now held.
    int SetProgress(int value);
    int GetProgress() const { return value_; }
    int GetMaxValue() const { return maxValue_; }
    BOOL IsRunning() const { return running_; }
    // The width the fore look covers in a bar cx wide: 0 for a maximum of 0 or below.
    static int FillWidth(int value, int maxValue, int cx);

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"progress"); }
    LPCWSTR GetClassTag() override { return L"progress"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    BOOL OnControlTimer() override;

protected:
    static const AttributeTable& Attributes();
    HRESULT SetRunText(const CString& value, BOOL loading);
    // "img-back" and "img-fore": a reference that names nothing keeps the previous image.
    HRESULT SetBarImage(Gdiplus::Image*& image, const CString& value, BOOL loading);
    void DrawBar(Gdiplus::Graphics& graphics, int cx, int cy);
    void DrawValueText(CacheCanvas& canvas, int cx, int cy);

    int value_ = 0;
    int maxValue_ = 100;
    int tick_ = 0;
    int timerCount_ = 3;
    int headLength_ = 0;
    DuiArgb textColour_ = 0xFE808080;
    int showText_ = 0;
    Gdiplus::Image* back_ = nullptr;   // owned
    Gdiplus::Image* fore_ = nullptr;   // owned
};

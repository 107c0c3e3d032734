// A strip of frames played in a loop on the window's animation step ("animateimg"): every frame
// is drawn once into the paint cache, side by side, and each step shows the next one.
#pragma once

#include "control/ControlBaseFont.h"

class CDuiAnimateImage : public CControlBaseFont {
public:
    CDuiAnimateImage(HWND owner, CDuiObject* parent);
    CDuiAnimateImage(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible = TRUE);

    // Starts or stops the animation and shows the frame index when it lies in the strip; nothing
    // while disabled. Answers the running flag.
    BOOL SetRun(BOOL run, int index = -1);
    int GetCurrentFrame() const { return current_; }
    int GetFrameTotal() const { return count_; }
    BOOL IsRunning() const { return running_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return lstrcmpW(tag, L"animateimg") == 0; }
    LPCWSTR GetClassTag() override { return L"animateimg"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    BOOL OnControlTimer() override;

protected:
    static const AttributeTable& Attributes();
    HRESULT SetFrameTotal(const CString& value, BOOL loading);

    int current_ = 0;
    int count_ = 10;           // "maxindex", 1 .. ControlLooks::kMaxStripFrames
    int tick_ = 0;
    int ticksPerFrame_ = 5;    // "timer-count"
};

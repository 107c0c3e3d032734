// A strip of frames played in a loop on the window's animation step ("animateimg"): every frame
// is drawn once into the paint cache, side by side, and each step shows the next one.
#pragma once

#include "control/ControlBaseFont.h"

class CDuiAnimateImage : public CControlBaseFont {
public:
    CDuiAnimateImage(HWND owner, CDuiObject* parent);
    // Built in code: the font control's positional values, then the number of frames in the
    // strip (kept within 1 .. the largest strip) and the animation steps each frame shows for.
    CDuiAnimateImage(HWND owner, CDuiObject* parent, UINT id, CRect rect, const CString& title,
                     BOOL visible = TRUE, BOOL disable = FALSE, BOOL response = TRUE,
                     const CString& fontFace = L"", int fontSize = 12, int fontStyle = 0,
                     int frameCount = 10, int ticksPerFrame = 5);

    // Starts or stops the animation and shows the frame index when it lies in the strip; nothing
    // while disabled. Answers the running flag.
    BOOL SetRun(BOOL run, int index = -1);
    int GetCurrentFrame() const { return current_; }
    int GetFrameTotal() const { return count_; }
    BOOL IsRunning() const { return running_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"animateimg"); }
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

// A push button drawn from a four-frame image strip (normal, hover, pressed, disabled) in nine
// parts, with an optional icon above its title, a focus mark and an optional cross-fade from the
// normal to the hover look on the animation step; every look is drawn once into the paint cache.
// CImageButton is the same button with the fade on, also made in code for the scroll bars' arrows.
#pragma once

#include "control/ControlBaseFont.h"

class CacheCanvas;

class CDuiButton : public CControlBaseFont {
public:
    enum State { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2, STATE_DISABLED = 3 };

    CDuiButton(HWND owner, CDuiObject* parent);
    ~CDuiButton() override;

    int GetState() const { return state_; }
    int GetFadePosition() const { return fadePosition_; }
    int GetFadeSteps() const { return fadeSteps_; }
    BOOL IsFading() const { return running_; }
    // The cache cell the button shows now.
    int GetShownCell() const;

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return L"button"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    void SetControlDisable(BOOL disable) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
    BOOL OnControlTimer() override;
    BOOL CoversItsRect() override { return TRUE; }

protected:
    // Made in code: the text colour of code-made buttons.
    CDuiButton(HWND owner, CDuiObject* parent, UINT id, CRect rect, const CString& title, BOOL visible);

    static const AttributeTable& Attributes();
    void SetFadeSteps(int steps);
    BOOL SetIcon(const CString& reference);
    // Shows the new state's cell; FALSE when the state did not change.
    BOOL ChangeState(int state);
    void DrawCells(int cx, int cy, BOOL blended);
    CString FaceKey(int cx, int cy) const;
    void DrawFace(Gdiplus::Graphics& graphics, int cx, int cy);
    void DrawTitleAndIcon(CacheCanvas& canvas, int cells, int cx, int cy);

    int state_ = STATE_NORMAL;
    DuiArgb textColour_ = 0xFF000000;
    int fadePosition_ = 0;               // 0 (normal look) .. fadeSteps_ (hover look)
    int fadeSteps_ = 0;                  // "maxindex", 0 .. ControlLooks::kMaxFadeSteps
    int fadeEnabled_ = 0;                // "animate"
    int focus_ = 0;
    int showFocus_ = 1;
    Gdiplus::Image* icon_ = nullptr;     // owned
};

class CImageButton : public CDuiButton {
public:
    CImageButton(HWND owner, CDuiObject* parent);
    // Made in code (the scroll bars' arrows): the fade flag as given, ten fade steps.
    CImageButton(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL fade,
                 const CString& title, BOOL visible);

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return L"imgbtn"; }
    LPCWSTR GetBaseClassTag() override { return L"button"; }
};

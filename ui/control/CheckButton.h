// The check box ("chkbtn") and the radio button ("radiobtn"): a six-frame state image at the
// left with the title beside it, toggled by a click, Space or the shortcut and reported to the
// parent with message 2 once the new state is set. Radio buttons with the same "group" under
// the same parent exclude each other. Both derive from CToggleButton, which draws the six looks
// once into the paint cache and handles the mouse and keys.
#pragma once

#include "control/ControlBaseFont.h"

class CacheCanvas;

class CToggleButton : public CControlBaseFont {
public:
    // The cell shown: 0 not checked, 1 hover, 2 checked, 3 disabled, 4 hover and checked,
    // 5 disabled and checked.
    enum { CELL_COUNT = 6 };

    BOOL GetCheck() const { return checked_; }
    int GetState() const { return state_; }
    // Sets the checked flag (not while disabled) and shows the look; sends nothing. Answers the
    // flag now held.
    virtual BOOL SetCheck(BOOL check) = 0;

    // CDuiObject:
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    void SetControlDisable(BOOL disable) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;

protected:
    CToggleButton(HWND owner, CDuiObject* parent);

    static const AttributeTable& Attributes();
    // A click inside after a press.
    virtual void Clicked() = 0;
    // Space or the shortcut; TRUE when the checked flag changed.
    virtual BOOL ToggledByKey() = 0;
    int RestingState() const { return checked_ ? 2 : 0; }
    int HoverState() const { return checked_ ? 4 : 1; }
    BOOL ShowState(int state);
    void DrawCells(CacheCanvas& canvas, int cx, int cy);

    int state_ = 0;
    int checked_ = 0;
    int pressed_ = 0;
    int focus_ = 0;
    int showFocus_ = 1;
    DuiArgb textColour_ = 0xFE000000;
};

class CCheckButton : public CToggleButton {
public:
    CCheckButton(HWND owner, CDuiObject* parent);

    // CToggleButton:
    BOOL SetCheck(BOOL check) override;

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"chkbtn"); }
    LPCWSTR GetClassTag() override { return L"chkbtn"; }

protected:
    // CToggleButton:
    void Clicked() override;
    BOOL ToggledByKey() override;
};

class CDuiRadioButton : public CToggleButton {
public:
    CDuiRadioButton(HWND owner, CDuiObject* parent);
    ~CDuiRadioButton() override;

    const CString& GetGroup() const { return group_; }
    const CString& GetValue() const { return value_; }
    // Unchecks every other visible, enabled radio button of the group in the same control list
    // of the same parent.
    void UncheckGroup();

    // CToggleButton: any change, checking or unchecking, first unchecks the rest of the group.
    BOOL SetCheck(BOOL check) override;

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"radiobtn"); }
    LPCWSTR GetClassTag() override { return L"radiobtn"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void OnPlacedInList() override;

protected:
    static const AttributeTable& Attributes();

    // CToggleButton:
    void Clicked() override;
    BOOL ToggledByKey() override;

    CString group_;
    CString value_;     // stored for the skin; nothing reads it
};

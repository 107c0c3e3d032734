// A text box ("edit"): a drawn control (frame strip, optional left and small images, the text or
// a hint when it is empty) over which a real edit window is opened for typing while the box has
// the focus. The text lives in the title: it goes into the edit window when that is made or the
// text is set, and comes back whenever the window is hidden or destroyed. A click on the small
// image (a four-state strip) or on the text area is reported to the parent with message 6.
// Window thread only.
#pragma once

#include "compound/EditImage.h"
#include "compound/EditStates.h"
#include "control/ControlBaseFont.h"

class CEdit;

class CDuiEdit : public CControlBaseFont {
public:
    // States the images and the frame show.
    enum State { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_ACTIVE = 2, STATE_DISABLED = 3 };
    // wParam and lParam of message 6.
    enum { PART_SMALL_IMAGE = 1, PART_TEXT = 2 };
    enum { PART_PRESSED = 1, PART_RELEASED = 2 };

    CDuiEdit(HWND owner, CDuiObject* parent);
    // Made in code: the same defaults, with the id, place, text and flags given.
    CDuiEdit(HWND owner, CDuiObject* parent, UINT id, CRect rect, const CString& text, BOOL password,
             BOOL visible = TRUE, BOOL disable = FALSE);
    ~CDuiEdit() override;

    // The text, read back from the edit window first when it exists.
    CString GetText();
    // The background colour (ARGB) of the box and of its edit window.
    void SetBackColor(DuiArgb colour);

    // The edit window: shown (made when needed) with the keyboard focus, hidden, or destroyed;
    // the text is copied back before it hides or goes.
    void ShowNativeEdit();
    void HideNativeEdit();
    void DestroyNativeEdit();

    HWND GetNativeEditHwnd() const;
    int GetEditState() const { return states_.Edit(); }
    int GetImageState() const { return states_.Image(); }
    BOOL IsActive() const { return states_.Active(); }
    BOOL IsReadOnly() const { return readOnly_; }
    CRect GetTextRect() const { return textRect_; }
    CRect GetSmallImageRect() const;
    const EditImage& GetSmallImage() const { return smallImage_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return L"edit"; }
    LPCWSTR GetBaseClassTag() override { return nullptr; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    BOOL HoverStateChanged(CPoint point) override;
    void SetControlRect(CRect rect) override;
    void SetControlWndVisible(BOOL show) override;
    void SetControlDisable(BOOL disable) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
    LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // CControlBaseFont:
    void SetTitle(const CString& title) override;

protected:
    static const AttributeTable& Attributes();

    // Both states at once; TRUE when either changed.
    BOOL SetStates(int imageState, int editState) { return states_.Set(imageState, editState); }
    // After a mouse handler: a repaint when the looks changed from before; answers whether they did.
    BOOL RepaintIfChanged(const EditStates& before);

    int readOnly_ = 0;
    EditStates states_;

private:
    void Init();
    void ComputeTextRect();
    BOOL OnSmallImage(CPoint point) const;
    EditStates::Spot SpotOf(CPoint point) const;
    CRect NativeEditRect();
    DWORD NativeEditStyle() const;
    BOOL CreateNativeEdit();
    void CreateNativeFont();
    // The edit window's text into the title, when the window exists.
    void ReadBackText();
    // Message 6 for the part; FALSE when a handler removed the box meanwhile.
    BOOL ReportPart(int part, int phase);
    void DrawText(Gdiplus::Graphics& graphics);

    EditImage leftImage_;
    EditImage smallImage_;
    int password_ = 0;
    int multiLine_ = 0;
    int wantReturn_ = 1;
    int autoHScroll_ = 0;
    int autoVScroll_ = 0;
    int hScroll_ = 0;
    int vScroll_ = 0;
    int number_ = 0;
    int maxChars_ = -1;
    CRect textRect_;
    int backSet_ = 0;
    DuiArgb backColour_ = 0xFFFFFFFF;
    DuiArgb textColour_ = 0xFF000000;
    DuiArgb tipColour_ = 0xFF000000;
    CFont nativeFont_;                    // made once, for the edit window
    CEdit* nativeEdit_ = nullptr;         // owned; a CBkColorEdit when the colour was set
};

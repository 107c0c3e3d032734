// A windowless rich-text box ("richedit"): the system's text services edit and paint its text
// inside the frame, left image and small image of an edit box; keys and typed characters reach
// them through the focus, and their notifications go to the owner window as WM_NOTIFY.
// Without the text services it still draws and reports clicks. All on the owner window's thread.
#pragma once

#include "control/DuiPanel.h"

#include <richedit.h>

class CTxtWinHost;

class CDuiRichEdit : public CDuiPanel {
public:
    CDuiRichEdit(HWND owner, CDuiObject* parent);
    ~CDuiRichEdit() override;

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return L"richedit"; }
    LPCWSTR GetBaseClassTag() override { return L"div"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL OnLoaded() override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    BOOL HoverStateChanged(CPoint point) override;
    void SetControlRect(CRect rect) override;
    void SetControlWndVisible(BOOL) override {}
    void SetControlDisable(BOOL disable) override;
    BOOL SetControlFocus(BOOL focus) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
    BOOL OnControlWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // CControlBaseFont:
    void SetTitle(const CString& title) override;

    // A message to the text services, Enter turned into its character by "wantreturn" and
    // "wantctrlreturn"; S_FALSE without them.
    virtual HRESULT SendToTextServices(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Whether a change of the text services' view repaints the control.
    virtual BOOL WantViewChange() { return TRUE; }
    // A notification of the text services, sent on to the owner window as WM_NOTIFY.
    virtual void ForwardTextNotify(DWORD code, void* data);

    // Operations.
    BOOL HasTextServices() const { return host_ != nullptr; }
    BOOL GetWantReturn() const { return wantReturn_; }
    void SetWantReturn(BOOL on) { wantReturn_ = on; }
    void SetText(const CString& text);
    CString GetText();
    int GetTextLength();
    void SetTextFont(const CString& face, int size, BOOL bold, BOOL underline, BOOL italic);
    BOOL SetSel(LONG start, LONG end);
    void Copy() { SendToTextServices(WM_COPY, 0, 0, nullptr); }
    void Paste() { SendToTextServices(WM_PASTE, 0, 0, nullptr); }
    int GetLineCount();
    // Replaces the text with a UTF-16 file of the skin (a leading byte-order mark skipped);
    // FALSE without the text services or when the file does not read.
    BOOL LoadFile(const CString& path);
    // The frame, left image and small image states (0 normal, 1 hover, 2 pressed or focused,
    // 3 disabled).
    int GetEditState() const { return editState_; }
    const CRect& GetTextRect() const { return textRect_; }

protected:
    static const AttributeTable& Attributes();

private:
    // One image strip beside the text: "left-image" or "small-image".
    struct SideImage {
        Gdiplus::Image* image = nullptr;   // owned
        CSize frame;
        int count = 0;
        BOOL button = FALSE;   // four state frames: clicks on it count (small image only)
    };

    HRESULT SetSideImage(SideImage& side, const CString& value, BOOL isSmall);
    static void FreeSideImage(SideImage& side);
    void DrawSideImage(Gdiplus::Graphics& graphics, const SideImage& side, CPoint at);
    CRect SmallImageRect() const;
    BOOL OnSmallImage(CPoint point) const;
    // Repaints when the states differ from before; answers that.
    BOOL StatesChanged(int imageBefore, int editBefore);
    void CreateHost();
    DWORD StyleFromAttributes() const;
    void ApplyHostSettings();
    void ActivateTextServices(BOOL focus);
    // The character a key types on the current keyboard layout, 0 for none.
    static WCHAR KeyCharacter(UINT key);
    BOOL IsImeKey(UINT key) const;
    HRESULT SendEnter(LRESULT* result);

    SideImage leftImage_;
    SideImage smallImage_;
    BYTE active_ = 0;
    BYTE imageJustPressed_ = 0;
    int imageState_ = 0;
    int editState_ = 0;
    CRect textRect_;
    CString file_;
    CTxtWinHost* host_ = nullptr;   // one reference held; null without the text services
    int password_ = 0;
    int multiLine_ = 0;
    int wantReturn_ = 1;
    int wantCtrlReturn_ = 1;
    int hScrollBar_ = 0;
    int vScrollBar_ = 0;
    int autoHScroll_ = 0;
    int autoVScroll_ = 0;
    int readOnly_ = 0;
    int rich_ = 1;
    int wordWrap_ = 0;
    DuiArgb textColour_ = 0xFF000000;
    int maxLength_ = 0x7FFF;
    int startChar_ = -1;
    int endChar_ = -1;
    DWORD style_ = ES_MULTILINE;
    BYTE created_ = 0;
};

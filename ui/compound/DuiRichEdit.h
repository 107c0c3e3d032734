// A windowless rich-text box ("richedit"): the system's text services edit and paint its text
// inside the frame, left image and small image of an edit box; keys and typed characters reach
// them through the focus, and their notifications go to the owner window as WM_NOTIFY.
// Without the text services it still draws and reports clicks. All on the owner window's thread.
#pragma once

#include "compound/EditImage.h"
#include "compound/EditStates.h"
#include "control/DuiPanel.h"

#include <richedit.h>

class CTxtWinHost;
struct IDropTarget;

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
    // A notification of the text services that carries a header, sent on to the owner window as
    // WM_NOTIFY.
    virtual void ForwardTextNotify(DWORD code, void* data);

    // How a key becomes characters, as ToUnicodeEx answers: the characters the key types on the
    // layout with that key state, and their count (negative for a dead key, which the layout then
    // holds for the next key). The system's layout by default; a test stands in for a layout the
    // machine does not have. Window's thread only.
    using KeyTranslator = int (*)(UINT key, UINT scan, const BYTE* state, LPWSTR out, int size, HKL layout);
    // Answers the translator before; null brings back the system's.
    static KeyTranslator SetKeyTranslator(KeyTranslator translator);

    // ---- operations: thin calls into the text services (DuiRichEditOps.cpp); without them
    // they answer 0, FALSE or an empty text and change only the box's own settings ----

    // Settings the box keeps; those the text services see are passed on to them.
    BOOL GetWantReturn() const { return wantReturn_; }
    void SetWantReturn(BOOL on) { wantReturn_ = on; }
    BOOL GetWantCtrlReturn() const { return wantCtrlReturn_; }
    void SetWantCtrlReturn(BOOL on) { wantCtrlReturn_ = on; }
    BOOL IsRich() const { return rich_; }
    void SetRich(BOOL on);
    BOOL IsReadOnly() const { return readOnly_; }
    void SetReadOnly(BOOL on);
    BOOL GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(BOOL on);
    void SetTextFont(const CString& face, int size, BOOL bold, BOOL underline, BOOL italic);
    // The style word (ES_ and WS_ bits) the text host is made with.
    DWORD GetWinStyle() const { return style_; }
    void SetWinStyle(DWORD style) { style_ = style; }
    DuiArgb GetTextColor() const { return textColour_; }
    void SetTextColor(DuiArgb colour);
    // The most characters the box holds; below 1 means 0x7FFF.
    int GetLimitText() const { return maxLength_; }
    void SetLimitText(int count);

    // Text and selection (character positions; -1 as an end means the end of the text).
    int GetTextLength(DWORD flags = GTL_NUMCHARS | GTL_PRECISE);
    BOOL GetModify();
    void SetModify(BOOL modified = TRUE);
    void GetSel(CHARRANGE& range);
    void GetSel(LONG& start, LONG& end);
    // Both answer the end of the selection the text services made.
    int SetSel(CHARRANGE& range);
    int SetSel(LONG start, LONG end);
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE);
    void SetSelAll();
    void SetSelNone();
    WORD GetSelectionType();
    void HideSelection(BOOL hide = TRUE, BOOL changeStyle = FALSE);
    // Both answer where the text services put the caret before the text went in.
    int InsertText(LONG position, LPCWSTR text, BOOL canUndo = FALSE);
    int AppendText(LPCWSTR text, BOOL canUndo = FALSE);
    void SetText(const CString& text);
    CString GetText();
    CString GetTextRange(LONG start, LONG end);
    // The line's text as the text services give it, at most maxLength characters.
    CString GetLine(int line, int maxLength);
    CString GetSelText();
    // Replaces the text with a UTF-16 file of the skin (a leading byte-order mark skipped);
    // FALSE without the text services or when the file does not read.
    BOOL LoadFile(const CString& path);

    // View: zoom (numerator / denominator; 0 / 0 is off), URL detection, notifications.
    BOOL GetZoom(int& numerator, int& denominator);
    // Refuses either value above 64.
    BOOL SetZoom(int numerator, int denominator);
    BOOL SetZoomOff();
    BOOL GetAutoURLDetect();
    BOOL SetAutoURLDetect(BOOL on = TRUE);
    DWORD GetEventMask();
    // Answers the mask before.
    DWORD SetEventMask(DWORD mask);
    // Asks for link and dropped-file notifications in place of any others; TRUE when none were
    // asked for before.
    BOOL SetLinkAndDropEvents();

    // Formats. The default character format set is read back from the selection into the host,
    // and the paragraph format set becomes the host's default.
    DWORD GetDefaultCharFormat(CHARFORMAT2W& format);
    BOOL SetDefaultCharFormat(CHARFORMAT2W& format);
    DWORD GetSelectionCharFormat(CHARFORMAT2W& format);
    BOOL SetSelectionCharFormat(CHARFORMAT2W& format);
    BOOL SetWordCharFormat(CHARFORMAT2W& format);
    DWORD GetParaFormat(PARAFORMAT2& format);
    BOOL SetParaFormat(PARAFORMAT2& format);

    // Editing and the undo buffer.
    BOOL Undo();
    BOOL Redo();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    void EmptyUndoBuffer();
    void SetUndoLimit(UINT limit);

    // Lines and positions (client coordinates of the owner window).
    int GetLineCount();
    int LineIndex(int line = -1);
    int LineLength(int charIndex = -1);
    int LineFromChar(LONG charIndex);
    CPoint PosFromChar(UINT charIndex);
    int CharFromPos(CPoint point);

    // Scrolling.
    BOOL LineScroll(int lines, int chars = 0);
    void ScrollCaret();
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    void HomeUp();
    void EndDown();
    void LineLeft();
    void LineRight();
    void PageLeft();
    void PageRight();
    void HomeLeft();
    void EndRight();

    // Streams, in the text services' formats (SF_TEXT, SF_RTF and their flags); the count of
    // characters they answer.
    LONG StreamIn(int format, EDITSTREAM& stream);
    LONG StreamOut(int format, EDITSTREAM& stream);
    // The text services' drop target (a reference for the caller), or null.
    IDropTarget* GetDropTarget();

    // The box's own state.
    BOOL HasTextServices() const { return host_ != nullptr; }
    // Not owned; null without the text services.
    CTxtWinHost* GetTextHost() const { return host_; }
    // The frame, left image and small image states (0 normal, 1 hover, 2 pressed or focused,
    // 3 disabled), and whether the box is active (focused, or its button image down).
    int GetEditState() const { return states_.Edit(); }
    int GetImageState() const { return states_.Image(); }
    BOOL IsActive() const { return states_.Active(); }
    const CRect& GetTextRect() const { return textRect_; }
    CRect GetSmallImageRect() const;

protected:
    static const AttributeTable& Attributes();

private:
    BOOL OnSmallImage(CPoint point) const;
    EditStates::Spot SpotOf(CPoint point) const;
    // Repaints when the looks differ from before; answers that.
    BOOL RepaintIfChanged(const EditStates& before);
    // Message 6 for the part; FALSE when a handler removed the box meanwhile.
    BOOL ReportPart(int part, int phase);
    void CreateHost();
    DWORD StyleFromAttributes() const;
    void ApplyHostSettings();
    // The text services take or lose the keyboard focus (activated in place first).
    void FocusTextServices(BOOL focus);
    // What the key types on the thread's layout with the keys held now: the count of characters
    // written to typed (at most size), negative for a dead key, which the layout then holds for
    // the next key.
    static int KeyCharacters(UINT key, WCHAR* typed, int size);
    // Sends each printable character to the text services; control codes are left out.
    void TypeCharacters(const WCHAR* typed, int count);
    BOOL IsImeKey(UINT key) const;
    HRESULT SendEnter(LRESULT* result);
    // The answer of a message to the text services, 0 without them.
    LRESULT Ask(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    EditImage leftImage_;
    EditImage smallImage_;
    EditStates states_;
    BOOL servicesFocused_ = FALSE;   // the text services were given the keyboard focus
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

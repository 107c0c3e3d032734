// The rich edit's side of the system's windowless text services: the text host they call back
// (caret, invalidation, focus, notifications, default formats) and the process-wide text-services
// library (loaded on the first host, let go once the system object is gone and no host is left).
// The text services are called through the system's own declarations (textserv.h). On i686 those
// methods have the member-function convention of the compiler (thiscall), which is the one the
// system's text services use to call a host and to be called, so no call thunk is needed; on
// x86_64 there is only one convention. Everything here runs on the owner window's thread.
#pragma once

#include "platform/Platform.h"

#include <richedit.h>
#include <textserv.h>

class CDuiRichEdit;

// Loads "msftedit.dll", else "riched20.dll", and finds its CreateTextServices; TRUE when known.
BOOL InitRichEditLibrary();
// The system object is going: the library is freed now, or when the last host goes.
void FreeRichEditLibrary();
// Whether the library is loaded now.
BOOL IsRichEditLibraryLoaded();

// The font the text services start from: the stock GUI font with the face (cut to what the
// face field holds with its terminator), the size in pixels and the style bits (1 bold, 2 italic,
// 4 underline).
LOGFONTW TextServicesFont(const CString& face, int size, int style);
// A character format of the font: size in twips, bold, italic, underline, character set, pitch
// and family and face, in the colour.
CHARFORMAT2W CharFormatFromFont(const LOGFONTW& font, COLORREF colour);

// What the host is made with: the control's place, edit style (ES_ and WS_ bits), first text,
// font, text colour, rich flag and maximum length.
struct TextHostCreation {
    CRect rect;
    DWORD style = ES_MULTILINE;
    CString text;
    LOGFONTW font = {};
    COLORREF colour = 0;
    BOOL rich = TRUE;
    LONG maxLength = 0x7FFF;
    BOOL transparent = FALSE;   // the text services draw no background of their own
};

class CTxtWinHost : public ITextHost {
public:
    // Starts with one reference, held by the caller.
    CTxtWinHost();

    // Builds the default formats from the control's font and makes the text services; FALSE
    // when the library, its CreateTextServices or the first text fails.
    BOOL Init(CDuiRichEdit* control, const TextHostCreation* creation);
    // The control is going: no call reaches it any more.
    void DetachControl() { control_ = nullptr; }
    ITextServices* GetTextServices() const { return services_; }

    // Settings; each tells the text services what changed.
    void SetClientRect(const RECT& rect);
    const RECT& GetClientRect() const { return clientRect_; }
    void SetWordWrap(BOOL on);
    void SetReadOnly(BOOL on);
    BOOL IsReadOnly() const { return (style_ & ES_READONLY) != 0; }
    void SetFont(const LOGFONTW& font);
    void SetColor(COLORREF colour);
    void SetMaxLength(LONG length);
    void SetRichText(BOOL on);
    void SetTransparent(BOOL on);
    void SetDisabled(BOOL disabled);
    void SetInPlaceActive(BOOL active);
    // The size of the view in HIMETRIC (the client rectangle sets it too).
    void SetExtent(const SIZEL& extent);
    void SetAllowBeep(BOOL on);
    // The default paragraph's alignment (PFA_) and its left indent in twips.
    void SetDefaultAlign(WORD alignment);
    void SetDefaultLeftIndent(LONG indent);
    void SetSaveSelection(BOOL on);
    // Where the accelerator character is shown, -1 for none.
    void SetAccelPos(LONG position);
    // 0 shows the text as it is; answers the character before.
    WCHAR SetPasswordChar(WCHAR character);
    // The width of the selection bar left of the text, 0 for none.
    void SetSelBarWidth(LONG width);
    // Defaults the text services already have, kept so that the host answers them from now on.
    void KeepCharFormat(const CHARFORMAT2W& format) { charFormat_ = format; }
    void KeepParaFormat(const PARAFORMAT2& format) { paraFormat_ = format; }
    const CHARFORMAT2W& GetDefaultCharFormat() const { return charFormat_; }
    const PARAFORMAT2& GetDefaultParaFormat() const { return paraFormat_; }

    // IUnknown:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ITextHost:
    HDC TxGetDC() override;
    INT TxReleaseDC(HDC dc) override;
    WINBOOL TxShowScrollBar(INT bar, WINBOOL show) override;
    WINBOOL TxEnableScrollBar(INT flags, INT arrows) override;
    WINBOOL TxSetScrollRange(INT bar, LONG minPos, INT maxPos, WINBOOL redraw) override;
    WINBOOL TxSetScrollPos(INT bar, INT pos, WINBOOL redraw) override;
    void TxInvalidateRect(LPCRECT rect, WINBOOL mode) override;
    void TxViewChange(WINBOOL update) override;
    WINBOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override;
    WINBOOL TxShowCaret(WINBOOL show) override;
    WINBOOL TxSetCaretPos(INT x, INT y) override;
    WINBOOL TxSetTimer(UINT id, UINT timeout) override;
    void TxKillTimer(UINT id) override;
    void TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip, HRGN update,
                          LPRECT updateRect, UINT flags) override;
    void TxSetCapture(WINBOOL capture) override;
    void TxSetFocus() override;
    void TxSetCursor(HCURSOR cursor, WINBOOL text) override;
    WINBOOL TxScreenToClient(LPPOINT point) override;
    WINBOOL TxClientToScreen(LPPOINT point) override;
    HRESULT TxActivate(LONG* oldState) override;
    HRESULT TxDeactivate(LONG newState) override;
    HRESULT TxGetClientRect(LPRECT rect) override;
    HRESULT TxGetViewInset(LPRECT rect) override;
    HRESULT TxGetCharFormat(const CHARFORMATW** format) override;
    HRESULT TxGetParaFormat(const PARAFORMAT** format) override;
    COLORREF TxGetSysColor(int index) override;
    HRESULT TxGetBackStyle(TXTBACKSTYLE* style) override;
    HRESULT TxGetMaxLength(DWORD* length) override;
    HRESULT TxGetScrollBars(DWORD* bars) override;
    HRESULT TxGetPasswordChar(TCHAR* character) override;
    HRESULT TxGetAcceleratorPos(LONG* position) override;
    HRESULT TxGetExtent(LPSIZEL extent) override;
    HRESULT OnTxCharFormatChange(const CHARFORMATW* format) override;
    HRESULT OnTxParaFormatChange(const PARAFORMAT* format) override;
    HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override;
    HRESULT TxNotify(DWORD code, void* data) override;
    HIMC TxImmGetContext() override;
    void TxImmReleaseContext(HIMC context) override;
    HRESULT TxGetSelectionBarWidth(LONG* width) override;

protected:
    // Deleted by the last Release; deactivates and releases the text services.
    virtual ~CTxtWinHost();

private:
    enum Flag {
        FLAG_AUTOWORDSEL = 0x1,
        FLAG_WORDWRAP = 0x2,
        FLAG_ALLOWBEEP = 0x4,
        FLAG_RICHTEXT = 0x8,
        FLAG_SAVESELECTION = 0x10,
        FLAG_INPLACE = 0x20,
        FLAG_TRANSPARENT = 0x40,
        FLAG_TIMER = 0x80,
        FLAG_CAPTURE = 0x100,
    };

    HWND OwnerWindow() const;
    void SetFlag(DWORD flag, BOOL on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }
    void Tell(DWORD bits, DWORD value);
    void InitFormats();
    BOOL CreateServices(const TextHostCreation* creation);

    CDuiRichEdit* control_ = nullptr;    // not owned; cleared when the control goes
    LONG refCount_ = 1;
    ITextServices* services_ = nullptr;  // one reference held
    DWORD style_ = ES_MULTILINE;
    DWORD flags_ = 0;
    LONG selectionBarWidth_ = 0;
    LONG maxLength_ = 0x7FFF;
    RECT clientRect_ = {};
    SIZEL extent_ = {};
    CHARFORMAT2W charFormat_ = {};
    PARAFORMAT2 paraFormat_ = {};
    LONG acceleratorPos_ = -1;
    WCHAR passwordChar_ = 0;
    BOOL libraryHeld_ = FALSE;           // counted among the library's hosts
};

// The text host of a rich edit, and the process-wide text-services library.
#include "compound/TxtWinHost.h"

#include "compound/DuiRichEdit.h"

#include "core/DuiLock.h"
#include "core/DuiSystem.h"

#include <imm.h>

#include <cstdlib>

// The character format's size is fixed at compile time because cbSize is filled from sizeof and
// tells the text services which version of the structure they are given.
static_assert(sizeof(CHARFORMAT2W) == 116, "the default character format has a fixed size");
// The paragraph format's size is fixed for the same reason: InitFormats writes it into cbSize.
static_assert(sizeof(PARAFORMAT2) == 188, "the default paragraph format has a fixed size");

namespace {

// The interface asked of the object CreateTextServices returns; services_ is typed from it.
const IID kTextServicesIid = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
// The interface id QueryInterface answers with this host, besides IUnknown.
const IID kTextHostIid = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

// The only style bits TxGetScrollBars passes on; any other bit in style_ is not reported as a
// scroll-bar setting.
const DWORD kScrollBarBits =
    WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;
// Used whenever a maximum length below 1 is given, so 0 or a negative value means 32767
// characters.
const LONG kDefaultMaxLength = 0x7FFF;
const int kTwipsPerInch = 1440;
const int kHimetricPerInch = 2540;
// One default tab stop every half inch, since 720 twips at 1440 twips per inch is half an inch.
const LONG kTabStopTwips = 720;

// The library: its module and CreateTextServices, the hosts alive, and whether the system
// object asked for it to go. Rich edits are made on several threads (every dialog's own): all
// of it is changed under the lock.
struct Library {
    // Stays set, and IsRichEditLibraryLoaded stays TRUE, even when CreateTextServices was not
    // found in it.
    HMODULE module = nullptr;
    PCreateTextServices create = nullptr;
    // Incremented by CreateServices and decremented by each host destructor that counted itself,
    // always under g_libraryLock.
    int hosts = 0;
    // Set by FreeRichEditLibrary while hosts are alive; the destructor of the last host then frees
    // the library.
    BOOL freeAsked = FALSE;
};
Library g_library;
DuiLock g_libraryLock;

// Callers must hold g_libraryLock; it also clears freeAsked so that a later load starts fresh.
void FreeLibraryNow() {
    if (g_library.module != nullptr) {
        FreeLibrary(g_library.module);
    }
    g_library.module = nullptr;
    g_library.create = nullptr;
    g_library.freeAsked = FALSE;
}

int ScreenPixelsPerInch(int index) {
    HDC screen = GetDC(nullptr);
    int perInch = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    // Falls back to 96 when the device reports 0 or less, so the unit conversions never divide by
    // zero.
    return perInch > 0 ? perInch : 96;
}

}  // namespace

BOOL InitRichEditLibrary() {
    DuiLockGuard guard(g_libraryLock);
    // An earlier call already found CreateTextServices, so this returns TRUE without loading
    // anything again.
    if (g_library.create != nullptr) {
        return TRUE;
    }
    // The system object lets the library go when it is released.
    static const bool stopAdded = (DuiSystem::AddLayerStop(&FreeRichEditLibrary), true);
    (void)stopAdded;
    // Tries the newer module first and stops at the first one that loads.
    for (LPCWSTR name : {L"msftedit.dll", L"riched20.dll"}) {
        g_library.module = LoadLibraryW(name);
        if (g_library.module != nullptr) {
            break;
        }
    }
    if (g_library.module == nullptr) {
        return FALSE;
    }
    g_library.create = reinterpret_cast<PCreateTextServices>(
        reinterpret_cast<void*>(GetProcAddress(g_library.module, "CreateTextServices")));
    // FALSE when the module loaded but has no CreateTextServices.
    return g_library.create != nullptr;
}

void FreeRichEditLibrary() {
    DuiLockGuard guard(g_libraryLock);
    // While any host still uses the text services, unloading is deferred to the last host's
    // destructor.
    if (g_library.hosts > 0) {
        g_library.freeAsked = TRUE;
        return;
    }
    FreeLibraryNow();
}

BOOL IsRichEditLibraryLoaded() {
    DuiLockGuard guard(g_libraryLock);
    return g_library.module != nullptr;
}

LOGFONTW TextServicesFont(const CString& face, int size, int style) {
    LOGFONTW font = {};
    // Starts from the stock GUI font so that every field not set below, such as width, quality and
    // pitch, keeps the system's values.
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    font.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks for the character height in pixels, not the cell height; for example,
    // size 16 gives -16.
    font.lfHeight = -size;
    // Bold only overrides the stock weight when it is asked for; italic and underline are set
    // either way.
    if (style & 1) {
        font.lfWeight = FW_BOLD;
    }
    font.lfItalic = (style & 2) ? TRUE : FALSE;
    font.lfUnderline = (style & 4) ? TRUE : FALSE;
    return font;
}

CHARFORMAT2W CharFormatFromFont(const LOGFONTW& font, COLORREF colour) {
    CHARFORMAT2W format = {};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_BOLD |
                    CFM_ITALIC | CFM_UNDERLINE;
    format.crTextColor = colour;
    // Pixels become twips at the screen's vertical DPI; lfHeight -16 at 96 DPI gives 16 × 1440 /
    // 96 = 240 twips.
    format.yHeight = std::abs(font.lfHeight) * kTwipsPerInch / ScreenPixelsPerInch(LOGPIXELSY);
    // A weight above 699 counts as bold, so FW_BOLD (700) is bold but FW_SEMIBOLD (600) is not.
    format.dwEffects = (font.lfWeight > 699 ? CFE_BOLD : 0) | (font.lfItalic ? CFE_ITALIC : 0) |
                       (font.lfUnderline ? CFE_UNDERLINE : 0);
    format.bCharSet = font.lfCharSet;
    format.bPitchAndFamily = font.lfPitchAndFamily;
    lstrcpynW(format.szFaceName, font.lfFaceName, LF_FACESIZE);
    return format;
}

CTxtWinHost::CTxtWinHost() = default;

CTxtWinHost::~CTxtWinHost() {
    // The text services are deactivated before their last reference is dropped.
    if (services_ != nullptr) {
        services_->OnTxInPlaceDeactivate();
        services_->Release();
        services_ = nullptr;
    }
    // Only a host that counted itself in CreateServices gives its count back, and this holds even
    // when creation failed after counting.
    if (libraryHeld_) {
        DuiLockGuard guard(g_libraryLock);
        --g_library.hosts;
        // The last host to go carries out an unload that FreeRichEditLibrary asked for earlier.
        if (g_library.hosts == 0 && g_library.freeAsked) {
            FreeLibraryNow();
        }
    }
}

BOOL CTxtWinHost::Init(CDuiRichEdit* control, const TextHostCreation* creation) {
    control_ = control;
    // The caller owns this first reference; the last Release deletes the host.
    refCount_ = 1;
    // Without a creation record the member defaults stay: multiline, no flags and a maximum length
    // of 0x7FFF.
    if (creation != nullptr) {
        charFormat_ = CharFormatFromFont(creation->font, creation->colour);
        SetFlag(FLAG_RICHTEXT, creation->rich);
        SetFlag(FLAG_TRANSPARENT, creation->transparent);
        maxLength_ = creation->maxLength < 1 ? kDefaultMaxLength : creation->maxLength;
        style_ = creation->style;
        // Word wrap is on only when the style has neither horizontal auto-scroll nor a horizontal
        // scroll bar.
        SetFlag(FLAG_WORDWRAP, (style_ & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0);
        // An ES_PASSWORD style masks the text with '*'; otherwise the text is shown as it is.
        passwordChar_ = (style_ & ES_PASSWORD) ? L'*' : 0;
    }
    // The formats must be ready before CreateServices hands this host to the text services, which
    // read them through TxGetCharFormat and TxGetParaFormat.
    InitFormats();
    return CreateServices(creation);
}

void CTxtWinHost::InitFormats() {
    paraFormat_.cbSize = sizeof(paraFormat_);
    paraFormat_.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT |
                         PFM_TABSTOPS | PFM_NUMBERING | PFM_RTLPARA | PFM_OFFSETINDENT;
    paraFormat_.wAlignment = PFA_LEFT;
    // ES_CENTER is checked first, so a style with both ES_CENTER and ES_RIGHT is centred.
    if (style_ & ES_CENTER) {
        paraFormat_.wAlignment = PFA_CENTER;
    } else if (style_ & ES_RIGHT) {
        paraFormat_.wAlignment = PFA_RIGHT;
    }
    // A single tab stop at 720 twips.
    paraFormat_.cTabCount = 1;
    paraFormat_.rgxTabs[0] = kTabStopTwips;
}

BOOL CTxtWinHost::CreateServices(const TextHostCreation* creation) {
    // The host counts as in place before the text services exist.
    SetFlag(FLAG_INPLACE, TRUE);
    if (!InitRichEditLibrary()) {
        return FALSE;
    }
    PCreateTextServices create = nullptr;
    {
        DuiLockGuard guard(g_libraryLock);
        // The count goes up before the create call, so an unload asked for in between waits for
        // this host.
        ++g_library.hosts;
        create = g_library.create;
    }
    // From here on the destructor will decrement the count, whatever the outcome below.
    libraryHeld_ = TRUE;
    IUnknown* unknown = nullptr;
    // There is no outer object, and this host is the one the text services call back.
    if (create == nullptr || FAILED(create(nullptr, this, &unknown)) || unknown == nullptr) {
        return FALSE;
    }
    HRESULT asked = unknown->QueryInterface(kTextServicesIid, reinterpret_cast<void**>(&services_));
    // The IUnknown reference is dropped; services_ keeps the one QueryInterface added.
    unknown->Release();
    if (FAILED(asked) || services_ == nullptr) {
        services_ = nullptr;
        return FALSE;
    }
    // First text is set only when it is non-empty; if it fails, services_ stays and the destructor
    // releases it.
    if (creation != nullptr && !creation->text.IsEmpty() &&
        FAILED(services_->TxSetText(creation->text))) {
        return FALSE;
    }
    return TRUE;
}

HWND CTxtWinHost::OwnerWindow() const {
    // Null after DetachControl, so later caret, coordinate and IME calls get no window.
    return control_ != nullptr ? control_->GetOwnerHwnd() : nullptr;
}

void CTxtWinHost::Tell(DWORD bits, DWORD value) {
    // Setters called before the text services exist only store their value, which is read later
    // through the Tx getters.
    if (services_ != nullptr) {
        services_->OnTxPropertyBitsChange(bits, value);
    }
}

// ---- settings ----

void CTxtWinHost::SetClientRect(const RECT& rect) {
    clientRect_ = rect;
    // Pixels become HIMETRIC at the screen DPI; 200 pixels wide at 96 DPI gives 200 × 2540 / 96 =
    // 5291.
    extent_.cx = (rect.right - rect.left) * kHimetricPerInch / ScreenPixelsPerInch(LOGPIXELSX);
    extent_.cy = (rect.bottom - rect.top) * kHimetricPerInch / ScreenPixelsPerInch(LOGPIXELSY);
    Tell(TXTBIT_VIEWINSETCHANGE, TXTBIT_VIEWINSETCHANGE);
}

void CTxtWinHost::SetWordWrap(BOOL on) {
    Tell(TXTBIT_WORDWRAP, on ? TXTBIT_WORDWRAP : 0);
}

void CTxtWinHost::SetReadOnly(BOOL on) {
    // style_ carries read-only so that IsReadOnly and TxGetPropertyBits report it.
    style_ = on ? (style_ | ES_READONLY) : (style_ & ~DWORD(ES_READONLY));
    Tell(TXTBIT_READONLY, on ? TXTBIT_READONLY : 0);
}

void CTxtWinHost::SetFont(const LOGFONTW& font) {
    // The new font keeps the current text colour.
    charFormat_ = CharFormatFromFont(font, charFormat_.crTextColor);
    Tell(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetColor(COLORREF colour) {
    charFormat_.crTextColor = colour;
    Tell(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetMaxLength(LONG length) {
    maxLength_ = length < 1 ? kDefaultMaxLength : length;
    Tell(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
}

void CTxtWinHost::SetRichText(BOOL on) {
    SetFlag(FLAG_RICHTEXT, on);
    Tell(TXTBIT_RICHTEXT, on ? TXTBIT_RICHTEXT : 0);
}

void CTxtWinHost::SetTransparent(BOOL on) {
    SetFlag(FLAG_TRANSPARENT, on);
    Tell(TXTBIT_BACKSTYLECHANGE, 0);
}

void CTxtWinHost::SetDisabled(BOOL disabled) {
    // The masks make the colour and disabled effect part of the default format the text services
    // read.
    charFormat_.dwMask |= CFM_COLOR | CFM_DISABLED;
    charFormat_.dwEffects |= CFE_AUTOCOLOR;
    charFormat_.dwEffects =
        disabled ? (charFormat_.dwEffects | CFE_DISABLED) : (charFormat_.dwEffects & ~DWORD(CFE_DISABLED));
    Tell(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetInPlaceActive(BOOL active) {
    SetFlag(FLAG_INPLACE, active);
}

void CTxtWinHost::SetExtent(const SIZEL& extent) {
    extent_ = extent;
    Tell(TXTBIT_EXTENTCHANGE, TXTBIT_EXTENTCHANGE);
}

void CTxtWinHost::SetAllowBeep(BOOL on) {
    Tell(TXTBIT_ALLOWBEEP, on ? TXTBIT_ALLOWBEEP : 0);
}

void CTxtWinHost::SetDefaultAlign(WORD alignment) {
    paraFormat_.wAlignment = alignment;
    Tell(TXTBIT_PARAFORMATCHANGE, TXTBIT_PARAFORMATCHANGE);
}

void CTxtWinHost::SetDefaultLeftIndent(LONG indent) {
    paraFormat_.dxStartIndent = indent;
    Tell(TXTBIT_PARAFORMATCHANGE, TXTBIT_PARAFORMATCHANGE);
}

void CTxtWinHost::SetSaveSelection(BOOL on) {
    SetFlag(FLAG_SAVESELECTION, on);
    Tell(TXTBIT_SAVESELECTION, on ? TXTBIT_SAVESELECTION : 0);
}

void CTxtWinHost::SetAccelPos(LONG position) {
    acceleratorPos_ = position;
    Tell(TXTBIT_SHOWACCELERATOR, TXTBIT_SHOWACCELERATOR);
}

WCHAR CTxtWinHost::SetPasswordChar(WCHAR character) {
    WCHAR before = passwordChar_;
    // Returns the character that was in use before the change.
    passwordChar_ = character;
    Tell(TXTBIT_USEPASSWORD, character != 0 ? TXTBIT_USEPASSWORD : 0);
    return before;
}

void CTxtWinHost::SetSelBarWidth(LONG width) {
    selectionBarWidth_ = width;
    // A nonzero width also sets ES_SELECTIONBAR in the style; a width of 0 clears it.
    style_ = width != 0 ? (style_ | ES_SELECTIONBAR) : (style_ & ~DWORD(ES_SELECTIONBAR));
    Tell(TXTBIT_SELBARCHANGE, TXTBIT_SELBARCHANGE);
}

// ---- IUnknown ----

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID iid, void** object) {
    // A null out-pointer gets E_POINTER, and nothing is written.
    if (object == nullptr) {
        return E_POINTER;
    }
    // IUnknown and the host interface both get the same ITextHost pointer, with a reference added.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kTextHostIid)) {
        *object = static_cast<ITextHost*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef() {
    return ULONG(++refCount_);
}

ULONG STDMETHODCALLTYPE CTxtWinHost::Release() {
    // The count is copied before delete, so nothing touches the object after it is gone; the
    // destructor is protected, which leaves this as the only way to delete the host.
    LONG left = --refCount_;
    if (left == 0) {
        delete this;
    }
    return ULONG(left);
}

// ---- ITextHost: drawing surface, scroll bars, caret ----

HDC CTxtWinHost::TxGetDC() {
    // A screen DC, which TxReleaseDC releases to the screen as well.
    return GetDC(nullptr);
}

INT CTxtWinHost::TxReleaseDC(HDC dc) {
    return ReleaseDC(nullptr, dc);
}

// The text services' scroll bars are not drawn.
WINBOOL CTxtWinHost::TxShowScrollBar(INT, WINBOOL) {
    return TRUE;
}
WINBOOL CTxtWinHost::TxEnableScrollBar(INT, INT) {
    return TRUE;
}
WINBOOL CTxtWinHost::TxSetScrollRange(INT, LONG, INT, WINBOOL) {
    return TRUE;
}
WINBOOL CTxtWinHost::TxSetScrollPos(INT, INT, WINBOOL) {
    return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT rect, WINBOOL) {
    if (control_ != nullptr) {
        // A null rectangle means the whole client rectangle.
        control_->InvalidateRect(rect != nullptr ? rect : &clientRect_, TRUE);
    }
}

void CTxtWinHost::TxViewChange(WINBOOL) {
    if (control_ != nullptr && control_->WantViewChange()) {
        // The control repaints only when it has asked for view changes.
        control_->UpdateControl(TRUE, FALSE);
    }
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height) {
    return CreateCaret(OwnerWindow(), bitmap, width, height);
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL show) {
    // The owner window's caret is shown or hidden.
    return show ? ShowCaret(OwnerWindow()) : HideCaret(OwnerWindow());
}

WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y) {
    return SetCaretPos(x, y);
}

// No timer is started: the text services' timed work (auto-scroll while selecting) needs the
// mouse, which they do not get.
WINBOOL CTxtWinHost::TxSetTimer(UINT, UINT) {
    // The flag records that a timer was asked for, but FALSE tells the text services that none
    // started.
    SetFlag(FLAG_TIMER, TRUE);
    return FALSE;
}

void CTxtWinHost::TxKillTimer(UINT) {
    SetFlag(FLAG_TIMER, FALSE);
}

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

// ---- ITextHost: focus, cursor, coordinates ----

void CTxtWinHost::TxSetCapture(WINBOOL capture) {
    if (control_ != nullptr) {
        // Capture is mapped onto the control's focus, and the capture flag follows it.
        control_->SetControlFocus(capture);
    }
    SetFlag(FLAG_CAPTURE, capture);
}

void CTxtWinHost::TxSetFocus() {
    if (control_ != nullptr) {
        control_->SetControlFocus(TRUE);
    }
}

void CTxtWinHost::TxSetCursor(HCURSOR cursor, WINBOOL) {
    SetCursor(cursor);
}

WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT point) {
    return ScreenToClient(OwnerWindow(), point);
}

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT point) {
    return ClientToScreen(OwnerWindow(), point);
}

HRESULT CTxtWinHost::TxActivate(LONG*) {
    return S_OK;
}

HRESULT CTxtWinHost::TxDeactivate(LONG) {
    return S_OK;
}

// ---- ITextHost: what the text services ask of the host ----

HRESULT CTxtWinHost::TxGetClientRect(LPRECT rect) {
    *rect = clientRect_;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT rect) {
    // No inset, so the text fills the whole client rectangle.
    SetRectEmpty(rect);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** format) {
    *format = reinterpret_cast<const CHARFORMATW*>(&charFormat_);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** format) {
    *format = &paraFormat_;
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index) {
    return GetSysColor(index);
}

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style) {
    *style = (flags_ & FLAG_TRANSPARENT) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length) {
    *length = DWORD(maxLength_);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* bars) {
    *bars = style_ & kScrollBarBits;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* character) {
    *character = passwordChar_;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* position) {
    *position = acceleratorPos_;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent) {
    *extent = extent_;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*) {
    return S_OK;
}

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*) {
    return S_OK;
}

// The host's state is gathered into bits and then cut to the mask; for example,
// ES_MULTILINE|ES_READONLY with FLAG_RICHTEXT gives MULTILINE|RICHTEXT|READONLY|HIDESELECTION,
// since ES_NOHIDESEL is absent.
HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits) {
    struct Bit {
        DWORD bit;
        bool on;
    };
    const Bit table[] = {
        {TXTBIT_MULTILINE, (style_ & ES_MULTILINE) != 0},
        {TXTBIT_RICHTEXT, (flags_ & FLAG_RICHTEXT) != 0},
        {TXTBIT_READONLY, (style_ & ES_READONLY) != 0},
        {TXTBIT_USEPASSWORD, (style_ & ES_PASSWORD) != 0},
        {TXTBIT_HIDESELECTION, (style_ & ES_NOHIDESEL) == 0},
        {TXTBIT_AUTOWORDSEL, (flags_ & FLAG_AUTOWORDSEL) != 0},
        {TXTBIT_WORDWRAP, (flags_ & FLAG_WORDWRAP) != 0},
        {TXTBIT_ALLOWBEEP, (flags_ & FLAG_ALLOWBEEP) != 0},
        {TXTBIT_SAVESELECTION, (flags_ & FLAG_SAVESELECTION) != 0},
    };
    DWORD result = 0;
    for (const Bit& entry : table) {
        if (entry.on) {
            result |= entry.bit;
        }
    }
    *bits = result & mask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data) {
    // The requested size is applied at the current top-left: client (10,20) with a request of
    // rc.right 300 and rc.bottom 40 becomes (10,20,310,60).
    if (code == EN_REQUESTRESIZE && data != nullptr) {
        const REQRESIZE* request = static_cast<const REQRESIZE*>(data);
        RECT rect = {clientRect_.left, clientRect_.top, clientRect_.left + request->rc.right,
                     clientRect_.top + request->rc.bottom};
        SetClientRect(rect);
    }
    // Every notification, the resize request included, is also passed on to the control.
    if (control_ != nullptr) {
        control_->ForwardTextNotify(code, data);
    }
    return S_OK;
}

HIMC CTxtWinHost::TxImmGetContext() {
    // The IME context belongs to the owner window and is released against the same window.
    return ImmGetContext(OwnerWindow());
}

void CTxtWinHost::TxImmReleaseContext(HIMC context) {
    ImmReleaseContext(OwnerWindow(), context);
}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width) {
    *width = selectionBarWidth_;
    return S_OK;
}

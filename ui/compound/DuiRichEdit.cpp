// The rich edit's attributes, its text host's creation and the settings passed on to it, drawing,
// and the text of a skin file.
#include "compound/DuiRichEdit.h"

#include "compound/TxtWinHost.h"

#include "core/DuiDraw.h"
#include "core/DuiSystem.h"

#include <cstring>

namespace {

// The corner size handed to DrawNinePatch when the frame image is drawn.
const int kFrameCorner = 4;
// The limit used when "maxchar" or SetLimitText gives a count below 1; it matches the initial
// value of maxLength_.
const int kDefaultMaxLength = 0x7FFF;

// Drops the alpha byte and takes red, green and blue from bits 16-23, 8-15 and 0-7, so 0xFF112233
// becomes RGB(0x11, 0x22, 0x33).
COLORREF ToColorRef(DuiArgb colour) {
    return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

}  // namespace

// Four image frames, one for each state from 0 to 3 that GetEditState answers; the box starts with
// no text.
CDuiRichEdit::CDuiRichEdit(HWND owner, CDuiObject* parent) : CDuiPanel(owner, parent) {
    tabStop_ = 1;
    SetImageCount(4);
    title_.Empty();
}

// The box holds one reference to the host, so it releases it once here and clears the pointer.
CDuiRichEdit::~CDuiRichEdit() {
    if (host_ != nullptr) {
        host_->DetachControl();
        host_->Release();
        host_ = nullptr;
    }
}

// Answers only for these two tags; it does not fall back to CDuiPanel::IsClass.
BOOL CDuiRichEdit::IsClass(LPCWSTR tag) {
    return SameTagName(tag, L"richedit") || SameTagName(tag, L"div");
}

// ---- attributes ----

const AttributeTable& CDuiRichEdit::Attributes() {
    using namespace Attr;
    typedef CDuiRichEdit C;
    // Built once, on the first call, and chained onto the panel's table. These setters only change
    // fields. CreateHost and ApplyHostSettings read those fields, and the Set methods below pass
    // them on to a host that already exists.
    static const AttributeTable table(CDuiPanel::Attributes(), {
        {L"password",       PositiveOrTrue, [](C& c, bool on) { c.password_ = on; }},
        {L"multiline",      PositiveOrTrue, [](C& c, bool on) { c.multiLine_ = on; }},
        {L"wantreturn",     PositiveOrTrue, [](C& c, bool on) { c.wantReturn_ = on; }},
        {L"wantctrlreturn", PositiveOrTrue, [](C& c, bool on) { c.wantCtrlReturn_ = on; }},
        {L"hscrollbar",     PositiveOrTrue, [](C& c, bool on) { c.hScrollBar_ = on; }},
        {L"vscrollbar",     PositiveOrTrue, [](C& c, bool on) { c.vScrollBar_ = on; }},
        {L"autohscroll",    PositiveOrTrue, [](C& c, bool on) { c.autoHScroll_ = on; }},
        {L"autovscroll",    PositiveOrTrue, [](C& c, bool on) { c.autoVScroll_ = on; }},
        {L"readonly",       PositiveOrTrue, [](C& c, bool on) { c.readOnly_ = on; }},
        {L"rich",           PositiveOrTrue, [](C& c, bool on) { c.rich_ = on; }},
        {L"wordwrap",       PositiveOrTrue, [](C& c, bool on) { c.wordWrap_ = on; }},
        {L"file",           StringRef,      [](C& c, const CString& v) { c.file_ = v; }},
        {L"maxchar",        Number,         [](C& c, int n) { c.maxLength_ = n < 1 ? kDefaultMaxLength : n; }},
        {L"startchar",      Number,         [](C& c, int n) { c.startChar_ = n; }},
        {L"endchar",        Number,         [](C& c, int n) { c.endChar_ = n; }},
        {L"crtext",         Color,          [](C& c, DuiArgb v) { c.textColour_ = v; }},
        {L"left-image",     Text, [](C& c, const CString& v) {
             // The attribute holds only when the image loads; an empty value is refused before the
             // load is tried.
             return c.leftImage_.Load(v, c.useColourManagement_) != FALSE; }, RefuseEmpty},
        {L"small-image",    Text, [](C& c, const CString& v) {
             return c.smallImage_.Load(v, c.useColourManagement_) != FALSE; }, RefuseEmpty},
    });
    return table;
}

HRESULT CDuiRichEdit::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// ---- the text host ----

BOOL CDuiRichEdit::OnLoaded() {
    // The panel loads first. The host is made from rect_, so its client rectangle is then narrowed
    // to textRect_, which SetControlRect computes.
    BOOL loaded = CDuiPanel::OnLoaded();
    // created_ is set only when the host is made, so a load that failed to make it is tried again
    // on the next OnLoaded.
    if (!created_) {
        CreateHost();
    }
    if (host_ != nullptr) {
        host_->SetClientRect(textRect_);
    }
    return loaded;
}

// Starts from style_ (ES_MULTILINE unless SetWinStyle changed it) and only adds bits, except for
// multiline and alignment. For example, with vscrollbar and centre alignment the word is
// ES_MULTILINE | WS_VSCROLL | ES_DISABLENOSCROLL | ES_CENTER. Left alignment leaves neither
// ES_CENTER nor ES_RIGHT.
DWORD CDuiRichEdit::StyleFromAttributes() const {
    DWORD style = style_;
    if (vScrollBar_) {
        style |= WS_VSCROLL | ES_DISABLENOSCROLL;
    }
    if (hScrollBar_) {
        style |= WS_HSCROLL | ES_DISABLENOSCROLL;
    }
    style |= (autoVScroll_ ? ES_AUTOVSCROLL : 0) | (autoHScroll_ ? ES_AUTOHSCROLL : 0);
    if (!multiLine_) {
        style &= ~DWORD(ES_MULTILINE);
    }
    style |= (readOnly_ ? ES_READONLY : 0) | (password_ ? ES_PASSWORD : 0);
    style &= ~DWORD(ES_CENTER | ES_RIGHT);
    if (hAlign_ == HALIGN_CENTER) {
        style |= ES_CENTER;
    } else if (hAlign_ == HALIGN_RIGHT) {
        style |= ES_RIGHT;
    }
    return style;
}

void CDuiRichEdit::CreateHost() {
    TextHostCreation creation;
    creation.rect = rect_;
    creation.style = StyleFromAttributes();
    creation.text = title_;
    creation.font = TextServicesFont(fontFace_, fontSize_, fontStyle_);
    creation.colour = ToColorRef(textColour_);
    creation.rich = rich_;
    creation.maxLength = maxLength_;
    creation.transparent = TRUE;
    CTxtWinHost* host = new CTxtWinHost;
    // If Init fails the host is detached and released and host_ stays null, so the box goes on
    // without text services.
    if (!host->Init(this, &creation)) {
        host->DetachControl();
        host->Release();
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Rich edit %s has no text services",
                            GetName().GetString());
        return;
    }
    host_ = host;
    // The settings are applied before the file and the selection, so both of those go into a host
    // that is already configured.
    ApplyHostSettings();
    if (!file_.IsEmpty()) {
        // LoadFile replaces file_ with this full path.
        LoadFile(DuiSystem::GetRootPath() + file_);
    }
    // By default both ends are -1, which the header describes as the end of the text.
    SetSel(startChar_, endChar_);
    created_ = 1;
}

void CDuiRichEdit::ApplyHostSettings() {
    host_->SetTransparent(TRUE);
    LRESULT options = 0;
    SendToTextServices(EM_GETLANGOPTIONS, 0, 0, &options);
    // Clears IMF_AUTOFONT and sets IMF_AUTOKEYBOARD and IMF_DUALFONT, keeping the other language
    // options the text services already had.
    options = (options & ~LRESULT(IMF_AUTOFONT)) | IMF_AUTOKEYBOARD | IMF_DUALFONT;
    SendToTextServices(EM_SETLANGOPTIONS, 0, options, nullptr);
    if (FAILED(host_->GetTextServices()->OnTxInPlaceActivate(nullptr))) {
        host_->SetInPlaceActive(FALSE);
    }
    host_->SetRichText(rich_);
    host_->SetWordWrap(wordWrap_);
    host_->SetColor(ToColorRef(textColour_));
    host_->SetMaxLength(maxLength_);
    // fontStyle_ bit 1 means bold, 4 underline and 2 italic, in the same packing SetTextFont
    // rebuilds; a style of 5 gives bold and underline.
    SetTextFont(fontFace_, fontSize_, fontStyle_ & 1, fontStyle_ & 4, fontStyle_ & 2);
}

// ---- settings the box keeps and passes on to its text host ----

void CDuiRichEdit::SetRich(BOOL on) {
    // Each setter stores its value first. Without a host, CreateHost later picks the value up from
    // the field.
    rich_ = on ? 1 : 0;
    if (host_ != nullptr) {
        host_->SetRichText(on);
    }
}

void CDuiRichEdit::SetReadOnly(BOOL on) {
    readOnly_ = on ? 1 : 0;
    if (host_ != nullptr) {
        host_->SetReadOnly(on);
    }
}

void CDuiRichEdit::SetWordWrap(BOOL on) {
    wordWrap_ = on ? 1 : 0;
    if (host_ != nullptr) {
        host_->SetWordWrap(on);
    }
}

void CDuiRichEdit::SetTextColor(DuiArgb colour) {
    textColour_ = colour;
    if (host_ != nullptr) {
        host_->SetColor(ToColorRef(colour));
    }
}

void CDuiRichEdit::SetLimitText(int count) {
    // The same rule as the "maxchar" attribute: a count of 0 or below becomes 0x7FFF.
    maxLength_ = count < 1 ? kDefaultMaxLength : count;
    if (host_ != nullptr) {
        host_->SetMaxLength(maxLength_);
    }
}

void CDuiRichEdit::SetTextFont(const CString& face, int size, BOOL bold, BOOL underline,
                               BOOL italic) {
    // Without a host nothing is stored: ApplyHostSettings later uses fontFace_, fontSize_ and
    // fontStyle_ instead.
    if (host_ != nullptr) {
        int style = (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0);
        host_->SetFont(TextServicesFont(face, size, style));
    }
}

// ---- drawing ----

void CDuiRichEdit::DrawControl(CDC& dc, const CRect& update) {
    {
        // The block ends the GDI+ drawing on the DC before the text services draw on it.
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        if (image_ != nullptr && frameWidth_ > 0) {
            // The frame image's source x is the state times the frame width; state 2 with 20-pixel
            // frames reads from x 40.
            DrawNinePatch(graphics, image_, rect_, states_.Edit() * frameWidth_, 0, frameWidth_,
                          frameHeight_, kFrameCorner);
        }
        // Sits 2 pixels in from the left and is centred vertically: a 16-pixel frame in a 40-pixel
        // box starts 12 pixels down.
        leftImage_.Draw(graphics, rect_.left + 2,
                        rect_.top + (rect_.Height() - leftImage_.FrameHeight()) / 2, states_.Image());
        CRect small = GetSmallImageRect();
        smallImage_.Draw(graphics, small.left, small.top, states_.Image());
    }
    CRect overlap;
    // Only the part of the update that falls on the box is redrawn.
    if (host_ != nullptr && overlap.IntersectRect(&update, &rect_)) {
        // The text services lay the text out in the host's client rectangle (which a requested
        // resize may make differ from the text rectangle): they draw it there too.
        const RECT& client = host_->GetClientRect();
        RECTL bounds = {client.left, client.top, client.right, client.bottom};
        host_->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc.GetSafeHdc(),
                                         nullptr, &bounds, nullptr, &overlap, nullptr, 0,
                                         TXTVIEW_ACTIVE);
    }
}

CRect CDuiRichEdit::GetSmallImageRect() const {
    // Right-aligned 2 pixels inside the box and centred vertically, so the hit test in
    // OnSmallImage matches where it is drawn.
    int top = rect_.top + (rect_.Height() - smallImage_.FrameHeight()) / 2;
    return CRect(rect_.right - smallImage_.FrameWidth() - 2, top, rect_.right - 2,
                 top + smallImage_.FrameHeight());
}

void CDuiRichEdit::SetControlRect(CRect rect) {
    CDuiPanel::SetControlRect(rect);
    // The text sits 6 pixels past the left image, 3 pixels short of the small image and 4 pixels
    // inside the top and bottom. For a box of (0,0,200,30) with a 16-wide left image and a 20-wide
    // small image this gives (22,4,177,26).
    textRect_ = CRect(rect.left + leftImage_.FrameWidth() + 6, rect.top + 4,
                      rect.right - smallImage_.FrameWidth() - 3, rect.bottom - 4);
    if (host_ != nullptr) {
        host_->SetClientRect(textRect_);
    }
}

// ---- text ----

void CDuiRichEdit::SetTitle(const CString& title) {
    SetText(title);
}

// The file is UTF-16 text of the length it has: an odd last byte is left out, a leading
// byte-order mark skipped.
BOOL CDuiRichEdit::LoadFile(const CString& path) {
    // file_ takes the path even when the read fails.
    file_ = path;
    DuiSystem* system = DuiSystem::Instance();
    BYTE* buffer = nullptr;
    DWORD size = 0;
    if (host_ == nullptr || system == nullptr || !system->LoadFileData(path, buffer, size)) {
        return FALSE;
    }
    // Whole characters only: a 7-byte file gives 3 characters.
    int count = int(size / sizeof(WCHAR));
    CString text;
    if (count > 0) {
        memcpy(text.GetBuffer(count), buffer, size_t(count) * sizeof(WCHAR));
        text.ReleaseBuffer(count);
    }
    delete[] buffer;
    if (!text.IsEmpty() && text[0] == 0xFEFF) {
        text = text.Mid(1);
    }
    // title_ is put back to its value from before SetText, whatever SetText did to it.
    CString title = title_;
    SetText(text);
    title_ = title;
    return TRUE;
}

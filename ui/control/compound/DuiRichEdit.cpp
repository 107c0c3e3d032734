// The rich edit's attributes, its text host's creation, drawing and text operations.
#include "compound/DuiRichEdit.h"

#include "compound/TxtWinHost.h"

#include "core/DuiDraw.h"
#include "core/DuiSystem.h"
#include "core/SkinImage.h"

#include <cstring>

namespace {

// The corner size passed to DrawNinePatch for the edit frame.
const int kFrameCorner = 4;

COLORREF ToColorRef(DuiArgb colour) {
    // The alpha is dropped and the channels are reordered. ARGB 0xFF102030 becomes RGB(0x10, 0x20,
    // 0x30).
    return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

}  // namespace

CDuiRichEdit::CDuiRichEdit(HWND owner, CDuiObject* parent) : CDuiPanel(owner, parent) {
    tabStop_ = 1;
    SetImageCount(4);
    // The text host takes its starting text from title_, so it starts empty until an attribute or
    // SetText fills it.
    title_.Empty();
}

CDuiRichEdit::~CDuiRichEdit() {
    // Detach comes before Release, the same order CreateHost uses when Init fails.
    if (host_ != nullptr) {
        host_->DetachControl();
        host_->Release();
        host_ = nullptr;
    }
    FreeSideImage(leftImage_);
    FreeSideImage(smallImage_);
}

BOOL CDuiRichEdit::IsClass(LPCWSTR tag) {
    return lstrcmpW(tag, L"richedit") == 0 || lstrcmpW(tag, L"div") == 0;
}

// ---- attributes ----

const AttributeTable& CDuiRichEdit::Attributes() {
    using namespace Attr;
    typedef CDuiRichEdit C;
    // Static and shared by every rich edit. A maxchar below 1 becomes 0x7FFF. The image entries
    // return 1 while loading and 0 otherwise, or E_FAIL when the value is empty or the image fails
    // to load.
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
        {L"maxchar",        Number,         [](C& c, int n) { c.maxLength_ = n < 1 ? 0x7FFF : n; }},
        {L"startchar",      Number,         [](C& c, int n) { c.startChar_ = n; }},
        {L"endchar",        Number,         [](C& c, int n) { c.endChar_ = n; }},
        {L"crtext",         Color,          [](C& c, DuiArgb v) { c.textColour_ = v; }},
        {L"left-image",     Raw, [](C& c, const CString& v, BOOL l) { return c.SetSideImage(c.leftImage_, v, FALSE) == S_OK ? (l ? 1 : 0) : E_FAIL; }},
        {L"small-image",    Raw, [](C& c, const CString& v, BOOL l) { return c.SetSideImage(c.smallImage_, v, TRUE) == S_OK ? (l ? 1 : 0) : E_FAIL; }},
    });
    return table;
}

HRESULT CDuiRichEdit::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// A strip narrower than three times its height has square frames; a wider one has four frames,
// and as a small image it is a button.
HRESULT CDuiRichEdit::SetSideImage(SideImage& side, const CString& value, BOOL isSmall) {
    // The old image is freed only after the new one has loaded, so a failure keeps the old one. A
    // 32×16 strip gives 2 frames of 16×16. A 64×16 strip (ratio 4) gives 4 frames of 16×16 and is
    // a button when small. A 40×16 strip gives 2 frames, and its last 8 pixels go unused.
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    Gdiplus::Image* image = LoadSkinImage(value, useColourManagement_);
    if (image == nullptr) {
        return E_FAIL;
    }
    FreeSideImage(side);
    side.image = image;
    int width = int(image->GetWidth());
    int height = int(image->GetHeight());
    BOOL squares = height > 0 && width / height < 3;
    side.count = squares ? width / height : 4;
    side.frame = squares ? CSize(height, height) : CSize(width / 4, height);
    side.button = isSmall && !squares;
    return S_OK;
}

void CDuiRichEdit::FreeSideImage(SideImage& side) {
    // The image is owned here. Resetting the frame size to zero makes SetControlRect leave no room
    // for a side image.
    delete side.image;
    side.image = nullptr;
    side.frame = CSize();
    side.count = 0;
    side.button = FALSE;
}

// ---- the text host ----

BOOL CDuiRichEdit::OnLoaded() {
    BOOL loaded = CDuiPanel::OnLoaded();
    // The host is created only once. Its client rectangle is set afterwards, because
    // SetControlRect may have run before the host existed.
    if (!created_) {
        CreateHost();
    }
    if (host_ != nullptr) {
        host_->SetClientRect(textRect_);
    }
    return loaded;
}

DWORD CDuiRichEdit::StyleFromAttributes() const {
    // The style starts from style_. Scroll bars add disable-no-scroll so the bar stays visible.
    // Multi-line is only ever removed here, never added. The alignment bits are cleared and then
    // set from hAlign_, so a left alignment gets neither bit.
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
    // Every creation setting comes from the control's current state, so attributes must be applied
    // before this. If Init fails, the host is released and the error logged, and created_ stays 0,
    // so a later OnLoaded tries again.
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
    if (!host->Init(this, &creation)) {
        host->DetachControl();
        host->Release();
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Rich edit %s has no text services",
                            GetName().GetString());
        return;
    }
    host_ = host;
    ApplyHostSettings();
    // The file path is taken relative to the root path. After loading, the selection is set from
    // startchar and endchar.
    if (!file_.IsEmpty()) {
        LoadFile(DuiSystem::GetRootPath() + file_);
    }
    SetSel(startChar_, endChar_);
    created_ = 1;
}

void CDuiRichEdit::ApplyHostSettings() {
    host_->SetTransparent(TRUE);
    LRESULT options = 0;
    SendToTextServices(EM_GETLANGOPTIONS, 0, 0, &options);
    // Automatic font switching is turned off, while automatic keyboard and dual font are turned
    // on; the other options keep the host's values.
    options = (options & ~LRESULT(IMF_AUTOFONT)) | IMF_AUTOKEYBOARD | IMF_DUALFONT;
    SendToTextServices(EM_SETLANGOPTIONS, 0, options, nullptr);
    // If in-place activation fails, the host is marked inactive instead of the creation being
    // abandoned.
    if (FAILED(host_->GetTextServices()->OnTxInPlaceActivate(nullptr))) {
        host_->SetInPlaceActive(FALSE);
    }
    host_->SetRichText(rich_);
    host_->SetWordWrap(wordWrap_);
    host_->SetColor(ToColorRef(textColour_));
    host_->SetMaxLength(maxLength_);
    // Style bit 1 is bold, 4 is underline and 2 is italic. SetTextFont rebuilds the same bits from
    // them.
    SetTextFont(fontFace_, fontSize_, fontStyle_ & 1, fontStyle_ & 4, fontStyle_ & 2);
    // Text changes are reported, so that the dialog learns of them.
    SendToTextServices(EM_SETEVENTMASK, 0, ENM_CHANGE, nullptr);
}

// ---- drawing ----

void CDuiRichEdit::DrawControl(CDC& dc, const CRect& update) {
    {
        // The block ends the GDI+ graphics before the text services draw on the same DC, so the
        // frame and images lie under the text. editState_ picks the frame's column in the strip.
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        if (image_ != nullptr && frameWidth_ > 0) {
            DrawNinePatch(graphics, image_, rect_, editState_ * frameWidth_, 0, frameWidth_,
                          frameHeight_, kFrameCorner);
        }
        DrawSideImage(graphics, leftImage_,
                      CPoint(rect_.left + 2, rect_.top + (rect_.Height() - leftImage_.frame.cy) / 2));
        DrawSideImage(graphics, smallImage_, SmallImageRect().TopLeft());
    }
    CRect overlap;
    // Text is drawn only when the update area meets the control. It is clipped to that overlap and
    // laid out in textRect_.
    if (host_ != nullptr && overlap.IntersectRect(&update, &rect_)) {
        RECTL bounds = {textRect_.left, textRect_.top, textRect_.right, textRect_.bottom};
        host_->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc.GetSafeHdc(),
                                         nullptr, &bounds, nullptr, &overlap, nullptr, 0,
                                         TXTVIEW_ACTIVE);
    }
}

void CDuiRichEdit::DrawSideImage(Gdiplus::Graphics& graphics, const SideImage& side, CPoint at) {
    if (side.image == nullptr) {
        return;
    }
    // A state past the strip's frames falls back to frame 0. With 2 frames and state 3, frame 0 is
    // drawn.
    int frame = imageState_ < side.count ? imageState_ : 0;
    graphics.DrawImage(side.image, Gdiplus::Rect(at.x, at.y, side.frame.cx, side.frame.cy),
                       frame * side.frame.cx, 0, side.frame.cx, side.frame.cy, Gdiplus::UnitPixel);
}

CRect CDuiRichEdit::SmallImageRect() const {
    // The small image sits vertically centred, 2 pixels inside the right edge. With no small image
    // the rectangle has zero size.
    int top = rect_.top + (rect_.Height() - smallImage_.frame.cy) / 2;
    return CRect(rect_.right - smallImage_.frame.cx - 2, top, rect_.right - 2,
                 top + smallImage_.frame.cy);
}

void CDuiRichEdit::SetControlRect(CRect rect) {
    CDuiPanel::SetControlRect(rect);
    // With rect (0,0,200,30), a left image 16 wide and a small image 20 wide, the text goes in
    // (22,4,177,26).
    textRect_ = CRect(rect.left + leftImage_.frame.cx + 6, rect.top + 4,
                      rect.right - smallImage_.frame.cx - 3, rect.bottom - 4);
    if (host_ != nullptr) {
        host_->SetClientRect(textRect_);
    }
}

// ---- text ----

void CDuiRichEdit::SetTitle(const CString& title) {
    SetText(title);
}

void CDuiRichEdit::SetText(const CString& text) {
    title_ = text;
    if (host_ != nullptr) {
        // Selecting from 0 to -1 covers all text, and the replacement passes FALSE for undo.
        // Before a host exists, only title_ changes.
        SetSel(0, -1);
        SendToTextServices(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.GetString()), nullptr);
    }
}

int CDuiRichEdit::GetTextLength() {
    // 1200 asks for the exact count in UTF-16 code units.
    GETTEXTLENGTHEX ask = {GTL_NUMCHARS | GTL_PRECISE, 1200};
    LRESULT length = 0;
    SendToTextServices(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&ask), 0, &length);
    return int(length);
}

CString CDuiRichEdit::GetText() {
    CString text;
    int length = GetTextLength();
    if (length <= 0) {
        return text;
    }
    GETTEXTEX ask = {};
    // One extra unit leaves room for the terminator. A copied count outside 1 to length leaves the
    // string empty.
    ask.cb = DWORD(length + 1) * sizeof(WCHAR);
    ask.flags = GT_DEFAULT;
    ask.codepage = 1200;
    LRESULT copied = 0;
    SendToTextServices(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&ask),
                       reinterpret_cast<LPARAM>(text.GetBuffer(length + 1)), &copied);
    text.ReleaseBuffer(copied > 0 && copied <= length ? int(copied) : 0);
    return text;
}

BOOL CDuiRichEdit::SetSel(LONG start, LONG end) {
    CHARRANGE range = {start, end};
    LRESULT result = 0;
    // Returns TRUE only when the text services return S_OK. A range of 0 to -1 selects everything.
    return SendToTextServices(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range), &result) == S_OK;
}

int CDuiRichEdit::GetLineCount() {
    LRESULT count = 0;
    SendToTextServices(EM_GETLINECOUNT, 0, 0, &count);
    return int(count);
}

void CDuiRichEdit::SetTextFont(const CString& face, int size, BOOL bold, BOOL underline,
                               BOOL italic) {
    if (host_ != nullptr) {
        // Without a host this does nothing, and the font is not remembered for later.
        int style = (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0);
        host_->SetFont(TextServicesFont(face, size, style));
    }
}

// The file is UTF-16 text of the length it has: an odd last byte is left out, a leading
// byte-order mark skipped.
BOOL CDuiRichEdit::LoadFile(const CString& path) {
    // The path is stored even when the load then fails. The buffer from LoadFileData is freed with
    // delete[] once copied.
    file_ = path;
    DuiSystem* system = DuiSystem::Instance();
    BYTE* buffer = nullptr;
    DWORD size = 0;
    if (host_ == nullptr || system == nullptr || !system->LoadFileData(path, buffer, size)) {
        return FALSE;
    }
    // An odd byte count is truncated; 7 bytes give 3 characters.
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
    // title_ is restored after SetText, so the file's text does not become the title.
    CString title = title_;
    SetText(text);
    title_ = title;
    return TRUE;
}

// The edit box: attributes, geometry, the native edit window's life, drawing, mouse, focus and keys.
#include "compound/DuiEdit.h"

#include "compound/BkColorEdit.h"
#include "control/ColorEntry.h"
#include "control/TextDrawing.h"
#include "core/DuiDraw.h"
#include "core/DuiSystem.h"

using namespace ControlLooks;

namespace {

// Corner size passed to DrawNinePatch for the frame image.
const int kFrameCorner = 4;
const int kNativeLineHeight = 24;   // the edit window's height a single-line box is centred for
const int kLargeFont = 12;          // sizes above this sit one pixel higher and get a smaller window font
const BYTE kGb2312Charset = 134;

// Alpha is dropped. For example, 0xE10093D1 becomes RGB(0x00, 0x93, 0xD1).
COLORREF ToColorRef(DuiArgb colour) {
    return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

}  // namespace

CDuiEdit::CDuiEdit(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {
    Init();
}

CDuiEdit::CDuiEdit(HWND owner, CDuiObject* parent, UINT id, CRect rect, const CString& text, BOOL password,
                   BOOL visible, BOOL disable)
    : CControlBaseFont(owner, parent, id, rect, text, visible, disable) {
    password_ = password;
    Init();
    // The rectangle is known here, so the text area is computed at once; the other constructor
    // waits for SetControlRect.
    ComputeTextRect();
}

void CDuiEdit::Init() {
    tabStop_ = 1;
    // The frame image is split into four frames, and DrawControl picks one of them by
    // states_.Edit().
    SetImageCount(4);
}

CDuiEdit::~CDuiEdit() {
    // Reads the typed text back into title_ and deletes the window, if one exists.
    DestroyNativeEdit();
}

BOOL CDuiEdit::IsClass(LPCWSTR tag) {
    return SameTagName(tag, L"edit");
}

// ---- attributes ----

const AttributeTable& CDuiEdit::Attributes() {
    using namespace Attr;
    typedef CDuiEdit C;
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"password",    PositiveOrTrue, [](C& c, bool on) { c.password_ = on; }},
        {L"multiline",   PositiveOrTrue, [](C& c, bool on) { c.multiLine_ = on; }},
        {L"wantreturn",  PositiveOrTrue, [](C& c, bool on) { c.wantReturn_ = on; }},
        {L"autohscroll", PositiveOrTrue, [](C& c, bool on) { c.autoHScroll_ = on; }},
        {L"autovscroll", PositiveOrTrue, [](C& c, bool on) { c.autoVScroll_ = on; }},
        {L"hscroll",     PositiveOrTrue, [](C& c, bool on) { c.hScroll_ = on; }},
        {L"vscroll",     PositiveOrTrue, [](C& c, bool on) { c.vScroll_ = on; }},
        {L"number",      PositiveOrTrue, [](C& c, bool on) { c.number_ = on; }},
        {L"readonly",    PositiveOrTrue, [](C& c, bool on) { c.readOnly_ = on; }},
        {L"maxchar",     Number,         [](C& c, int n) { c.maxChars_ = n; }},
        {L"left-image",  Text, [](C& c, const CString& v) {
             // The image load reports failure as FALSE, so the attribute is refused; empty values
             // are refused before the load.
             return c.leftImage_.Load(v, c.useColourManagement_) != FALSE; }, RefuseEmpty},
        {L"small-image", Text, [](C& c, const CString& v) {
             return c.smallImage_.Load(v, c.useColourManagement_) != FALSE; }, RefuseEmpty},
        ColorEntry(L"crtext", &C::textColour_),
        ColorEntry(L"crtip", &C::tipColour_),
        // Only taken: the edit window being typed in stays; SetBackColor also colours or renews it.
        {L"crback",      Color, [](C& c, DuiArgb v) { c.backColour_ = v; c.backSet_ = 1; }, RefuseEmpty},
    });
    return table;
}

HRESULT CDuiEdit::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// ---- geometry ----

void CDuiEdit::ComputeTextRect() {
    // The text area sits 6 pixels past the left image, 3 pixels before the small image, and 4
    // pixels inside the top and bottom. For example, a box spanning x 0..200 with a 16-wide left
    // image and a 20-wide small image gets text from x 22 to 177.
    textRect_ = CRect(rect_.left + leftImage_.FrameWidth() + 6, rect_.top + 4,
                      rect_.right - smallImage_.FrameWidth() - 3, rect_.bottom - 4);
}

CRect CDuiEdit::GetSmallImageRect() const {
    // The small image is centred vertically and sits 2 pixels from the right edge. For example, a
    // box 30 high with a frame 16 high puts its top 7 pixels down.
    int top = rect_.top + (rect_.Height() - smallImage_.FrameHeight()) / 2;
    return CRect(rect_.right - smallImage_.FrameWidth() - 2, top, rect_.right - 2,
                 top + smallImage_.FrameHeight());
}

BOOL CDuiEdit::OnSmallImage(CPoint point) const {
    return GetSmallImageRect().PtInRect(point);
}

// The place moves with a new rectangle: the edit window is made again there at the next show.
void CDuiEdit::SetControlRect(CRect rect) {
    rect_ = rect;
    ComputeTextRect();
    // Destroying the window reads its text back first, so nothing typed is lost when the box
    // moves.
    DestroyNativeEdit();
}

// ---- text and colour ----

void CDuiEdit::SetTitle(const CString& title) {
    title_ = title;
    if (nativeEdit_ != nullptr) {
        nativeEdit_->SetWindowText(title_);
        // The caret goes to the end of the new text, and the view scrolls to it.
        nativeEdit_->SetSel(title_.GetLength(), -1);
        nativeEdit_->ScrollCaret();
    }
}

void CDuiEdit::ReadBackText() {
    // Without a live window, title_ keeps its last value.
    if (nativeEdit_ != nullptr && nativeEdit_->IsWindow()) {
        nativeEdit_->GetWindowText(title_);
    }
}

CString CDuiEdit::GetText() {
    // Reads the window's text back first, so text still being typed is included.
    ReadBackText();
    return title_;
}

void CDuiEdit::SetBackColor(DuiArgb colour) {
    backColour_ = colour;
    // An edit window that can be recoloured is kept. A plain CEdit is destroyed, and because
    // backSet_ is now on, the next show makes a CBkColorEdit with this colour.
    if (CBkColorEdit* coloured = dynamic_cast<CBkColorEdit*>(nativeEdit_)) {
        coloured->SetBkColor(ToColorRef(colour));
    } else {
        DestroyNativeEdit();
    }
    backSet_ = 1;
}

HWND CDuiEdit::GetNativeEditHwnd() const {
    return nativeEdit_ != nullptr ? nativeEdit_->GetSafeHwnd() : nullptr;
}

// ---- the edit window ----

CRect CDuiEdit::NativeEditRect() {
    int top = textRect_.top + 2;
    if (!multiLine_) {
        // A single-line box centres a 24-pixel window in the box's height, moved up one pixel for
        // large fonts. For example, a box 32 high with font size 14 gives textRect_.top + 4 - 1. A
        // multi-line box starts 2 pixels below the text area's top.
        top = textRect_.top + (rect_.Height() - kNativeLineHeight) / 2 - (fontSize_ > kLargeFont ? 1 : 0);
    }
    CRect rect(textRect_.left, top, textRect_.right, textRect_.bottom);
    // In a scrolled panel the box lives in content coordinates; the window lives in the view.
    if (CControlBase* parent = dynamic_cast<CControlBase*>(GetParent())) {
        CPoint corner = rect.TopLeft();
        if (parent->AdjustPoint(corner) && corner != rect.TopLeft()) {
            rect.OffsetRect(rect.left - corner.x, rect.top - corner.y);
        }
    }
    return rect;
}

DWORD CDuiEdit::NativeEditStyle() const {
    // Every window is a visible tab-stop child. The table adds one style for each flag that is
    // set; scroll bars are not styles here, and ShowNativeEdit sets them on each show.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    static const struct { int CDuiEdit::*flag; DWORD style; } kStyles[] = {
        {&CDuiEdit::multiLine_, ES_MULTILINE},     {&CDuiEdit::wantReturn_, ES_WANTRETURN},
        {&CDuiEdit::autoHScroll_, ES_AUTOHSCROLL}, {&CDuiEdit::autoVScroll_, ES_AUTOVSCROLL},
        {&CDuiEdit::number_, ES_NUMBER},
    };
    for (const auto& entry : kStyles) {
        if (this->*entry.flag) {
            style |= entry.style;
        }
    }
    return style;
}

BOOL CDuiEdit::CreateNativeEdit() {
    // The edit window is a child of the owner window; without one nothing is created.
    CWnd* ownerWnd = CWnd::FromHandle(owner_);
    if (ownerWnd == nullptr) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create edit window of %s failed, no owner window",
                            (LPCWSTR)GetName());
        return FALSE;
    }
    // A colourable edit is made only once a back colour has been set.
    CEdit* edit = backSet_ ? new CBkColorEdit(ToColorRef(backColour_)) : new CEdit;
    if (!edit->Create(NativeEditStyle(), NativeEditRect(), ownerWnd, GetID())) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create edit window of %s failed, error %u",
                            (LPCWSTR)GetName(), unsigned(GetLastError()));
        // On failure the object is deleted and nativeEdit_ stays null, so the next show tries
        // again.
        delete edit;
        return FALSE;
    }
    nativeEdit_ = edit;
    // The font is made once and reused by every later window, since CreateNativeFont returns at
    // once when it already exists.
    CreateNativeFont();
    nativeEdit_->SetFont(HFONT(nativeFont_), TRUE);
    nativeEdit_->SetWindowText(title_);
    if (password_) {
        nativeEdit_->SetPasswordChar(L'*');
    }
    // A limit of zero or less leaves the window's default length.
    if (maxChars_ > 0) {
        nativeEdit_->SetLimitText(UINT(maxChars_));
    }
    nativeEdit_->SetSel(title_.GetLength(), -1);
    nativeEdit_->ScrollCaret();
    return TRUE;
}

void CDuiEdit::CreateNativeFont() {
    if (nativeFont_.GetSafeHandle() != nullptr) {
        return;
    }
    LOGFONTW font = {};
    // The height scales the size by 18/12 in integers, less 2 above size 12. For example, size 12
    // gives 18, and size 14 gives 252/12 - 2 = 19. The style bits are 1 bold, 2 italic, 4
    // underline and 8 strike-out.
    font.lfHeight = fontSize_ * 18 / 12 - (fontSize_ > kLargeFont ? 2 : 0);
    font.lfWeight = (fontStyle_ & 1) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (fontStyle_ & 2) ? TRUE : FALSE;
    font.lfUnderline = (fontStyle_ & 4) ? TRUE : FALSE;
    font.lfStrikeOut = (fontStyle_ & 8) ? TRUE : FALSE;
    font.lfCharSet = kGb2312Charset;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = FF_SWISS;
    // The face name is cut to fit LF_FACESIZE, terminator included.
    lstrcpynW(font.lfFaceName, fontFace_, LF_FACESIZE);
    nativeFont_.CreateFontIndirect(&font);
}

void CDuiEdit::ShowNativeEdit() {
    // A read-only or disabled box never gets an edit window. Otherwise the window is made on the
    // first show and only shown afterwards; each show then resets scroll bars, enables the window,
    // makes it editable and gives it the focus.
    if (readOnly_ || disabled_) {
        return;
    }
    if (nativeEdit_ != nullptr) {
        nativeEdit_->ShowWindow(SW_SHOW);
    } else {
        TestMainThread();
        if (!CreateNativeEdit()) {
            return;
        }
    }
    nativeEdit_->ShowScrollBar(SB_VERT, vScroll_);
    nativeEdit_->ShowScrollBar(SB_HORZ, hScroll_);
    nativeEdit_->EnableWindow(TRUE);
    nativeEdit_->SetReadOnly(FALSE);
    nativeEdit_->SetFocus();
}

void CDuiEdit::HideNativeEdit() {
    if (nativeEdit_ == nullptr) {
        return;
    }
    TestMainThread();
    // The text is read back before hiding, so the drawn title matches what was typed.
    ReadBackText();
    nativeEdit_->ShowWindow(SW_HIDE);
}

void CDuiEdit::DestroyNativeEdit() {
    if (nativeEdit_ == nullptr) {
        return;
    }
    TestMainThread();
    ReadBackText();
    CEdit* edit = nativeEdit_;
    // The member is cleared before the delete, so it never points at a deleted window.
    nativeEdit_ = nullptr;
    delete edit;
}

void CDuiEdit::SetControlWndVisible(BOOL show) {
    if (show) {
        ShowNativeEdit();
    } else {
        HideNativeEdit();
    }
}

// ---- drawing ----

void CDuiEdit::DrawControl(CDC& dc, const CRect&) {
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    PrepareGraphics(graphics);
    // The frame is drawn only with an image and non-zero frame sizes; its source x is the look
    // index times the frame width.
    if (image_ != nullptr && frameWidth_ > 0 && frameHeight_ > 0) {
        DrawNinePatch(graphics, image_, rect_, states_.Edit() * frameWidth_, 0, frameWidth_, frameHeight_,
                      kFrameCorner);
    }
    if (backSet_) {
        Gdiplus::SolidBrush back{Gdiplus::Color(backColour_)};
        // The back colour fills the box 2 pixels inside its edges, over the frame.
        graphics.FillRectangle(&back, rect_.left + 2, rect_.top + 2, rect_.Width() - 4, rect_.Height() - 4);
    }
    int height = rect_.Height();
    // The left image is centred vertically, 2 pixels from the left edge.
    int leftTop = rect_.top + (height - leftImage_.FrameHeight()) / 2;
    leftImage_.Draw(graphics, rect_.left + 2, leftTop, states_.Image());
    CRect small = GetSmallImageRect();
    smallImage_.Draw(graphics, small.left, small.top, states_.Image());
    DrawText(graphics);
}

void CDuiEdit::DrawText(Gdiplus::Graphics& graphics) {
    CString text = title_;
    DuiArgb colour = textColour_;
    // An empty title shows the tip in the tip colour, never starred. A password shows one "*" for
    // each character, and nothing is drawn when both are empty.
    if (title_.IsEmpty()) {
        text = GetTip();
        colour = tipColour_;
    } else if (password_) {
        text = CString(L'*', title_.GetLength());
    }
    if (text.IsEmpty()) {
        return;
    }
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    if (multiLine_) {
        format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    } else {
        // A single line is centred vertically without wrapping, with trailing spaces measured.
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                              Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }
    std::shared_ptr<Gdiplus::Font> font = MakeFont(*this);
    DrawString(graphics, text, *font,
               ToRectF(textRect_.left, textRect_.top + 2, textRect_.Width(), textRect_.Height() - 2), colour,
               &format);
}

// ---- states ----

BOOL CDuiEdit::RepaintIfChanged(const EditStates& before) {
    if (!states_.LooksDiffer(before)) {
        return FALSE;
    }
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL CDuiEdit::ReportPart(int part, int phase) {
    SendMessageToParent(MSG_SUBPART_CLICK, WPARAM(part), LPARAM(phase));
    // FALSE when the parent's handling removed this box; callers then return at once without
    // touching it.
    return !IsRemoved();
}

EditStates::Spot CDuiEdit::SpotOf(CPoint point) const {
    return EditStates::Spot{rect_.PtInRect(point), OnSmallImage(point), smallImage_.HasStateFrames()};
}

BOOL CDuiEdit::HoverStateChanged(CPoint point) {
    return states_.HoverChanged(OnSmallImage(point));
}

BOOL CDuiEdit::SetControlFocus(BOOL focus) {
    // The base focus runs first. The window is shown or hidden whatever the looks do, but the box
    // repaints only when they change.
    CControlBaseFont::SetControlFocus(focus);
    EditStates before = states_;
    states_.Focus(focus);
    if (focus) {
        ShowNativeEdit();
    } else {
        HideNativeEdit();
    }
    if (!states_.LooksDiffer(before)) {
        return FALSE;
    }
    InvalidateRect(&rect_, TRUE);
    return TRUE;
}

void CDuiEdit::SetControlDisable(BOOL disable) {
    // Setting the same state again does nothing. Disabling destroys the window, with the text read
    // back, so it is rebuilt on the next show.
    if (BOOL(disabled_) == disable) {
        return;
    }
    disabled_ = disable;
    states_.Disable(disable);
    if (disable) {
        DestroyNativeEdit();
    }
    InvalidateRect(&rect_, TRUE);
}

// ---- mouse and keys ----

BOOL CDuiEdit::OnControlMouseMove(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    EditStates before = states_;
    states_.Move(SpotOf(point));
    return RepaintIfChanged(before);
}

// A press on the button image hides the edit window; one on the text area shows it.
BOOL CDuiEdit::OnControlLButtonDown(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    EditStates before = states_;
    // The text part shows the window before the report. If the report removed the box, it stops
    // there; otherwise a press on the small image hides the window afterwards.
    EditStates::Part part = states_.Press(SpotOf(point));
    if (part == EditStates::PART_TEXT) {
        ShowNativeEdit();
    }
    if (part != EditStates::PART_NONE && !ReportPart(part, EditStates::PHASE_PRESSED)) {
        return TRUE;
    }
    if (part == EditStates::PART_SMALL_IMAGE) {
        HideNativeEdit();
    }
    return RepaintIfChanged(before);
}

BOOL CDuiEdit::OnControlLButtonUp(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    EditStates before = states_;
    EditStates::Part part = states_.Release(SpotOf(point));
    if (part != EditStates::PART_NONE && !ReportPart(part, EditStates::PHASE_RELEASED)) {
        return TRUE;
    }
    return RepaintIfChanged(before);
}

// Enter goes to the edit window as a character; the box answers whether it keeps Enter.
BOOL CDuiEdit::OnControlKeyDown(UINT key, UINT, UINT modifier) {
    // Only Enter with a live window is passed on. The return tells the caller whether the box
    // keeps the key.
    if (key != VK_RETURN || nativeEdit_ == nullptr || !nativeEdit_->IsWindow()) {
        return FALSE;
    }
    nativeEdit_->SendMessage(WM_CHAR, VK_RETURN, LPARAM(modifier));
    return wantReturn_;
}

LRESULT CDuiEdit::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CControlBaseFont::OnControlMessage(id, msg, wParam, lParam);
}

// The toolkit dialog: its "dlg" attributes, building the window from the skin at creation, the
// window styles, pending control values, and the window and toolkit messages it answers itself
// (tasks from the worker, tray clicks, a new taskbar, the skin chooser, the hand-over, the end).
#include "window/DlgBase.h"

#include "window/DlgPopup.h"
#include "window/DlgSkin.h"
#include "window/WindowLayer.h"

#include "core/AttributeTable.h"
#include "core/DispatchScope.h"
#include "control/ControlBase.h"
#include "control/ControlBaseFont.h"
#include "core/DuiHandler.h"
#include "core/DuiSystem.h"
#include "core/HandOverMapping.h"
#include "core/HandOverRecord.h"
#include "core/ImageLoader.h"
#include "core/SkinImage.h"

#include <shlwapi.h>

#include <memory>

namespace {

const UINT kTrayIconId = 800;
const WPARAM kSkinRecord = 1001;
const WPARAM kSkinFileDialog = 1002;
const WPARAM kSkinBackgroundChanged = 1003;
const wchar_t kTrayIconName[] = L"tray.icon";
const DWORD kDialogStyleAdded = 0x060F0008;   // clip siblings/children, system menu, frame, boxes

}  // namespace

CDlgBase::CDlgBase(UINT templateId, CDlgBase* parentDialog)
    : CDialog(templateId, parentDialog),
      CControlHostWindow(MouseRules{/*dropsHiddenHotControl*/ FALSE, /*releaseNeedsResponse*/ TRUE,
                                    /*refreshesOutside*/ FALSE}),
      parentDialog_(parentDialog), creatingThread_(GetCurrentThreadId()) {
    AttachWindowLayer();   // links the window layer's start into every program that has dialogs
    SetIconFromSkin();
}

CDlgBase::~CDlgBase() {
    MarkGoing();
    KillAllTimers();
    DuiSystem::ForgetTaskObject(this);
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
    SetTickWindow(nullptr);
    DeleteControls();
    if (bkDC_.GetSafeHdc() != nullptr) {
        bkDC_.SelectObject(bkReplaced_);
    }
    if (icon_ != nullptr) {
        DestroyIcon(icon_);
    }
    delete shadowImage_;
}

BOOL CDlgBase::IsClass(LPCWSTR classTag) {
    return SameTagName(classTag, L"dlg");
}

BOOL CDlgBase::IsFirstDialog() const {
    DuiSystem* system = DuiSystem::Instance();
    return system != nullptr && system->GetDuiDialogAt(0) == this;
}

void CDlgBase::TestMainThread() {
    if (GetCurrentThreadId() != creatingThread_) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"TestMainThread failed");
    }
}

// The window icon: the skin's "IDB_TRAY_ICON", an icon file (a name with ".") or a resource id.
void CDlgBase::SetIconFromSkin() {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr) {
        return;
    }
    CString name = system->GetImageFile(L"IDB_TRAY_ICON");
    if (name.IsEmpty()) {
        return;
    }
    if (name.Find(L'.') < 0) {
        LoadIconFromResource(UINT(_wtoi(name)), icon_);
        return;
    }
    system->LoadIconFile(name, icon_);
}

// ---- "dlg" attributes ----

const AttributeTable& CDlgBase::Attributes() {
    using namespace Attr;
    typedef CDlgBase D;
    static const AttributeTable table(CDuiObject::Attributes(), {
        {L"appwin",        Number,      [](D& d, int n) { d.appWindow_ = n; }},
        {L"title",         StringRef,   [](D& d, const CString& v) { d.title_ = v; }},
        {L"width",         Number,      [](D& d, int n) { d.minWidth_ = n; }},
        {L"height",        Number,      [](D& d, int n) { d.minHeight_ = n; }},
        {L"resize",        Number,      [](D& d, int n) { d.resize_ = n; d.ApplyWindowStyle(); },
         AnswerOne | RefuseEmpty},
        {L"frame",         StringRef,   [](D& d, const CString& v) { d.frame_ = v; }},
        {L"framesize",     Number,      [](D& d, int n) { d.frameSize_ = n; }},
        {L"width-lt",      Number,      [](D& d, int n) { d.frameCorners_[0] = n; }},
        {L"height-lt",     Number,      [](D& d, int n) { d.frameCorners_[1] = n; }},
        {L"width-rb",      Number,      [](D& d, int n) { d.frameCorners_[2] = n; }},
        {L"height-rb",     Number,      [](D& d, int n) { d.frameCorners_[3] = n; }},
        {L"bkimg",         StringRef,   [](D& d, const CString& v) { d.bkImage_ = v; }},
        {L"crbk",          HexColorRef, [](D& d, COLORREF c) { d.configuredColour_ = c; }},
        {L"crtransparent", HexColorRef, [](D& d, COLORREF c) { d.transparentColour_ = c; }},
        {L"img-ecm",       Number,      [](D& d, int n) { d.imageColourManagement_ = n; }, AnswerZero},
        {L"translucent",   Number,      [](D& d, int n) { d.alpha_ = n < 0 ? 0 : (n > 255 ? 255 : n); }},
        {L"img-shadow",    Raw,         [](D& d, const CString& v, BOOL) { return d.LoadShadowImage(v); }},
        {L"shadow-wlt",    Number,      [](D& d, int n) { d.shadowEdges_[0] = n; }},
        {L"shadow-hlt",    Number,      [](D& d, int n) { d.shadowEdges_[1] = n; }},
        {L"shadow-wrb",    Number,      [](D& d, int n) { d.shadowEdges_[2] = n; }},
        {L"shadow-hrb",    Number,      [](D& d, int n) { d.shadowEdges_[3] = n; }},
        {L"shadow-size",   Number,      [](D& d, int n) { d.shadowEdges_[4] = n; }},
        {L"topmost",       Number,      [](D& d, int n) { d.topmost_ = n; }},
    });
    return table;
}

HRESULT CDlgBase::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// "skin:" names from the image table, files through the skin, else a resource id ("PNG", "BMP").
HRESULT CDlgBase::LoadShadowImage(const CString& value) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    delete shadowImage_;
    shadowImage_ = nullptr;
    Gdiplus::Image* image = LoadSkinImage(value, imageColourManagement_);
    if (image == nullptr) {
        if (shadow_.GetShadowWindow() != nullptr) {
            shadow_.SetImageShadow(nullptr, 0, 0, 0, 0);   // the picture it drew is gone
        }
        return E_FAIL;
    }
    shadowImage_ = image;
    shadowImageSize_ = CSize(int(image->GetWidth()), int(image->GetHeight()));
    if (shadow_.GetShadowWindow() != nullptr) {
        shadow_.SetImageShadow(shadowImage_, shadowEdges_[0], shadowEdges_[1], shadowEdges_[2],
                               shadowEdges_[3]);
    }
    return 1;
}

void CDlgBase::SetControlValue(const CString& controlName, const CString& attribute,
                               const CString& value) {
    pending_.push_back(PendingValue{controlName, attribute, value});
}

void CDlgBase::SetMinSize(int width, int height) {
    minWidth_ = width;
    minHeight_ = height;
}

// ---- creation ----

BOOL CDlgBase::LoadSkinDocument(DuiXmlDocument& document) {
    DuiSystem* system = DuiSystem::Instance();
    if (system != nullptr && !xmlFile_.IsEmpty() && system->LoadXmlFile(document, xmlFile_)) {
        return TRUE;
    }
    return !xmlContent_.IsEmpty() && document.LoadFromString(xmlContent_);
}

BOOL CDlgBase::OnInitDialog() {
    SetTickWindow(m_hWnd);
    if (icon_ != nullptr) {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    }
    DuiXmlDocument document;
    DuiXmlNode root;
    if (LoadSkinDocument(document)) {
        root = document.Child(L"dlg");
        Load(root);
    }
    rect_ = CRect(0, 0, minWidth_, minHeight_);
    ApplyPendingSize();
    SetTitleText();
    CreateAppFont();
    PlaceAtSkinSize();
    CRect client;
    GetClientRect(&client);
    if (root.IsValid()) {
        BuildControls(root.Child(L"base"), frameControls_, backgroundControls_);
        InitUI(client, root.Child(L"body"));
        ApplyPendingValues();
    }
    if (!appWindow_) {
        ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    }
    InitWindowBackground();
    CenterOnOwner();
    if (!startHidden_) {
        ShowWindow(SW_SHOW);
    }
    AttachShadow();
    if (AnyControlAnimates()) {
        animationStep_.Start();
    }
    if (IsFirstDialog()) {
        AllowTaskbarCreated();
    }
    initialised_ = TRUE;
    if (handler_ != nullptr) {
        handler_->OnInit();
    }
    // The class library gives the focus (and with it the activation) only to a window shown at
    // once: a hidden one takes neither from the window the user works in while it is built.
    return !startHidden_;
}

// The template's text is the title already unless the skin gives one.
void CDlgBase::SetTitleText() {
    CString current;
    GetWindowText(current);
    if (current != title_) {
        SetWindowText(title_);
    }
}

// The skin's size at the place the window is centred at for it, in one move that does not
// activate the hidden window. The size step runs once for it, also when the template had made
// the window that size already (no WM_SIZE comes then).
void CDlgBase::PlaceAtSkinSize() {
    skinSized_ = TRUE;
    sizeApplied_ = FALSE;
    placed_ = CRect(CentredPlace(CSize(minWidth_, minHeight_)), CSize(minWidth_, minHeight_));
    SetWindowPos(topmost_ ? HWND_TOPMOST : nullptr, placed_.left, placed_.top, minWidth_, minHeight_,
                 SWP_NOACTIVATE | SWP_HIDEWINDOW | (topmost_ ? 0 : SWP_NOZORDER));
    if (!sizeApplied_) {
        ApplySize(SIZE_RESTORED);
    }
}

// Centred on the owner, or on the work area when there is no visible owner.
CPoint CDlgBase::CentredPlace(CSize size) const {
    CRect area;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (owner == nullptr || !::IsWindowVisible(owner)) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    } else {
        ::GetWindowRect(owner, &area);
    }
    return CPoint(area.left + (area.Width() - size.cx) / 2, area.top + (area.Height() - size.cy) / 2);
}

// The window stands centred since it took the skin's size, unless the system gave it another size
// or building the controls moved or sized it since.
void CDlgBase::CenterOnOwner() {
    CRect window;
    GetWindowRect(&window);
    if (window == placed_) {
        return;
    }
    CPoint place = CentredPlace(window.Size());
    SetWindowPos(nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgBase::ApplyPendingSize() {
    for (const PendingValue& pending : pending_) {
        if (!pending.control.IsEmpty()) {
            continue;
        }
        if (pending.attribute == L"width") {
            minWidth_ = _wtoi(pending.value);
        } else if (pending.attribute == L"height") {
            minHeight_ = _wtoi(pending.value);
        }
        rect_ = CRect(0, 0, minWidth_, minHeight_);
    }
}

void CDlgBase::ApplyPendingValues() {
    for (const PendingValue& pending : pending_) {
        if (!pending.control.IsEmpty()) {
            ApplyPendingValue(pending);
        }
    }
}

void CDlgBase::ApplyPendingValue(const PendingValue& pending) {
    CControlBase* control = FindControl(pending.control);
    if (control == nullptr) {
        control = FindFrameControl(pending.control);
    }
    if (control == nullptr) {
        return;
    }
    const CString& value = pending.value;
    CControlBaseFont* fontControl = dynamic_cast<CControlBaseFont*>(control);
    if (pending.attribute == L"visible") {
        control->SetVisible(_wtoi(value));
    } else if (pending.attribute == L"disable") {
        control->SetDisable(_wtoi(value));
    } else if (pending.attribute == L"title" && fontControl != nullptr) {
        fontControl->SetTitle(value);
    } else if (pending.attribute == L"image") {
        control->SetAttribute(L"image", value, FALSE);
    } else if (pending.attribute == L"check" &&
               (control->IsClass(L"chkbtn") || control->IsClass(L"radiobtn"))) {
        control->SetAttribute(L"check", value == L"true" ? L"true" : L"false", FALSE);
    } else if (pending.attribute == L"value" && control->IsClass(L"combobox")) {
        control->SetAttribute(L"value", value, FALSE);
    }
}

namespace {

// The screen's logical pixels per inch, asked once: a process's screen keeps them.
int ScreenPixelsPerInch() {
    static const int pixels = [] {
        HDC screen = ::GetDC(nullptr);
        int perInch = GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        return perInch;
    }();
    return pixels;
}

}  // namespace

// The default GUI font's family with the skin's face, 10 points, semi-bold.
void CDlgBase::CreateAppFont() {
    LOGFONTW logFont = {};
    ::GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    DuiSystem* system = DuiSystem::Instance();
    CString face = system != nullptr ? system->GetDefaultFontFace(logFont.lfFaceName)
                                     : CString(logFont.lfFaceName);
    lstrcpynW(logFont.lfFaceName, face, LF_FACESIZE);
    logFont.lfHeight = -MulDiv(10, ScreenPixelsPerInch(), 72);
    logFont.lfWeight = 600;
    font_.DeleteObject();
    font_.CreateFontIndirect(&logFont);
}

void CDlgBase::InitUI(CRect client, DuiXmlNode body) {
    if (!frame_.IsEmpty()) {
        if (CControlBase* picture = MakeFramePicture(client, frame_)) {
            backgroundControls_.push_back(picture);
        }
    }
    BuildControls(body, bodyControls_, bodyBackgroundControls_);
}

// The frame picture (id 903) covering the client area.
CControlBase* CDlgBase::MakeFramePicture(CRect client, const CString& image) {
    CControlBase* picture = CreateControl(L"img");
    if (picture == nullptr) {
        return nullptr;
    }
    picture->SetID(903);
    picture->SetRect(client);
    ConfigureFramePicture(picture, image);
    return picture;
}

// Nine-part with the corners when "width-lt" is set, else framed with "framesize".
void CDlgBase::ConfigureFramePicture(CControlBase* picture, const CString& image) {
    picture->SetAttribute(L"image", image, FALSE);
    if (frameCorners_[0] != 0) {
        static const LPCWSTR kCorners[] = {L"width-lt", L"height-lt", L"width-rb", L"height-rb"};
        picture->SetAttribute(L"mode", L"mid", FALSE);
        for (int i = 0; i < 4; ++i) {
            picture->SetAttribute(kCorners[i], CString(FormatWide(L"%d", frameCorners_[i]).c_str()), FALSE);
        }
    } else {
        picture->SetAttribute(L"mode", L"frame", FALSE);
        picture->SetAttribute(L"framesize", CString(FormatWide(L"%d", frameSize_).c_str()), FALSE);
    }
    picture->SetAttribute(L"pos", L"0,0,-0,-0", FALSE);
}

void CDlgBase::SetBackgroundImage(const CString& image) {
    CControlBase* picture = nullptr;
    for (CControlBase* control : backgroundControls_) {
        if (control->IsClass(L"img")) {
            picture = control;
        }
    }
    if (picture != nullptr) {
        ConfigureFramePicture(picture, image);
        return;
    }
    CRect client;
    GetClientRect(&client);
    if (CControlBase* made = MakeFramePicture(client, image)) {
        backgroundControls_.push_back(made);
    }
}

// With a shadow picture, that picture and its borders; else a drawn shadow of "shadow-size".
// The looks are set before the shadow window is made, so that its first drawing has them.
void CDlgBase::AttachShadow() {
    if (shadowImage_ == nullptr && shadowEdges_[4] <= 0) {
        return;
    }
    CWndShadow::Setup(GetModuleHandleW(nullptr));
    if (shadowImage_ != nullptr) {
        shadow_.SetImageShadow(shadowImage_, shadowEdges_[0], shadowEdges_[1], shadowEdges_[2],
                               shadowEdges_[3]);
    } else {
        shadow_.SetShadowSize(shadowEdges_[4]);
    }
    shadow_.SetOffset(0, 0);
    shadow_.AttachToParent(m_hWnd);
}

// ---- window styles ----

// No caption, a system menu and boxes; a sizing border only for "resize".
void CDlgBase::ApplyWindowStyle() {
    if (m_hWnd == nullptr) {
        return;
    }
    DWORD frame = resize_ ? 0 : WS_THICKFRAME;
    ModifyStyle(WS_CAPTION | frame, kDialogStyleAdded & ~frame);
}

int CDlgBase::OnCreate(LPCREATESTRUCT) {
    ApplyWindowStyle();
    AcceptDroppedFiles();
    return int(Default());
}

// Constant alpha wins over the colour key; neither leaves the window as it is.
void CDlgBase::ApplyLayered() {
    if (alpha_ != 255) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        SetLayeredWindowAttributes(m_hWnd, 0, BYTE(alpha_), LWA_ALPHA);
    } else if (transparentColour_ != 0xFFFFFF) {
        ModifyStyleEx(0, WS_EX_LAYERED);
        SetLayeredWindowAttributes(m_hWnd, transparentColour_, 255, LWA_COLORKEY);
    }
}

// An elevated window does not get the shell's "TaskbarCreated" unless it lets it through.
void CDlgBase::AllowTaskbarCreated() {
    UINT msg = DuiSystem::GetTaskbarCreatedMessage();
    HMODULE user = GetModuleHandleW(L"user32.dll");
    if (msg == 0 || user == nullptr) {
        return;
    }
    typedef BOOL(WINAPI * FilterEx)(HWND, UINT, DWORD, void*);
    typedef BOOL(WINAPI * Filter)(UINT, DWORD);
    const DWORD kAllow = 1;
    if (FilterEx filterEx = reinterpret_cast<FilterEx>(
            reinterpret_cast<void*>(GetProcAddress(user, "ChangeWindowMessageFilterEx")))) {
        filterEx(m_hWnd, msg, kAllow, nullptr);
    } else if (Filter filter = reinterpret_cast<Filter>(
                   reinterpret_cast<void*>(GetProcAddress(user, "ChangeWindowMessageFilter")))) {
        filter(msg, kAllow);
    }
}

// ---- messages ----

// What a handler removes while the message runs (a control, a popup, this dialog) is deleted
// once the message has been handled.
LRESULT CDlgBase::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    DispatchScope scope;
    return CDialog::WindowProc(msg, wParam, lParam);
}

BOOL CDlgBase::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (HandleTickMessage(msg, wParam, lParam)) {
        *result = 0;
        return TRUE;
    }
    if (OnToolkitMessage(msg, wParam, lParam, result) || OnWindowMessage(msg, wParam, lParam, result) ||
        RouteMouseMessage(msg, wParam, lParam, result)) {
        return TRUE;
    }
    BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
    if (msg == WM_DESTROY) {
        KillAllTimers();
        autoCloseTimer_ = 0;
        SetTickWindow(nullptr);
        tooltip_ = nullptr;   // a child of the window, gone with it
    }
    return handled;
}

BOOL CDlgBase::OnToolkitMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    static const MessageEntry<CDlgBase> kMessages[] = {
        {WM_DUI_SKINCHOSEN, &CDlgBase::OnSkinMessage},
        {WM_DUI_RUNTASK, &CDlgBase::OnRunTaskMessage},
        {WM_DUI_TRAYICON, &CDlgBase::OnTrayIconMessage},
        {WM_DUI_ENDDIALOG, &CDlgBase::OnEndDialogMessage},
    };
    if (RunMessageTable(this, kMessages, msg, wParam, lParam, result)) {
        return TRUE;
    }
    if (msg != 0 && msg == DuiSystem::GetAppMessage()) {
        *result = OnAppMessage(wParam, lParam);
        return TRUE;
    }
    if (msg != 0 && msg == DuiSystem::GetTaskbarCreatedMessage()) {
        *result = OnTaskbarCreated(wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

BOOL CDlgBase::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    static const MessageEntry<CDlgBase> kMessages[] = {
        {WM_NCHITTEST, &CDlgBase::OnNcHitTest},
        {WM_NCACTIVATE, &CDlgBase::OnNcActivate},
        {WM_NCCALCSIZE, &CDlgBase::OnNcCalcSize},
        {WM_GETMINMAXINFO, &CDlgBase::OnGetMinMaxInfo},
        {WM_WINDOWPOSCHANGING, &CDlgBase::OnWindowPosChanging},
        {WM_DROPFILES, &CDlgBase::OnDropFiles},
    };
    if (RunMessageTable(this, kMessages, msg, wParam, lParam, result)) {
        return TRUE;
    }
    switch (msg) {
    case WM_NCPAINT:
        *result = 0;
        return TRUE;
    case WM_QUERYDRAGICON:
        *result = reinterpret_cast<LRESULT>(icon_);
        return TRUE;
    case WM_CHAR:
    case WM_IME_CHAR:
        // Typed characters and input-method text belong to the focus control.
        return focusControl_ != nullptr &&
               focusControl_->OnControlWindowMessage(msg, wParam, lParam, result);
    default:
        return FALSE;
    }
}

LRESULT CDlgBase::OnTaskbarCreated(WPARAM, LPARAM) {
    DuiSystem* system = DuiSystem::Instance();
    if (system != nullptr && IsFirstDialog()) {
        system->AddTrayIcon();
    }
    return 1;
}

LRESULT CDlgBase::OnRunTaskMessage(WPARAM wParam, LPARAM lParam) {
    RadIrurar::IBaseTask* task = reinterpret_cast<RadIrurar::IBaseTask*>(wParam);
    TaskQueue* queue = reinterpret_cast<TaskQueue*>(lParam);
    if (task == nullptr || queue == nullptr || !TaskQueue::ClaimTaskInFlight(task, queue)) {
        return 0;
    }
    BOOL done = task->Run(queue);
    task->OnComplete(queue, done ? RadIrurar::IBaseTask::STATUS_DONE
                                 : RadIrurar::IBaseTask::STATUS_FAILED);
    return done;
}

LRESULT CDlgBase::OnTrayIconMessage(WPARAM, LPARAM lParam) {
    UINT toolkitMsg = 0;
    switch (UINT(lParam)) {
    case WM_LBUTTONDOWN: toolkitMsg = 2; break;
    case WM_RBUTTONUP: toolkitMsg = 3; break;
    case WM_LBUTTONDBLCLK: {
        DuiSystem* system = DuiSystem::Instance();
        if (system != nullptr && system->GetConfig(L"trayDbClickMsg") == L"1") {
            toolkitMsg = 1;
        } else {
            BringForward();
        }
        break;
    }
    default: break;
    }
    if (toolkitMsg != 0) {
        DuiSystem::QueueActionTask(kTrayIconId, toolkitMsg, 0, 0, kTrayIconName, L"", this);
    }
    return 0;
}

// Every timer goes first, so that no tick reaches controls of a dialog that is ending.
LRESULT CDlgBase::OnEndDialogMessage(WPARAM wParam, LPARAM) {
    KillAllTimers();
    autoCloseTimer_ = 0;
    if (wParam == 1) {
        OnOK();
    } else if (wParam == 2) {
        OnCancel();
    } else {
        EndDialog(int(wParam));
    }
    return 0;
}

void CDlgBase::BringForward() {
    SetForegroundWindow(m_hWnd);
    ShowWindow(SW_SHOWNORMAL);
    ShowWindow(SW_SHOW);
    UpdateWindow(m_hWnd);
    BringWindowToTop(m_hWnd);
}

namespace {

// Only what a second copy of this program sends: the command line as control id 100 with no
// name, message 0 and the application id. Anything else was not written by a copy.
BOOL IsCopysHandOver(const HandOverRecord& record, DWORD appId) {
    return record.controlId == kHandOverControlId && record.name[0] == 0 && record.message == 0 &&
           DWORD(record.wParam) == appId;
}

}  // namespace

// The record is copied, its texts end inside their fields and the tail is cleared before any
// of it is read: another process wrote it and need not have terminated anything. The handlers
// get fixed values; only the command line comes from the record.
LRESULT CDlgBase::OnAppMessage(WPARAM wParam, LPARAM) {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr || !IsFirstDialog() || DWORD(wParam) != system->GetAppID()) {
        return 0;
    }
    std::unique_ptr<HandOverRecord> record(new (std::nothrow) HandOverRecord);
    if (record == nullptr || !ReadHandOverRecord(*record)) {
        return 0;
    }
    if (system->GetConfig(L"appMutex") != record->key) {
        return 0;
    }
    if (record->controlId == 0 || record->controlId == kHandOverBeingTaken) {
        return 0;  // taken already (the same offer made again), or withdrawn
    }
    if (!IsCopysHandOver(*record, system->GetAppID())) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR,
                            L"Hand-over record dropped, not a command line: control id %u, message %u, wParam %d",
                            unsigned(record->controlId), unsigned(record->message), int(record->wParam));
        return 0;
    }
    if (!ClaimHandOverRecord(*record)) {
        return 0;
    }
    system->DispatchToHandlers(kHandOverControlId, L"", 0, WPARAM(system->GetAppID()),
                               reinterpret_cast<LPARAM>(record.get()));
    return LRESULT(kHandOverTaken);
}

// ---- the skin chooser's result ----

LRESULT CDlgBase::OnSkinMessage(WPARAM wParam, LPARAM lParam) {
    if (wParam == kSkinFileDialog) {
        ChooseBackgroundFile();
        return 0;
    }
    if (wParam == kSkinBackgroundChanged) {
        InitWindowBackground();
        return 0;
    }
    // Only the record this dialog handed to its chooser: never a pointer from elsewhere.
    if (wParam != kSkinRecord || lParam != reinterpret_cast<LPARAM>(&skinChoice_)) {
        return 0;
    }
    if (skinChoice_.kind == 1) {
        COLORREF colour = RGB(GetBValue(skinChoice_.colour), GetGValue(skinChoice_.colour),
                              GetRValue(skinChoice_.colour));
        SetBkColor(colour);
        if (DuiSystem* system = DuiSystem::Instance()) {
            system->SetWindowBkSkin(1, 0, colour, L"");
        }
        DuiSystem::ResetAllWindowsBkSkin();
    } else if (skinChoice_.kind == 0) {
        TakePicture(int(skinChoice_.pictureIndex));
    }
    return 0;
}

// The skin's picture "SKIN_PIC_<index>".
void CDlgBase::TakePicture(int index) {
    DuiSystem* system = DuiSystem::Instance();
    if (system != nullptr) {
        TakeBackgroundFile(system->GetImageFile(CString(FormatWide(L"SKIN_PIC_%d", index).c_str())));
    }
}

// A dialog of another thread is changed on its thread: this one only posts to its window.
void DuiSystem::ResetAllWindowsBkSkin() {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr) {
        return;
    }
    for (HWND window : system->WindowsOfOtherThreads()) {
        ::PostMessageW(window, CDlgBase::WM_DUI_SKINCHOSEN, kSkinBackgroundChanged, 0);
    }
    for (CDlgBase* dialog : system->DialogsOfThisThread()) {
        dialog->InitWindowBackground();
    }
}

// Saved and spread only once it loaded here: a broken picture would otherwise be kept as the
// choice and every dialog would ask for it again.
BOOL CDlgBase::TakeBackgroundFile(const CString& file) {
    if (!LoadBackgroundFromFile(file)) {
        return FALSE;
    }
    if (DuiSystem* system = DuiSystem::Instance()) {
        system->SetWindowBkSkin(2, 0, 0, file);
    }
    DuiSystem::ResetAllWindowsBkSkin();
    return TRUE;
}

void CDlgBase::ChooseBackgroundFile() {
    typedef BOOL(WINAPI * OpenFileProc)(OPENFILENAMEW*);
    HMODULE dialogs = LoadLibraryW(L"comdlg32.dll");
    OpenFileProc open = dialogs != nullptr ? reinterpret_cast<OpenFileProc>(reinterpret_cast<void*>(
                                                 GetProcAddress(dialogs, "GetOpenFileNameW")))
                                           : nullptr;
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW info = {};
    info.lStructSize = sizeof(info);
    info.hwndOwner = m_hWnd;
    info.lpstrFilter = L"Skin picture(*.bmp;*.png;*.jpg)\0*.bmp;*.png;*.jpg\0\0";
    info.lpstrFile = file;
    info.nMaxFile = MAX_PATH;
    info.lpstrTitle = L"Open";
    info.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (open != nullptr && open(&info)) {
        CString chosen(file);
        CString ending = chosen.Right(3);
        if (ending.CompareNoCase(L"bmp") == 0 || ending.CompareNoCase(L"jpg") == 0 ||
            ending.CompareNoCase(L"png") == 0) {
            TakeBackgroundFile(chosen);
        }
    }
    if (dialogs != nullptr) {
        FreeLibrary(dialogs);
    }
}

// ---- timers ----

// On the dialog's thread: the animation step, or the auto-close that hides or cancels.
void CDlgBase::OnTimer(UINT timerId) {
    if (timerId == 0) {
        return;
    }
    if (animationStep_.IsStep(timerId)) {
        OnTimerStep();
    } else if (timerId == autoCloseTimer_) {
        KillTimer(autoCloseTimer_);
        autoCloseTimer_ = 0;
        if (autoCloseHide_) {
            ShowWindow(SW_HIDE);
        } else {
            DoCancel();
        }
    }
}

void CDlgBase::OnTimer(UINT timerId, const CString& timerName) {
    DuiSystem* system = DuiSystem::Instance();
    if (system != nullptr && IsFirstDialog()) {
        system->DispatchTimerToHandlers(timerId, timerName);
    }
}

void CDlgBase::SetAutoClose(UINT ms, BOOL hide) {
    if (autoCloseTimer_ != 0) {
        KillTimer(autoCloseTimer_);
        autoCloseTimer_ = 0;
    }
    autoCloseDelay_ = ms;
    autoCloseEnd_ = FALSE;
    autoCloseHide_ = FALSE;
    if (ms == 0) {
        return;
    }
    (hide ? autoCloseHide_ : autoCloseEnd_) = TRUE;
    if (tracked_ && !IsCursorOver()) {
        // The window moved away from the pointer since it was tracked (a box shown elsewhere):
        // no leave will come for it.
        TRACKMOUSEEVENT cancel = {sizeof(cancel), TME_LEAVE | TME_HOVER | TME_CANCEL, m_hWnd, 0};
        TrackMouseEvent(&cancel);
        tracked_ = FALSE;
    }
    if (!tracked_) {
        StartAutoCloseTimer();
    }
}

BOOL CDlgBase::IsCursorOver() {
    CPoint cursor;
    CRect window;
    GetCursorPos(&cursor);
    GetWindowRect(&window);
    return IsWindowVisible() && window.PtInRect(cursor);
}

void CDlgBase::StartAutoCloseTimer() {
    if (autoCloseTimer_ == 0 && autoCloseDelay_ != 0 && (autoCloseEnd_ || autoCloseHide_)) {
        autoCloseTimer_ = SetTimer(autoCloseDelay_);
    }
}

// ---- reserved buttons ----

void CDlgBase::OnClose() {
    OnButtonClose();
}

void CDlgBase::OnButtonClose() {
    CControlBase* close = FindFrameControl(L"button.close");
    if (close != nullptr) {
        CloseBy(*close);
    }
}

// The close button's action decides: "hide-window" hides the dialog, anything else cancels it.
void CDlgBase::CloseBy(CControlBase& button) {
    if (button.GetAction() == L"hide-window") {
        ShowWindow(SW_HIDE);
    } else {
        DoCancel();
    }
}

// ---- ending ----

void CDlgBase::DoOK() {
    PostMessage(WM_DUI_ENDDIALOG, IDOK, 0);
}

void CDlgBase::DoCancel() {
    PostMessage(WM_DUI_ENDDIALOG, IDCANCEL, 0);
}

void CDlgBase::DoYes() {
    PostMessage(WM_DUI_ENDDIALOG, IDYES, 0);
}

void CDlgBase::DoNo() {
    PostMessage(WM_DUI_ENDDIALOG, IDNO, 0);
}

void CDlgBase::OnButtonMin() {
    ShowWindow(SW_MINIMIZE);
    ShowOwnedPopups(m_hWnd, TRUE);
}

BOOL CDlgBase::OnButtonMax() {
    if (IsZoomed(m_hWnd)) {
        ShowWindow(SW_RESTORE);
        return FALSE;
    }
    ShowWindow(SW_MAXIMIZE);
    return TRUE;
}

// The skin chooser opens below the button, a little to its left; its choices come back as
// WM_USER+1.
void CDlgBase::OnButtonSkin() {
    CControlBase* button = FindFrameControl(L"button.skin");
    if (button == nullptr) {
        return;
    }
    CDlgSkin* chooser = new (std::nothrow) CDlgSkin;
    if (chooser == nullptr) {
        return;
    }
    chooser->SetParentObject(this);
    chooser->LoadXmlFile(L"dlg_skin");
    CRect place = button->GetRect();
    place.OffsetRect(-95, place.Height());
    if (!OpenPopup(chooser, place, WM_DUI_SKINCHOSEN, TRUE)) {
        delete chooser;
    }
}

// ---- popups ----

BOOL CDlgBase::OpenPopup(CDlgPopup* popup, CRect rect, UINT notifyMessage, BOOL show) {
    ClosePopup();
    if (popup == nullptr) {
        return FALSE;
    }
    ClientToScreen(&rect);
    openPopup_.Set(popup);
    if (!popup->Create(GetSafeHwnd(), rect, notifyMessage)) {
        openPopup_.Set(nullptr);
        return FALSE;
    }
    if (show) {
        popup->ShowWindow(SW_SHOW);
    }
    return TRUE;
}

// The popup deletes itself once its window is gone; here it is only closed and forgotten.
void CDlgBase::ClosePopup() {
    CDlgPopup* popup = openPopup_.Get();
    if (popup == nullptr) {
        return;
    }
    DropFocusForPress();
    popup->PostCloseMessage();
    openPopup_.Set(nullptr);
}

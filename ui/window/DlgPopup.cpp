// The popup window: its XML description and attributes, the window's creation, layered drawing,
// closing with the owner's notification, and self-deletion once the window is gone.
#include "window/DlgPopup.h"

#include "control/ControlBase.h"
#include "control/ControlTree.h"
#include "window/DlgBase.h"
#include "core/DispatchScope.h"
#include "core/DuiDraw.h"
#include "core/DuiHandler.h"
#include "core/DuiLock.h"
#include "core/DuiSystem.h"
#include "core/ImageLoader.h"
#include "core/PaintCacheBudget.h"
#include "core/SkinImage.h"

#include <algorithm>
#include <shlwapi.h>

namespace {

// Window class name that RegisterPopupClass registers and CreateWindowAt creates every popup
// window with.
const wchar_t kPopupClass[] = L"RadIrurarPopup";
// Taken off the window's style in OnCreateMessage, together with kCreateStyleAdd, which is put on
// at the same time.
const DWORD kCreateStyleRemove = WS_CAPTION;
const DWORD kCreateStyleAdd = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME;
// Colours for a popup without a background image: DrawBackground fills the client with the border
// colour, then the area one pixel inside it with the fill colour.
const COLORREF kDefaultBorder = 0xD19300;
const COLORREF kDefaultFill = 0xFFFFFF;

// Registers the class once per process; later calls only check the cached atom. If the class
// already exists, the atom is set to 1, a marker that is only ever compared with zero, so creation
// still goes ahead.
BOOL RegisterPopupClass() {
    static ATOM atom = 0;
    if (atom == 0) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kPopupClass;
        atom = ::RegisterClassExW(&wc);
        if (atom == 0 && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
            atom = 1;
        }
    }
    return atom != 0;
}

// Elements of these two classes go to backgroundControls_. They are drawn before controls_ and are
// searched after them.
BOOL IsBackgroundElement(CControlBase* control) {
    return control->IsClass(L"area") || control->IsClass(L"frame");
}

// Returns null when the loader leaves no image. The caller owns the result.
Gdiplus::Image* LoadResourcePicture(UINT id, BOOL useColourManagement) {
    Gdiplus::Image* image = nullptr;
    LoadImageFromResource(id, L"PNG", useColourManagement, image);
    return image;
}

// Popups whose window went while no message ran on their thread wait here to be deleted by a timer
// of that thread: the code that destroyed the window may still use the object. The list is shared
// by every thread; each popup is deleted on the thread that ran its window.
struct PendingDelete {
    // Id of the thread that ran the popup's window. Only that thread's ReapPopups deletes the
    // entry.
    DWORD thread;
    CDlgPopup* popup;
};

// Function-local statics, so the lock and the list are built on first use from any thread.
DuiLock& PendingLock() {
    static DuiLock lock;
    return lock;
}

std::vector<PendingDelete>& PendingDeletes() {
    static std::vector<PendingDelete> pending;
    return pending;
}

thread_local UINT_PTR t_reapTimer = 0;   // this thread's timer, while it has popups waiting

// The timer is killed first, so each SetTimer in PostNcDestroy produces one run. This thread's
// entries are moved out under the lock and deleted after it is released. Each destructor calls
// ForgetPendingDelete, which takes the same lock again.
void CALLBACK ReapPopups(HWND, UINT, UINT_PTR, DWORD) {
    ::KillTimer(nullptr, t_reapTimer);
    t_reapTimer = 0;
    std::vector<CDlgPopup*> mine;
    {
        DuiLockGuard guard(PendingLock());
        auto& pending = PendingDeletes();
        DWORD self = GetCurrentThreadId();
        // erase returns the next entry, so the iterator is advanced only when nothing was removed.
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->thread == self) {
                mine.push_back(it->popup);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (CDlgPopup* popup : mine) {
        DispatchScope::Delete(popup);   // a modal loop inside a popup's own message may run this
    }
}

// Called from the destructor. A queued popup that is deleted some other way is removed here, so
// ReapPopups never deletes it a second time.
void ForgetPendingDelete(CDlgPopup* popup) {
    DuiLockGuard guard(PendingLock());
    auto& pending = PendingDeletes();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [popup](const PendingDelete& p) { return p.popup == popup; }),
                  pending.end());
}

}  // namespace

// ---- weak references ----

void CPopupRef::Set(CDlgPopup* popup) {
    // Keeps a reference listed in at most one popup's refs_, and only once there. It leaves the
    // old popup's list before joining the new one's.
    if (popup_ == popup) {
        return;
    }
    if (popup_ != nullptr) {
        auto& refs = popup_->refs_;
        refs.erase(std::remove(refs.begin(), refs.end(), this), refs.end());
    }
    popup_ = popup;
    if (popup_ != nullptr) {
        popup_->refs_.push_back(this);
    }
}

// ---- life ----

CDlgPopup::CDlgPopup()
    : CControlHostWindow(MouseRules{/*dropsHiddenHotControl*/ TRUE, /*releaseNeedsResponse*/ FALSE,
                                    /*refreshesOutside*/ TRUE}) {}

// The order matters. DestroyBeforeDelete sets deleting_ before the window goes, so PostNcDestroy
// does not queue this object for another deletion. Owners are told and timers stopped before the
// controls are freed.
CDlgPopup::~CDlgPopup() {
    MarkGoing();
    DuiSystem::ForgetTaskObject(this);
    DestroyBeforeDelete();
    ForgetOpeners();
    KillAllTimers();
    SetTickWindow(nullptr);
    ForgetPendingDelete(this);
    DeleteControls();
    delete image_;
}

void CDlgPopup::DestroyBeforeDelete() {
    // Must be set before DestroyWindow, because PostNcDestroy runs inside that call and checks it.
    deleting_ = TRUE;
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
}

// Everybody that kept this popup learns that it is gone: weak references, and the control that
// opened it or reports to it.
void CDlgPopup::ForgetOpeners() {
    // The list is swapped out first, and each popup_ is cleared directly rather than through
    // CPopupRef::Set. Set would erase from refs_ while this loop walks it.
    std::vector<CPopupRef*> refs;
    refs.swap(refs_);
    for (CPopupRef* ref : refs) {
        ref->popup_ = nullptr;
    }
    CControlBase* owner = dynamic_cast<CControlBase*>(ownerObject_.Get());
    if (owner != nullptr) {
        owner->PopupDestroyed(this);
    }
    CControlBase* opener = opener_.Get();
    // A control that is both owner and opener is told only once.
    if (opener != nullptr && opener != owner) {
        opener->PopupDestroyed(this);
    }
    opener_.Reset();
}

void CDlgPopup::SetOpener(CControlBase* opener) {
    opener_.Set(opener);
}

// Clears whichever reference points at opener, or both. The control then gets no PopupDestroyed
// call and no SendMessageToParent report.
void CDlgPopup::ForgetOpener(CControlBase* opener) {
    if (opener == nullptr) {
        return;
    }
    if (opener_.Address() == opener) {
        opener_.Reset();
    }
    if (ownerObject_.Address() == opener) {
        ownerObject_.Reset();
    }
}

void CDlgPopup::ForgetOwnerObject() {
    // The owner is told before the reference is dropped; after the Reset, ForgetOpeners finds no
    // owner to tell.
    if (CControlBase* owner = dynamic_cast<CControlBase*>(ownerObject_.Get())) {
        owner->PopupDestroyed(this);
    }
    ownerObject_.Reset();
}

// Runs after the window's last message. Openers are released whatever happens next. When the
// destructor caused the destruction, deleting_ stops a second deletion. Otherwise the object is
// deleted later, after the outermost message returns or by a timer on this thread.
void CDlgPopup::PostNcDestroy() {
    ForgetOpeners();
    ownerObject_.Reset();
    if (deleting_) {
        return;
    }
    // Inside a message the deletion waits for the outermost one to return, which comes before the
    // thread can end: a timer might never run on a thread that ends right after.
    if (DispatchScope::IsActive()) {
        DispatchScope::Delete(this);
        return;
    }
    {
        DuiLockGuard guard(PendingLock());
        PendingDeletes().push_back(PendingDelete{GetCurrentThreadId(), this});
    }
    // One zero-delay thread timer per thread; later popups join the list that the running timer
    // will collect.
    if (t_reapTimer == 0) {
        t_reapTimer = ::SetTimer(nullptr, 0, 0, ReapPopups);
    }
}

void CDlgPopup::DeleteControls() {
    // The repaint requests and the hot and focus pointers are dropped before the controls are
    // freed, so none of them points at a deleted control.
    repaints_.Clear();
    hotControl_ = nullptr;
    focusControl_ = nullptr;
    for (auto* list : {&backgroundControls_, &controls_}) {
        for (CControlBase* control : *list) {
            delete control;
        }
        list->clear();
    }
}

// Only objects in the permanent handle map are found; a window of another kind gives null through
// dynamic_cast.
CDlgPopup* CDlgPopup::FromWindow(HWND window) {
    return dynamic_cast<CDlgPopup*>(CWnd::FromHandlePermanent(window));
}

CDuiObject* CDlgPopup::GetParentObject() {
    return ownerObject_.Get();
}

// Walks upward: a popup through its owner object, a control through its parent. The walk stops at
// the first "dlg". It gives null at any other kind of object or after 256 steps, which also ends a
// loop in the chain.
CDlgBase* CDlgPopup::FindOwningDialog(CDuiObject* object) {
    for (int steps = 0; object != nullptr && steps < 256; ++steps) {
        if (object->IsClass(L"dlg")) {
            // Null when the object answers to "dlg" but is not a CDlgBase.
            return dynamic_cast<CDlgBase*>(object);
        }
        if (CDlgPopup* popup = dynamic_cast<CDlgPopup*>(object)) {
            object = popup->GetParentObject();
        } else if (CControlBase* control = dynamic_cast<CControlBase*>(object)) {
            object = control->GetParent();
        } else {
            return nullptr;
        }
    }
    return nullptr;
}

// ---- XML ----

const AttributeTable& CDlgPopup::Attributes() {
    using namespace Attr;
    typedef CDlgPopup C;
    // Built once and chained to CDuiObject's table. translucent is clamped because DrawLayered
    // passes it as a BYTE constant alpha: 300 becomes 255, and -5 becomes 0. autoclose and topmost
    // take any nonzero number as TRUE.
    static const AttributeTable table(CDuiObject::Attributes(), {
        {L"bkmode",      Raw,    [](C& c, const CString& v, BOOL) { return c.SetBkModeText(v); }},
        {L"bkimg",       Raw,    [](C& c, const CString& v, BOOL) { return c.SetBkImageText(v); }},
        {L"bkalpha",     Number, [](C& c, int n) { c.bkAlpha_ = n; }, AnswerZero},
        {L"translucent", Number, [](C& c, int n) { c.translucent_ = std::clamp(n, 0, 255); }, AnswerZero},
        {L"width",       Number, [](C& c, int n) { c.width_ = n; }},
        {L"height",      Number, [](C& c, int n) { c.height_ = n; }},
        {L"framesize",   Number, [](C& c, int n) { c.frameSize_ = n; }},
        {L"width-lt",    Number, [](C& c, int n) { c.cornerLeft_ = n; }},
        {L"height-lt",   Number, [](C& c, int n) { c.cornerTop_ = n; }},
        {L"width-rb",    Number, [](C& c, int n) { c.cornerRight_ = n; }},
        {L"height-rb",   Number, [](C& c, int n) { c.cornerBottom_ = n; }},
        {L"img-ecm",     Number, [](C& c, int n) { c.imageColourManagement_ = n; }, AnswerZero},
        {L"autoclose",   Number, [](C& c, int n) { c.autoClose_ = n != 0; }},
        {L"topmost",     Number, [](C& c, int n) { c.topmost_ = n != 0; }},
    });
    return table;
}

HRESULT CDlgPopup::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// Exact, case-sensitive match. A match answers 1; unknown text answers E_FAIL and leaves bkMode_
// unchanged.
HRESULT CDlgPopup::SetBkModeText(const CString& text) {
    static const struct { LPCWSTR name; int mode; } kModes[] = {
        {L"image", BKMODE_IMAGE}, {L"frame", BKMODE_FRAME}, {L"mid", BKMODE_MID}};
    for (const auto& mode : kModes) {
        if (text == mode.name) {
            bkMode_ = mode.mode;
            return 1;
        }
    }
    return E_FAIL;
}

// "skin:name" is first resolved to a file through the image table. A value with a dot is loaded as
// a file, always without colour management. Anything else goes through StrToIntW as a resource id:
// "12" gives 12, and text with no leading digits gives 0. An image whose status is not Ok is
// deleted, so callers get a usable image or null.
Gdiplus::Image* CDlgPopup::LoadImageRef(const CString& value, BOOL useColourManagement) {
    CString file = value;
    if (value.Left(5) == L"skin:") {
        DuiSystem* system = DuiSystem::Instance();
        file = system != nullptr ? system->GetImageFile(value.Mid(5)) : CString();
    }
    if (file.IsEmpty()) {
        return nullptr;
    }
    Gdiplus::Image* image = file.Find(L'.') >= 0 ? LoadSkinImageFile(file, FALSE)
                                                 : LoadResourcePicture(UINT(StrToIntW(file)), useColourManagement);
    if (image != nullptr && image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        image = nullptr;
    }
    return image;
}

HRESULT CDlgPopup::SetBkImageText(const CString& text) {
    if (text.IsEmpty()) {
        return E_FAIL;
    }
    // An unknown skin name answers E_FAIL before anything is loaded. Past this point the answer is
    // 1 even if decoding fails; SetImage then keeps the old image.
    if (text.Left(5) == L"skin:") {
        DuiSystem* system = DuiSystem::Instance();
        if (system == nullptr || system->GetImageFile(text.Mid(5)).IsEmpty()) {
            return E_FAIL;
        }
    }
    SetImage(LoadImageRef(text, imageColourManagement_));
    return 1;
}

BOOL CDlgPopup::LoadDocument(DuiXmlDocument& document) {
    // A document without a "popup" root leaves the popup unchanged, yet still answers TRUE.
    DuiXmlNode root = document.Child(L"popup");
    if (root.IsValid()) {
        Load(root, TRUE);
    }
    return TRUE;
}

BOOL CDlgPopup::LoadXmlFile(const CString& name) {
    DuiSystem* system = DuiSystem::Instance();
    DuiXmlDocument document;
    // On failure xmlFile_ keeps its old value and the answer is still TRUE.
    if (system == nullptr || !system->LoadXmlFile(document, name)) {
        return TRUE;
    }
    xmlFile_ = name;
    return LoadDocument(document);
}

BOOL CDlgPopup::LoadXmlContent(const CString& text) {
    // The text is kept even when it does not parse.
    xmlContent_ = text;
    DuiXmlDocument document;
    if (!document.LoadFromString(text)) {
        return TRUE;
    }
    return LoadDocument(document);
}

BOOL CDlgPopup::Load(DuiXmlNode element, BOOL loadSubControl) {
    if (!element.IsValid() || !CDuiObject::Load(element, loadSubControl)) {
        return FALSE;
    }
    if (loadSubControl) {
        // The popup's own rectangle comes from width_ and height_ as they stand once
        // CDuiObject::Load has returned. Next the child controls are built, and only then is the
        // handler told.
        rect_ = CRect(0, 0, width_, height_);
        InitUI(rect_, element);
        if (handler_ != nullptr) {
            handler_->OnInit();
        }
    }
    return TRUE;
}

BOOL CDlgPopup::AddControlFromXml(DuiXmlNode element) {
    // Before Create, m_hWnd is still null here.
    CControlBase* control = DuiSystem::CreateControl(element.Name(), m_hWnd, this, nullptr);
    if (control == nullptr) {
        return FALSE;
    }
    if (!control->Load(element, TRUE)) {
        delete control;
        return FALSE;
    }
    (IsBackgroundElement(control) ? backgroundControls_ : controls_).push_back(control);
    control->OnPlacedInList();
    return TRUE;
}

void CDlgPopup::InitUI(CRect, DuiXmlNode element) {
    // A child that fails to load is skipped; the rest are still added.
    for (DuiXmlNode child = element.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        AddControlFromXml(child);
    }
    open_ = TRUE;
}

// ---- the background ----

void CDlgPopup::SetImage(Gdiplus::Image* image) {
    // Takes ownership in every case. A rejected image is freed, and the current one stays.
    // layered_ is set only in OnCreateMessage, so a call before the window exists only stores the
    // image.
    if (image == nullptr || image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return;
    }
    delete image_;
    image_ = image;
    imageWidth_ = int(image_->GetWidth());
    imageHeight_ = int(image_->GetHeight());
    if (layered_) {
        Invalidate(FALSE);
    }
}

void CDlgPopup::SetBackgroundImage(const CString& file) {
    SetImage(LoadSkinImageFile(file, FALSE));
}

void CDlgPopup::SetBackgroundImageResource(UINT id) {
    SetImage(LoadResourcePicture(id, imageColourManagement_));
}

void CDlgPopup::SetBkMode(int mode) {
    // Image mode sizes the window to the image: a 200x120 image makes width_ 200 and height_ 120.
    // Before the window exists, only the mode is stored; OnCreateMessage calls this again so the
    // resize happens then.
    if (mode == BKMODE_IMAGE && image_ != nullptr && m_hWnd != nullptr) {
        width_ = imageWidth_;
        height_ = imageHeight_;
        SetWindowPos(nullptr, posX_, posY_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    bkMode_ = mode;
    if (m_hWnd != nullptr) {
        Invalidate(FALSE);
    }
}

void CDlgPopup::SetFrameSize(int size) {
    frameSize_ = size;
    if (m_hWnd != nullptr) {
        Invalidate(FALSE);
    }
}

// ---- the window ----

BOOL CDlgPopup::CreateWindowAt(HWND owner, CRect rect, UINT notifyMessage, BOOL useRectSize) {
    if (!RegisterPopupClass()) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create popup failed, window class not registered");
        return FALSE;
    }
    notifyMessage_ = notifyMessage;
    ownerWindow_ = owner;
    posX_ = rect.left;
    posY_ = rect.top;
    // The rectangle's size is used when asked for, or when the XML left either size at zero. For
    // example, width 300 with height 0 takes both sizes from rect.
    if (useRectSize || width_ == 0 || height_ == 0) {
        width_ = rect.Width();
        height_ = rect.Height();
    }
    // WS_EX_TOOLWINDOW keeps the popup off the taskbar. WS_EX_TOPMOST follows the "topmost"
    // attribute.
    DWORD exStyle = WS_EX_TOOLWINDOW | (topmost_ ? WS_EX_TOPMOST : 0);
    CRect windowRect(posX_, posY_, posX_ + width_, posY_ + height_);
    HookCreation();
    HWND window = ::CreateWindowExW(exStyle, kPopupClass, L"", WS_POPUP, windowRect.left,
                                    windowRect.top, windowRect.Width(), windowRect.Height(), owner,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
    UnhookCreation();
    if (window == nullptr) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create popup %s failed, error %u",
                            (LPCWSTR)xmlFile_, unsigned(GetLastError()));
        return FALSE;
    }
    return TRUE;
}

BOOL CDlgPopup::Create(HWND owner, CRect rect, UINT notifyMessage) {
    return CreateWindowAt(owner, rect, notifyMessage, FALSE);
}

BOOL CDlgPopup::Create(HWND owner, CRect rect, UINT notifyMessage, int bkMode, int frameSize,
                       const CString& imageFile) {
    // The mode and image are stored before creation, so OnCreateMessage's SetBkMode can size the
    // window to the image in BKMODE_IMAGE. That size then replaces the rectangle's.
    bkMode_ = bkMode;
    frameSize_ = frameSize;
    SetBackgroundImage(imageFile);
    return CreateWindowAt(owner, rect, notifyMessage, TRUE);
}

BOOL CDlgPopup::Create(HWND owner, CRect rect, UINT notifyMessage, int bkMode, int frameSize,
                       UINT imageResource) {
    bkMode_ = bkMode;
    frameSize_ = frameSize;
    SetBackgroundImageResource(imageResource);
    return CreateWindowAt(owner, rect, notifyMessage, TRUE);
}

// What a handler removes while the message runs (a control, this popup) is deleted once the
// message has been handled.
LRESULT CDlgPopup::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    DispatchScope scope;
    return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CDlgPopup::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (HandleTickMessage(msg, wParam, lParam)) {
        *result = 0;
        return TRUE;
    }
    // Tick messages come first, then the fixed message table, then mouse routing. Only what none
    // of them takes reaches the MFC default.
    if (OnWindowMessage(msg, wParam, lParam, result) || RouteMouseMessage(msg, wParam, lParam, result)) {
        return TRUE;
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CDlgPopup::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    static const MessageEntry<CDlgPopup> kMessages[] = {
        {WM_CREATE, &CDlgPopup::OnCreateMessage},
        {WM_CLOSE, &CDlgPopup::OnCloseMessage},
        {WM_DESTROY, &CDlgPopup::OnDestroyMessage},
        {WM_PAINT, &CDlgPopup::OnPaintMessage},
        {WM_NCACTIVATE, &CDlgPopup::OnNcActivateMessage},
    };
    if (RunMessageTable(this, kMessages, msg, wParam, lParam, result)) {
        return TRUE;
    }
    switch (msg) {
    // With no non-client area, the client is the whole window. HTCLIENT means the WS_THICKFRAME
    // style added at creation gives no resizing or dragging. Erasing is skipped because all
    // drawing goes through UpdateLayeredWindow.
    case WM_NCCALCSIZE: *result = 0; return TRUE;          // no non-client area
    case WM_NCHITTEST: *result = HTCLIENT; return TRUE;
    case WM_ERASEBKGND: *result = TRUE; return TRUE;
    default: return FALSE;
    }
}

LRESULT CDlgPopup::OnCreateMessage(WPARAM, LPARAM) {
    SetTickWindow(m_hWnd);
    // The extended style is then overwritten, keeping only the tool-window bit and whatever
    // topmost bit the window was created with.
    ModifyStyle(kCreateStyleRemove, kCreateStyleAdd);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, LONG_PTR(WS_EX_TOOLWINDOW | (GetExStyle() & WS_EX_TOPMOST)));
    SetBkMode(bkMode_);
    // From here on, DrawLayered and SetImage act on the window.
    layered_ = TRUE;
    CRect client;
    GetClientRect(&client);
    OnInitWindow(client);
    if (AnyAnimates(controls_)) {
        animationStep_.Start();
    }
    open_ = TRUE;
    return 0;
}

// A window closes once: a close that arrives while the window is already going (posted by a
// deactivation during its destruction) is dropped, so the owner hears of it once.
LRESULT CDlgPopup::OnCloseMessage(WPARAM, LPARAM) {
    open_ = FALSE;
    if (closing_) {
        return 0;
    }
    closing_ = TRUE;
    // The owner window hears of the close with wParam 1 before Default passes WM_CLOSE on to the
    // default handling, which destroys the window.
    if (ownerWindow_ != nullptr && notifyMessage_ != 0) {
        ::SendMessageW(ownerWindow_, notifyMessage_, 1, 0);
    }
    return Default();
}

LRESULT CDlgPopup::OnDestroyMessage(WPARAM, LPARAM) {
    // Set here too, so a deactivation during destruction is ignored by OnNcActivateMessage instead
    // of posting another close.
    closing_ = TRUE;
    KillAllTimers();
    SetTickWindow(nullptr);
    if (captured_) {
        captured_ = FALSE;
        ReleaseCapture();
    }
    return Default();
}

LRESULT CDlgPopup::OnPaintMessage(WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    ::BeginPaint(m_hWnd, &paint);
    ::EndPaint(m_hWnd, &paint);
    DrawLayered();
    return 0;
}

LRESULT CDlgPopup::OnNcActivateMessage(WPARAM wParam, LPARAM) {
    // TRUE is answered in every branch.
    active_ = BOOL(wParam);
    if (!active_ && closing_) {
        return TRUE;
    }
    // Losing the activation closes the popup by posting WM_CLOSE, so the close runs after this
    // message.
    if (!active_ && autoClose_) {
        CloseWindow();
        return TRUE;
    }
    if (!active_) {
        EndMouseInput();   // deactivation without closing: the input state starts again
    }
    Invalidate(FALSE);
    return TRUE;
}

BOOL CDlgPopup::CloseWindow() {
    // Always TRUE. The window closes later, when the posted WM_CLOSE arrives.
    PostCloseMessage();
    return TRUE;
}

void CDlgPopup::PostCloseMessage() {
    if (m_hWnd != nullptr) {
        PostMessage(WM_CLOSE);
    }
    // The popup counts as closed at once, even without a window or before the message is handled.
    open_ = FALSE;
}

void CDlgPopup::OnInitWindow(CRect) {}

// The step ends once no control animates.
void CDlgPopup::OnTimer(UINT timerId) {
    if (!animationStep_.IsStep(timerId)) {
        return;
    }
    // A copy is walked, since a control's OnTimer may change controls_.
    for (CControlBase* control : std::vector<CControlBase*>(controls_)) {
        control->OnTimer();
    }
    animationStep_.EndUnless([this] { return AnyAnimates(controls_); });
}

void CDlgPopup::StartAnimationStep() {
    // Without a window the step is not started; OnCreateMessage starts it if a control animates.
    if (GetSafeHwnd() != nullptr) {
        animationStep_.Start();
    }
}

// ---- drawing ----

void CDlgPopup::DrawWindow(CDC&, CRect) {}
void CDlgPopup::DrawWindowEx(CDC&, CRect) {}

// The background into the 32-bit bitmap, through a GDI+ bitmap over its pixels so that the
// image's alpha reaches the layered window as it is (premultiplied).
// A colour-keyed or opaque update takes no alpha from the pixels, but GDI leaves their alpha
// bytes 0; a system that reads them anyway would show nothing of the background. Every pixel is
// made fully opaque (the colour key still drops black).
void CDlgPopup::MakeOpaque(HBITMAP dib) {
    DIBSECTION section = {};
    if (::GetObjectW(dib, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBits == nullptr) {
        return;
    }
    BYTE* row = static_cast<BYTE*>(section.dsBm.bmBits);
    for (int y = 0; y < section.dsBm.bmHeight; ++y, row += section.dsBm.bmWidthBytes) {
        for (int x = 0; x < section.dsBm.bmWidth; ++x) {
            // Byte 3 of each 32-bit pixel is its alpha; for pixel x = 2 that is byte 11 of the
            // row.
            row[4 * x + 3] = 0xFF;
        }
    }
}

void CDlgPopup::DrawBackground(HDC dc, HBITMAP dib, const CRect& client) {
    // With no image, the result is a one-pixel border ring: a 100x50 client gets the border
    // colour, then the fill over the inner 98x48.
    if (image_ == nullptr) {
        CDC target;
        target.Attach(dc);
        target.FillSolidRect(&client, kDefaultBorder);
        CRect inner = client;
        inner.DeflateRect(1, 1);
        target.FillSolidRect(&inner, kDefaultFill);
        target.Detach();
        return;
    }
    DIBSECTION section = {};
    if (::GetObjectW(dib, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBits == nullptr) {
        return;
    }
    // The DIB is bottom-up: the GDI+ bitmap starts at its last row with a negative stride.
    int stride = section.dsBm.bmWidthBytes;
    // For a 100-pixel-wide client the stride is 400 bytes; at a height of 50, the top image row
    // starts 400 * 49 = 19600 bytes in.
    BYTE* top = static_cast<BYTE*>(section.dsBm.bmBits) + stride * (client.Height() - 1);
    Gdiplus::Bitmap canvas(client.Width(), client.Height(), -stride, PixelFormat32bppPARGB, top);
    Gdiplus::Graphics graphics(&canvas);
    switch (bkMode_) {
    case BKMODE_FRAME:
        DrawNinePatch(graphics, image_, client, 0, 0, imageWidth_, imageHeight_, frameSize_);
        break;
    case BKMODE_MID:
        DrawNinePatchEx(graphics, image_, client, 0, 0, imageWidth_, imageHeight_, cornerLeft_,
                        cornerTop_, cornerRight_, cornerBottom_);
        break;
    default:
        // Image mode draws at the image's own size from the top-left, unscaled; a larger client
        // keeps what was below it elsewhere.
        graphics.DrawImage(image_, Gdiplus::Rect(0, 0, imageWidth_, imageHeight_), 0, 0,
                           imageWidth_, imageHeight_, Gdiplus::UnitPixel);
        break;
    }
}

void CDlgPopup::DrawLayered() {
    if (!layered_ || m_hWnd == nullptr) {
        return;
    }
    // The pending repaint requests are settled first, so controls drawn over a changed one are
    // marked before everything is drawn.
    repaints_.Settle({&controls_}, [](CControlBase& control) { control.SetUpdate(FALSE, 0); });
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) {
        return;
    }
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    // A fresh bitmap is built for each drawing and deleted at the end.
    HBITMAP dib = CreateDibSection32(client);
    if (dib == nullptr) {
        return;
    }
    HGDIOBJ replaced = memory.SelectObject(dib);
    PaintCacheBudget::PaintScope paint;
    memory.SetBkMode(TRANSPARENT);
    DrawBackground(memory, dib, client);
    DrawWindow(memory, client);
    DrawWindowEx(memory, client);
    for (auto* list : {&backgroundControls_, &controls_}) {
        CControlBase::DrawInOrder(*list, memory, client, FALSE);
    }
    // bkAlpha_ 0 gives an opaque window. Otherwise an image gives per-pixel alpha, and no image
    // gives the colour key (crKey 0 below). With the defaults, bkAlpha_ 1 and no image, that is
    // ULW_COLORKEY.
    DWORD flags = bkAlpha_ != 0 ? (image_ != nullptr ? ULW_ALPHA : ULW_COLORKEY) : ULW_OPAQUE;
    if (flags != ULW_ALPHA) {
        MakeOpaque(dib);
    }
    // WS_EX_LAYERED must be set before UpdateLayeredWindow. It is set on every drawing.
    ModifyStyleEx(0, WS_EX_LAYERED);
    CRect window;
    GetWindowRect(&window);
    POINT destination = {window.left, window.top};
    // The client size is also the window size, because WM_NCCALCSIZE leaves no non-client area.
    SIZE size = {client.Width(), client.Height()};
    POINT source = {0, 0};
    // translucent_ is the constant alpha over the whole window: 255 keeps the pixels as drawn, and
    // 128 roughly halves their opacity.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, BYTE(translucent_), AC_SRC_ALPHA};
    CClientDC screen(HWND(nullptr));
    ::UpdateLayeredWindow(m_hWnd, screen, &destination, &size, memory, &source, 0, &blend, flags);
    // The bitmap is deselected first, since GDI does not delete a bitmap that is still selected
    // into a DC.
    memory.SelectObject(replaced);
    ::DeleteObject(dib);
}

void CDlgPopup::InvalidateAll() {
    // Every control, background ones included, is marked for redrawing. The window is invalidated
    // so WM_PAINT redraws it all.
    for (auto* list : {&backgroundControls_, &controls_}) {
        for (CControlBase* control : *list) {
            control->SetUpdate(FALSE, 0);
        }
    }
    if (m_hWnd != nullptr) {
        Invalidate(FALSE);
    }
}

// ---- toolkit messages ----

BOOL CDlgPopup::IsClass(LPCWSTR classTag) {
    // Answers only to the "popup" tag.
    return SameTagName(classTag, L"popup");
}

LRESULT CDlgPopup::OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The sending control is looked up first, then any control with the id in either list.
    CControlBase* control = MessageTarget(controls_, id);
    if (control == nullptr) {
        control = FindControl(id);
    }
    if (control == nullptr) {
        return 0;
    }
    // That control closes the popup instead of getting its message back.
    if (control->IsThisObject(902, L"button.close")) {
        PostCloseMessage();
        return 0;
    }
    return OnControlMessage(id, msg, wParam, lParam);
}

// The control that sent the message (else the first with its id) gets it back, once.
LRESULT CDlgPopup::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (CControlBase* control = MessageTarget(controls_, id)) {
        control->OnControlMessage(id, msg, wParam, lParam);
    }
    return 0;
}

// The owner is tried as a popup, then as a control, then as a dialog, each through its own
// OnControlMessage with this popup's id.
LRESULT CDlgPopup::SendMessageToParent(UINT msg, WPARAM wParam, LPARAM lParam) {
    CDuiObject* owner = GetParentObject();
    if (owner == nullptr) {
        return 0;
    }
    if (CDlgPopup* popup = dynamic_cast<CDlgPopup*>(owner)) {
        return popup->OnControlMessage(GetID(), msg, wParam, lParam);
    }
    if (CControlBase* control = dynamic_cast<CControlBase*>(owner)) {
        return control->OnControlMessage(GetID(), msg, wParam, lParam);
    }
    if (CDlgBase* dialog = dynamic_cast<CDlgBase*>(owner)) {
        return dialog->OnControlMessage(GetID(), msg, wParam, lParam);
    }
    return 0;
}

LRESULT CDlgPopup::SendMessageToParentWnd(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ownerWindow_ != nullptr ? ::SendMessageW(ownerWindow_, msg, wParam, lParam) : 0;
}

BOOL CDlgPopup::PostMessageToParentWnd(UINT msg, WPARAM wParam, LPARAM lParam) {
    // FALSE when there is no owner window or the post fails.
    return ownerWindow_ != nullptr && ::PostMessageW(ownerWindow_, msg, wParam, lParam);
}

// The controls drawn over the asking one are found when the popup is drawn next (DrawLayered),
// all requests of that time in one walk.
BOOL CDlgPopup::OnUpdate(CRect rect, BOOL update, CDuiObject* object) {
    CControlBase* asking = dynamic_cast<CControlBase*>(object);
    // Only controls are accepted; any other object gets FALSE and nothing is invalidated.
    if (asking == nullptr) {
        return FALSE;
    }
    if (update) {
        asking->SetUpdate(FALSE, 0);
    }
    if (open_) {
        // Requests are recorded only while the popup is open. Invalidating the rectangle brings a
        // WM_PAINT, and that runs DrawLayered.
        repaints_.Ask(*asking, rect);
    }
    if (m_hWnd != nullptr) {
        ::InvalidateRect(m_hWnd, &rect, FALSE);
    }
    return TRUE;
}

// ---- finding controls ----

CControlBase* CDlgPopup::FindControl(const CString& name) {
    // Input controls are searched before background ones, so a name found in both lists gives the
    // input control.
    if (CControlBase* found = FindInTrees(controls_, name)) {
        return found;
    }
    return FindInTrees(backgroundControls_, name);
}

CControlBase* CDlgPopup::FindControl(UINT id) {
    // Same order as the name search: the input controls first, then the background ones.
    if (CControlBase* found = FindInTrees(controls_, id)) {
        return found;
    }
    return FindInTrees(backgroundControls_, id);
}

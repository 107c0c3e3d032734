// The control base: construction, attributes, position, visibility, drawing and the tree of
// children. Input dispatch is in ControlInput.cpp, messages and actions in ControlMessage.cpp.
#include "control/ControlBase.h"

#include "control/ControlTree.h"
#include "control/ControlHost.h"
#include "core/ControlCount.h"
#include "core/DispatchScope.h"
#include "core/DuiSystem.h"
#include "core/DuiWindowLayer.h"
#include "core/PaintCacheBudget.h"
#include "control/DuiPanel.h"
#include "control/HiddenControls.h"

#include <algorithm>

namespace {

// Pairs a word of the "cursor" attribute with the resource id of a system cursor, loaded with a
// null instance in SetCursorName.
struct CursorName {
    LPCWSTR name;
    UINT_PTR id;
};

// Searched in order, with a case-sensitive comparison of the whole word.
const CursorName kCursors[] = {
    {L"arrow", 32512},  {L"wait", 32514},   {L"cross", 32515}, {L"sizewe", 32644},
    {L"sizens", 32645}, {L"hand", 32649},   {L"help", 32651},
};

}  // namespace

// ---- construction ----

CControlBase::CControlBase(HWND owner, CDuiObject* parent) : parent_(parent), owner_(owner) {
    // This constructor takes a fresh id from NextControlId. Both constructors count the control in
    // ControlCount, and the destructor takes it off again.
    id_ = int(NextControlId());
    ControlCount::Add();
}

// Unlike the short constructor, this one keeps the id it is given and turns on the key-down
// message filter.
CControlBase::CControlBase(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible,
                           BOOL disable, BOOL response)
    : parent_(parent), owner_(owner), visible_(visible), disabled_(disable), responsive_(response) {
    id_ = int(id);
    rect_ = rect;
    filters_[FILTER_KEYDOWN] = 1;
    ControlCount::Add();
}

CControlBase::~CControlBase() {
    DuiSystem::ForgetTaskObject(this);   // first: a task running with it elsewhere ends before it goes
    // Any popup this control opened is closed before its children go.
    ClosePopup();
    // The children of both lists are owned here; each delete runs that child's destructor, so
    // whole subtrees go in turn.
    for (CControlBase* control : controls_) {
        delete control;
    }
    for (CControlBase* control : backgroundControls_) {
        delete control;
    }
    controls_.clear();
    backgroundControls_.clear();
    hotChild_ = nullptr;
    // Bind with no keeper unlinks the head of childRefs_, so the loop moves on until the list is
    // empty, each reference left pointing at nothing.
    while (childRefs_ != nullptr) {   // references whose holder outlives this keeper
        childRefs_->target_ = nullptr;
        childRefs_->Bind(nullptr, nullptr);
    }
    // The cache goes last, handing its share (kept bytes or a lent slot) back to PaintCacheBudget.
    FreeCache();
    ControlCount::Remove();
}

// ---- attributes ----

const AttributeTable& CControlBase::Attributes() {
    using namespace Attr;
    typedef CControlBase C;
    // The table extends CDuiObject's entries and is built once, on the first call, as a
    // function-local static.
    static const AttributeTable table(CDuiObject::Attributes(), {
        {L"show",      PositiveOrTrue, [](C& c, bool on) { c.visible_ = on; }, AnswerZero},
        {L"disable",   Number,         [](C& c, int n) { c.SetControlDisable(n > 0); },
                                       AnswerLoading | RefuseEmpty},
        {L"response",  PositiveOrTrue, [](C& c, bool on) { c.responsive_ = on; }, AnswerZero},
        {L"tabstop",   PositiveOrTrue, [](C& c, bool on) { c.tabStop_ = on; }, AnswerZero},
        {L"drag",      PositiveOrTrue, [](C& c, bool on) { c.drag_ = on; }, AnswerZero},
        {L"pos",       Raw,            [](C& c, const CString& v, BOOL loading) { return c.SetPosStr(v, loading); }},
        {L"width",     Number,         [](C& c, int n) { c.SetSize(TRUE, n); }, AnswerLoading | RefuseEmpty},
        {L"height",    Number,         [](C& c, int n) { c.SetSize(FALSE, n); }, AnswerLoading | RefuseEmpty},
        {L"menupos",   Text,           [](C& c, const CString& v) { c.menuPosCount_ = ParsePositionText(v, c.menuPos_); },
                                       AnswerLoading | RefuseEmpty},
        {L"action",    StringRef,      [](C& c, const CString& v) { c.action_ = v; }},
        {L"taskmsg",   Number,         [](C& c, int n) { c.taskMsg_ = n; }, AnswerZero},
        {L"img-ecm",   Number,         [](C& c, int n) { c.useColourManagement_ = n; }, AnswerZero},
        {L"tip",       StringRef,      [](C& c, const CString& v) { c.tipText_ = v; }},
        {L"tip-width", Number,         [](C& c, int n) { c.tipWidth_ = n; }, AnswerZero},
        {L"shortcut",  HotKeyText,     [](C& c, const HotKey& k) { c.shortcutKey_ = k.key; c.shortcutModifier_ = k.modifier; },
                                       AnswerLoading | RefuseEmpty},
        {L"cursor",    Text,           [](C& c, const CString& v) { c.SetCursorName(v); }, AnswerLoading | RefuseEmpty},
        {L"duimsg",    Text,           [](C& c, const CString& v) { c.SetMessageFilters(v); }, AnswerLoading | RefuseEmpty},
    });
    return table;
}

HRESULT CControlBase::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // Attributes() is static, so this always reaches the base table; a subclass with its own table
    // overrides SetAttribute to reach it, as the toggle buttons do.
    return Attributes().Apply(*this, name, value, loading);
}

// Another word leaves the cursor as it was.
void CControlBase::SetCursorName(const CString& name) {
    for (const CursorName& cursor : kCursors) {
        if (name == cursor.name) {
            cursor_ = LoadCursorW(nullptr, MAKEINTRESOURCEW(cursor.id));
            return;
        }
    }
}

// Splits at '|' and passes each piece on: "a|b" gives "a" and "b", a trailing bar adds nothing,
// and "a||b" also passes an empty name between them.
void CControlBase::SetMessageFilters(const CString& names) {
    int start = 0;
    for (;;) {
        int bar = names.Find(L'|', start);
        if (bar < 0) {
            if (start < names.GetLength()) {
                SetMessageFilter(names.Mid(start));
            }
            return;
        }
        SetMessageFilter(names.Mid(start, bar - start));
        start = bar + 1;
    }
}

// The size is kept in width_ or height_ for later position evaluation, and the rect is resized
// from its current left or top edge; SetRect then repaints.
void CControlBase::SetSize(BOOL horizontal, int size) {
    CRect rect = rect_;
    if (horizontal) {
        width_ = size;
        rect.right = rect.left + size;
    } else {
        height_ = size;
        rect.bottom = rect.top + size;
    }
    SetRect(rect);
}

// ---- position ----

HRESULT CControlBase::SetPosStr(const CString& text, BOOL loading) {
    // An empty text fails and leaves the stored position as it was.
    if (text.IsEmpty()) {
        return E_FAIL;
    }
    // Stored so UpdatePosition can evaluate it again; a control with no parent is placed against
    // an empty rect.
    positionText_ = text;
    CDuiObject* parent = GetParent();
    SetPositionWithParent(parent != nullptr ? parent->GetRect() : CRect());
    // Answers 1 while loading, else 0.
    return loading ? 1 : 0;
}

// Starts from the current rect and the sizes set by "width" and "height"; when evaluation fails
// the rect stays as it was and FALSE is answered.
BOOL CControlBase::SetPositionWithParent(CRect reference) {
    if (positionText_.IsEmpty()) {
        return FALSE;
    }
    DuiPositionItem items[MAX_POSITION_ITEMS];
    int count = ParsePositionText(positionText_, items);
    CRect rect = rect_;
    if (!EvaluatePositionText(items, count, reference, width_, height_, rect)) {
        return FALSE;
    }
    SetRect(rect);
    return TRUE;
}

// This control is placed before its children, so each child is evaluated against its parent's new
// rect; background controls are not visited here.
void CControlBase::UpdatePosition() {
    if (!positionText_.IsEmpty()) {
        SetPosStr(positionText_, FALSE);
    }
    for (CControlBase* control : controls_) {
        control->UpdatePosition();
    }
}

// The union of the old and new rect is repainted so the area left behind is drawn too: moving
// (0,0,10,10) to (5,0,15,10) repaints (0,0,15,10).
void CControlBase::SetRect(CRect rect) {
    CRect old = rect_;
    SetControlRect(rect);
    if (visible_ && GetParent() != nullptr) {
        CRect both;
        both.UnionRect(&old, &rect_);
        GetParent()->OnUpdate(both, TRUE, this);
    }
}

CRect CControlBase::GetRect() {
    return rect_;
}

// Only stores the rect; SetRect is the call that also repaints.
void CControlBase::SetControlRect(CRect rect) {
    rect_ = rect;
}

// ---- visibility and repaint ----

CDuiObject* CControlBase::GetParent() {
    return parent_;
}

BOOL CControlBase::DrawSubControls(CDC& dc, const CRect& update) {
    DrawInOrder(controls_, dc, update, TRUE);
    return TRUE;
}

BOOL CControlBase::HoverStateChanged(CPoint) {
    return FALSE;
}

// Sets the cache flag on this control and every control in controls_, recursively; background
// controls are left as they are.
void CControlBase::SetUpdate(BOOL update, COLORREF colour) {
    cacheValid_ = update;
    for (CControlBase* control : controls_) {
        control->SetUpdate(update, colour);
    }
}

// A control with no owner window of its own invalidates through its dialog's host window; with
// neither, nothing is invalidated.
void CControlBase::InvalidateRect(LPCRECT rect, BOOL erase) {
    HWND window = owner_;
    if (window == nullptr) {
        CControlHost* dialog = GetParentDialog(FALSE);
        window = dialog != nullptr ? dialog->GetHostWindow() : nullptr;
    }
    if (window != nullptr) {
        ::InvalidateRect(window, rect, erase);
    }
}

void CControlBase::SetControlVisible(BOOL visible) {
    visible_ = visible;
}

// Visible only when shown, not hidden, and every control above is visible; the walk ends at the
// first parent that is not a control.
BOOL CControlBase::IsControlVisible() {
    if (!visible_ || hidden_) {
        return FALSE;
    }
    CControlBase* parent = dynamic_cast<CControlBase*>(GetParent());
    return parent == nullptr || parent->IsControlVisible();
}

void CControlBase::SetControlHide(BOOL hide) {
    hidden_ = hide;
}

void CControlBase::SetControlWndVisible(BOOL) {}

void CControlBase::SetControlDisable(BOOL disable) {
    disabled_ = disable;
}

BOOL CControlBase::PtInControl(CPoint point) {
    // Hit testing looks only at visible_ and the rect, not at the hidden flag or the controls
    // above.
    return visible_ && rect_.PtInRect(point);
}

BOOL CControlBase::SetWindowFocus() {
    HWND window = GetHWND();
    if (window == nullptr) {
        return FALSE;
    }
    ::SetFocus(window);
    return TRUE;
}

BOOL CControlBase::SetControlFocus(BOOL focus) {
    // Losing focus is passed to every child, so no control below keeps its focus look; gaining
    // focus is not passed down, and the base answers FALSE.
    if (!focus) {
        for (CControlBase* control : controls_) {
            control->SetControlFocus(FALSE);
        }
    }
    return FALSE;
}

BOOL CControlBase::AdjustPoint(CPoint&) {
    return FALSE;
}

BOOL CControlBase::ShowsChildrenAt(CPoint) {
    return TRUE;
}

void CControlBase::UpdateControl(BOOL update, BOOL force) {
    // force lets SetVisible and SetHide repaint the area even when the control has just turned
    // invisible, which the visible_ test alone would skip.
    if ((visible_ || force) && GetParent() != nullptr) {
        GetParent()->OnUpdate(rect_, update, this);
    }
}

void CControlBase::UpdateControl(CRect rect, BOOL force, BOOL update) {
    if ((visible_ || force) && GetParent() != nullptr) {
        GetParent()->OnUpdate(rect, update, this);
    }
}

BOOL CControlBase::AddRepaintArea(const CRect& area) {
    // TRUE only when the area was empty before, so a caller can tell the first addition since the
    // last TakeRepaintArea: adding (0,0,5,5) then (10,0,20,5) answers TRUE then FALSE and leaves
    // (0,0,20,5).
    BOOL first = repaintArea_.IsRectEmpty();
    repaintArea_.UnionRect(&repaintArea_, &area);
    return first;
}

CRect CControlBase::TakeRepaintArea() {
    CRect area = repaintArea_;
    // Emptied on hand-over, so the next AddRepaintArea answers TRUE again.
    repaintArea_.SetRectEmpty();
    return area;
}

void CControlBase::SetVisible(BOOL visible) {
    SetControlVisible(visible);
    UpdateControl(TRUE, TRUE);
}

void CControlBase::SetHide(BOOL hide) {
    SetControlHide(hide);
    UpdateControl(TRUE, TRUE);
}

void CControlBase::SetDisable(BOOL disable) {
    // Only a real change calls SetControlDisable and repaints; an override there may also pick a
    // new look, as the toggle buttons do.
    if (BOOL(disabled_) != disable) {
        SetControlDisable(disable);
        UpdateControl(TRUE);
    }
}

// ---- drawing and the paint cache ----

void CControlBase::Draw(CDC& dc, const CRect& update) {
    CRect overlap;
    // Nothing is drawn, children included, when the control is not shown or its rect misses the
    // update area.
    if (!visible_ || !overlap.IntersectRect(&rect_, &update)) {
        return;
    }
    DrawControl(dc, update);
    if (cacheHold_ == CACHE_LENT) {
        // Past the budget: the next paint draws the control again.
        FreeCache();
        cacheValid_ = 0;
    }
    // Background children are drawn after the control itself and before its ordinary children, and
    // are not checked for visibility first.
    DrawInOrder(backgroundControls_, dc, update, FALSE);
    DrawSubControls(dc, update);
}

void CControlBase::DrawInOrder(const std::vector<CControlBase*>& controls, CDC& dc, const CRect& update,
                               BOOL visibleOnly) {
    // HiddenControls is consulted only for entries whose MayBeLeftOut is true, so only leaves that
    // would need a cache made for this paint can be skipped.
    HiddenControls hidden(controls, update);
    for (size_t i = 0; i < controls.size(); ++i) {
        CControlBase* control = controls[i];
        if ((visibleOnly && !control->IsControlVisible()) || (control->MayBeLeftOut() && hidden.IsHidden(i))) {
            continue;
        }
        control->Draw(dc, update);
    }
}

BOOL CControlBase::CoversItsRect() {
    return FALSE;
}

// A leaf (whose children could lie outside it) that would be drawn through a cache made for this
// paint: it was refused a kept cache, or would be now.
BOOL CControlBase::MayBeLeftOut() {
    // A control that does not cover its rect, holds a valid kept cache, or has children in either
    // list is never left out.
    if (!CoversItsRect() || (cacheHold_ == CACHE_KEPT && cacheValid_) || !controls_.empty() ||
        !backgroundControls_.empty()) {
        return FALSE;
    }
    // pastBudget_ records a refusal from the last UpdateMemDC; otherwise the budget says whether
    // this paint is already past its share.
    return pastBudget_ || PaintCacheBudget::Instance().PastBudgetInPaint();
}

// A kept cache drawn again counts against the paint's share as a new one does; past it, the cache
// is given back and the control drawn as one past the budget.
void CControlBase::UpdateMemDC(CDC& dc, int width, int height, const CRect* lentPart) {
    // Set first, so the flag is on however this returns, including when no cache could be made.
    cacheValid_ = 1;
    PaintCacheBudget& budget = PaintCacheBudget::Instance();
    // Four bytes a pixel, in 64 bits so large sizes do not overflow: 5000 by 5000 gives
    // 100,000,000 bytes; a side of zero or less counts as 0.
    long long bytes = width > 0 && height > 0 ? (long long)width * height * 4 : 0;
    // A full-size cache of the same size is reused as it is; a kept one must also be granted by
    // budget.Redraw for this paint, or it is freed and made again below.
    if (width == cacheWidth_ && height == cacheHeight_ && cacheOrigin_ == CPoint(0, 0) &&
        cacheDC_.GetSafeHdc() != nullptr && (cacheHold_ != CACHE_KEPT || budget.Redraw(bytes))) {
        return;
    }
    FreeCache();
    cacheWidth_ = width;
    cacheHeight_ = height;
    CRect made(0, 0, width, height);
    // Keep decides whether the whole cache may stay between paints; a refusal leads to a lent
    // cache for this paint only.
    pastBudget_ = !budget.Keep(bytes);
    if (!pastBudget_) {
        cacheHold_ = CACHE_KEPT;
        cacheBytes_ = bytes;
    } else {
        // Only what this paint shows, where the cache's pixels are our own to place.
        if (lentPart != nullptr && !DrawsOnSection(dc) && !made.IntersectRect(&made, lentPart)) {
            return;
        }
        // Only the clipped part is borrowed: a 400 by 300 control with lentPart (0,0,100,300)
        // borrows 100 x 300 x 4 = 120,000 bytes.
        if (!budget.Lend((long long)made.Width() * made.Height() * 4)) {
            return;
        }
        cacheHold_ = CACHE_LENT;
        cacheWidth_ = made.Width();
        cacheHeight_ = made.Height();
        // The part's top-left becomes the origin that MakeCache and CacheCanvas shift drawing by,
        // so callers keep drawing in whole-cache coordinates.
        cacheOrigin_ = made.TopLeft();
    }
    // On failure FreeCache gives back what Keep or Lend took, and budget.Failed is told the
    // full-size byte count.
    if (!MakeCache(dc, cacheWidth_, cacheHeight_)) {
        FreeCache();
        budget.Failed(bytes);
    }
}

// A memory DC compatible with dc and a bitmap selected into it, the DC's coordinates those of the
// whole cache; FALSE when either could not be made (the system is out of GDI objects or memory).
BOOL CControlBase::MakeCache(CDC& dc, int width, int height) {
    if (!cacheDC_.CreateCompatibleDC(&dc)) {
        return FALSE;
    }
    // A section is made only for a positive size on a target that is not itself a section;
    // otherwise a device-compatible bitmap is used and cachePixels_ stays null, so CacheCanvas
    // draws through the DC.
    if (DrawsOnSection(dc) || width <= 0 || height <= 0) {
        cacheBitmap_.CreateCompatibleBitmap(&dc, width, height);
    } else {
        cacheBitmap_.Attach(CreateSection32(dc, width, height, cachePixels_));
    }
    if (cacheBitmap_.GetSafeHandle() == nullptr) {
        return FALSE;
    }
    // The bitmap the DC held before is kept so FreeCache can select it back.
    replacedBitmap_ = cacheDC_.SelectObject(&cacheBitmap_);
    // Moving the viewport by minus the origin makes the DC take whole-cache coordinates, the same
    // shift CacheCanvas applies for GDI+.
    if (cacheOrigin_ != CPoint(0, 0)) {
        ::SetViewportOrgEx(cacheDC_.GetSafeHdc(), -cacheOrigin_.x, -cacheOrigin_.y, nullptr);
    }
    return replacedBitmap_ != nullptr;
}

// Whether dc draws on a DIB section (a layered window's canvas, alpha and all).
BOOL CControlBase::DrawsOnSection(CDC& dc) {
    DIBSECTION section;
    HGDIOBJ bitmap = ::GetCurrentObject(dc.GetSafeHdc(), OBJ_BITMAP);
    // GetObject fills a whole DIBSECTION only for a DIB section; for other bitmaps it answers the
    // smaller BITMAP size, so the size comparison tells them apart.
    return bitmap != nullptr && ::GetObjectW(bitmap, sizeof(section), &section) == int(sizeof(section));
}

// A 32-bit section of our own, rows top first: drawn into in memory, with no round trip to the
// display for making it or for each picture drawn into it.
HBITMAP CControlBase::CreateSection32(CDC& dc, int width, int height, void*& pixels) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for a top-down section, so row 0 is the top row, as the stride-based
    // bitmap in CacheCanvas expects.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HBITMAP section = ::CreateDIBSection(dc.GetSafeHdc(), &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (section == nullptr) {
        // Cleared on failure so the caller keeps no pointer from a section that was never made.
        pixels = nullptr;
    }
    return section;
}

// The bitmap is put back out of the DC before either goes.
void CControlBase::FreeCache() {
    if (cacheDC_.GetSafeHdc() != nullptr) {
        if (replacedBitmap_ != nullptr) {
            cacheDC_.SelectObject(replacedBitmap_);
        }
        cacheDC_.DeleteDC();
    }
    replacedBitmap_ = nullptr;
    cacheBitmap_.DeleteObject();
    cachePixels_ = nullptr;
    // A kept cache returns its bytes; a lent one returns its slot and has its size zeroed, so the
    // next UpdateMemDC never takes it for a reusable full cache.
    if (cacheHold_ == CACHE_KEPT) {
        PaintCacheBudget::Instance().Release(cacheBytes_);
    } else if (cacheHold_ == CACHE_LENT) {
        PaintCacheBudget::Instance().Return();
        cacheWidth_ = 0;
        cacheHeight_ = 0;
    }
    cacheHold_ = CACHE_NONE;
    cacheBytes_ = 0;
    cacheOrigin_ = CPoint(0, 0);
}

// ---- the tree ----

CControlHost* CControlBase::GetParentDialog(BOOL throughPopup) {
    CDuiObject* object = GetParent();
    while (object != nullptr) {
        if (object->IsClass(L"dlg")) {
            return dynamic_cast<CControlHost*>(object);
        }
        // Without throughPopup, a popup ends the search, so controls inside a popup do not reach
        // the dialog that opened it.
        if (object->IsClass(L"popup") && !throughPopup) {
            return nullptr;
        }
        object = ObjectAbove(object);
    }
    return nullptr;
}

// Answers which of the parent control's two lists holds this control, or null when neither does; a
// window object as parent is asked through GetListHolding, and any other parent gives null.
std::vector<CControlBase*>* CControlBase::GetSiblingList() {
    CDuiObject* parent = GetParent();
    if (CControlBase* control = dynamic_cast<CControlBase*>(parent)) {
        for (auto* list : {&control->controls_, &control->backgroundControls_}) {
            if (std::find(list->begin(), list->end(), this) != list->end()) {
                return list;
            }
        }
        return nullptr;
    }
    CControlHost* host = dynamic_cast<CControlHost*>(parent);
    return host != nullptr ? host->GetListHolding(this) : nullptr;
}

BOOL CControlBase::IsFocusControl() {
    CControlHost* dialog = GetParentDialog(FALSE);
    return dialog != nullptr && dialog->GetFocusControl() == this;
}

// Depth first, ordinary children before background ones, each child before its own subtree; with
// duplicate names the first found in that order wins.
CControlBase* CControlBase::FindControl(const CString& name) {
    for (auto* list : {&controls_, &backgroundControls_}) {
        for (CControlBase* control : *list) {
            if (control->GetName() == name) {
                return control;
            }
            if (CControlBase* found = control->FindControl(name)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The same search order as FindControl, matching by id.
CControlBase* CControlBase::FindControlById(UINT id) {
    for (auto* list : {&controls_, &backgroundControls_}) {
        for (CControlBase* control : *list) {
            if (control->GetID() == id) {
                return control;
            }
            if (CControlBase* found = control->FindControlById(id)) {
                return found;
            }
        }
    }
    return nullptr;
}

BOOL CControlBase::IsInSubtree(const CDuiObject* object) const {
    if (object == nullptr) {
        return FALSE;
    }
    // A control counts as part of its own subtree; null is part of none.
    if (object == static_cast<const CDuiObject*>(this)) {
        return TRUE;
    }
    for (auto* list : {&controls_, &backgroundControls_}) {
        for (CControlBase* child : *list) {
            if (child->IsInSubtree(object)) {
                return TRUE;
            }
        }
    }
    return FALSE;
}

void CControlBase::AddControl(CControlBase* control) {
    // Null is ignored; the child is only appended here.
    if (control != nullptr) {
        controls_.push_back(control);
    }
}

// Before a child goes, nothing may keep pointing into its subtree: this control's own records of
// it, the ChildRefs of this control and of the controls above it, its hot child and the hot
// control, focus control and tooltip owner of the windows above.
void CControlBase::ForgetRemoved(CControlBase* removed) {
    // ForgetChild does nothing in the base, so a subclass can drop its own records of the child.
    ForgetChild(removed);
    // This control and every control above it is asked, up to the first parent that is not a
    // control, since any of them may hold a ChildRef into the removed subtree.
    for (CControlBase* keeper = this; keeper != nullptr;
         keeper = dynamic_cast<CControlBase*>(keeper->parent_)) {
        keeper->LetGoOf(removed);
    }
    if (hotChild_ == removed) {
        hotChild_ = nullptr;
    }
    TellHostsOfRemoval(removed);
}

void CControlBase::LetGoOf(const CControlBase* removed) {
    // A reference is cleared when its target is the removed control or lies below it: a reference
    // to a scroll bar inside a removed pane is cleared too.
    for (ChildRefBase* ref = childRefs_; ref != nullptr; ref = ref->next_) {
        for (const CControlBase* control = ref->target_; control != nullptr;
             control = dynamic_cast<const CControlBase*>(control->parent_)) {
            if (control == removed) {
                ref->target_ = nullptr;
                break;
            }
        }
    }
}

void ChildRefBase::Bind(CControlBase* keeper, CControlBase* target) {
    // The target is always set; the list is only relinked when the keeper changes.
    target_ = target;
    if (keeper == keeper_) {
        return;
    }
    if (keeper_ != nullptr) {
        (previous_ != nullptr ? previous_->next_ : keeper_->childRefs_) = next_;
        if (next_ != nullptr) {
            next_->previous_ = previous_;
        }
        previous_ = next_ = nullptr;
    }
    keeper_ = keeper;
    if (keeper_ != nullptr) {
        // New references go in at the head of the keeper's list.
        next_ = keeper_->childRefs_;
        if (next_ != nullptr) {
            next_->previous_ = this;
        }
        keeper_->childRefs_ = this;
    }
}

// The nearest window object keeps the hot and focus control; a popup's controls may also own the
// tooltip of the dialog the popup belongs to.
void CControlBase::TellHostsOfRemoval(CControlBase* removed) {
    CControlHost* nearest = nullptr;
    // Walks up through controls to the first window object; the walk ends with none when a parent
    // is neither a control nor a window object.
    for (CDuiObject* object = this; object != nullptr && nearest == nullptr;) {
        nearest = dynamic_cast<CControlHost*>(object);
        CControlBase* control = dynamic_cast<CControlBase*>(object);
        object = control != nullptr ? control->GetParent() : nullptr;
    }
    if (nearest != nullptr) {
        nearest->ForgetControl(removed);
    }
    // The dialog reached through popups may own the tooltip, so it is told too, unless it is the
    // nearest host already told.
    CControlHost* dialog = GetParentDialog(TRUE);
    if (dialog != nullptr && dialog != nearest) {
        dialog->ForgetControl(removed);
    }
}

// Out of the tree now, deleted once the dispatch on this thread returns: the function that ran
// the handler which removed it may still be running in it or in a control above it.
void CControlBase::DeleteChild(std::vector<CControlBase*>::iterator child) {
    CControlBase* control = *child;
    // The references are cleared while the child is still in controls_ and still has its parent.
    ForgetRemoved(control);
    controls_.erase(child);
    // Nulling parent_ cuts the detached control off from this tree, so walks up from it, such as
    // GetParentDialog, end at once.
    control->parent_ = nullptr;
    DispatchScope::Delete(control);
}

// Up through the controls to the window object that holds them.
BOOL CControlBase::IsRemoved() {
    // Any object on the way up that is going marks this control as removed.
    for (CDuiObject* object = this; object != nullptr;) {
        if (object->IsGoing()) {
            return TRUE;
        }
        CControlBase* control = dynamic_cast<CControlBase*>(object);
        object = control != nullptr ? control->GetParent() : nullptr;
    }
    return FALSE;
}

void CControlBase::ForgetChild(CControlBase*) {}

BOOL CControlBase::RemoveControl(CControlBase* control) {
    // Only ordinary children are searched; background controls are left in place.
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) {
        return FALSE;
    }
    DeleteChild(it);
    return TRUE;
}

BOOL CControlBase::RemoveControlByName(const CString& name, UINT id) {
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        // Only the first match is removed.
        if ((*it)->IsThisObject(id, name)) {
            DeleteChild(it);
            return TRUE;
        }
    }
    return FALSE;
}

void CControlBase::RemoveControlsByClass(LPCWSTR classTag) {
    // Walks from the back, so erasing entry i leaves the indices still to visit unchanged.
    for (size_t i = controls_.size(); i-- > 0;) {
        if (controls_[i]->IsClass(classTag)) {
            DeleteChild(controls_.begin() + std::ptrdiff_t(i));
        }
    }
}

void CControlBase::RemoveAllControls() {
    while (!controls_.empty()) {
        // Taking the last entry each time means no erase moves the others.
        DeleteChild(controls_.end() - 1);
    }
}

// ---- tooltip, window, popup ----

void CControlBase::SetTooltip(CControlBase* control, const CString& text, CRect rect,
                              BOOL useControlWidth, int width) {
    // A dialog reached through popups handles the tooltip; otherwise the outer host window gets
    // it, keyed by the control's id and sized by the control's width when useControlWidth is set
    // and a control is given.
    if (CControlHost* dialog = GetParentDialog(TRUE)) {
        dialog->SetTooltip(control, text, rect, useControlWidth, width);
    } else if (IDuiHostWnd* host = GetDuiHostWnd()) {
        int tipWidth = useControlWidth && control != nullptr ? control->GetRect().Width() : width;
        host->SetTooltip(control != nullptr ? control->GetID() : GetID(), text, &rect, tipWidth);
    }
}

void CControlBase::ClearTooltip() {
    if (CControlHost* dialog = GetParentDialog(TRUE)) {
        dialog->ClearTooltip();
    } else if (IDuiHostWnd* host = GetDuiHostWnd()) {
        host->ClearTooltip();
    }
}

void CControlBase::SetTooltipCtrlID(UINT id) {
    if (CControlHost* dialog = GetParentDialog(TRUE)) {
        dialog->SetTooltipCtrlID(id);
    } else if (IDuiHostWnd* host = GetDuiHostWnd()) {
        host->SetTooltipCtrlID(id);
    }
}

UINT CControlBase::GetTooltipCtrlID() {
    if (CControlHost* dialog = GetParentDialog(TRUE)) {
        return dialog->GetTooltipCtrlID();
    }
    IDuiHostWnd* host = GetDuiHostWnd();
    return host != nullptr ? host->GetTooltipCtrlID() : 0;
}

HWND CControlBase::GetHWND() {
    // The dialog's host window is preferred; without a dialog, the outer host window is asked.
    if (CControlHost* dialog = GetParentDialog(TRUE)) {
        return dialog->GetHostWindow();
    }
    IDuiHostWnd* host = GetDuiHostWnd();
    return host != nullptr ? host->GetHWND() : nullptr;
}

BOOL CControlBase::ClientToScreen(CPoint& point) {
    if (CControlHost* dialog = GetParentDialog(TRUE)) {
        HWND window = dialog->GetHostWindow();
        return window != nullptr && ::ClientToScreen(window, &point);
    }
    IDuiHostWnd* host = GetDuiHostWnd();
    return host != nullptr && host->ClientToScreen(&point);
}

// Up through the parents, from a dialog or popup on to the object that opened it.
IDuiHostWnd* CControlBase::GetDuiHostWnd() {
    // The first panel above that has an outer host window wins; panels without one are passed
    // over.
    CDuiObject* object = GetParent();
    while (object != nullptr) {
        CDuiPanel* panel = dynamic_cast<CDuiPanel*>(object);
        if (panel != nullptr && panel->GetOuterHostWnd() != nullptr) {
            return panel->GetOuterHostWnd();
        }
        object = ObjectAbove(object);
    }
    return nullptr;
}

UINT CControlBase::GetParentDialogTemplate() {
    CControlHost* dialog = GetParentDialog(TRUE);
    return dialog != nullptr ? dialog->GetHostTemplate() : 0;
}

void CControlBase::PopupDestroyed(CDlgPopup* popup) {
    if (openPopup_ == popup) {
        openPopup_ = nullptr;
    }
}

namespace {

IDuiWindowLayer* Windows() {
    // Null when no DuiSystem exists, in which case OpenPopup fails and ClosePopup only forgets the
    // popup.
    DuiSystem* system = DuiSystem::IsCreated() ? DuiSystem::Instance() : nullptr;
    return system != nullptr ? system->GetWindowLayer() : nullptr;
}

}  // namespace

BOOL CControlBase::OpenPopup(CDlgPopup* popup, CRect rect, UINT notifyMessage, BOOL show) {
    // Any popup opened before is closed first, even when this call then fails.
    ClosePopup();
    IDuiWindowLayer* windows = Windows();
    if (popup == nullptr || windows == nullptr) {
        return FALSE;
    }
    // rect comes in the owner window's client coordinates and is moved to screen coordinates,
    // keeping its size.
    CPoint corner = rect.TopLeft();
    ::ClientToScreen(owner_, &corner);
    rect.MoveToXY(corner.x, corner.y);
    // Set before the window layer opens it, so a PopupDestroyed during the call finds it and
    // clears it; cleared again on failure.
    openPopup_ = popup;
    if (!windows->OpenPopup(*this, popup, rect, notifyMessage, show)) {
        openPopup_ = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CControlBase::ClosePopup() {
    CDlgPopup* popup = openPopup_;
    // Cleared before the layer closes it, so a PopupDestroyed that arrives during the close finds
    // nothing, and a second ClosePopup does nothing.
    openPopup_ = nullptr;
    if (popup == nullptr) {
        return;
    }
    if (IDuiWindowLayer* windows = Windows()) {
        windows->ClosePopup(*this, popup);
    }
}

void CControlBase::TestMainThread() {
    // Nothing is checked when no dialog is reachable.
    if (CControlHost* dialog = GetParentDialog(TRUE)) {
        dialog->TestMainThread();
    }
}

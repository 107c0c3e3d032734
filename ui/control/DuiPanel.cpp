// The panel: attributes, loading children from XML and sub-files, the plug-in module, the content
// extent and its scroll bars, the scrolled drawing and the repaint of overlapping children.
// Input and the plug-in's share of it are in DuiPanelInput.cpp, the host interface in
// DuiPanelHost.cpp.
#include "control/DuiPanel.h"

#include "control/DuiScroll.h"
#include "core/ControlCount.h"
#include "core/DuiSystem.h"
#include "core/LoadingFiles.h"
#include "core/SkinLoad.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

// These are the containers that are handed the visibility or hide flag, so that they pass it on to
// their own children in turn.
BOOL IsNestedContainer(CControlBase* control) {
    return control->IsClass(L"div") || control->IsClass(L"tabctrl") || control->IsClass(L"layout");
}

int ToInt(long long value) {
    // Clamps a 64-bit value into int range, e.g. 3,000,000,000 becomes INT_MAX and −3,000,000,000
    // becomes INT_MIN.
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}

// (content − view) × position / range, never below 0; 0 for a range below 1.
int ScrollOffset(int content, int view, int position, int range) {
    if (range < 1) {
        return 0;
    }
    // The product is taken in 64 bits so that large content and positions cannot overflow.
    // Example: content 1000, view 400, position 50, range 100 gives 600 × 50 / 100 = 300; content
    // smaller than the view gives a negative value and so 0.
    return std::max(0, ToInt((long long)(content - view) * position / range));
}

// The sub-files being loaded, outermost first, on each thread: a file met again while it is
// still loading includes itself.
LoadingFiles& SubFilesLoading() {
    static LoadingFiles files;
    return files;
}

CString SubFileKey(const CString& name) {
    // A "xml:" prefix is dropped, and a name without ".xml" is looked up in the system's file map.
    // Slashes and case are then normalised, so "Skin/A.xml" and "skin\a.xml" count as the same
    // file when looking for self-includes.
    CString key = name.Left(4) == L"xml:" ? name.Mid(4) : name;
    if (key.Find(L".xml") < 0) {
        DuiSystem* system = DuiSystem::Instance();
        CString mapped = system != nullptr ? system->GetXmlFile(key) : CString();
        if (!mapped.IsEmpty()) {
            key = mapped;
        }
    }
    key.Replace(L'/', L'\\');
    key.MakeLower();
    return key;
}

}  // namespace

void ShowContainerChildren(const std::vector<CControlBase*>& children, BOOL visible,
                           BOOL editStaysHidden) {
    for (CControlBase* child : children) {
        // Nested containers take the flag itself so it reaches their own children; all other
        // children keep their own flag, and only their native window follows it.
        if (IsNestedContainer(child)) {
            child->SetControlVisible(visible);
        } else if (editStaysHidden && child->IsClass(L"edit")) {
            child->SetControlWndVisible(FALSE);
        } else {
            child->SetControlWndVisible(child->IsControlVisible());
        }
    }
}

void HideContainerChildren(const std::vector<CControlBase*>& children, BOOL hide) {
    for (CControlBase* child : children) {
        if (IsNestedContainer(child)) {
            child->SetControlHide(hide);
        } else {
            child->SetControlWndVisible(child->IsControlVisible());
        }
    }
}

// ---- construction ----

CDuiPanel::CDuiPanel(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {
    // Both bars are made and listed as children at construction, so a panel always has them from
    // the start.
    vScroll_.Set(NewVerticalBar(owner));
    hScroll_.Set(NewHorizontalBar(owner));
    AddControl(vScroll_);
    AddControl(hScroll_);
    dblClk_ = 1;
}

// The plug-in goes before its module, both before the children.
CDuiPanel::~CDuiPanel() {
    // The plug-in and its module go before the base class deletes the children. Bars that are not
    // in the control list (replacements that have not joined it yet) are deleted here, because the
    // list will not do it.
    FreePlugin();
    for (CControlBase* bar : ScrollBars()) {
        if (!HasChild(bar)) {
            delete bar;
        }
    }
}

void CDuiPanel::ForgetChild(CControlBase* child) {
    if (child == vScroll_.Target()) {
        // The replacement gets the same ID but stays outside controls_ until JoinScrollBars adds
        // it at the next layout or scroll-bar update.
        vScroll_.Set(NewVerticalBar(GetOwnerHwnd()));
    } else if (child == hScroll_.Target()) {
        hScroll_.Set(NewHorizontalBar(GetOwnerHwnd()));
    }
    CControlBaseFont::ForgetChild(child);
}

void CDuiPanel::JoinScrollBars() {
    for (CControlBase* bar : ScrollBars()) {
        if (!HasChild(bar)) {
            AddControl(bar);
            bar->SetRect(ScrollBarRect(bar));
        }
    }
}

CRect CDuiPanel::ScrollBarRect(const CControlBase* bar) const {
    const CRect& r = rect_;
    // Example: rect (0,0,200,100) with width 8 gives a vertical bar at (192,0,200,100) and a
    // horizontal bar at (0,92,200,100); the two overlap in the corner.
    return bar == vScroll_.Target() ? CRect(r.right - scrollWidth_, r.top, r.right, r.bottom)
                           : CRect(r.left, r.bottom - scrollWidth_, r.right, r.bottom);
}

CDuiScrollVertical* CDuiPanel::NewVerticalBar(HWND owner) {
    return new CDuiScrollVertical(owner, this, VSCROLL_ID, CRect(-8, 0, 0, 0), TRUE);
}

CDuiScrollHorizontal* CDuiPanel::NewHorizontalBar(HWND owner) {
    return new CDuiScrollHorizontal(owner, this, HSCROLL_ID, CRect(0, -8, 0, 0), TRUE);
}

std::array<CControlBase*, 2> CDuiPanel::ScrollBars() const {
    return {vScroll_.Get(), hScroll_.Get()};
}

BOOL CDuiPanel::HasChild(const CControlBase* control) const {
    return std::find(controls_.begin(), controls_.end(), control) != controls_.end();
}

void CDuiPanel::FreePlugin() {
    if (plugin_ != nullptr) {
        // The object is released before FreeLibrary, because its code lives in the module.
        plugin_->Release();
        plugin_ = nullptr;
    }
    if (pluginModule_ != nullptr) {
        FreeLibrary(pluginModule_);
        pluginModule_ = nullptr;
    }
}

// ---- attributes ----

const AttributeTable& CDuiPanel::Attributes() {
    using namespace Attr;
    typedef CDuiPanel C;
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"img-scroll",   Raw,    [](C& c, const CString& v, BOOL loading) { return c.SetScrollImage(c.vScroll_, v, loading); }},
        {L"img-scrollh",  Raw,    [](C& c, const CString& v, BOOL loading) { return c.SetScrollImage(c.hScroll_, v, loading); }},
        {L"scroll-width", Number, [](C& c, int n) { c.scrollWidth_ = n; }},
        {L"xml",          Text,   [](C& c, const CString& v) { c.LoadSubFile(v, TRUE); }, AnswerLoading | RefuseEmpty},
        {L"plugin",       Text,   [](C& c, const CString& v) { c.LoadPluginPanel(v); }, AnswerLoading | RefuseEmpty},
        {L"scroll",       Number, [](C& c, int n) { c.scroll_ = n != 0; }},
    });
    return table;
}

HRESULT CDuiPanel::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

HRESULT CDuiPanel::SetScrollImage(CDuiScroll* bar, const CString& value, BOOL loading) {
    // E_FAIL is returned for an empty value or when the bar refuses the image; otherwise the
    // answer is 1 while loading and 0 afterwards.
    if (value.IsEmpty() || bar->SetAttribute(L"image", value, loading) == E_FAIL) {
        return E_FAIL;
    }
    return loading ? 1 : 0;
}

// ---- loading ----

BOOL CDuiPanel::Load(DuiXmlNode element, BOOL) {
    // The base class handles the element itself first; the element's children are then added after
    // any children already present.
    CControlBaseFont::Load(element, TRUE);
    if (element.IsValid()) {
        LoadControls(rect_, element);
    }
    return TRUE;
}

// The controls the sub-files of one load make, with those of the files they include, are bounded:
// past the bound the rest are left out, with one log line for the load.
BOOL CDuiPanel::MayMakeControl() {
    LoadingFiles& loading = SubFilesLoading();
    if (loading.Make() == LoadingFiles::ADMITTED) {
        return TRUE;
    }
    // Every refused control passes through here, but FirstRefusal lets only the first refusal of
    // the load write a log line.
    if (loading.FirstRefusal(LoadingFiles::TOO_MUCH)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed, %s",
                            (LPCWSTR)loading.Innermost(), LoadingFiles::Refusal(LoadingFiles::TOO_MUCH));
    }
    return FALSE;
}

BOOL CDuiPanel::MayMakeElement(LPCWSTR tag) {
    // MayMakeControl is asked only when ControlCount::MayMake agrees.
    return ControlCount::MayMake(tag) && MayMakeControl();
}

BOOL CDuiPanel::LoadControls(CRect, DuiXmlNode node) {
    if (node.IsValid()) {
        // The extent is measured again from zero for each element loaded, and grows child by child
        // through TakeInExtent.
        contentHeight_ = 0;
        contentWidth_ = 0;
        for (DuiXmlNode element = node.FirstChild(); element.IsValid(); element = element.NextSibling()) {
            // What makes no control (a list's rows, say) is not counted here: whoever reads it counts
            // what it makes of it.
            CControlBase* control = CreateControlByName(element.Name());
            if (control == nullptr) {
                continue;
            }
            // A control made past the bound is deleted, and the element's remaining siblings are
            // skipped rather than tried one by one.
            if (!MayMakeControl()) {
                delete control;
                break;
            }
            control->Load(element, TRUE);
            // Area and frame children go to the background list, and all others to controls_; both
            // are counted in the extent.
            BOOL background = control->IsClass(L"area") || control->IsClass(L"frame");
            (background ? backgroundControls_ : controls_).push_back(control);
            control->OnPlacedInList();
            TakeInExtent(control);
        }
    }
    // The bars are updated and loaded_ is set even for an invalid node, in which case the extent
    // is left as it was.
    UpdateScrollBars();
    // Until this flag is set, OnUpdate does not record repaint requests, so children that ask
    // during loading are not queued.
    loaded_ = 1;
    return TRUE;
}

CControlBase* CDuiPanel::CreateControlByName(LPCWSTR tag) {
    // A panel without an owner falls back to the window from GetHWND; without either, no control
    // is made.
    HWND owner = owner_ != nullptr ? owner_ : GetHWND();
    if (owner == nullptr) {
        return nullptr;
    }
    return DuiSystem::CreateControl(tag, owner, this, this);
}

BOOL CDuiPanel::LoadXmlFile(const CString& name) {
    return LoadSubFile(name, FALSE);
}

BOOL CDuiPanel::LoadSubFile(const CString& name, BOOL quiet) {
    LoadingFiles& loading = SubFilesLoading();
    CString key = SubFileKey(name);
    LoadingFiles::Answer admitted = loading.Admit(key);
    if (admitted != LoadingFiles::ADMITTED) {
        // A self-include is logged every time; the other refusals are logged only on their first
        // occurrence in the load.
        if (admitted == LoadingFiles::INCLUDES_ITSELF || loading.FirstRefusal(admitted)) {
            DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed, %s", (LPCWSTR)name,
                                LoadingFiles::Refusal(admitted));
        }
        return FALSE;
    }
    DuiSystem* system = DuiSystem::Instance();
    DuiXmlDocument document;
    if (system == nullptr || !system->LoadXmlFile(document, name)) {
        if (!quiet && SkinLoad::MayRead()) {   // a load that may read no more has said so once
            DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed", (LPCWSTR)name);
        }
        return FALSE;
    }
    // The name is recorded before the "div" check, so a file without one is still kept as the
    // panel's file.
    xmlFile_ = name;
    DuiXmlNode div = document.Child(L"div");
    if (!div.IsValid()) {
        if (!quiet) {
            DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed, not found div node",
                                (LPCWSTR)name);
        }
        return FALSE;
    }
    // The key is entered only around Load, so a sub-file that the div includes sees this file as
    // still loading, and meeting it again counts as including itself.
    loading.Enter(key);
    BOOL loaded = Load(div, TRUE);
    loading.Leave();
    if (!loaded && !quiet) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"CDuiPanel::LoadXmlFile %s failed, load div node fail",
                            (LPCWSTR)name);
    }
    return loaded;
}

// A second "plugin" replaces the first.
void CDuiPanel::LoadPluginPanel(const CString& file) {
    DuiSystem* system = DuiSystem::Instance();
    HMODULE module = nullptr;
    LPVOID object = nullptr;
    // When loading fails, the current plug-in and its module stay in place.
    if (system == nullptr || !system->LoadPlugin(file, L"IDuiPluginPanel", module, object)) {
        return;
    }
    // The previous plug-in is freed only once the new one has loaded.
    FreePlugin();
    pluginFile_ = file;
    pluginModule_ = module;
    plugin_ = static_cast<IDuiPluginPanel*>(object);
    plugin_->OnInit(GetParentDialogTemplate(), GetHWND(), name_, rect_.left, rect_.top, rect_.right,
                    rect_.bottom, &host_);
    StartAnimationStep();   // a plug-in gets the step for as long as it is loaded
}

IDuiHostWnd* CDuiPanel::QueryHostWnd() {
    // The caller receives one reference of its own and must release it.
    host_.AddRef();
    return &host_;
}

// ---- content extent and scroll bars ----

void CDuiPanel::TakeInExtent(CControlBase* child) {
    CRect rect = child->GetRect();
    // Sizes are measured from the panel's top-left corner: with the panel's top at 100 and a
    // child's bottom at 700, the content height becomes at least 600.
    contentHeight_ = std::max(contentHeight_, int(rect.bottom - rect_.top));
    contentWidth_ = std::max(contentWidth_, int(rect.right - rect_.left));
}

void CDuiPanel::UpdateScrollBars() {
    JoinScrollBars();
    // Each bar shows only when the content exceeds the panel in its direction, and its range is
    // the content size.
    vScroll_->SetControlVisible(rect_.Height() < contentHeight_);
    vScroll_->SetScrollRange(contentHeight_);
    hScroll_->SetControlVisible(rect_.Width() < contentWidth_);
    hScroll_->SetScrollRange(contentWidth_);
}

// The extent is not reset: it only grows.
void CDuiPanel::SetControlRect(CRect rect) {
    rect_ = rect;
    JoinScrollBars();
    if (plugin_ != nullptr) {
        plugin_->SetRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    for (CControlBase* child : controls_) {
        // Bars are moved back to the panel's edges, and every other child is taken into the
        // extent.
        if (IsScrollBar(child)) {
            child->SetRect(ScrollBarRect(child));
        } else {
            TakeInExtent(child);
        }
    }
    UpdateScrollBars();
}

BOOL CDuiPanel::IsScrollBar(const CControlBase* control) const {
    return control == vScroll_.Target() || control == hScroll_.Target();
}

int CDuiPanel::GetVerticalOffset() const {
    return ScrollOffset(contentHeight_, rect_.Height(), vScroll_->GetScrollPosition(),
                        vScroll_->GetScrollRange());
}

int CDuiPanel::GetHorizontalOffset() const {
    return ScrollOffset(contentWidth_, rect_.Width(), hScroll_->GetScrollPosition(),
                        hScroll_->GetScrollRange());
}

BOOL CDuiPanel::Scrolls() const {
    // With "scroll" set to 0, children are always drawn unscrolled, whatever their extent.
    return scroll_ && (contentHeight_ > rect_.Height() || contentWidth_ > rect_.Width());
}

CRect CDuiPanel::ViewRect() const {
    CRect view = rect_;
    // Example: a 200 × 100 panel with content 500 high loses the bar's 8 pixels on the right, so
    // the view ends at 192.
    if (rect_.Height() < contentHeight_) {
        view.right -= scrollWidth_;
    }
    if (rect_.Width() < contentWidth_) {
        view.bottom -= scrollWidth_;
    }
    return view;
}

// ---- visibility ----

void CDuiPanel::SetControlVisible(BOOL visible) {
    visible_ = visible;
    // Edits are kept hidden here (TRUE), so their native windows show only while they are being
    // edited.
    ShowContainerChildren(controls_, visible, TRUE);
    if (plugin_ != nullptr) {
        plugin_->SetVisible(visible);
    }
}

void CDuiPanel::SetControlHide(BOOL hide) {
    hidden_ = hide;
    HideContainerChildren(controls_, hide);
    if (plugin_ != nullptr) {
        // The plug-in is told the opposite of hide, as a visibility flag.
        plugin_->SetVisible(!hide);
    }
}

void CDuiPanel::SetControlDisable(BOOL disable) {
    disabled_ = disable;
    for (CControlBase* child : controls_) {
        // The scroll bars are in controls_, so they are disabled too.
        child->SetControlDisable(disable);
    }
    if (plugin_ != nullptr) {
        plugin_->SetDisable(disable);
    }
}

// ---- drawing ----

void CDuiPanel::DrawControl(CDC& dc, const CRect& update) {
    if (plugin_ != nullptr) {
        plugin_->Draw(dc.GetSafeHdc(), update.left, update.top, update.right, update.bottom);
    }
}

void CDuiPanel::SetUpdate(BOOL update, COLORREF colour) {
    CControlBaseFont::SetUpdate(update, colour);
    if (plugin_ != nullptr) {
        plugin_->SetUpdate(update, colour);
    }
}

BOOL CDuiPanel::DrawSubControls(CDC& dc, const CRect& update) {
    // Repaints are settled before either drawing path, so the marks are set before the children
    // draw.
    std::vector<CControlBase*> beyond = SettleRepaints(update);
    if (!Scrolls()) {
        BOOL drawn = CControlBaseFont::DrawSubControls(dc, update);
        RenderAgainLater(beyond);
        return drawn;
    }
    CPoint offset(GetHorizontalOffset(), GetVerticalOffset());
    DrawScrolledChildren(dc, update, ViewRect(), offset);
    vScroll_->Draw(dc, vScroll_->GetRect());
    hScroll_->Draw(dc, hScroll_->GetRect());
    // The offsets are stored only after drawing, because DrawScrolledChildren compares the
    // vertical offset with the previous paint's value.
    lastHorizontalOffset_ = offset.x;
    lastVerticalOffset_ = offset.y;
    RenderAgainLater(beyond);
    return TRUE;
}

// A child rendered now takes in what lies under its whole rectangle; outside the area being
// painted that is not drawn yet, so such a child is rendered once more in a later paint.
std::vector<CControlBase*> CDuiPanel::SettleRepaints(const CRect& update) {
    std::vector<CControlBase*> beyond;
    CPoint offset(GetHorizontalOffset(), GetVerticalOffset());
    repaints_.Settle({&controls_}, [&](CControlBase& child) {
        child.SetUpdate(FALSE, 0);
        CRect shown = child.GetRect();
        // Moves the child's rectangle from content coordinates into window coordinates, matching
        // those of the update area.
        shown.OffsetRect(-offset.x, -offset.y);
        CRect inside;
        inside.IntersectRect(&shown, &update);
        // A child wholly inside the update area intersects to its own rectangle; any child that is
        // partly outside it is returned.
        if (inside != shown) {
            beyond.push_back(&child);
        }
    });
    return beyond;
}

void CDuiPanel::RenderAgainLater(const std::vector<CControlBase*>& children) {
    CPoint offset(GetHorizontalOffset(), GetVerticalOffset());
    for (CControlBase* child : children) {
        child->SetUpdate(FALSE, 0);
        CRect shown = child->GetRect();
        shown.OffsetRect(-offset.x, -offset.y);
        // The child's whole shown rectangle is invalidated, so a later paint covers all of it.
        InvalidateRect(&shown, TRUE);
    }
}

// The bitmap is as large as the view; its origin stands at the view's corner moved by the
// offsets, so the children draw at their content coordinates. A child's cache is rebuilt over
// the moved background only when the vertical offset changed.
BOOL CDuiPanel::DrawScrolledChildren(CDC& dc, const CRect& update, const CRect& view, CPoint offset) {
    // A view with no width or height, for example a panel narrower than its bar, draws nothing.
    if (view.Width() <= 0 || view.Height() <= 0) {
        return FALSE;
    }
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, view.Width(), view.Height())) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"CDuiPanel::DrawSubControls %s failed, no bitmap of %dx%d",
                            (LPCWSTR)name_, view.Width(), view.Height());
        return FALSE;
    }
    HGDIOBJ replaced = memory.SelectObject(&bitmap);
    CPoint corner(view.left + offset.x, view.top + offset.y);
    // With the origin at −corner, content point corner lands on bitmap pixel (0,0). Example: view
    // (10,20) scrolled by (0,300) gives corner (10,320), so content y 320 is drawn at the view's
    // top; the screen background under the view is copied in first.
    SetViewportOrgEx(memory, -corner.x, -corner.y, nullptr);
    memory.BitBlt(corner.x, corner.y, view.Width(), view.Height(), &dc, view.left, view.top, SRCCOPY);

    CRect moved = update;
    // The update area is moved into content coordinates, where the children draw.
    moved.OffsetRect(offset.x, offset.y);
    BOOL rebuild = offset.y != lastVerticalOffset_;
    for (CControlBase* child : controls_) {
        // Bars are skipped here, because DrawSubControls draws them unscrolled straight onto dc
        // afterwards.
        if (IsScrollBar(child) || !child->IsControlVisible()) {
            continue;
        }
        if (rebuild) {
            child->SetUpdate(FALSE, 0);
        }
        child->Draw(memory, moved);
    }
    dc.BitBlt(view.left, view.top, view.Width(), view.Height(), &memory, corner.x, corner.y, SRCCOPY);
    // The old bitmap is selected back before the DC and bitmap are destroyed at the end of scope.
    memory.SelectObject(replaced);
    return TRUE;
}

// Later siblings that overlap the asked area are rendered again before the children are drawn
// next (SettleRepaints). The area goes back into window coordinates and is joined with the
// panel's own rectangle.
BOOL CDuiPanel::OnUpdate(CRect rect, BOOL update, CDuiObject* control) {
    // Requests from objects that are not controls are ignored.
    CControlBase* asking = dynamic_cast<CControlBase*>(control);
    if (asking == nullptr) {
        return 0;
    }
    if (update) {
        asking->SetUpdate(FALSE, 0);
    }
    if (loaded_) {
        repaints_.Ask(*asking, rect);
    }
    // The area is moved from content into window coordinates, and the union with the panel's
    // rectangle means the whole panel is always invalidated.
    rect.OffsetRect(-GetHorizontalOffset(), -GetVerticalOffset());
    rect.UnionRect(&rect, &rect_);
    InvalidateRect(&rect, TRUE);
    return 0;
}

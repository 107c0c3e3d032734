// The tab control: attributes, tabs and their pages from XML and from code, the strip's layout,
// page switching with the slide, and the pointer over tabs and their buttons. Its drawing is in
// DuiTabCtrlDraw.cpp.
#include "compound/DuiTabCtrl.h"

#include "control/DuiPanel.h"
#include "core/DuiSystem.h"
#include "core/ImageLoader.h"
#include "core/LoadingFiles.h"
#include "core/SkinImage.h"

#include <algorithm>
#include <utility>
#include <shlwapi.h>

namespace {

// The files whose tabs are being loaded, outermost first, on each thread: one that names itself
// again is refused.
LoadingFiles& TabFilesLoading() {
    static LoadingFiles files;
    return files;
}

CString TabFileKey(const CString& name) {
    // Resolving the name lets two spellings of the same file produce one key for the loading
    // check. Without a DuiSystem instance, the raw name is used.
    DuiSystem* system = DuiSystem::Instance();
    return system != nullptr ? system->ResolveXmlFile(name) : name;
}

}  // namespace

CDuiTabCtrl::CDuiTabCtrl(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {
    SetDefaults();
}

CDuiTabCtrl::CDuiTabCtrl(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible, BOOL disable,
                         BOOL response)
    : CControlBaseFont(owner, parent, id, rect, L"", visible, disable, response) {
    SetDefaults();
}

// Shared by both constructors. Tab text is centred both ways, and SetImageCount is given 3.
void CDuiTabCtrl::SetDefaults() {
    hAlign_ = HALIGN_CENTER;
    vAlign_ = VALIGN_MIDDLE;
    SetImageCount(3);
}

CDuiTabCtrl::~CDuiTabCtrl() = default;

// ---- attributes ----

const AttributeTable& CDuiTabCtrl::Attributes() {
    using namespace Attr;
    typedef CDuiTabCtrl C;
    // Built once, on the first call, and chained to the base table so the base font attributes
    // still apply. Raw setters see the text and return their own result; Number and Color setters
    // are handed the value already parsed. The names are matched exactly as written, including
    // "pading".
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"tab-type",          Raw,    [](C& c, const CString& v, BOOL) { return c.SetTabType(v); }},
        {L"img-sep",           Raw,    [](C& c, const CString& v, BOOL l) { return c.separator_.Set(v, c.useColourManagement_, l); }},
        {L"img-hover",         Raw,    [](C& c, const CString& v, BOOL l) { return c.hover_.Set(v, c.useColourManagement_, l); }},
        {L"img-tabbtn",        Raw,    [](C& c, const CString& v, BOOL l) { return c.button_.Set(v, c.useColourManagement_, l); }},
        {L"tabbtnpos",         Raw,    [](C& c, const CString& v, BOOL l) { return c.SetButtonPosition(v, l); }},
        {L"item-width",        Number, [](C& c, int n) { c.itemWidth_ = n; }},
        {L"item-width-min",    Number, [](C& c, int n) { c.itemWidthMin_ = n; }},
        {L"item-height",       Number, [](C& c, int n) { c.itemHeight_ = n; }},
        {L"item-height-min",   Number, [](C& c, int n) { c.itemHeightMin_ = n; }},
        {L"tab-height",        Number, [](C& c, int n) { c.tabHeight_ = n; }},
        {L"tab-width",         Number, [](C& c, int n) { c.tabWidth_ = n; }},
        {L"tab-left-pading",   Number, [](C& c, int n) { c.leftPad_ = n; }},
        {L"tab-right-pading",  Number, [](C& c, int n) { c.rightPad_ = n; }},
        {L"tab-top-pading",    Number, [](C& c, int n) { c.topPad_ = n; }},
        {L"tab-bottom-pading", Number, [](C& c, int n) { c.bottomPad_ = n; }},
        {L"animate",           Number, [](C& c, int n) { c.animate_ = n != 0; }},
        {L"animate-count",     Number, [](C& c, int n) { c.animateCount_ = n; }},
        {L"crtext",            Color,  [](C& c, DuiArgb v) { c.textColour_ = v; }},
        {L"crhover",           Color,  [](C& c, DuiArgb v) { c.hoverColour_ = v; }},
        {L"crpush",            Color,  [](C& c, DuiArgb v) { c.pushColour_ = v; }},
        {L"width-lt",          Number, [](C& c, int n) { c.borderLeft_ = n; }},
        {L"height-lt",         Number, [](C& c, int n) { c.borderTop_ = n; }},
        {L"width-rb",          Number, [](C& c, int n) { c.borderRight_ = n; }},
        {L"height-rb",         Number, [](C& c, int n) { c.borderBottom_ = n; }},
        {L"tabimg-mode",       Raw,    [](C& c, const CString& v, BOOL) { return c.SetImageMode(v); }},
        {L"tab-tip",           Number, [](C& c, int n) { c.tabTips_ = n != 0; }},
    });
    return table;
}

HRESULT CDuiTabCtrl::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

// Any word other than these two fails and leaves type_ as it was.
HRESULT CDuiTabCtrl::SetTabType(const CString& value) {
    if (value != L"horizontal" && value != L"vertical") {
        return E_FAIL;
    }
    type_ = value == L"vertical" ? TAB_VERTICAL : TAB_HORIZONTAL;
    return 0;
}

HRESULT CDuiTabCtrl::SetImageMode(const CString& value) {
    // A mode is stored as its index in this list: normal is 0, extrude is 1 and mid is 2. An
    // unknown word fails and leaves imageMode_ unchanged.
    static const LPCWSTR kModes[] = {L"normal", L"extrude", L"mid"};
    for (int mode = 0; mode < 3; ++mode) {
        if (value == kModes[mode]) {
            imageMode_ = mode;
            return 0;
        }
    }
    return E_FAIL;
}

HRESULT CDuiTabCtrl::SetButtonPosition(const CString& value, BOOL loading) {
    if (value.IsEmpty()) {
        return E_FAIL;
    }
    // The count of parsed items matters later: PlaceButton uses buttonPos_ only when there are at
    // least two items.
    buttonPosCount_ = ParsePositionText(value, buttonPos_);
    return loading ? TRUE : FALSE;
}

// ---- loading ----

BOOL CDuiTabCtrl::Load(DuiXmlNode element, BOOL loadSubControl) {
    // The base Load applies the attributes first, so hover_ and the configured sizes are known
    // before the zero-size fallbacks below.
    if (!element.IsValid() || !CControlBaseFont::Load(element, loadSubControl)) {
        return FALSE;
    }
    // A strip size left at 0 is taken from the hover image: its height for a horizontal strip, its
    // frame width for a vertical one.
    if (!IsVertical() && tabHeight_ == 0) {
        tabHeight_ = hover_.Height();
    }
    if (IsVertical() && tabWidth_ == 0) {
        tabWidth_ = hover_.FrameWidth();
    }
    // currentWidth_ and currentHeight_ are the working tab size. They start at the configured item
    // size, and a zero along the strip's direction falls back to the hover frame.
    currentWidth_ = itemWidth_;
    currentHeight_ = itemHeight_;
    if (!IsVertical() && itemWidth_ == 0) {
        currentWidth_ = hover_.FrameWidth();
    }
    if (IsVertical() && itemHeight_ == 0) {
        currentHeight_ = hover_.Height();
    }
    // Only direct children named tab are read, in document order. Each one is appended, so its
    // position in the file is its index.
    for (DuiXmlNode tab = element.Child(L"tab"); tab.IsValid(); tab = tab.NextSiblingByName(L"tab")) {
        LoadTab(tab);
    }
    // When loadSubControl is FALSE (the call made by LoadTabXml), showing the pages is left to the
    // caller.
    if (loadSubControl) {
        ShowCurrentPage(false);
    }
    // Each insert lays out every tab, hidden ones included. A final refresh is needed only when
    // some tab is hidden, so that the visible tabs close up.
    if (std::any_of(tabs_.begin(), tabs_.end(), [](const TabItem& t) { return !t.visible; })) {
        RefreshItems();
    }
    loaded_ = 1;
    return TRUE;
}

CControlBase* CDuiTabCtrl::MakePage(DuiXmlNode element, const CString& name) {
    // Each page is a "div" control owned by this control. Only a scroll attribute of exactly "1"
    // turns scrolling on; anything else sets "0".
    CControlBase* page = DuiSystem::CreateControl(L"div", owner_ != nullptr ? owner_ : GetHWND(), this);
    if (page == nullptr) {
        return nullptr;
    }
    page->SetName(name);
    page->SetAttribute(L"scroll", CString(element.Attribute(L"scroll").Value()) == L"1" ? L"1" : L"0", TRUE);
    // The page is added as a child before anything loads into it. The file named by div loads
    // first, then the element's own content is loaded on top of it.
    controls_.push_back(page);
    CString div = element.Attribute(L"div").Value();
    CDuiPanel* panel = dynamic_cast<CDuiPanel*>(page);
    if (!div.IsEmpty() && panel != nullptr) {
        panel->LoadXmlFile(div);
    }
    page->Load(element, TRUE);
    return page;
}

void CDuiTabCtrl::LoadTab(DuiXmlNode element) {
    // A tab with a name already in use is skipped without a message. Tabs without a name are never
    // treated as duplicates.
    auto text = [&element](LPCWSTR name) { return CString(element.Attribute(name).Value()); };
    const int i = int(tabs_.size());
    CString name = text(L"name");
    if (!name.IsEmpty() && GetItemIndex(name) >= 0) {
        return;
    }
    // A tabxml attribute makes the element a reference to another file, and every other attribute
    // on the element is ignored.
    if (!text(L"tabxml").IsEmpty()) {
        LoadTabXml(text(L"tabxml"));
        return;
    }
    CString idText = text(L"id");
    // Without an id attribute, the tab's position in the list becomes its id.
    UINT id = idText.IsEmpty() ? UINT(i) : UINT(StrToIntW(idText));
    CString action = text(L"action");
    BOOL outlink = text(L"outlink") == L"1" || text(L"outlink") == L"true";
    CString image = ResolveSkinImage(text(L"image"));
    int stripIndex = text(L"img-index").IsEmpty() ? -1 : StrToIntW(text(L"img-index"));
    int count = text(L"img-count").IsEmpty() ? -1 : StrToIntW(text(L"img-count"));
    CString shown = text(L"visible").IsEmpty() ? text(L"show") : text(L"visible");
    BOOL visible = shown.IsEmpty() || shown == L"1" || shown == L"true";

    CControlBase* page = MakePage(element, name);
    CString title = page != nullptr ? dynamic_cast<CControlBaseFont*>(page)->GetTitle() : CString();
    // The picture is chosen in this order: an image with a dot is a file; otherwise img-index
    // picks a frame of the shared strip; otherwise a non-empty image is read as a resource number;
    // otherwise there is no picture. For example, "12" loads resource 12, while "tab.png" loads a
    // file.
    if (image.Find(L'.') >= 0) {
        InsertItem(-1, id, name, title, action, image, page, count, outlink);
    } else if (stripIndex != -1) {
        InsertItemWithIndex(-1, id, name, title, action, stripIndex, page, outlink);
    } else if (!image.IsEmpty()) {
        InsertItemFromResource(-1, id, name, title, action, UINT(StrToIntW(image)), page, count, outlink);
    } else {
        InsertItem(-1, id, name, title, action, L"", page, count, outlink);
    }
    // The insert index -1 appends, so the new tab sits at i.
    tabs_[size_t(i)].visible = visible;
    if (text(L"active") == L"true") {
        current_ = hot_ = i;
    }
    // A hidden active tab hands the current index on to the next one. If it was the last tab, the
    // index ends past the end, and RefreshItems then picks the last visible tab that is not an
    // outlink.
    if (!visible && current_ == i) {
        current_ = hot_ = i + 1;
    }
}

BOOL CDuiTabCtrl::LoadTabXml(const CString& file) {
    LoadingFiles& loading = TabFilesLoading();
    CString key = TabFileKey(file);
    // A refused file is logged and nothing changes: the existing pages stay visible.
    LoadingFiles::Answer admitted = loading.Admit(key);
    if (admitted != LoadingFiles::ADMITTED) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"CDuiTabCtrl::LoadTabXml %s failed, %s", file.GetString(),
                            LoadingFiles::Refusal(admitted));
        return FALSE;
    }
    // Every existing page is hidden first, so after the load only the current page is shown again.
    for (TabItem& item : tabs_) {
        if (item.page != nullptr) {
            item.page->SetControlVisible(FALSE);
        }
    }
    DuiSystem* system = DuiSystem::Instance();
    DuiXmlDocument document;
    BOOL read = system != nullptr && system->LoadXmlFile(document, file);
    if (!read) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"CDuiTabCtrl::LoadTabXml %s failed", file.GetString());
    }
    DuiXmlNode root = read ? document.Child(L"tabctrl") : DuiXmlNode();
    if (root.IsValid()) {
        // Enter and Leave bracket the nested Load, so a tabxml in this file that names a file
        // still being loaded is refused by Admit.
        loading.Enter(key);
        Load(root, FALSE);
        loading.Leave();
    }
    ShowCurrentPage(false);
    RefreshItems();
    // Returns whether the file was read, even when it has no tabctrl root and so adds no tabs.
    return read;
}

// ---- tabs ----

TabItem CDuiTabCtrl::NewItem(UINT id, const CString& name, const CString& text, const CString& action,
                             CControlBase* page, BOOL outlink) {
    TabItem item;
    item.id = int(id);
    item.name = name;
    item.text = text;
    item.action = action;
    item.page.Set(*this, page);
    item.outlink = outlink;
    return item;
}

// A picture of frames side by side, each frame one look; nothing is kept when it did not load.
void CDuiTabCtrl::TakePicture(TabItem& item, Gdiplus::Image* image, int frameCount) {
    // A frame count below 1 falls back to 3. The frame width is the picture's width divided by the
    // frame count, so a 240-pixel picture with 3 frames gives 80-pixel frames. Without a picture,
    // height and frameWidth are not set here.
    item.frameCount = frameCount < 1 ? 3 : frameCount;
    item.image.reset(image);
    if (image != nullptr) {
        item.height = int(image->GetHeight());
        item.frameWidth = int(image->GetWidth()) / item.frameCount;
    }
}

BOOL CDuiTabCtrl::InsertItem(int index, UINT id, const CString& name, const CString& text, const CString& action,
                             const CString& imageFile, CControlBase* page, int frameCount, BOOL outlink, int width) {
    TabItem item = NewItem(id, name, text, action, page, outlink);
    TakePicture(item, imageFile.IsEmpty() ? nullptr : LoadSkinImageFile(imageFile, useColourManagement_), frameCount);
    // The width comes from the explicit width, else the picture's frame width, else the hover
    // frame width. The rectangle starts at the control's left edge, and LayoutItems moves it into
    // place.
    int w = width != 0 ? width : item.frameWidth != 0 ? item.frameWidth : hover_.FrameWidth();
    item.rect = CRect(rect_.left, rect_.top, rect_.left + w, rect_.bottom);
    return InsertItemRecord(index, std::move(item));
}

BOOL CDuiTabCtrl::InsertItemFromResource(int index, UINT id, const CString& name, const CString& text,
                                         const CString& action, UINT resourceId, CControlBase* page, int frameCount,
                                         BOOL outlink, int width, LPCWSTR type) {
    TabItem item = NewItem(id, name, text, action, page, outlink);
    Gdiplus::Image* image = nullptr;
    TakePicture(item, LoadImageFromResource(resourceId, type, useColourManagement_, image) ? image : nullptr,
                frameCount);
    // There is no hover fallback here, so the width can be 0. LayoutItems then takes the tab size
    // from currentWidth_ instead.
    int w = width != 0 ? width : item.frameWidth;
    item.rect = CRect(rect_.left, rect_.top, rect_.left + w, rect_.bottom);
    return InsertItemRecord(index, std::move(item));
}

BOOL CDuiTabCtrl::InsertItemWithIndex(int index, UINT id, const CString& name, const CString& text,
                                      const CString& action, int stripIndex, CControlBase* page, BOOL outlink,
                                      int width) {
    TabItem item = NewItem(id, name, text, action, page, outlink);
    item.frameCount = 1;
    item.stripIndex = stripIndex;
    // Each such tab takes one frame of the control's shared image, so it gets that image's frame
    // size rather than a picture of its own.
    if (image_ != nullptr && frameCount_ > 0) {
        item.frameWidth = frameWidth_;
        item.height = frameHeight_;
    }
    int w = width != 0 ? width : item.frameWidth;
    item.rect = CRect(rect_.left, rect_.top, rect_.left + w, rect_.bottom);
    return InsertItemRecord(index, std::move(item));
}

BOOL CDuiTabCtrl::InsertItemRecord(int index, TabItem&& item) {
    // separators_ holds one slot per tab after the first, so it is grown before the insert to keep
    // its count one below the tab count.
    if (!tabs_.empty()) {
        separators_.push_back(CRect());
    }
    // An index out of range appends the tab.
    if (index < 0 || index >= int(tabs_.size())) {
        index = int(tabs_.size());
    }
    tabs_.insert(tabs_.begin() + index, std::move(item));
    // Lays out every tab, hidden ones included, and resets the button states. The fit then
    // recomputes the tab size for the new count and relayouts if that size changed.
    LayoutItems(true);
    if (IsVertical()) {
        FitItemHeight(itemHeight_, itemHeightMin_, TRUE);
    } else {
        FitItemWidth(itemWidth_, itemWidthMin_, TRUE);
    }
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

void CDuiTabCtrl::DeleteItem(int index) {
    if (!IsItem(index)) {
        return;
    }
    // The page pointer is read before the tab is erased, because the erase destroys the item that
    // holds it.
    CControlBase* page = tabs_[size_t(index)].page;
    tabs_.erase(tabs_.begin() + index);
    if (!separators_.empty()) {   // one slot per tab after the first, or they pile up for good
        separators_.pop_back();
    }
    if (page != nullptr) {
        RemoveControl(page);
    }
    // The fit is done without relayout, so the single RefreshItems below does the relayout once.
    if (IsVertical()) {
        FitItemHeight(itemHeight_, itemHeightMin_, FALSE);
    } else {
        FitItemWidth(itemWidth_, itemWidthMin_, FALSE);
    }
    RefreshItems();
}

int CDuiTabCtrl::GetItemIndex(const CString& name) const {
    // An empty name never matches anything. With duplicate names, the first match wins.
    for (size_t i = 0; !name.IsEmpty() && i < tabs_.size(); ++i) {
        if (tabs_[i].name == name) {
            return int(i);
        }
    }
    return -1;
}

TabItem* CDuiTabCtrl::GetItemInfo(int index) {
    return IsItem(index) ? &tabs_[size_t(index)] : nullptr;
}

void CDuiTabCtrl::SetItemVisible(int index, BOOL visible) {
    if (IsItem(index)) {
        tabs_[size_t(index)].visible = visible;
        RefreshItems();
    }
}

BOOL CDuiTabCtrl::GetItemVisible(int index) {
    return IsItem(index) ? tabs_[size_t(index)].visible : FALSE;
}

// ---- layout ----

void CDuiTabCtrl::FitItemWidth(int width, int minimum, BOOL relayout) {
    // The configured values are stored even when there are no tabs, so later fits and resizes
    // reuse them.
    itemWidth_ = width;
    itemWidthMin_ = minimum;
    if (tabs_.empty()) {
        return;
    }
    int w = width;
    // With a minimum set, each tab gets its share of the padded width, capped at the configured
    // width and raised to the minimum. For example, a width of 400 with no padding, width 100 and
    // minimum 60: 5 tabs give 80 each, while 10 tabs give 40, which is raised to 60.
    if (minimum > 0) {
        int room = (rect_.Width() - rightPad_ - leftPad_) / int(tabs_.size());
        w = room < width ? room : w;
        w = room < minimum ? minimum : w;
    }
    // RefreshItems runs only when the size actually changed and relayout was asked for.
    if (w != currentWidth_) {
        currentWidth_ = w;
        if (relayout) {
            RefreshItems();
        }
    }
}

void CDuiTabCtrl::FitItemHeight(int height, int minimum, BOOL relayout) {
    itemHeight_ = height;
    itemHeightMin_ = minimum;
    if (tabs_.empty()) {
        return;
    }
    int h = height;
    // The same share rule as FitItemWidth, applied along the height using the top and bottom
    // padding.
    if (minimum > 0) {
        int room = (rect_.Height() - bottomPad_ - topPad_) / int(tabs_.size());
        h = room < height ? room : h;
        h = room < minimum ? minimum : h;
    }
    if (h != currentHeight_) {
        currentHeight_ = h;
        if (relayout) {
            RefreshItems();
        }
    }
}

void CDuiTabCtrl::LayoutItems(bool all) {
    // Tabs are placed one after another from the padded top-left corner. With all false, a hidden
    // tab and the separator after it get empty rectangles and take no room.
    int x = rect_.left + leftPad_, y = rect_.top + topPad_;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        TabItem& item = tabs_[i];
        CRect* separator = i < separators_.size() ? &separators_[i] : nullptr;
        if (!all && !item.visible) {
            item.rect.SetRectEmpty();
            if (separator != nullptr) {
                separator->SetRectEmpty();
            }
            continue;
        }
        // Separator slot i follows tab i. It is placed only when a later tab exists, the slot
        // exists and the separator image is loaded.
        bool more = i + 1 < tabs_.size() && separator != nullptr && separator_.Image() != nullptr;
        if (IsVertical()) {
            currentHeight_ = currentHeight_ == 0 ? item.height : currentHeight_;
            tabWidth_ = tabWidth_ == 0 ? item.rect.Width() : tabWidth_;
            item.rect = CRect(x, y, x + tabWidth_, y + currentHeight_);
            y += currentHeight_;
            if (more) {
                *separator = CRect(x, y, x + separator_.FrameWidth(), y + separator_.Height());
                y += separator_.Height();
            }
        } else {
            // Sizes still at 0 are filled from the first tab placed. For example, with left edge
            // 0, padding 5, width 80 and a 2-pixel separator, tab 0 covers 5 to 85, the separator
            // 85 to 87, and tab 1 87 to 167.
            currentWidth_ = currentWidth_ == 0 ? item.rect.Width() : currentWidth_;
            tabHeight_ = tabHeight_ == 0 ? item.height : tabHeight_;
            item.rect = CRect(x, y, x + currentWidth_, y + tabHeight_);
            x += currentWidth_;
            if (more) {
                *separator = CRect(x, y, x + separator_.FrameWidth(), y + separator_.Height());
                x += separator_.FrameWidth();
            }
        }
        PlaceButton(item);
        if (all) {
            // Only a full layout returns every button to state 0; a partial refresh keeps hover
            // and press states.
            item.buttonState = 0;
        }
    }
}

void CDuiTabCtrl::PlaceButton(TabItem& item) {
    if (button_.Image() == nullptr) {
        return;
    }
    // buttonRect is kept relative to the control's top-left corner, and PtInTabButton adds the
    // offset back. By default the button sits 3 pixels in from the tab's right edge and 6 pixels
    // down from its top.
    CRect r = item.rect;
    r.OffsetRect(-rect_.left, -rect_.top);
    int left = r.right - button_.FrameWidth() - 3, top = r.top + 6;
    if (buttonPosCount_ >= 2) {
        // With at least two position items, they are evaluated against the tab's width and height,
        // and the top is moved down a further 3 pixels.
        left = r.left + EvaluatePositionItem(buttonPos_[0], 0, r.Width());
        top = r.top + EvaluatePositionItem(buttonPos_[1], 0, r.Height()) + 3;
    }
    item.buttonRect = CRect(left, top, left + button_.FrameWidth(), top + button_.Height());
}

// Without tabs (a strip laid out before its tabs are loaded) the current index is kept, so the
// first tab loaded is the current one.
void CDuiTabCtrl::RefreshItems() {
    LayoutItems(false);
    // A current index past the end moves to the last visible tab that is not an outlink, scanning
    // backward; when there is none, it becomes -1.
    if (!tabs_.empty() && current_ >= int(tabs_.size())) {
        current_ = -1;
        for (int i = int(tabs_.size()) - 1; i >= 0 && current_ < 0; --i) {
            if (tabs_[size_t(i)].visible && !tabs_[size_t(i)].outlink) {
                current_ = i;
            }
        }
    }
    // Unlike current_, a hot index past the end is simply dropped.
    if (hot_ >= int(tabs_.size())) {
        hot_ = -1;
    }
    ShowCurrentPage(true);
    UpdateControl(TRUE, FALSE);
}

void CDuiTabCtrl::ShowCurrentPage(bool takeFocus) {
    // Focus is taken only when a tab is current. Each page is visible only when it is the current
    // page and the control itself is visible.
    if (takeFocus && IsItem(current_)) {
        SetWindowFocus();
    }
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].page != nullptr) {
            tabs_[i].page->SetControlVisible(int(i) == current_ && visible_);
        }
    }
}

void CDuiTabCtrl::SetControlRect(CRect rect) {
    // A new rectangle changes the room each tab gets, so the size is refitted before the single
    // relayout.
    rect_ = rect;
    if (IsVertical()) {
        FitItemHeight(itemHeight_, itemHeightMin_, FALSE);
    } else {
        FitItemWidth(itemWidth_, itemWidthMin_, FALSE);
    }
    RefreshItems();
}

void CDuiTabCtrl::SetControlVisible(BOOL visible) {
    // visible_ is stored so that later calls to ShowCurrentPage keep non-current pages hidden and
    // all pages hidden while the control is hidden.
    visible_ = visible;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].page != nullptr) {
            tabs_[i].page->SetControlVisible(visible && int(i) == current_);
        }
    }
}

void CDuiTabCtrl::SetControlHide(BOOL hide) {
    hidden_ = hide;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].page != nullptr) {
            // Hiding the control hides every page; unhiding it unhides only the current page.
            tabs_[i].page->SetControlHide(hide || int(i) != current_);
        }
    }
}

// ---- choosing a tab and the slide ----

int CDuiTabCtrl::SetSelectItem(int index) {
    // Selecting the current tab, or an index that is not a tab, does nothing and returns the
    // current index.
    if (index == current_ || !IsItem(index)) {
        return current_;
    }
    const TabItem& item = tabs_[size_t(index)];
    // The action is queued for any tab that has one, outlink tabs included, with the tab index as
    // its wParam.
    if (!item.action.IsEmpty()) {
        DuiSystem::QueueActionTask(GetID(), MSG_BUTTON_UP, WPARAM(index), 0,
                                   name_, item.action, GetParent(), this);
    }
    hot_ = -1;
    int before = current_;
    // An outlink tab only notifies the parent: the current tab, its page and the slide stay
    // unchanged. The return value is always the index that was current before the call.
    if (item.outlink) {
        SendMessageToParent(MSG_BUTTON_DOWN, WPARAM(index), 0);
    } else {
        previous_ = current_;
        current_ = index;
        ClearItemTip();
        SendMessageToParent(MSG_BUTTON_DOWN, WPARAM(index), 0);
        ShowCurrentPage(true);
        // The offsets start at 0, and OnControlTimer moves them on each tick.
        if (animate_ && animateCount_ >= 1) {
            slideX_ = slideY_ = 0;
            SetRunning(TRUE);
        }
    }
    UpdateControl(FALSE, FALSE);
    return before;
}

// A step of 0 pixels (a control narrower than its step count) ends the slide at once.
BOOL CDuiTabCtrl::OnControlTimer() {
    if (!running_ || previous_ == -1) {
        return FALSE;
    }
    // The direction follows index order. For example, a width of 300 with animateCount_ 10 gives
    // 30-pixel steps; moving to a later tab stops once the offset reaches 300, and moving to an
    // earlier one stops once it reaches -300.
    const int size = IsVertical() ? rect_.Height() : rect_.Width();
    const int step = animateCount_ >= 1 ? size / animateCount_ : 0;
    int& offset = IsVertical() ? slideY_ : slideX_;
    if (step == 0) {
        running_ = 0;
    } else if (previous_ < current_) {
        offset += step;
        running_ = offset >= size ? 0 : 1;
    } else {
        offset -= step;
        running_ = offset + size < 1 ? 0 : 1;
    }
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

// ---- pointer ----

BOOL CDuiTabCtrl::PtInTabButton(CPoint point, const TabItem& item) const {
    CRect button = item.buttonRect;
    // The stored rectangle is relative to the control, so it is shifted into the pointer's
    // coordinates before the test.
    button.OffsetRect(rect_.left, rect_.top);
    return button.PtInRect(point);
}

void CDuiTabCtrl::TipFor(int index) {
    // Cut-off tab text takes priority over the page's tip. The index must already be a valid tab,
    // which both callers have checked.
    if (!tabTips_) {
        return;
    }
    const TabItem& item = tabs_[size_t(index)];
    CString tip = item.page != nullptr ? item.page->GetTip() : CString();
    if (item.textCut) {
        ShowItemTip(index, item.text);
    } else if (!tip.IsEmpty()) {
        ShowItemTip(index, tip);
    } else {
        ClearItemTip();
    }
}

void CDuiTabCtrl::ShowItemTip(int index, const CString& text) {
    // Asking again for the tip already shown does nothing, so small moves within one tab do not
    // reshow it. tipIndex_ is set even when the tooltip is cleared instead.
    if (!IsItem(index) || index == tipIndex_) {
        return;
    }
    const TabItem& item = tabs_[size_t(index)];
    if (item.textCut || (item.page != nullptr && !item.page->GetTip().IsEmpty())) {
        SetTooltip(this, text, item.rect, TRUE, 0);
    } else {
        ClearTooltip();
    }
    tipIndex_ = index;
}

void CDuiTabCtrl::ClearItemTip() {
    // Without a parent dialog or a host window, nothing is cleared and tipIndex_ keeps its value.
    if (GetParentDialog(TRUE) == nullptr && GetDuiHostWnd() == nullptr) {
        return;
    }
    ClearTooltip();
    tipIndex_ = -1;
}

// A move that stays inside the hot tab only looks at its tooltip: the hot tab and the buttons
// stay as they are. Any other move inside finds the hot tab (none over the current one) and
// lights the button under the pointer. A hidden tab is never hot and its button takes no press
// and is not drawn: its rectangles are those of its last place in the strip.
BOOL CDuiTabCtrl::OnControlMouseMove(UINT, CPoint point) {
    // Leaving the control forgets the tip index and the hot tab. It redraws, and returns TRUE,
    // only when a tab had been hot.
    if (!rect_.PtInRect(point)) {
        tipIndex_ = -1;
        bool changed = hot_ != -1;
        hot_ = -1;
        if (changed) {
            UpdateControl(FALSE, FALSE);
        }
        return changed;
    }
    if (IsItem(hot_) && tabs_[size_t(hot_)].rect.PtInRect(point)) {
        TipFor(hot_);
        return FALSE;
    }
    const int oldHot = hot_;
    hot_ = -1;
    if (IsItem(current_) && tabs_[size_t(current_)].rect.PtInRect(point)) {
        TipFor(current_);
    } else {
        for (size_t i = 0; i < tabs_.size() && hot_ < 0; ++i) {
            if (tabs_[i].visible && tabs_[i].rect.PtInRect(point)) {
                hot_ = int(i);
            }
        }
    }
    BOOL buttonsChanged = FALSE;
    for (TabItem& item : tabs_) {
        // When there is no button image, the button states are left untouched and cause no redraw.
        int state = button_.Image() != nullptr && PtInTabButton(point, item) ? 1 : 0;
        buttonsChanged = buttonsChanged || (button_.Image() != nullptr && state != item.buttonState);
        item.buttonState = button_.Image() != nullptr ? state : item.buttonState;
    }
    if (hot_ != oldHot || buttonsChanged) {
        UpdateControl(FALSE, FALSE);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiTabCtrl::OnControlLButtonDown(UINT, CPoint point) {
    // Buttons are checked before tabs, so a press on a tab's button marks it pressed and notifies
    // the parent without selecting the tab.
    if (button_.Image() != nullptr) {
        for (size_t i = 0; i < tabs_.size(); ++i) {
            if (tabs_[i].visible && PtInTabButton(point, tabs_[i])) {
                tabs_[i].buttonState = 2;
                UpdateControl(FALSE, FALSE);
                SendMessageToParent(MSG_SUBPART_CLICK, WPARAM(i), 0);
                return TRUE;
            }
        }
    }
    // Only the hot tab, found by the last mouse move, can be selected. A press over the current
    // tab therefore does nothing, because the current tab is never hot.
    if (IsItem(hot_) && tabs_[size_t(hot_)].rect.PtInRect(point)) {
        SetSelectItem(hot_);
    }
    return FALSE;
}

BOOL CDuiTabCtrl::OnControlLButtonUp(UINT, CPoint) {
    return FALSE;
}

BOOL CDuiTabCtrl::OnCheckMouseResponse(UINT, CPoint point) {
    // Points outside the tab strip, in the page area, always respond. Inside the strip, only
    // points over a visible tab respond.
    CRect strip = rect_;
    if (IsVertical()) {
        strip.right = strip.left + tabWidth_;
    } else {
        strip.bottom = strip.top + tabHeight_;
    }
    if (!strip.PtInRect(point)) {
        return TRUE;
    }
    return std::any_of(tabs_.begin(), tabs_.end(), [&point](const TabItem& t) {
        return t.visible && t.rect.PtInRect(point);
    });
}

BOOL CDuiTabCtrl::OnControlScroll(BOOL vertical, UINT down, CPoint point) {
    // Scrolling is passed to the current page only when the point lies inside the current tab's
    // rectangle.
    if (!IsItem(current_) || tabs_[size_t(current_)].page == nullptr ||
        !tabs_[size_t(current_)].rect.PtInRect(point)) {
        return FALSE;
    }
    return tabs_[size_t(current_)].page->OnScroll(vertical, down, point);
}

BOOL CDuiTabCtrl::OnControlKeyDown(UINT key, UINT repeat, UINT modifier) {
    // Keys go to the current page alone; without a current page they are not handled.
    if (!IsItem(current_) || tabs_[size_t(current_)].page == nullptr) {
        return FALSE;
    }
    return tabs_[size_t(current_)].page->OnKeyDown(key, repeat, modifier);
}

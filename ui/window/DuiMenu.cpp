// Menus: loading a "menu" XML (whole, or one entry's inline sub-menu), entries made in code, the
// vertical layout, included menu XML, choosing an entry and closing the chain of menus.
#include "window/DuiMenu.h"

#include "window/DlgBase.h"
#include "core/DuiSystem.h"
#include "control/ControlTree.h"
#include "control/MenuItem.h"
#include "control/Area.h"
#include "control/TextDrawing.h"
#include "core/TextExtent.h"

#include <algorithm>
#include <shlwapi.h>

namespace {

const UINT kSeparatorId = UINT(-1);
const DuiArgb kSeparatorColour = 0xFEE3E5E6;
const int kDefaultEdge = 2;
const int kSeparatorRow = 4;
const int kTitleMargin = 4;

// The node after `node` in document order among those below `root`; an invalid node after the
// last. Walks need no recursion, so no nesting depth can exhaust the stack.
DuiXmlNode NextBelow(DuiXmlNode node, DuiXmlNode root) {
    if (node.FirstChild().IsValid()) {
        return node.FirstChild();
    }
    while (node.IsValid() && !node.IsSame(root) && !node.NextSibling().IsValid()) {
        node = node.Parent();
    }
    return node.IsValid() && !node.IsSame(root) ? node.NextSibling() : DuiXmlNode();
}

// The element with every node below it: what building it makes, at most.
int ElementCount(DuiXmlNode element) {
    int count = 1;
    for (DuiXmlNode node = element.FirstChild(); node.IsValid(); node = NextBelow(node, element)) {
        ++count;
    }
    return count;
}

// Depth-first, document order: the first element below root whose "name" is exactly name.
DuiXmlNode FindNamedElement(DuiXmlNode root, const CString& name) {
    for (DuiXmlNode node = root.FirstChild(); node.IsValid(); node = NextBelow(node, root)) {
        if (name == node.Attribute(L"name").Value()) {
            return node;
        }
    }
    return DuiXmlNode();
}

int EdgeOrDefault(int edge) {
    return edge == 0 ? kDefaultEdge : edge;
}

}  // namespace

CDuiMenu::CDuiMenu(const CString& fontFace, int fontSize, int fontStyle)
    : fontFace_(fontFace), fontSize_(fontSize), fontStyle_(fontStyle) {}

CDuiMenu::~CDuiMenu() {
    DestroyBeforeDelete();
    DeleteControls();
    delete rowHoverImage_;
    delete arrowImage_;
}

BOOL CDuiMenu::IsClass(LPCWSTR classTag) {
    return SameTagName(classTag, L"menu") || CDlgPopup::IsClass(classTag);
}

// ---- attributes ----

const AttributeTable& CDuiMenu::Attributes() {
    using namespace Attr;
    typedef CDuiMenu C;
    static const AttributeTable table(CDlgPopup::Attributes(), {
        {L"title",          StringRef, [](C& c, const CString& v) { c.title_ = v; }},
        {L"font",           StringRef, [](C& c, const CString& v) { c.fontFace_ = v; }},
        {L"fontwidth",      Number,    [](C& c, int n) { c.fontSize_ = n; }},
        {L"item-height",    Number,    [](C& c, int n) { c.itemHeight_ = n; }},
        {L"frame-width",    Number,    [](C& c, int n) { c.frameWidth_ = n; }},
        {L"top-height",     Number,    [](C& c, int n) { c.topHeight_ = n; }},
        {L"bottom-height",  Number,    [](C& c, int n) { c.bottomHeight_ = n; }},
        {L"left",           Number,    [](C& c, int n) { c.left_ = n; }},
        {L"sep-height",     Number,    [](C& c, int n) { c.separatorHeight_ = n; }},
        {L"crrowhover",     Color,     [](C& c, DuiArgb colour) { c.rowHoverColour_ = colour; }},
        {L"img-rowhover",   Text,      [](C& c, const CString& v) { return c.SetImageRef(v, c.rowHoverImage_) != FALSE; },
                                       RefuseEmpty},
        {L"img-popuparrow", Text,      [](C& c, const CString& v) { return c.SetImageRef(v, c.arrowImage_) != FALSE; },
                                       RefuseEmpty},
    });
    return table;
}

HRESULT CDuiMenu::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

BOOL CDuiMenu::SetImageRef(const CString& value, Gdiplus::Image*& image) {
    Gdiplus::Image* loaded = LoadImageRef(value, FALSE);
    if (loaded == nullptr) {
        return FALSE;
    }
    delete image;
    image = loaded;
    if (m_hWnd != nullptr) {
        InvalidateAll();
    }
    return TRUE;
}

// ---- loading ----

BOOL CDuiMenu::LoadXmlFile(const CString& xmlName, HWND ownerWindow, int x, int y,
                           UINT notifyMessage, const CString& itemName) {
    x_ = x;
    y_ = y;
    menuOwner_ = ownerWindow;
    menuNotify_ = notifyMessage;
    // The menu's own entries, at any depth of includes, may not include this XML again.
    const DuiXmlDocument* document = nullptr;
    if (DuiSystem::Instance() == nullptr || includes_.Enter(xmlName, document) != SkinIncludes::READ) {
        includes_.EndLoad();
        return FALSE;
    }
    xmlFile_ = xmlName;
    DuiXmlNode root = document->Child(L"menu");
    BOOL loaded = FALSE;
    if (root.IsValid() && itemName.IsEmpty()) {
        loaded = Load(root, TRUE);
    } else if (root.IsValid()) {
        Load(root, FALSE);
        DuiXmlNode element = FindNamedElement(root, itemName);
        loaded = element.IsValid() && Load(element, TRUE);
    }
    includes_.EndLoad();
    return loaded;
}

BOOL CDuiMenu::Load(DuiXmlNode element, BOOL loadSubControl) {
    rect_ = CRect(0, 0, menuWidth_, itemHeight_);
    if (!CDlgPopup::Load(element, loadSubControl)) {
        return FALSE;
    }
    if (!loadSubControl) {
        return TRUE;
    }
    menuWidth_ = width_;
    if (!Create(menuOwner_, CRect(x_, y_, x_ + menuWidth_, y_ + menuWidth_), menuNotify_)) {
        return FALSE;
    }
    ReadItemEntries(element);
    Relayout();
    open_ = TRUE;
    return TRUE;
}

// From the first "item" child on, that element and every later sibling element is an entry.
// The menu is laid out once after all of them are read.
void CDuiMenu::ReadItemEntries(DuiXmlNode element) {
    readingEntries_ = TRUE;
    UINT nextId = FIRST_ITEM_ID;
    for (DuiXmlNode item = element.Child(L"item"); item.IsValid(); item = item.NextSibling()) {
        if (CString(item.Attribute(L"type").Value()) == L"separator") {
            AddSeparator(-1);
            continue;
        }
        CString image = item.Attribute(L"image").Value();
        CString title = item.Attribute(L"title").Value();
        if (image.Find(L'.') >= 0 || image.IsEmpty()) {
            AddMenuItem(title, nextId++, image, FALSE, -1);
        } else {
            AddMenuItem(title, nextId++, StrToIntW(image), FALSE, -1);
        }
    }
    readingEntries_ = FALSE;
}

SkinIncludes CDuiMenu::MenuIncludes() {
    return SkinIncludes(
        [](const CString& xmlName) {
            DuiSystem* system = DuiSystem::Instance();
            return system != nullptr ? system->ResolveXmlFile(xmlName) : xmlName;
        },
        [](DuiXmlDocument& document, const CString& xmlName) {
            DuiSystem* system = DuiSystem::Instance();
            return system != nullptr && system->LoadXmlFile(document, xmlName);
        },
        SkinBounds::kMaxIncludedElements, TRUE);
}

void CDuiMenu::LogRefusal(SkinIncludes::Answer answer, const CString& xmlName) {
    static const struct {
        SkinIncludes::Answer answer;
        LPCWSTR format;
    } kRefusals[] = {
        {SkinIncludes::INCLUDES_ITSELF, L"Include menu %s refused, the menu includes itself"},
        {SkinIncludes::TOO_DEEP, L"Include menu %s refused, includes nested too deeply"},
        {SkinIncludes::TOO_MANY, L"Include menu %s refused, too many includes"},
        {SkinIncludes::TOO_MUCH, L"Include menu %s refused, the includes make too many entries"},
    };
    for (const auto& refusal : kRefusals) {
        if (refusal.answer == answer && includes_.FirstRefusal(answer)) {
            DuiSystem::WriteLog(LOG_LEVEL_ERROR, refusal.format, (LPCWSTR)xmlName);
        }
    }
}

// Files are compared as resolved, so that another spelling of a file being read is refused too;
// each file is read and parsed once for the load however often the entries include it. What the
// includes of the load make is bounded, counted in elements (an entry and all it holds): past the
// bound the rest of the included entries are left out.
void CDuiMenu::IncludeMenuXml(const CString& xmlName) {
    const DuiXmlDocument* document = nullptr;
    SkinIncludes::Answer answer = includes_.Enter(xmlName, document);
    if (answer != SkinIncludes::READ) {
        LogRefusal(answer, xmlName);
        return;
    }
    DuiXmlNode root = document->Child(L"menu");
    for (DuiXmlNode child = root.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        if (!includes_.Make(ElementCount(child))) {
            LogRefusal(SkinIncludes::TOO_MUCH, xmlName);
            break;
        }
        size_t before = controls_.size();
        if (AddControlFromXml(child) && controls_.size() > before) {
            if (CMenuItem* item = dynamic_cast<CMenuItem*>(controls_.back())) {
                item->SetMenuName(xmlName);
            }
        }
    }
    includes_.Leave();
}

// ---- entries made in code ----

CMenuItem* CDuiMenu::NewItem(const CString& title, UINT id, BOOL checkEntry) {
    std::shared_ptr<Gdiplus::Font> font = ControlLooks::MakeFont(fontFace_, fontSize_, fontStyle_);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    int titleWidth = GetTextExtent(*font, &format, title).cx;
    if (menuWidth_ - left_ - kTitleMargin < titleWidth) {
        menuWidth_ = left_ + titleWidth + kTitleMargin;
    }
    CMenuItem* item = new CMenuItem(m_hWnd, this, id, CRect(), title, left_, checkEntry);
    item->SetFont(fontFace_, fontSize_, fontStyle_);
    return item;
}

int CDuiMenu::AddMenuItem(const CString& title, UINT id, int iconResource, BOOL checkEntry, int position) {
    CMenuItem* item = NewItem(title, id, checkEntry);
    if (iconResource != -1) {
        item->SetImageFromResource(UINT(iconResource), L"PNG");
    }
    return InsertControl(item, position);
}

int CDuiMenu::AddMenuItem(const CString& title, UINT id, const CString& iconFile, BOOL checkEntry,
                          int position) {
    CMenuItem* item = NewItem(title, id, checkEntry);
    if (!iconFile.IsEmpty()) {
        item->SetImage(iconFile);
    }
    return InsertControl(item, position);
}

int CDuiMenu::AddSeparator(int position) {
    return InsertControl(new CRectangle(m_hWnd, this, kSeparatorId, CRect(), kSeparatorColour, TRUE),
                         position);
}

int CDuiMenu::InsertControl(CControlBase* control, int position) {
    if (position < 0 || size_t(position) >= controls_.size()) {
        controls_.push_back(control);
    } else {
        controls_.insert(controls_.begin() + position, control);
    }
    if (!readingEntries_) {
        Relayout();
    }
    return int(controls_.size());
}

// ---- layout ----

// Every entry is placed first; the entry under the pointer is found once afterwards.
void CDuiMenu::Relayout() {
    int y = EdgeOrDefault(topHeight_);
    for (CControlBase* control : std::vector<CControlBase*>(controls_)) {
        if (CMenuItem* item = dynamic_cast<CMenuItem*>(control)) {
            item->SetFrameWidth(frameWidth_);
            if (!item->IsControlVisible()) {
                item->SetRect(CRect());
            } else if (item->IsSeparator()) {
                item->SetRect(CRect(left_ + 1, y + 1, menuWidth_ - 1, y + 2));
                y += kSeparatorRow;
            } else {
                item->SetRect(CRect(2, y, menuWidth_ - 2, y + itemHeight_));
                y += itemHeight_;
                item->SetLeft(left_);
                if (rowHoverImage_ == nullptr) {
                    item->SetHoverColour(rowHoverColour_);
                }
            }
        } else if (control->GetID() == kSeparatorId) {
            control->SetRect(CRect(left_ + 4, y + 1, menuWidth_ - 9, y + 2));
            y += kSeparatorRow;
        }
    }
    y += EdgeOrDefault(bottomHeight_);
    if (m_hWnd != nullptr) {
        SetWindowPos(nullptr, 0, 0, menuWidth_, y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    rect_ = CRect(0, 0, menuWidth_, y);
    for (CControlBase* control : controls_) {
        if (!control->IsClass(L"menuitem") && control->GetID() != kSeparatorId) {
            control->SetPositionWithParent(rect_);
        }
    }
    if (m_hWnd != nullptr) {
        RefreshHotControl();
        Invalidate(FALSE);
    }
}

void CDuiMenu::OnInitWindow(CRect) {
    Relayout();
}

void CDuiMenu::DrawWindowEx(CDC&, CRect) {}

// ---- finding entries ----

CDuiMenu* CDuiMenu::MenuAbove(CDuiObject* object) {
    return dynamic_cast<CDuiMenu*>(CMenuHost::Above(object));
}

CDuiMenu* CDuiMenu::GetParentMenu() {
    return MenuAbove(GetParentObject());
}

CMenuItem* CDuiMenu::GetHoverItem() {
    for (CControlBase* control : controls_) {
        CMenuItem* item = dynamic_cast<CMenuItem*>(control);
        if (item != nullptr && item->GetState() == CMenuItem::HOVER) {
            return item;
        }
    }
    return nullptr;
}

CMenuItem* CDuiMenu::GetItemAt(CPoint point) {
    for (CControlBase* control : controls_) {
        CMenuItem* item = dynamic_cast<CMenuItem*>(control);
        if (item != nullptr && item->GetRect().PtInRect(point)) {
            return item;
        }
    }
    return nullptr;
}

// ---- choosing and closing ----

LRESULT CDuiMenu::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != MSG_BUTTON_UP && msg != MSG_CHECK) {
        return 0;
    }
    CControlBase* control = MessageTarget(controls_, id);   // the entry chosen, of those sharing its id
    if (control == nullptr) {
        control = FindControl(id);
    }
    if (control == nullptr) {
        return 0;
    }
    if (!control->GetAction().IsEmpty()) {
        DuiSystem::QueueActionTask(id, msg, wParam, lParam, control->GetName(), control->GetAction(),
                                   FindOwningDialog(this));
    } else {
        CDlgPopup::OnControlMessage(id, msg, wParam, lParam);
    }
    if (msg == MSG_CHECK) {
        return 0;
    }
    CMenuItem* item = dynamic_cast<CMenuItem*>(control);
    if (item != nullptr && item->HasSubMenu()) {
        return 0;
    }
    CloseChain();
    return 0;
}

// The chosen entry closes its menu and every menu above it.
void CDuiMenu::CloseChain() {
    for (CDuiMenu* menu = this; menu != nullptr; menu = menu->GetParentMenu()) {
        menu->autoClose_ = FALSE;
        menu->PostCloseMessage();
    }
}

// The menu lost the activation with auto-close on. When the pointer did not go back to the menu
// above, the user left the chain, and the menus above close as well: their closes are queued
// before this one, so this menu lets go of its entry up there now.
BOOL CDuiMenu::CloseWindow() {
    CDuiMenu* parent = GetParentMenu();
    if (parent != nullptr && !parent->GetAutoCloseFlag() && parent->GetHoverItem() == nullptr) {
        parent->CloseChain();
    }
    LeaveOpener();
    autoClose_ = FALSE;
    PostCloseMessage();
    return TRUE;
}

// The opener (an entry, or the control whose action opened the menu) forgets this menu, and the
// menu forgets its opener.
void CDuiMenu::LeaveOpener() {
    ForgetOwnerObject();
}

// Esc closes this menu alone; the menu above takes the activation back.
BOOL CDuiMenu::OnWindowKeyDown(UINT key, UINT, UINT) {
    if (key != VK_ESCAPE) {
        return FALSE;
    }
    CDuiMenu* parent = GetParentMenu();
    LeaveOpener();
    autoClose_ = FALSE;
    PostCloseMessage();
    if (parent != nullptr && parent->GetSafeHwnd() != nullptr) {
        parent->SetAutoCloseFlag(TRUE);
        ::SetForegroundWindow(parent->GetSafeHwnd());
    }
    return TRUE;
}

// ---- opening ----

void CDuiMenu::FlipIntoScreen(CRect& rect, int anchorWidth, int anchorHeight) {
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (rect.right > screenWidth) {
        rect.OffsetRect(-(rect.Width() + anchorWidth), 0);
    }
    if (rect.bottom > screenHeight) {
        rect.OffsetRect(0, -(rect.Height() - anchorHeight));
    }
}

void CDuiMenu::TakeBackActivation() {
    autoClose_ = TRUE;
    if (m_hWnd != nullptr) {
        ::SetForegroundWindow(m_hWnd);
    }
}

// Beside the entry's top-right corner, loaded from the element named after the entry in the
// entry's own menu XML or this menu's; this menu keeps the activation off while it opens.
void CDuiMenu::OpenSubMenu(CMenuItem& entry) {
    DuiSystem* system = DuiSystem::Instance();
    CDuiMenu* menu = new CDuiMenu(system != nullptr ? system->GetDefaultFontFace(L"") : CString(), 12, 0);
    entry.SetOpenPopup(menu);
    menu->SetAutoCloseFlag(FALSE);
    menu->SetParentObject(&entry);
    menu->SetRowHoverColour(entry.GetHoverColour());

    CRect entryRect = entry.GetRect();
    CPoint anchor(entryRect.right, entryRect.top);
    CDlgBase* dialog = FindOwningDialog(&entry);
    HWND ownerWindow = dialog != nullptr ? dialog->GetSafeHwnd() : GetOwnerWindow();
    CString xml = !entry.GetMenuName().IsEmpty() ? entry.GetMenuName() : GetXmlFile();
    autoClose_ = FALSE;
    if (m_hWnd != nullptr) {
        ::ClientToScreen(m_hWnd, &anchor);
    }
    if (xml.IsEmpty() || !menu->LoadXmlFile(xml, ownerWindow, anchor.x, anchor.y, WM_MENU_CLOSED, entry.GetName())) {
        entry.SetOpenPopup(nullptr);
        Discard(menu);
        autoClose_ = TRUE;
        return;
    }
    CRect placed;
    menu->GetWindowRect(&placed);
    FlipIntoScreen(placed, entryRect.Width(), entryRect.Height());
    menu->SetWindowPos(nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    menu->ShowWindow(SW_SHOW);
    menu->SetAutoCloseFlag(TRUE);
}

void CDuiMenu::Discard(CDuiMenu* menu) {
    if (menu == nullptr) {
        return;
    }
    if (menu->GetSafeHwnd() != nullptr) {
        menu->DestroyWindow();   // deletes itself once the window is gone
    } else {
        delete menu;
    }
}

CDuiMenu* CDuiMenu::Open(CDuiObject* opener, HWND ownerWindow, const CString& xmlName, CPoint point,
                         BOOL leftOfPoint, BOOL abovePoint) {
    DuiSystem* system = DuiSystem::Instance();
    CDuiMenu* menu = new CDuiMenu(system != nullptr ? system->GetDefaultFontFace(L"") : CString(), 12, 0);
    menu->SetAutoCloseFlag(FALSE);
    menu->SetParentObject(opener);
    if (!menu->LoadXmlFile(xmlName, ownerWindow, point.x, point.y, WM_MENU_CLOSED)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Open menu %s failed", (LPCWSTR)xmlName);
        Discard(menu);
        return nullptr;
    }
    CRect placed;
    menu->GetWindowRect(&placed);
    placed.OffsetRect(leftOfPoint ? -placed.Width() : 0, abovePoint ? -placed.Height() : 0);
    FlipIntoScreen(placed, 0, 0);
    placed.OffsetRect(placed.left < 0 ? -placed.left : 0, placed.top < 0 ? -placed.top : 0);
    menu->SetWindowPos(nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    menu->ShowWindow(SW_SHOW);
    menu->SetAutoCloseFlag(TRUE);
    return menu;
}

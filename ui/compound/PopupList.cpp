// The combo box's drop-down list: rows, their layout and scrolling, the pictures, the mouse,
// keys and wheel, and the reports to the owner.
#include "compound/PopupList.h"

#include "control/DuiScroll.h"
#include "control/TextDrawing.h"
#include "core/DuiDraw.h"
#include "core/DuiSystem.h"
#include "core/ImageLoader.h"
#include "core/SkinImage.h"

#include <algorithm>
#include <shlwapi.h>

using namespace ControlLooks;

namespace {

// Identifier given to the list's own vertical scroll bar.
const UINT kScrollBarId = 1;
// Height of every row when no item has a description; with descriptions, the current row and its
// neighbours grow.
const int kRowHeight = 24;
const int kCurrentRowHeight = 44;     // the current row with descriptions
const int kNeighbourRowHeight = 33;   // the rows beside it with descriptions
// Corner size passed to DrawNinePatch when the head strip frames an item's picture.
const int kHeadCorner = 5;

// A picture that exists but did not decode to a non-empty size counts as none.
Gdiplus::Image* Usable(Gdiplus::Image* image) {
    // Takes ownership of the picture: an unusable one is deleted here and null comes back, so
    // callers only ever store a usable picture or null.
    if (image != nullptr &&
        (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 || image->GetHeight() == 0)) {
        delete image;
        return nullptr;
    }
    return image;
}

Gdiplus::Image* LoadFile(const CString& file) {
    // An empty file name yields null without trying to load anything.
    return file.IsEmpty() ? nullptr : Usable(LoadSkinImageFile(file, FALSE));
}

Gdiplus::Image* LoadResource(UINT id, LPCWSTR type) {
    Gdiplus::Image* image = nullptr;
    // The out-parameter stays null when the resource cannot be loaded, and Usable then passes that
    // null through.
    LoadImageFromResource(id, type, FALSE, image);
    return Usable(image);
}

CString Expanded(DuiXmlNode element, LPCWSTR name) {
    CString text = element.Attribute(name).Value();
    // The attribute's text after SubstituteString, so names, descriptions and values may carry
    // substitutions.
    SubstituteString(text);
    return text;
}

}  // namespace

CPopupList::CPopupList() {
    DuiSystem* system = DuiSystem::Instance();
    fontFace_ = system != nullptr ? system->GetDefaultFontFace(L"") : CString();
    // The scroll bar is created with a rectangle of (-8, 0, 0, 0); Relayout gives it its real
    // place and shows it only when the rows overflow maxHeight_.
    scroll_ = new CDuiScrollVertical(nullptr, this, kScrollBarId, CRect(-8, 0, 0, 0), TRUE);
    controls_.push_back(scroll_);
}

CPopupList::~CPopupList() {
    // Item pictures and both strips are owned by the list and freed here.
    for (PopupListItem& item : items_) {
        delete item.image;
    }
    delete head_.image;
    delete delete_.image;
}

// ---- items ----

void CPopupList::ResolveItemImage(const CString& reference, int& number, CString& file) {
    // A "skin:" reference is looked up through the system's image files; without a system instance
    // the file becomes empty and the number is left as it was.
    file = reference;
    if (file.Left(5) == L"skin:") {
        DuiSystem* system = DuiSystem::Instance();
        file = system != nullptr ? system->GetImageFile(file.Mid(5)) : CString();
    }
    // A resolved reference without a dot is a resource number: "12" gives number 12 and an empty
    // file, while "icon.png" stays a file.
    if (!file.IsEmpty() && file.Find(L'.') < 0) {
        number = StrToIntW(file);
        file.Empty();
    }
}

ComboItem CPopupList::ReadItem(DuiXmlNode element) {
    ComboItem item;
    item.name = Expanded(element, L"name");
    item.desc = Expanded(element, L"desc");
    item.value = Expanded(element, L"value");
    item.nameColour = ParseColor(element.Attribute(L"crtext").Value(), item.nameColour);
    item.descColour = ParseColor(element.Attribute(L"crdesc").Value(), item.descColour);
    ResolveItemImage(element.Attribute(L"image").Value(), item.imageNumber, item.imageFile);
    return item;
}

int CPopupList::AddItem(const CString& name, const CString& desc, const CString& value, int imageNumber,
                        const CString& imageFile, DuiArgb nameColour, DuiArgb descColour) {
    PopupListItem item;
    item.name = name;
    item.desc = desc;
    item.value = value;
    item.imageNumber = imageNumber;
    item.imageFile = imageFile;
    item.nameColour = nameColour;
    item.descColour = descColour;
    // A file picture wins; a PNG resource by number is tried only when the file gives nothing and
    // the number is non-zero.
    item.image = LoadFile(imageFile);
    if (item.image == nullptr && imageNumber != 0) {
        item.image = LoadResource(UINT(imageNumber), L"PNG");
    }
    if (item.image != nullptr) {
        item.imageWidth = int(item.image->GetWidth());
        item.imageHeight = int(item.image->GetHeight());
    }
    items_.push_back(item);
    // The first item added becomes the current row.
    if (current_ == -1) {
        current_ = 0;
    }
    Relayout();
    // Returns the new item count, not the new item's index.
    return int(items_.size());
}

BOOL CPopupList::DeleteItem(int index) {
    if (index < 0 || index >= int(items_.size())) {
        return FALSE;
    }
    delete items_[index].image;
    items_.erase(items_.begin() + index);
    // Only a current row left past the end is pulled back: with three items, current 2 and item 2
    // deleted, current becomes 1; deleting the only item leaves current_ at -1.
    if (current_ >= int(items_.size())) {
        --current_;
    }
    Relayout();
    return TRUE;
}

void CPopupList::SelectByIndex(int index) {
    if (index < 0 || index >= int(items_.size())) {
        return;
    }
    current_ = index;
    Relayout();
    // Before the window exists the selection is only recorded and laid out.
    if (m_hWnd != nullptr) {
        Invalidate(FALSE);
    }
}

void CPopupList::SelectByValue(const CString& value) {
    // The first item whose value matches is selected; no match changes nothing.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].value == value) {
            SelectByIndex(int(i));
            return;
        }
    }
}

BOOL CPopupList::GetItemName(int index, CString& name) const {
    // Out of range: FALSE, and the out-parameter is left untouched (the same in the getters
    // below).
    if (index < 0 || index >= int(items_.size())) {
        return FALSE;
    }
    name = items_[index].name;
    return TRUE;
}

BOOL CPopupList::GetItemDesc(int index, CString& desc) const {
    if (index < 0 || index >= int(items_.size())) {
        return FALSE;
    }
    desc = items_[index].desc;
    return TRUE;
}

BOOL CPopupList::GetItemValue(int index, CString& value) const {
    if (index < 0 || index >= int(items_.size())) {
        return FALSE;
    }
    value = items_[index].value;
    return TRUE;
}

BOOL CPopupList::GetItemImage(int index, int& number, CString& file) const {
    if (index < 0 || index >= int(items_.size())) {
        return FALSE;
    }
    number = items_[index].imageNumber;
    file = items_[index].imageFile;
    return TRUE;
}

CRect CPopupList::GetItemRect(int index) const {
    // An out-of-range index, including a current_ of -1, gives an empty rectangle that contains no
    // point.
    return index >= 0 && index < int(items_.size()) ? items_[index].rect : CRect();
}

// ---- looks ----

void CPopupList::SetFont(const CString& face, int size, int style) {
    DuiSystem* system = DuiSystem::Instance();
    // The face goes through the system's default-font lookup when a system instance exists.
    fontFace_ = system != nullptr ? system->GetDefaultFontFace(face) : face;
    fontSize_ = size;
    fontStyle_ = style;
}

void CPopupList::SetStrip(Strip& strip, Gdiplus::Image* image, int frames) {
    // The old strip picture is freed and the new one is owned; each frame is the picture's width
    // over the frame count, for example a 64-pixel delete strip of 4 frames gives 16-pixel frames.
    delete strip.image;
    strip.image = Usable(image);
    strip.frameWidth = strip.image != nullptr ? int(strip.image->GetWidth()) / frames : 0;
    strip.frameHeight = strip.image != nullptr ? int(strip.image->GetHeight()) : 0;
}

void CPopupList::SetHeadImageFromResource(UINT id, LPCWSTR type) {
    SetStrip(head_, LoadResource(id, type), 2);
}

void CPopupList::SetHeadImageFile(const CString& file) {
    SetStrip(head_, LoadFile(file), 2);
}

void CPopupList::SetDelImageFromResource(UINT id, LPCWSTR type) {
    SetStrip(delete_, LoadResource(id, type), 4);
}

void CPopupList::SetDelImageFile(const CString& file) {
    SetStrip(delete_, LoadFile(file), 4);
}

void CPopupList::SetHeadImage(const CString& value) {
    SetStrip(head_, LoadSkinImage(value, FALSE), 2);
}

void CPopupList::SetDelImage(const CString& value) {
    SetStrip(delete_, LoadSkinImage(value, FALSE), 4);
}

HRESULT CPopupList::SetScrollImage(const CString& value) {
    if (value.IsEmpty() || !scroll_->SetImageReference(value)) {
        return E_FAIL;
    }
    // 1 on success and E_FAIL on an empty value or a reference the scroll bar rejects.
    return 1;
}

// ---- XML ----

const AttributeTable& CPopupList::Attributes() {
    using namespace Attr;
    typedef CPopupList C;
    // Extends the popup's attribute table; a negative "scroll-width" is stored as 0.
    static const AttributeTable table(CDlgPopup::Attributes(), {
        {L"img-scroll",   Raw,    [](C& c, const CString& v, BOOL) { return c.SetScrollImage(v); }},
        {L"scroll-width", Number, [](C& c, int n) { c.scrollWidth_ = std::max(n, 0); }},
    });
    return table;
}

HRESULT CPopupList::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

BOOL CPopupList::Load(DuiXmlNode element, BOOL loadSubControl) {
    // The popup's own attributes are applied first, then each "item" child is added in document
    // order, with a relayout after every item.
    if (!CDlgPopup::Load(element, loadSubControl)) {
        return FALSE;
    }
    for (DuiXmlNode child = element.Child(L"item"); child.IsValid();
         child = child.NextSiblingByName(L"item")) {
        ComboItem item = ReadItem(child);
        AddItem(item.name, item.desc, item.value, item.imageNumber, item.imageFile, item.nameColour,
                item.descColour);
    }
    return TRUE;
}

// ---- layout ----

void CPopupList::Relayout() {
    int count = int(items_.size());
    // Row heights switch to the tall scheme as soon as any one item has a description.
    noDescriptions_ = std::none_of(items_.begin(), items_.end(),
                                   [](const PopupListItem& item) { return !item.desc.IsEmpty(); });
    // Four pixels of margin plus 24 per row; with descriptions there is room for the current row's
    // extra 20 and its neighbours' extra 18, for example 3 items with current 1: 72 + 4 + 38 =
    // 114.
    contentHeight_ = kRowHeight * count + 4;
    if (!noDescriptions_) {
        contentHeight_ += 20 + (count >= 2 ? 18 : 0);
    }
    int top = 2;
    for (int i = 0; i < count; ++i) {
        int height = kRowHeight;
        // Heights depend on current_, so every change of the current row needs a relayout.
        if (!noDescriptions_ && i == current_) {
            height = kCurrentRowHeight;
        } else if (!noDescriptions_ && (i == current_ - 1 || i == current_ + 1)) {
            height = kNeighbourRowHeight;
        }
        items_[i].rect = CRect(2, top, listWidth_ - 2, top + height);
        // The delete button is placed only on the current row, 9 pixels in from the right and
        // centred one pixel low; with no current row deleteRect_ keeps its old place.
        if (i == current_) {
            int deleteTop = top + 1 + (height - delete_.frameHeight) / 2;
            deleteRect_ = CRect(listWidth_ - delete_.frameWidth - 9, deleteTop, listWidth_ - 9,
                                deleteTop + delete_.frameHeight);
        }
        top += height;
    }
    // Scrolling is needed only when a maximum height is set and the content is taller; otherwise
    // the window takes the content's height.
    BOOL needsScroll = maxHeight_ > 0 && maxHeight_ < contentHeight_;
    if (m_hWnd != nullptr) {
        SetWindowPos(nullptr, 0, 0, listWidth_, maxHeight_ > 0 ? maxHeight_ : contentHeight_,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (needsScroll) {
        // With the bar shown, rows are narrowed so that the bar does not cover them.
        for (PopupListItem& item : items_) {
            item.rect.right = listWidth_ - scrollWidth_ - 2;
        }
        scroll_->SetRect(CRect(listWidth_ - scrollWidth_ - 1, 1, listWidth_ - 1, maxHeight_ - 1));
    }
    if (scroll_->GetVisible() != needsScroll) {
        scroll_->SetVisible(needsScroll);
    }
    // The scroll range equals the content height; GetScrollOffset rescales the position within it.
    if (scroll_->GetScrollRange() != contentHeight_) {
        scroll_->SetScrollRange(contentHeight_);
    }
}

// Rows live in content coordinates; the view shows them from this offset down.
int CPopupList::GetScrollOffset() {
    int range = scroll_->GetScrollRange();
    if (range <= 0) {
        return 0;
    }
    CRect client;
    if (m_hWnd != nullptr) {
        GetClientRect(&client);
    }
    // Maps a position in [0, range] onto [0, content height − client height]: range 200, content
    // 300, client 100 and position 100 give 100 * 200 / 200 = 100. A wider type keeps the product
    // from overflowing, and content shorter than the view clamps to 0.
    long long offset = (long long)scroll_->GetScrollPosition() * (contentHeight_ - client.Height()) / range;
    return int(std::max(offset, 0LL));
}

int CPopupList::RowAt(CPoint client) {
    // Client points are moved into content coordinates before matching; the first row containing
    // the point wins and -1 means none.
    CPoint content(client.x, client.y + GetScrollOffset());
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].rect.PtInRect(content)) {
            return int(i);
        }
    }
    return -1;
}

void CPopupList::OnInitWindow(CRect) {}

// ---- drawing ----

int CPopupList::IndentOf(const PopupListItem& item) const {
    if (item.image == nullptr) {
        // Text starts 5 pixels in without a picture, or past the picture: 25 in short rows, 47 in
        // tall ones.
        return 5;
    }
    return noDescriptions_ ? 25 : 47;
}

void CPopupList::DrawWindow(CDC& dc, CRect) {
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    PrepareGraphics(graphics);
    int offset = GetScrollOffset();
    for (size_t i = 0; i < items_.size(); ++i) {
        CRect row = items_[i].rect;
        row.OffsetRect(0, -offset);
        DrawRowText(graphics, items_[i], row, int(i) == current_);
    }
}

void CPopupList::DrawRowText(Gdiplus::Graphics& graphics, const PopupListItem& item, const CRect& row,
                             BOOL current) {
    // A font is made anew for each row drawn.
    std::shared_ptr<Gdiplus::Font> font = MakeFont(fontFace_, fontSize_, fontStyle_);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    int indent = IndentOf(item);
    int width = row.Width() - indent - 2;
    if (current) {
        Gdiplus::SolidBrush hover{Gdiplus::Color(hoverColour_)};
        graphics.FillRectangle(&hover, row.left, row.top, row.Width(), row.Height());
    }
    // Only the current row shows its description, in the lower half, with the name in the upper
    // half; any other row draws its name centred over the full row height.
    if (current && !item.desc.IsEmpty()) {
        int half = row.Height() / 2;
        DrawString(graphics, item.name, *font, ToRectF(row.left + indent, row.top + 1, width, half),
                   item.nameColour, &format);
        DrawString(graphics, item.desc, *font, ToRectF(row.left + indent, row.top + 1 + half, width, half),
                   item.descColour, &format);
        return;
    }
    DrawString(graphics, item.name, *font, ToRectF(row.left + indent, row.top, width, row.Height()),
               item.nameColour, &format);
}

void CPopupList::DrawWindowEx(CDC& dc, CRect) {
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    int offset = GetScrollOffset();
    for (size_t i = 0; i < items_.size(); ++i) {
        CRect row = items_[i].rect;
        row.OffsetRect(0, -offset);
        BOOL current = int(i) == current_;
        // The delete button frame is chosen by deleteState_ and drawn only on the current row.
        if (current && delete_.image != nullptr) {
            CRect button = deleteRect_;
            button.OffsetRect(0, -offset);
            graphics.DrawImage(delete_.image,
                               Gdiplus::Rect(button.left, button.top, button.Width(), button.Height()),
                               deleteState_ * delete_.frameWidth, 0, delete_.frameWidth, delete_.frameHeight,
                               Gdiplus::UnitPixel);
        }
        DrawRowImage(graphics, items_[i], row, current);
    }
}

void CPopupList::DrawRowImage(Gdiplus::Graphics& graphics, const PopupListItem& item, const CRect& row,
                              BOOL current) {
    if (item.image == nullptr) {
        return;
    }
    // The picture is scaled whole into a square two pixels inside the row's height.
    int side = row.Height() - 4;
    CRect box(row.left + 1, row.top + 2, row.left + 1 + side, row.top + 2 + side);
    graphics.DrawImage(item.image, Gdiplus::Rect(box.left, box.top, side, side), 0, 0, item.imageWidth,
                       item.imageHeight, Gdiplus::UnitPixel);
    if (head_.image != nullptr) {
        // The head strip frames the picture as a nine-patch, using the second frame on the current
        // row and the first elsewhere.
        DrawNinePatch(graphics, head_.image, box, current ? head_.frameWidth : 0, 0, head_.frameWidth,
                      head_.frameHeight, kHeadCorner);
    }
}

// ---- mouse, keys and wheel ----

void CPopupList::Report(UINT msg) {
    // The owner gets the owner id as wParam and the current row as lParam.
    SendMessageToParent(msg, WPARAM(ownerId_), LPARAM(current_));
}

BOOL CPopupList::OnWindowMouseMove(CPoint point) {
    CRect client;
    GetClientRect(&client);
    // Leaving the client area only resets the delete button's look.
    if (!client.PtInRect(point)) {
        deleteState_ = DELETE_NORMAL;
        return TRUE;
    }
    if (current_ < 0 || items_.empty()) {
        return FALSE;
    }
    int row = RowAt(point);
    if (row >= 0) {
        // The current row follows the pointer; a point between rows keeps the last one.
        current_ = row;
    }
    Relayout();
    CPoint content(point.x, point.y + GetScrollOffset());
    deleteState_ = delete_.image != nullptr && deleteRect_.PtInRect(content) ? DELETE_HOVER : DELETE_NORMAL;
    return TRUE;
}

// Only a press on the hovered delete button is taken; any other press is left to the default
// handling.
BOOL CPopupList::OnWindowLButtonDown(CPoint) {
    if (deleteState_ != DELETE_HOVER) {
        return FALSE;
    }
    deleteState_ = DELETE_PRESSED;
    return TRUE;
}

BOOL CPopupList::OnWindowLButtonUp(CPoint point) {
    CPoint content(point.x, point.y + GetScrollOffset());
    if (deleteState_ != DELETE_PRESSED) {
        // Without a delete press, a release on the current row reports a selection.
        if (GetItemRect(current_).PtInRect(content)) {
            Report(MSG_DROPDOWN_SELECT);
        }
        return FALSE;
    }
    // A delete press reports only when released over the button; released elsewhere, the button
    // returns to normal.
    if (deleteRect_.PtInRect(content)) {
        Report(MSG_DROPDOWN_DELETE);
    } else {
        deleteState_ = DELETE_NORMAL;
    }
    return TRUE;
}

// Without a current row (an empty list) the arrows and Enter have nothing to act on.
BOOL CPopupList::OnWindowKeyDown(UINT key, UINT, UINT) {
    if (key != VK_UP && key != VK_DOWN && key != VK_RETURN) {
        return FALSE;
    }
    // Arrows and Enter are still consumed when there is no current row.
    if (current_ < 0 || current_ >= int(items_.size())) {
        return TRUE;
    }
    if (key == VK_RETURN) {
        Report(MSG_DROPDOWN_SELECT);
        return TRUE;
    }
    // Up on the first row closes the list; Down on the last row stays there.
    if (key == VK_UP && current_ == 0) {
        CloseWindow();
        return TRUE;
    }
    if (key == VK_UP) {
        --current_;
    } else if (current_ + 1 < int(items_.size())) {
        ++current_;
    }
    Relayout();
    InvalidateAll();
    return TRUE;
}

BOOL CPopupList::OnMouseWheel(UINT, short delta, CPoint) {
    // Without a visible scroll bar the wheel goes to the window's default handling.
    if (!scroll_->GetVisible()) {
        return BOOL(Default());
    }
    // The wheel delta moves the position directly, clamped to [0, range]: a delta of 120 scrolls
    // 120 units up.
    int position = std::clamp(scroll_->GetScrollPosition() - delta, 0, scroll_->GetScrollRange());
    scroll_->SetScrollPosition(position);
    scroll_->UpdateControl(TRUE, TRUE);
    return TRUE;
}

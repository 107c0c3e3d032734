// The combo box: its items and value, the attributes, and opening, choosing in and closing its
// drop-down list.
#include "compound/DuiComboBox.h"

#include "core/DuiSystem.h"
#include "window/DlgBase.h"

#include <shlwapi.h>

namespace {

// The list's closing needs no window message: the box learns of it through its reference. A
// number of its own (its id, say) could be one that the dialog acts on.
const UINT kNoCloseMessage = 0;

}  // namespace

CDuiComboBox::CDuiComboBox(HWND owner, CDuiObject* parent) : CDuiEdit(owner, parent) {
    // A new box starts read-only, so ShowNativeEdit never makes an edit window for it and the text
    // is only drawn; a "readonly" attribute in the skin can turn this off again.
    readOnly_ = 1;
}

// A list still open forgets the box before it goes, so that it never reports to a deleted box.
CDuiComboBox::~CDuiComboBox() {
    // The reference is cleared first, so GetPopupList answers null from here on. The list is then
    // told to forget this box and is closed by a posted message rather than a call made during
    // destruction.
    if (CPopupList* list = GetPopupList()) {
        list_.Reset();
        list->ForgetOpener(this);
        list->PostCloseMessage();
    }
}

BOOL CDuiComboBox::IsClass(LPCWSTR tag) {
    return SameTagName(tag, L"combobox") || CDuiEdit::IsClass(tag);
}

// ---- attributes and items ----

BOOL CDuiComboBox::SetListImage(const CString& value, int& number, CString& file) {
    CString resolved = value;
    // "skin:" is found anywhere in the value, not only at its start, and the name after it (five
    // characters on) is looked up. For example, "skin:arrow" becomes whatever the image table
    // holds for "arrow". When no DuiSystem exists the result is empty and the attribute is
    // refused.
    int skin = resolved.Find(L"skin:");
    if (skin >= 0) {
        DuiSystem* system = DuiSystem::Instance();
        resolved = system != nullptr ? system->GetImageFile(resolved.Mid(skin + 5)) : CString();
    }
    if (resolved.IsEmpty()) {
        return FALSE;
    }
    // A "." means a file name; anything else is read as a resource number. For example, "a.png"
    // sets file and "205" sets number to 205. Only one of the two outputs is written; the other
    // keeps its earlier value.
    if (resolved.Find(L'.') >= 0) {
        file = resolved;
    } else {
        number = StrToIntW(resolved);
    }
    return TRUE;
}

const AttributeTable& CDuiComboBox::Attributes() {
    using namespace Attr;
    typedef CDuiComboBox C;
    static const AttributeTable table(CDuiEdit::Attributes(), {
        {L"head-image",  Text, [](C& c, const CString& v) {
             return c.SetListImage(v, c.headNumber_, c.headFile_) != FALSE; }, RefuseEmpty},
        {L"del-image",   Text, [](C& c, const CString& v) {
             return c.SetListImage(v, c.delNumber_, c.delFile_) != FALSE; }, RefuseEmpty},
        {L"img-scroll",  StringRef, [](C& c, const CString& v) { c.scrollImage_ = v; }},
        {L"value",       Raw, [](C& c, const CString& v, BOOL loading) -> HRESULT {
             CString value = v;
             SubstituteString(value);
             // While loading, only the value is stored, because the items are read after the base
             // Load and matched against value_ there. Later, SetComboValue also updates the title
             // and the open list.
             if (loading) {
                 c.value_ = value;
             } else {
                 c.SetComboValue(value);
             }
             return loading ? 1 : 0;
         }},
        {L"xml",         StringRef, [](C& c, const CString& v) { c.listXml_ = v; }},
        {L"list-height", Number,    [](C& c, int n) { c.listHeight_ = n; }},
        {L"crhover",     Color,     [](C& c, DuiArgb v) { c.hoverColour_ = v; }},
    });
    return table;
}

HRESULT CDuiComboBox::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

BOOL CDuiComboBox::Load(DuiXmlNode element, BOOL loadSubControl) {
    if (!element.IsValid() || !CDuiEdit::Load(element, loadSubControl)) {
        return FALSE;
    }
    // Each "item" child is read in order. Every item whose non-empty value equals value_ sets the
    // title, so with duplicate values the last one wins here, while SetComboValue takes the first.
    for (DuiXmlNode child = element.Child(L"item"); child.IsValid();
         child = child.NextSiblingByName(L"item")) {
        items_.push_back(CPopupList::ReadItem(child));
        const ComboItem& item = items_.back();
        if (!item.value.IsEmpty() && item.value == value_) {
            SetTitle(item.name);
        }
    }
    return TRUE;
}

void CDuiComboBox::AddItem(const CString& name, const CString& desc, const CString& value, int imageNumber,
                           const CString& imageFile, DuiArgb nameColour, DuiArgb descColour) {
    ComboItem item;
    item.name = name;
    item.desc = desc;
    item.value = value;
    item.imageNumber = imageNumber;
    item.nameColour = nameColour;
    item.descColour = descColour;
    if (!imageFile.IsEmpty()) {
        // A non-empty image file is resolved by the list's own rule and may replace the number
        // passed in.
        CPopupList::ResolveItemImage(imageFile, item.imageNumber, item.imageFile);
    }
    items_.push_back(item);
    // An empty value never matches, even when value_ is empty too.
    if (!value.IsEmpty() && value == value_) {
        SetTitle(name);
    }
}

void CDuiComboBox::ClearItems() {
    items_.clear();
    // Only the items, the looks and any open list go; value_ and the shown title are kept.
    SetStates(STATE_NORMAL, STATE_NORMAL);
    InvalidateRect(&rect_, TRUE);
    CloseList();
}

void CDuiComboBox::SetComboValue(const CString& value) {
    value_ = value;
    if (CPopupList* list = GetPopupList()) {
        list->SelectByValue(value);
    }
    CString name;
    // The first item with an equal value names the title. With no match the name stays empty and
    // the title is cleared. An item with an empty value matches an empty value.
    for (const ComboItem& item : items_) {
        if (item.value == value) {
            name = item.name;
            break;
        }
    }
    SetControlTitle(name);
    UpdateControl(FALSE, FALSE);
}

// ---- the list ----

BOOL CDuiComboBox::OpenAsPopup(CPopupList* list, CRect rect) {
    // The dialog opens the list when the box has one; otherwise the box opens it itself. CloseList
    // later closes it through whichever of the two holds it.
    if (CDlgBase* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(FALSE))) {
        return dialog->OpenPopup(list, rect, kNoCloseMessage, FALSE);
    }
    return OpenPopup(list, rect, kNoCloseMessage, FALSE);
}

void CDuiComboBox::OpenList() {
    CPopupList* list = new CPopupList;
    list->SetParentObject(this);
    list->SetOwnerId(GetID());
    list->SetListWidth(rect_.Width());
    list->SetMaxHeight(listHeight_);
    list->SetScrollImage(scrollImage_);
    // A resource number takes precedence over a file for both the head and the delete image.
    if (headNumber_ != 0) {
        list->SetHeadImageFromResource(UINT(headNumber_), L"PNG");
    } else if (!headFile_.IsEmpty()) {
        list->SetHeadImageFile(headFile_);
    }
    if (delNumber_ != 0) {
        list->SetDelImageFromResource(UINT(delNumber_), L"PNG");
    } else if (!delFile_.IsEmpty()) {
        list->SetDelImageFile(delFile_);
    }
    // The rectangle has zero height along the box's bottom edge, so the list drops below the box
    // at the box's width. If opening fails, the list is deleted and list_ is never set.
    if (!OpenAsPopup(list, CRect(rect_.left, rect_.bottom, rect_.right, rect_.bottom))) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Open the list of %s failed", (LPCWSTR)GetName());
        delete list;
        return;
    }
    // Items, the XML file and the selection are only added after the popup exists. SetComboValue
    // runs last so that SelectByValue can find the current row among the rows just added.
    list_.Set(list);
    list->SetFont(fontFace_, fontSize_, fontStyle_);
    list->SetHoverColor(hoverColour_);
    for (const ComboItem& item : items_) {
        list->AddItem(item.name, item.desc, item.value, item.imageNumber, item.imageFile, item.nameColour,
                      item.descColour);
    }
    if (!listXml_.IsEmpty()) {
        list->LoadXmlFile(listXml_);
    }
    SetComboValue(value_);
    list->ShowWindow(SW_SHOW);
}

BOOL CDuiComboBox::ChooseRow(int index) {
    CPopupList* list = GetPopupList();
    CString name;
    CString value;
    // Both a name and a value must exist for the row; otherwise nothing changes.
    if (list == nullptr || !list->GetItemName(index, name) || !list->GetItemValue(index, value)) {
        return FALSE;
    }
    value_ = value;
    SetControlTitle(name);
    SetStates(STATE_NORMAL, STATE_NORMAL);
    InvalidateRect(&rect_, TRUE);
    CloseList();
    return TRUE;
}

void CDuiComboBox::CloseList() {
    CPopupList* list = GetPopupList();
    if (list == nullptr) {
        return;
    }
    // The reference is cleared before closing, so a report arriving while the list goes finds no
    // open list. The close goes to the dialog or the box when it is their open popup; otherwise
    // the list is closed by a posted message.
    list_.Reset();
    CDlgBase* dialog = dynamic_cast<CDlgBase*>(GetParentDialog(FALSE));
    if (dialog != nullptr && dialog->GetOpenPopup() == list) {
        dialog->ClosePopup();
    } else if (GetOpenPopup() == list) {
        ClosePopup();
    } else {
        list->PostCloseMessage();
    }
}

// ---- keys and messages ----

BOOL CDuiComboBox::OnControlKeyDown(UINT key, UINT, UINT modifier) {
    // Down opens the list only for an active, focused box with no modifier key. It sends the same
    // report that a press on the button image sends.
    if (!states_.Active() || key != VK_DOWN || modifier != 0 || !IsFocusControl()) {
        return FALSE;
    }
    SendMessageToParent(MSG_SUBPART_CLICK, PART_SMALL_IMAGE, PART_PRESSED);
    return TRUE;
}

// A row reported with an index the list does not have changes nothing and goes no further.
LRESULT CDuiComboBox::OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A press on the button opens a list only when none is open. A choice that names no row
    // returns 0 without reaching the base handler. A delete request is honoured only when the box
    // has a delete image.
    if (msg == MSG_SUBPART_CLICK && wParam == PART_SMALL_IMAGE && lParam == PART_PRESSED && !list_) {
        OpenList();
    } else if (msg == MSG_DROPDOWN_SELECT && list_) {
        if (!ChooseRow(int(lParam))) {
            return 0;
        }
    } else if (msg == MSG_DROPDOWN_DELETE && list_ && HasDeleteImage()) {
        GetPopupList()->DeleteItem(int(lParam));
    }
    return CDuiEdit::OnControlMessage(id, msg, wParam, lParam);
}

// A combo box ("combobox"): an edit box whose small image is a drop-down button. It holds items
// (name, description, value, picture, colours) and a current value; a press on the button, or
// Down while it has the focus, opens its drop-down list below it, and a row chosen there becomes
// the value and the text. Read-only unless "readonly" says otherwise. Handlers see the list's
// reports as the box's messages 16 (chosen) and 17 (deleted), lParam the row. Window thread only.
#pragma once

#include "compound/DuiEdit.h"
#include "compound/PopupList.h"
#include "window/PopupRef.h"

#include <vector>

class CDuiComboBox : public CDuiEdit {
public:
    CDuiComboBox(HWND owner, CDuiObject* parent);
    ~CDuiComboBox() override;

    // The value, and the text of the first item that has it ("" when none has it).
    void SetComboValue(const CString& value);
    CString GetComboValue() const { return value_; }
    void AddItem(const CString& name, const CString& desc, const CString& value, int imageNumber,
                 const CString& imageFile, DuiArgb nameColour, DuiArgb descColour);
    void ClearItems();
    int GetItemCount() const { return int(items_.size()); }
    // The open list, null while none is open.
    CPopupList* GetPopupList() const { return static_cast<CPopupList*>(list_.Get()); }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return L"combobox"; }
    LPCWSTR GetBaseClassTag() override { return L"edit"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL Load(DuiXmlNode element, BOOL loadSubControl = TRUE) override;

    // CControlBase:
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
    LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    static const AttributeTable& Attributes();

private:
    // A picture reference of the box for its list (head or delete image): a resource number or a
    // file. FALSE for an empty value or a "skin:" name the skin does not know.
    static BOOL SetListImage(const CString& value, int& number, CString& file);
    void OpenList();
    BOOL OpenAsPopup(CPopupList* list, CRect rect);
    // A row of the open list chosen: its name and value become the box's; FALSE for no such row.
    BOOL ChooseRow(int index);
    // Closes the open list through whoever opened it and forgets it.
    void CloseList();
    BOOL HasDeleteImage() const { return delNumber_ != 0 || !delFile_.IsEmpty(); }

    int headNumber_ = 0;
    int delNumber_ = 0;
    CString headFile_;
    CString delFile_;
    int listHeight_ = 0;
    CString scrollImage_;
    CString listXml_;
    CPopupRef list_;                 // the open CPopupList; cleared when its window goes
    std::vector<ComboItem> items_;
    CString value_;
    DuiArgb hoverColour_ = 0xE10093D1;
};

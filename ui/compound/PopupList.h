// The drop-down list of a combo box: a popup below the box with one row per item (name, optional
// description, image and delete button), the row under the pointer or chosen by the arrow keys
// drawn current, and a scroll bar when the rows pass the list's maximum height. A chosen row is
// reported to the owner with message 16, a pressed delete button with message 17 (wParam the
// owner's id, lParam the row). Window thread only.
#pragma once

#include "core/DuiValues.h"
#include "window/DlgPopup.h"

#include <vector>

class CDuiScrollVertical;

enum {
    MSG_DROPDOWN_SELECT = 16,
    MSG_DROPDOWN_DELETE = 17,
};

// An item of a combo box and of its list: texts, colours and the picture named for it (a
// resource number, 0 for none, or a file).
struct ComboItem {
    int imageNumber = 0;
    CString imageFile;
    CString name;
    CString desc;
    CString value;
    DuiArgb nameColour = 0xFF001423;
    DuiArgb descColour = 0xFFFFFFFF;
};

// A row of the list: the item, its loaded picture and its place.
struct PopupListItem : ComboItem {
    Gdiplus::Image* image = nullptr;   // owned by the list
    int imageWidth = 0;
    int imageHeight = 0;
    CRect rect;                        // content coordinates
};

class CPopupList : public CDlgPopup {
public:
    enum DeleteState { DELETE_NORMAL = 0, DELETE_HOVER = 1, DELETE_PRESSED = 2 };

    CPopupList();
    ~CPopupList() override;

    int AddItem(const CString& name, const CString& desc, const CString& value, int imageNumber,
                const CString& imageFile, DuiArgb nameColour, DuiArgb descColour);
    BOOL DeleteItem(int index);
    void SelectByIndex(int index);
    void SelectByValue(const CString& value);
    BOOL GetItemName(int index, CString& name) const;
    BOOL GetItemDesc(int index, CString& desc) const;
    BOOL GetItemValue(int index, CString& value) const;
    BOOL GetItemImage(int index, int& number, CString& file) const;
    int GetItemCount() const { return int(items_.size()); }
    int GetCurrentIndex() const { return current_; }
    CRect GetItemRect(int index) const;
    CRect GetDeleteRect() const { return deleteRect_; }
    int GetDeleteState() const { return deleteState_; }
    int GetContentHeight() const { return contentHeight_; }
    int GetScrollOffset();
    CDuiScrollVertical* GetScrollBar() const { return scroll_; }

    void SetFont(const CString& face, int size, int style);
    void SetHoverColor(DuiArgb colour) { hoverColour_ = colour; }
    void SetListWidth(int width) { listWidth_ = width; }
    void SetMaxHeight(int height) { maxHeight_ = height; }
    // The id of the control the list belongs to: wParam of messages 16 and 17.
    void SetOwnerId(UINT id) { ownerId_ = id; }
    void SetHeadImageFromResource(UINT id, LPCWSTR type);
    void SetHeadImageFile(const CString& file);
    void SetDelImageFromResource(UINT id, LPCWSTR type);
    void SetDelImageFile(const CString& file);
    void SetHeadImage(const CString& value);
    void SetDelImage(const CString& value);
    HRESULT SetScrollImage(const CString& value);
    // Lays the rows out from the current one and sizes the window to them.
    void Relayout();

    // CDuiObject:
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL Load(DuiXmlNode element, BOOL loadSubControl = TRUE) override;

    // CDlgPopup:
    void OnInitWindow(CRect client) override;
    void DrawWindow(CDC& dc, CRect client) override;
    void DrawWindowEx(CDC& dc, CRect client) override;
    BOOL OnWindowMouseMove(CPoint point) override;
    BOOL OnWindowLButtonDown(CPoint point) override;
    BOOL OnWindowLButtonUp(CPoint point) override;
    BOOL OnWindowKeyDown(UINT key, UINT repeat, UINT flags) override;

    // An "item" element (of a combo box or of a list): string references expanded, the picture
    // resolved as ResolveItemImage does.
    static ComboItem ReadItem(DuiXmlNode element);
    // A picture named for an item: a "skin:" name is looked up first; a name with a "." is a
    // file, anything else a resource number (the file then stays empty).
    static void ResolveItemImage(const CString& reference, int& number, CString& file);

protected:
    static const AttributeTable& Attributes();

    // CWnd:
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

private:
    struct Strip {
        Gdiplus::Image* image = nullptr;   // owned
        int frameWidth = 0;
        int frameHeight = 0;
    };
    // Replaces a strip's picture (null keeps none) and cuts it into frames of width / frames.
    static void SetStrip(Strip& strip, Gdiplus::Image* image, int frames);
    // The row under a client point, -1 when none.
    int RowAt(CPoint client);
    int IndentOf(const PopupListItem& item) const;
    void DrawRowText(Gdiplus::Graphics& graphics, const PopupListItem& item, const CRect& row, BOOL current);
    void DrawRowImage(Gdiplus::Graphics& graphics, const PopupListItem& item, const CRect& row, BOOL current);
    // Message 16 or 17 for the current row, with the owner's id.
    void Report(UINT msg);

    CRect deleteRect_;
    int deleteState_ = DELETE_NORMAL;
    std::vector<PopupListItem> items_;
    int current_ = -1;
    int listWidth_ = 191;
    int maxHeight_ = 0;
    CString fontFace_;
    int fontSize_ = 12;
    int fontStyle_ = 0;
    DuiArgb hoverColour_ = 0xE10093D1;
    int noDescriptions_ = 1;
    int contentHeight_ = 0;
    CDuiScrollVertical* scroll_ = nullptr;   // one of the controls, owned there
    Strip head_;
    Strip delete_;
    int scrollWidth_ = 8;
    UINT ownerId_ = 0;
};

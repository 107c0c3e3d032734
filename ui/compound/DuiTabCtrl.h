// A strip of tabs ("tabctrl"), horizontal or vertical, each tab owning one page (a panel made
// from the tab's own element) of which only the current tab's shows. Choosing a tab queues its
// action, reports it to the parent (message 1) and switches pages, sliding the old page out and
// the new one in on the window's animation step when "animate" is set; an "outlink" tab only
// reports. A tab may carry a picture, a hover picture, a text, a separator after it and a small
// button of its own (message 6). The strip is painted once into three state bands (normal, hot,
// selected), so hover and selection changes only copy rectangles. Window thread only.
#pragma once

#include "compound/RowParts.h"
#include "control/ControlBaseFont.h"

#include <memory>
#include <vector>

struct TabItem {
    BOOL visible = TRUE;
    std::unique_ptr<Gdiplus::Image> image;   // its own picture, frames side by side
    int frameWidth = 0;
    int height = 0;
    int frameCount = 3;           // frames 0, 1, 2: normal, hot, selected
    int stripIndex = -1;          // frame of the control's strip image, -1 none
    CRect rect;                   // window coordinates
    CString text;
    CString action;
    int id = 0;
    CString name;
    BOOL outlink = FALSE;         // a click reports and does not switch
    CRect buttonRect;             // relative to the control's top-left corner
    int buttonState = 0;          // 0 normal, 1 hot, 2 pressed: the button's frame
    BOOL textCut = FALSE;
    ChildRef<CControlBase> page;  // owned through the control list; null once removed
};

class CDuiTabCtrl : public CControlBaseFont {
public:
    enum TabType { TAB_HORIZONTAL, TAB_VERTICAL };
    enum ImageMode { IMAGE_NORMAL, IMAGE_EXTRUDE, IMAGE_MID };

    CDuiTabCtrl(HWND owner, CDuiObject* parent);
    // Built in code: the given id, rectangle and state (the tabs come from Load or the inserts).
    CDuiTabCtrl(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible = TRUE,
                BOOL disable = FALSE, BOOL response = TRUE);
    ~CDuiTabCtrl() override;

    // Tabs; an index in range inserts before that tab, any other appends. A frame count below 1
    // counts as 3.
    BOOL InsertItem(int index, UINT id, const CString& name, const CString& text, const CString& action,
                    const CString& imageFile, CControlBase* page, int frameCount = -1, BOOL outlink = FALSE,
                    int width = 0);
    BOOL InsertItemFromResource(int index, UINT id, const CString& name, const CString& text,
                                const CString& action, UINT resourceId, CControlBase* page, int frameCount = -1,
                                BOOL outlink = FALSE, int width = 0, LPCWSTR type = L"PNG");
    BOOL InsertItemWithIndex(int index, UINT id, const CString& name, const CString& text, const CString& action,
                             int stripIndex, CControlBase* page, BOOL outlink = FALSE, int width = 0);
    BOOL InsertItemRecord(int index, TabItem&& item);
    void DeleteItem(int index);
    void DeleteItemByName(const CString& name) { DeleteItem(GetItemIndex(name)); }
    // Chooses a tab: queues its action, reports it and, unless it is an "outlink" tab, shows its
    // page (sliding with "animate"). Answers the current tab before the call.
    int SetSelectItem(int index);
    int GetSelectItem() const { return current_; }
    int GetHotItem() const { return hot_; }
    int GetItemCount() const { return int(tabs_.size()); }
    int GetItemIndex(const CString& name) const;
    TabItem* GetItemInfo(int index);
    // The separator's place after tab index (empty for a hidden tab or without "img-sep"); null
    // when no slot lies there: past the tab before the last.
    const CRect* GetSeparatorRect(int index) const {
        return index >= 0 && index < int(separators_.size()) ? &separators_[size_t(index)] : nullptr;
    }
    void SetItemVisible(int index, BOOL visible);
    void SetItemVisible(const CString& name, BOOL visible) { SetItemVisible(GetItemIndex(name), visible); }
    BOOL GetItemVisible(int index);
    BOOL GetItemVisible(const CString& name) { return GetItemVisible(GetItemIndex(name)); }
    void SetPushColor(DuiArgb colour) { pushColour_ = colour; }
    // Appends the tabs of a file's "tabctrl"; a file already being loaded is refused. After it,
    // also when the file did not load (FALSE), the current tab's page shows.
    BOOL LoadTabXml(const CString& file);
    BOOL PtInTabButton(CPoint point, const TabItem& item) const;
    void FitItemWidth(int width, int minimum, BOOL relayout);
    void FitItemHeight(int height, int minimum, BOOL relayout);
    void RefreshItems();
    void ShowItemTip(int index, const CString& text);
    void ClearItemTip();

    // The slide: its offset along the strip's direction, 0 when none runs.
    int GetSlideOffset() const { return type_ == TAB_HORIZONTAL ? slideX_ : slideY_; }
    int GetPreviousItem() const { return previous_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"tabctrl"); }
    LPCWSTR GetClassTag() override { return L"tabctrl"; }
    LPCWSTR GetBaseClassTag() override { return nullptr; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL Load(DuiXmlNode element, BOOL loadSubControl = TRUE) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    BOOL DrawSubControls(CDC& dc, const CRect& update) override;
    void SetControlRect(CRect rect) override;
    void SetControlVisible(BOOL visible) override;
    void SetControlHide(BOOL hide) override;
    BOOL OnCheckMouseResponse(UINT flags, CPoint point) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlScroll(BOOL vertical, UINT down, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifier) override;
    BOOL OnControlTimer() override;

protected:
    static const AttributeTable& Attributes();

private:
    void SetDefaults();
    TabItem NewItem(UINT id, const CString& name, const CString& text, const CString& action,
                           CControlBase* page, BOOL outlink);
    static void TakePicture(TabItem& item, Gdiplus::Image* image, int frameCount);
    bool IsItem(int index) const { return index >= 0 && index < int(tabs_.size()); }
    HRESULT SetTabType(const CString& value);
    HRESULT SetImageMode(const CString& value);
    HRESULT SetButtonPosition(const CString& value, BOOL loading);
    void LoadTab(DuiXmlNode element);
    CControlBase* MakePage(DuiXmlNode element, const CString& name);
    // Places every tab (with all, hidden ones too) from the strip's start.
    void LayoutItems(bool all);
    void PlaceButton(TabItem& item);
    // Shows the current tab's page and hides the others; with takeFocus, the dialog's window
    // takes the keyboard focus when there is a current tab.
    void ShowCurrentPage(bool takeFocus);
    void TipFor(int index);
    bool IsVertical() const { return type_ == TAB_VERTICAL; }

    // Drawing (DuiTabCtrlDraw.cpp).
    struct Painter;
    // The strip along the top (bands stacked downwards) or down the side (bands side by side).
    void DrawHorizontal(CDC& dc);
    void DrawVertical(CDC& dc);
    // What both do once the painter knows the strip's orientation and size.
    void DrawStrip(CDC& dc, Painter& painter);
    void PaintBands(CDC& dc, Painter& painter);
    void PaintTab(Painter& painter, TabItem& item, int band, int x, int y);
    void PaintButtons(Painter& painter);
    void CopyTabToScreen(CDC& dc, const Painter& painter, int index, int band);
    void SlidePages(CDC& dc, const CRect& update);

    int type_ = TAB_HORIZONTAL;
    std::vector<TabItem> tabs_;
    std::vector<CRect> separators_;    // slot i lies after tab i
    DuiArgb textColour_ = 0xE1FFFFFF;
    DuiArgb hoverColour_ = 0;
    DuiArgb pushColour_ = 0;
    int currentWidth_ = 0;
    int itemWidth_ = 0;
    int itemWidthMin_ = 0;
    int tabHeight_ = 0;
    int currentHeight_ = 0;
    int itemHeight_ = 0;
    int itemHeightMin_ = 0;
    int tabWidth_ = 0;
    int loaded_ = 0;
    int hot_ = -1;
    int current_ = 0;
    BOOL animate_ = FALSE;
    int previous_ = -1;
    int animateCount_ = 10;
    int slideX_ = 0;
    int slideY_ = 0;
    int leftPad_ = 0;
    int rightPad_ = 0;
    int topPad_ = 0;
    int bottomPad_ = 0;
    int buttonPosCount_ = 0;
    DuiPositionItem buttonPos_[MAX_POSITION_ITEMS];
    int imageMode_ = IMAGE_NORMAL;
    int borderLeft_ = 0;
    int borderTop_ = 0;
    int borderRight_ = 0;
    int borderBottom_ = 0;
    BOOL tabTips_ = TRUE;
    int tipIndex_ = -1;
    SkinPicture separator_;
    SkinPicture hover_{2};
    SkinPicture button_{4};
};

// A splitter ("layout"): panes ("layout-div", each a panel) one below the other ("horizontal") or
// side by side ("vertical"), each followed by a split bar with a grip that the user drags to size
// the pane before it. Every pane's size is measured from the layout's own edge.
#pragma once

#include "control/ControlBaseFont.h"
#include "control/PositionText.h"

#include <vector>

class CDuiPanel;

class CDuiLayout : public CControlBaseFont {
public:
    enum SplitState { SPLIT_NORMAL = 0, SPLIT_GRIP = 1, SPLIT_DRAGGING = 2 };

    CDuiLayout(HWND owner, CDuiObject* parent);
    ~CDuiLayout() override;

    // Sets a pane's size, limited to the layout and the pane's minimum and maximum, and lays the
    // panes out again; answers the size kept. Nothing changes while disabled or for a bad index.
    int SetDivPos(int index, int size);
    // The pane's size becomes the point's distance from the layout's top (left when vertical).
    int MoveDivider(int index, int x, int y);

    int GetPaneCount() const { return int(panes_.size()); }
    CDuiPanel* GetPane(int index) const;
    CRect GetSplitRect(int index) const;
    CRect GetGripRect(int index) const;
    int GetSplitState() const { return splitState_; }
    int GetDraggedPane() const { return draggedPane_; }
    int GetSplitWidth() const { return splitWidth_; }
    BOOL IsVertical() const { return orientation_ == 1; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"layout"); }
    LPCWSTR GetClassTag() override { return L"layout"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL Load(DuiXmlNode element, BOOL loadSubControl = TRUE) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    void SetControlRect(CRect rect) override;
    void SetControlVisible(BOOL visible) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

protected:
    static const AttributeTable& Attributes();

private:
    struct Pane {
        DuiPositionItem position;   // "div-pos"
        int minimum = 0;            // 0: none
        int maximum = 0;            // 0: none
        int size = -1;              // -1: from the position item
        ChildRef<CDuiPanel> panel;  // owned through the control list; null once removed, its room stays
        CRect split;                // the bar after the pane
        CRect grip;                 // within the bar
    };

    BOOL SetOrientation(const CString& word);
    BOOL LoadSplitImage(Gdiplus::Image*& image, CSize& size, const CString& value);
    void AddPane(DuiXmlNode element);
    // Length along the layout: its height, or its width when vertical.
    int Length() const { return orientation_ == 1 ? rect_.Width() : rect_.Height(); }
    int Along(CPoint point) const { return orientation_ == 1 ? point.x - rect_.left : point.y - rect_.top; }
    // The first pane whose grip or bar holds the point, -1 when none.
    int PaneAt(CPoint point) const;
    // Marks the cache stale and asks for a repaint when any of the values changed.
    BOOL Repaint(BOOL changed);
    void DrawBand(Gdiplus::Graphics& graphics, int band, int bandHeight);

    int orientation_ = 0;            // 0 "horizontal", 1 "vertical"
    std::vector<Pane> panes_;
    int loaded_ = 0;
    int splitState_ = SPLIT_NORMAL;
    int overBar_ = 0;
    int draggedPane_ = -1;
    int splitWidth_ = 0;
    int splitImmediately_ = 1;       // "split-imm"
    Gdiplus::Image* splitImage_ = nullptr;   // owned
    CSize splitSize_;
    Gdiplus::Image* gripImage_ = nullptr;    // owned
    CSize gripSize_;
};

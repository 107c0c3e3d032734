// A select box ("selectbox"): a grid of cells, each a picture or a colour swatch, from which the
// user picks one with the mouse (a picture or colour chooser). A pick is reported with message 1
// and the address of a SelectBoxChoice that lives during the report.
#pragma once

#include "control/ControlBase.h"

#include <gdiplus.h>

#include <cstdint>
#include <vector>

// What a select box reports: the picked picture's index, or the picked colour.
struct SelectBoxChoice {
    int32_t kind;     // KIND_PICTURE or KIND_COLOUR
    uint32_t colour;  // ARGB; 0xFF000000 for a picture
    int32_t index;    // the picked cell, row by row
    enum { KIND_PICTURE = 0, KIND_COLOUR = 1 };
};
static_assert(sizeof(SelectBoxChoice) == 12, "three 32-bit fields");

class CSelectBox : public CControlBase {
public:
    // Cells of a grid of columns × rows over a width × height control: equal cells, the spare
    // pixels split before and after the grid.
    struct Grid {
        int cellWidth;
        int cellHeight;
        int dx;   // the grid's offset inside the control
        int dy;
    };
    static Grid GridFor(int width, int height, int columns, int rows);

    CSelectBox(HWND owner, CDuiObject* parent);
    ~CSelectBox() override;

    // Replace the item at index, or append it with index -1 while the box is not full; TRUE when
    // done (a picture that does not load is not taken).
    BOOL SetImageFile(const CString& file, int index);
    BOOL SetImageResource(UINT id, LPCWSTR type, int index);
    BOOL SetColor(DuiArgb colour, int index);
    // The colour list becomes the first min(count, columns × rows) colours.
    void SetColors(const DuiArgb* colours, int count);

    BOOL IsImageMode() const { return imageMode_; }
    int GetItemCount() const;
    CPoint GetHoverCell() const { return hover_; }
    CPoint GetSelectedCell() const { return selected_; }
    int GetSelectedIndex() const { return selectedIndex_; }
    DuiArgb GetSelectedColor() const { return selectedColour_; }

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override { return SameTagName(tag, L"selectbox"); }
    LPCWSTR GetClassTag() override { return L"selectbox"; }
    LPCWSTR GetBaseClassTag() override { return nullptr; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    BOOL Load(DuiXmlNode element, BOOL loadSubControl = TRUE) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;

protected:
    static const AttributeTable& Attributes();

private:
    enum Band { BAND_NORMAL, BAND_HOVER, BAND_SELECTED, BAND_COUNT };

    Grid CurrentGrid() const;
    int Capacity() const;
    // The cell under a point of the window; (-1, -1) outside the grid.
    CPoint CellAt(CPoint point) const;
    // A cell's rectangle relative to the control, grid lines of its left and top included.
    CRect CellRect(CPoint cell) const;
    BOOL TakePicture(Gdiplus::Image* image, int index);
    void LoadItem(DuiXmlNode item);
    void DrawBands(Gdiplus::Graphics& graphics, int width, int height);
    void DrawItems(Gdiplus::Graphics& graphics, const Grid& grid, int left, BOOL hoverTint);
    void ShowCellOf(CDC& dc, Band band, CPoint cell);
    void Report();

    BOOL imageMode_ = FALSE;
    std::vector<Gdiplus::Image*> pictures_;   // owned
    std::vector<CSize> pictureSizes_;
    std::vector<DuiArgb> colours_;
    int columns_ = 1;
    int rows_ = 1;
    DuiArgb frameColour_ = 0xFE000000;
    DuiArgb hoverColour_ = 0x80000000;
    DuiArgb selectColour_ = 0xFEFFFFFF;
    CPoint hover_ = CPoint(-1, -1);
    CPoint selected_ = CPoint(-1, -1);
    int selectedIndex_ = -1;
    DuiArgb selectedColour_ = 0;
};

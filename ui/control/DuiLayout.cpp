// The splitter: its panes from "layout-div" elements, their geometry, dragging a split bar, and
// the bars drawn from the split and grip images into a cache of four state bands.
#include "control/DuiLayout.h"
#include "control/CacheCanvas.h"

#include "control/ImageStrip.h"
#include "control/LookCells.h"
#include "core/SkinImage.h"
#include "control/DuiPanel.h"
#include "core/DuiSystem.h"

#include <shlwapi.h>

using namespace ControlLooks;

namespace {

// Four bands, one for each split state; the band with index splitState_ is the one shown.
const int kStateBands = 4;

// Turns the left, top, right and bottom edges into the x, y, width and height that GDI+ takes.
Gdiplus::Rect ToGdiRect(const CRect& rect) {
    return Gdiplus::Rect(rect.left, rect.top, rect.Width(), rect.Height());
}

}  // namespace

CDuiLayout::CDuiLayout(HWND owner, CDuiObject* parent) : CControlBaseFont(owner, parent) {}

CDuiLayout::~CDuiLayout() {
    // Both images are owned by the layout.
    delete splitImage_;
    delete gripImage_;
}

// ---- attributes ----

const AttributeTable& CDuiLayout::Attributes() {
    using namespace Attr;
    typedef CDuiLayout C;
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"layout-type", Text,           [](C& c, const CString& v) { return c.SetOrientation(v) != FALSE; }, AnswerZero},
        {L"img-split",   Text,           [](C& c, const CString& v) { return c.LoadSplitImage(c.splitImage_, c.splitSize_, v) != FALSE; },
                                         AnswerLoading},
        {L"img-thumb",   Text,           [](C& c, const CString& v) { return c.LoadSplitImage(c.gripImage_, c.gripSize_, v) != FALSE; },
                                         AnswerLoading},
        {L"split-width", Number,         [](C& c, int n) { c.splitWidth_ = n; }},
        {L"split-imm",   PositiveOrTrue, [](C& c, bool on) { c.splitImmediately_ = on; }, AnswerZero},
    });
    return table;
}

HRESULT CDuiLayout::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    return Attributes().Apply(*this, name, value, loading);
}

BOOL CDuiLayout::SetOrientation(const CString& word) {
    // "vertical" (1) puts the panes side by side with upright bars; "horizontal" (0) stacks them;
    // any other word is refused.
    if (word == L"horizontal") {
        orientation_ = 0;
    } else if (word == L"vertical") {
        orientation_ = 1;
    } else {
        return FALSE;
    }
    return TRUE;
}

BOOL CDuiLayout::LoadSplitImage(Gdiplus::Image*& image, CSize& size, const CString& value) {
    // A failed load keeps the old image and its size.
    Gdiplus::Image* loaded = LoadSkinImage(value, useColourManagement_);
    if (loaded == nullptr) {
        return FALSE;
    }
    delete image;
    image = loaded;
    // The image's own size is used as the source rectangle, as the default split width and for
    // centring the grip.
    size = CSize(int(loaded->GetWidth()), int(loaded->GetHeight()));
    return TRUE;
}

// ---- loading ----

BOOL CDuiLayout::Load(DuiXmlNode element, BOOL) {
    // The base class loads the layout's own attributes before the panes are made.
    CControlBaseFont::Load(element, TRUE);
    for (DuiXmlNode child = element.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        // Only "layout-div" children become panes; other children are skipped.
        if (lstrcmpW(child.Name(), L"layout-div") == 0) {
            AddPane(child);
        }
    }
    // The panes are laid out once, after all of them are loaded.
    SetRect(rect_);
    loaded_ = 1;
    return TRUE;
}

void CDuiLayout::AddPane(DuiXmlNode element) {
    Pane pane;
    ParsePositionItem(element.Attribute(L"div-pos").Value(), pane.position);
    // A min-pos or max-pos of 0 means no limit, because SetDivPos tests both only when they are
    // nonzero.
    pane.minimum = StrToIntW(element.Attribute(L"min-pos").Value());
    pane.maximum = StrToIntW(element.Attribute(L"max-pos").Value());
    CControlBase* control = DuiSystem::CreateControl(L"div", owner_, this);
    CDuiPanel* panel = dynamic_cast<CDuiPanel*>(control);
    // When "div" does not make a panel, the control is deleted and no pane is added, so pane
    // indexes count only the panels that were made.
    if (panel == nullptr) {
        delete control;
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"CDuiLayout::Load %s failed, no pane made", (LPCWSTR)name_);
        return;
    }
    controls_.push_back(panel);
    panel->Load(element, TRUE);
    pane.panel.Set(*this, panel);
    panes_.push_back(pane);
}

CDuiPanel* CDuiLayout::GetPane(int index) const {
    // An index out of range answers null here, and an empty rectangle in the two getters below.
    return index >= 0 && index < GetPaneCount() ? panes_[size_t(index)].panel.Get() : nullptr;
}

CRect CDuiLayout::GetSplitRect(int index) const {
    return index >= 0 && index < GetPaneCount() ? panes_[size_t(index)].split : CRect();
}

CRect CDuiLayout::GetGripRect(int index) const {
    return index >= 0 && index < GetPaneCount() ? panes_[size_t(index)].grip : CRect();
}

// ---- geometry ----

// Each pane from the running edge c over its size, less one pixel unless it is the last, which
// reaches the far edge; then its split bar with the grip centred in it.
void CDuiLayout::SetControlRect(CRect rect) {
    rect_ = rect;
    // The default split width is the image's width for side-by-side panes and its height when
    // stacked. It is set only while the width is 0, so an explicit "split-width" wins, and the
    // value is kept from then on.
    if (splitWidth_ == 0) {
        splitWidth_ = orientation_ == 1 ? splitSize_.cx : splitSize_.cy;
    }
    const BOOL vertical = orientation_ == 1;
    int c = vertical ? rect.left : rect.top;
    for (size_t i = 0; i < panes_.size(); ++i) {
        Pane& pane = panes_[i];
        // A pane size of -1 means no size has been set, so the pane's position item is evaluated
        // against Length().
        int size = pane.size != -1 ? pane.size : EvaluatePositionItem(pane.position, 0, Length());
        int end = c + size;
        BOOL last = i + 1 == panes_.size();
        if (pane.panel != nullptr) {
            // Panes side by side with left 0, size 100 and split width 6: the pane is 0 .. 99, the
            // bar is 100 .. 106, and the next pane starts at 106.
            pane.panel->SetRect(vertical ? CRect(c, rect.top, last ? rect.right : end - 1, rect.bottom)
                                         : CRect(rect.left, c, rect.right, last ? rect.bottom : end - 1));
            pane.panel->UpdatePosition();
        }
        if (vertical) {
            pane.split = CRect(end, rect.top, end + splitWidth_, rect.bottom);
            // The grip is centred across the bar: a bar 6 wide with a grip 4 wide puts the grip at
            // end + 1.
            int x = end + (splitWidth_ - gripSize_.cx) / 2;
            int y = rect.top + (rect.Height() - gripSize_.cy) / 2;
            pane.grip = CRect(x, y, x + gripSize_.cx, y + gripSize_.cy);
        } else {
            pane.split = CRect(rect.left, end, rect.right, end + splitWidth_);
            int x = rect.left + (rect.Width() - gripSize_.cx) / 2;
            int y = end + (splitWidth_ - gripSize_.cy) / 2;
            pane.grip = CRect(x, y, x + gripSize_.cx, y + gripSize_.cy);
        }
        c = end + splitWidth_;
    }
}

// The last rule that applies wins; each tests the size given.
int CDuiLayout::SetDivPos(int index, int size) {
    // Disabled, or given a bad index, the size comes back unchanged and nothing is laid out.
    if (disabled_ || index < 0 || index >= GetPaneCount()) {
        return size;
    }
    Pane& pane = panes_[size_t(index)];
    pane.size = size;
    if (size > Length()) {
        pane.size = Length();
    }
    if (size < 0) {
        pane.size = 0;
    }
    // With Length 400, min 50 and max 300, a size of 500 is first cut to 400 and then to 300; a
    // size of -10 becomes 0 and then 50.
    if (pane.minimum != 0 && pane.minimum > size) {
        pane.size = pane.minimum;
    }
    if (pane.maximum != 0 && pane.maximum < size) {
        pane.size = pane.maximum;
    }
    SetRect(rect_);
    return pane.size;
}

int CDuiLayout::MoveDivider(int index, int x, int y) {
    int size = Along(CPoint(x, y));
    // Answers the size that was asked for, not the one SetDivPos kept.
    SetDivPos(index, size);
    return size;
}

void CDuiLayout::SetControlVisible(BOOL visible) {
    visible_ = visible;
    ShowContainerChildren(controls_, visible, FALSE);
}

// ---- mouse ----

int CDuiLayout::PaneAt(CPoint point) const {
    for (size_t i = 0; i < panes_.size(); ++i) {
        // A point on either the grip or the bar selects that pane.
        if (panes_[i].grip.PtInRect(point) || panes_[i].split.PtInRect(point)) {
            return int(i);
        }
    }
    return -1;
}

BOOL CDuiLayout::Repaint(BOOL changed) {
    if (changed) {
        // Clearing cacheValid_ makes the next DrawControl rebuild all four bands.
        cacheValid_ = 0;
        UpdateControl(FALSE, FALSE);
    }
    return changed;
}

BOOL CDuiLayout::OnControlMouseMove(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    if (splitState_ == SPLIT_DRAGGING) {
        // While dragging, a move resizes at once only with "split-imm"; otherwise the size is
        // applied on release.
        if (splitImmediately_) {
            MoveDivider(draggedPane_, point.x, point.y);
        }
        return TRUE;
    }
    if (pressedInside_) {
        return FALSE;
    }
    int index = -1;
    // Stops at the first bar under the point.
    for (size_t i = 0; i < panes_.size() && index < 0; ++i) {
        index = panes_[i].split.PtInRect(point) ? int(i) : -1;
    }
    // The grip state needs the point on the grip of that same bar.
    int state = index >= 0 && panes_[size_t(index)].grip.PtInRect(point) ? SPLIT_GRIP : SPLIT_NORMAL;
    int over = index >= 0 ? 1 : 0;
    // The arrow cursor is used off the bars, the west-east cursor for side-by-side panes and the
    // north-south cursor for stacked ones.
    LPCWSTR cursor = index < 0 ? IDC_ARROW : orientation_ == 1 ? IDC_SIZEWE : IDC_SIZENS;
    cursor_ = LoadCursorW(nullptr, cursor);
    // Repaints only when the state or the over-bar flag changes.
    BOOL changed = state != splitState_ || over != overBar_;
    splitState_ = state;
    overBar_ = over;
    return Repaint(changed);
}

BOOL CDuiLayout::OnControlLButtonDown(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    int index = PaneAt(point);
    if (index < 0) {
        return FALSE;
    }
    BOOL changed = splitState_ != SPLIT_DRAGGING;
    splitState_ = SPLIT_DRAGGING;
    draggedPane_ = index;
    // A press on a bar or a grip starts the drag and moves the split to the point at once.
    SetDivPos(index, Along(point));
    return Repaint(changed);
}

BOOL CDuiLayout::OnControlLButtonUp(UINT, CPoint point) {
    if (disabled_) {
        return FALSE;
    }
    int state = PaneAt(point) >= 0 ? SPLIT_GRIP : SPLIT_NORMAL;
    BOOL changed = state != splitState_;
    splitState_ = state;
    // Without "split-imm" the release applies the final size; draggedPane_ of -1 afterwards means
    // no drag, so a later release changes nothing.
    if (!splitImmediately_ && draggedPane_ >= 0) {
        SetDivPos(draggedPane_, Along(point));
    }
    draggedPane_ = -1;
    return Repaint(changed);
}

// ---- drawing ----

// Every band holds the background under the layout with the split bars and their grips; the
// band of the split state is shown.
void CDuiLayout::DrawControl(CDC& dc, const CRect&) {
    int cx = rect_.Width();
    int cy = rect_.Height();
    if (!cacheValid_) {
        // The cache is cx wide and four bands tall.
        if (!PrepareCache(*this, dc, cx, kStateBands * cy)) {
            return;
        }
        CDC& cache = GetCacheDC();
        for (int band = 0; band < kStateBands; ++band) {
            // Each band first gets a copy of what is under the layout on dc, so the bars are drawn
            // over the real background.
            cache.BitBlt(0, band * cy, cx, cy, &dc, rect_.left, rect_.top, SRCCOPY);
        }
        CacheCanvas canvas(*this);
        Gdiplus::Graphics& graphics = canvas.Graphics();
        for (int band = 0; band < kStateBands; ++band) {
            DrawBand(graphics, band, cy);
        }
    }
    // Shows the band of the current state: state 2 with cy 200 copies from y 400.
    dc.BitBlt(rect_.left, rect_.top, cx, cy, &GetCacheDC(), 0, splitState_ * cy, SRCCOPY);
}

void CDuiLayout::DrawBand(Gdiplus::Graphics& graphics, int band, int bandHeight) {
    // The last pane's bar is never drawn, because it lies beyond the far edge.
    for (size_t i = 0; i + 1 < panes_.size(); ++i) {
        CRect split = panes_[i].split;
        // Moves window coordinates into the band: on band 2 with bandHeight 200, a bar at window
        // top 250 in a layout at top 50 lands at cache y 600.
        split.OffsetRect(-rect_.left, band * bandHeight - rect_.top);
        if (splitImage_ != nullptr) {
            // The whole image is stretched to fill the bar.
            graphics.DrawImage(splitImage_, ToGdiRect(split), 0, 0, splitSize_.cx, splitSize_.cy,
                               Gdiplus::UnitPixel);
        }
        CRect grip = panes_[i].grip;
        grip.OffsetRect(-rect_.left, band * bandHeight - rect_.top);
        if (gripImage_ != nullptr) {
            graphics.DrawImage(gripImage_, ToGdiRect(grip), 0, 0, gripSize_.cx, gripSize_.cy,
                               Gdiplus::UnitPixel);
        }
    }
}

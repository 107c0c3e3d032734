// Scroll bars: a position within a range shown by a thumb on a track, set by dragging the thumb,
// by a press on the track (one page) or by the arrow buttons (one row step), and reported to the
// parent with message 5. The panels, the text control and the lists drive them in code.
// CDuiScroll holds the model; CDuiScrollVertical ("scrollv") and CDuiScrollHorizontal
// ("scrollh") give it a direction, a look from a grid of frames and two arrow buttons.
#pragma once

#include "control/ControlBaseFont.h"

class CImageButton;

// The thumb arithmetic along one axis, start and end being the bar's edges and arrow the length
// of each arrow button. A range of 0 or below makes no division: the bar is inactive.
namespace ScrollGeometry {

// The page a view shows when none is given: the bar's length, or a tenth of a range above ten
// lengths.
int AutomaticPage(int length, int range);
// The thumb's length on a track: proportional, at least arrow / 2; below 100 it becomes
// track - 50, at most 100, and never below 0.
int ThumbLength(int track, int arrow, int page, int range);
// Where the thumb starts for a position.
int ThumbStart(int start, int end, int arrow, int thumbLength, int position, int range);
// The position a thumb start stands for; 0 when the thumb cannot move.
int PositionAt(int thumbStart, int start, int arrow, int track, int thumbLength, int range);
// The pixels one page moves the thumb on a track.
int PagePixels(int track, int page, int range);

}  // namespace ScrollGeometry

class CDuiScroll : public CControlBaseFont {
public:
    enum ThumbState { THUMB_NORMAL = 0, THUMB_HOVER = 1, THUMB_DRAGGED = 2 };

    // Operations of the containers; none sends a message. Each ends with CalcThumb.
    BOOL SetScrollPosition(int position);
    BOOL SetScrollRange(int range);
    BOOL SetScrollPageAndRow(int page, int row);
    BOOL SetScrollParams(int range, int position, int page, int row);
    // position + rows × row step, limited to 0 .. range; TRUE when it changed.
    BOOL ScrollByRows(int rows);

    int GetScrollPosition() const { return position_; }
    int GetScrollRange() const { return range_; }
    int GetScrollPage() const { return page_; }
    int GetRowStep() const { return rowStep_; }
    int GetArrowSize() const { return arrowSize_; }
    BOOL IsActive() const { return active_; }
    int GetThumbState() const { return thumbState_; }
    CRect GetThumbRect() const { return thumb_; }

    // Moves the thumb by delta pixels within the track, sets the position it stands for and
    // reports it with message 5; answers the delta applied.
    virtual int MoveThumb(int delta);
    // Places the thumb for the position; answers the position.
    virtual int CalcThumb();

    // CDuiObject: "scrollv" or "scrollh" by the direction; both are a "scroll".
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return vertical_ ? L"scrollv" : L"scrollh"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;
    // The arrow buttons' clicks move the thumb by one row step.
    LRESULT OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override;
    void SetControlRect(CRect rect) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    LRESULT OnControlMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    CDuiScroll(HWND owner, CDuiObject* parent, BOOL vertical);
    CDuiScroll(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible, BOOL vertical);

    static const AttributeTable& Attributes();
    // The table over Attributes with the direction's arrow images: "upimg" and "downimg", or
    // "leftimg" and "rightimg".
    const AttributeTable& DirectionAttributes() const;
    static AttributeTable::Entry ArrowImageEntry(LPCWSTR name, UINT arrowId);
    // The arrow ids at the start and at the end of the bar.
    UINT BackArrowId() const { return vertical_ ? 1 : 3; }
    UINT ForwardArrowId() const { return vertical_ ? 2 : 4; }
    // An arrow image value: "skin:" name, file or resource id; the arrow size becomes 20.
    BOOL SetArrowImage(UINT arrowId, const CString& value);
    CImageButton* Arrow(UINT arrowId);

    // Along the bar: the coordinate of a point, the bar's edges, the thumb's edges.
    int Along(CPoint point) const { return vertical_ ? point.y : point.x; }
    int Start() const { return vertical_ ? rect_.top : rect_.left; }
    int End() const { return vertical_ ? rect_.bottom : rect_.right; }
    int ThumbFirst() const { return vertical_ ? thumb_.top : thumb_.left; }
    int ThumbLast() const { return vertical_ ? thumb_.bottom : thumb_.right; }
    int Track() const { return End() - Start() - 2 * arrowSize_; }
    void SetThumbSpan(int first, int length);
    // MoveThumb without the report; ReportPosition repaints and sends message 5.
    int MoveThumbQuietly(int delta);
    void ReportPosition();
    void DrawPart(Gdiplus::Graphics& graphics, const CRect& dest, int part);
    BOOL SetThumbState(int state);

    BOOL vertical_;
    int thumbState_ = THUMB_NORMAL;
    int hover_ = 0;
    int active_ = 0;
    int arrowSize_ = 0;
    int range_ = 400;
    int position_ = 0;
    int page_ = 0;              // 0: computed at the next CalcThumb
    int rowStep_ = 10;
    CRect thumb_;               // in the bar's coordinates
    int automaticPage_ = 0;
    int dragAnchor_ = -1;       // where the last drag step ended, -1 when no drag is under way
};

// A bar of one direction, as the skin and the containers make it.
template <BOOL kVertical>
class CDuiScrollBar : public CDuiScroll {
public:
    CDuiScrollBar(HWND owner, CDuiObject* parent) : CDuiScroll(owner, parent, kVertical) {}
    CDuiScrollBar(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible = TRUE)
        : CDuiScroll(owner, parent, id, rect, visible, kVertical) {}
};

class CDuiScrollVertical : public CDuiScrollBar<TRUE> {
public:
    using CDuiScrollBar::CDuiScrollBar;
};

class CDuiScrollHorizontal : public CDuiScrollBar<FALSE> {
public:
    using CDuiScrollBar::CDuiScrollBar;
};

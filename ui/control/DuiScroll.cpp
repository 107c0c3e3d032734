// Scroll bars: the thumb arithmetic, the containers' operations, mouse dragging, the arrow
// buttons and the drawing from a grid of frames.
#include "control/DuiScroll.h"
#include "control/CacheCanvas.h"

#include "control/DuiButton.h"
#include "core/DuiSystem.h"

#include <shlwapi.h>
#include "control/LookCells.h"
#include "control/LookState.h"

#include <algorithm>
#include <climits>

using namespace ControlLooks;

namespace {

// The length each arrow button takes at either end once an arrow image is set; until then
// arrowSize_ stays 0 and the track runs the bar's whole length.
const int kArrowLength = 20;

// Clamps a 64-bit product or quotient into int, so results such as track × page with large ranges
// saturate at INT_MAX or INT_MIN instead of wrapping.
int ToInt(long long value) {
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}

}  // namespace

// ---- geometry ----

namespace ScrollGeometry {

// For a bar 200 long, a range of 4000 is more than 2000, so the page is 400; a range of 1000 gives
// the page 200. The product is taken in 64 bits so that long bars do not overflow.
int AutomaticPage(int length, int range) {
    if ((long long)length * 10 < range) {
        return range / 10;
    }
    return length;
}

// Track 160, arrow 20, page 200 and range 400 give 200 / 400 × 160 = 80. That is above the floor
// of 10 and within the track, but under 100, so the result is min(160 - 50, 100) = 100. A track of
// 120 would give 70, and a track under 50 gives 0.
int ThumbLength(int track, int arrow, int page, int range) {
    if (range <= 0) {
        return 0;
    }
    double length = double(page) / double(range) * double(track);
    if (length < double(arrow / 2)) {
        length = double(arrow / 2);
    }
    if (length > double(track) && track >= 0) {
        length = double(track);   // only an inactive bar's page exceeds its range
    }
    int thumb = int(length);
    if (thumb < 100) {
        thumb = std::min(track - 50, 100);
    }
    return std::max(thumb, 0);
}

// The thumb starts after the back arrow and moves across the room the track leaves beside it, in
// proportion to position / range. For start 0, end 200, arrow 20, thumb 100, position 200 and
// range 400, the room is 160 - 100 = 60, so first = 20 + 30 = 50. A negative offset (from a
// negative position or a thumb longer than the track) is dropped by the max. The result is never
// past end - arrow - arrow / 2.
int ThumbStart(int start, int end, int arrow, int thumbLength, int position, int range) {
    double first = double(start + arrow);
    if (range > 0) {
        int track = end - start - 2 * arrow;
        first = std::max(first, first + double(position) / double(range) * double(track - thumbLength));
    }
    first = std::min(first, double(end - arrow - arrow / 2));
    return int(first);
}

// The inverse of ThumbStart: the thumb's offset from the track start is scaled from the room to
// the range, in 64 bits. With the numbers above, (50 - 0 - 20) × 400 / 60 = 200.
int PositionAt(int thumbStart, int start, int arrow, int track, int thumbLength, int range) {
    int room = track - thumbLength;
    if (room <= 0 || range <= 0) {
        return 0;
    }
    return ToInt((long long)(thumbStart - start - arrow) * range / room);
}

// A track of 160 with page 200 and range 400 gives 80 pixels.
int PagePixels(int track, int page, int range) {
    if (range <= 0) {
        return 0;
    }
    return ToInt((long long)track * page / range);
}

}  // namespace ScrollGeometry

using namespace ScrollGeometry;

// ---- construction ----

CDuiScroll::CDuiScroll(HWND owner, CDuiObject* parent, BOOL vertical)
    : CControlBaseFont(owner, parent), vertical_(vertical) {
    // Both constructors make the two arrow buttons as children. BackArrowId and ForwardArrowId
    // read vertical_, which the initializer list has already set, so the ids are 1 and 2 for a
    // vertical bar and 3 and 4 for a horizontal one.
    controls_.reserve(2);
    for (UINT id : {BackArrowId(), ForwardArrowId()}) {
        CImageButton* arrow = new CImageButton(owner, this, id, CRect(), FALSE, L"", TRUE);
        arrow->SetTabStop(FALSE);
        AddControl(arrow);
    }
    // With page_ still 0, CalcThumb fixes an automatic page from the bar's current length and the
    // default range of 400.
    CalcThumb();
}

// The same as the other constructor, with an id, rectangle and visibility passed on to the base.
CDuiScroll::CDuiScroll(HWND owner, CDuiObject* parent, UINT id, CRect rect, BOOL visible, BOOL vertical)
    : CControlBaseFont(owner, parent, id, rect, L"", visible), vertical_(vertical) {
    controls_.reserve(2);
    for (UINT arrowId : {BackArrowId(), ForwardArrowId()}) {
        CImageButton* arrow = new CImageButton(owner, this, arrowId, CRect(), FALSE, L"", TRUE);
        arrow->SetTabStop(FALSE);
        AddControl(arrow);
    }
    CalcThumb();
}

// Finds a child by id and answers nullptr when none has it. The cast assumes that a child with an
// arrow id is one of the buttons made in the constructors.
CImageButton* CDuiScroll::Arrow(UINT arrowId) {
    for (CControlBase* child : controls_) {
        if (child->GetID() == arrowId) {
            return static_cast<CImageButton*>(child);
        }
    }
    return nullptr;
}

// ---- attributes ----

const AttributeTable& CDuiScroll::Attributes() {
    using namespace Attr;
    typedef CDuiScroll C;
    const unsigned answer = AnswerLoading | RefuseEmpty;
    // Built once, over the base table. Each setter stores the number as given, without clamping,
    // and recomputes the thumb; every entry carries the same answer flags.
    static const AttributeTable table(CControlBaseFont::Attributes(), {
        {L"maxrange",  Number, [](C& c, int n) { c.range_ = n; c.CalcThumb(); }, answer},
        {L"curpos",    Number, [](C& c, int n) { c.position_ = n; c.CalcThumb(); }, answer},
        {L"pagerange", Number, [](C& c, int n) { c.page_ = n; c.CalcThumb(); }, answer},
        {L"rowrange",  Number, [](C& c, int n) { c.rowStep_ = n; c.CalcThumb(); }, answer},
    });
    return table;
}

HRESULT CDuiScroll::SetAttribute(const CString& name, const CString& value, BOOL loading) {
    // The table for the bar's direction is used, so only that direction's arrow names are found in
    // it.
    return DirectionAttributes().Apply(*this, name, value, loading);
}

BOOL CDuiScroll::SetArrowImage(UINT arrowId, const CString& value) {
    CImageButton* arrow = Arrow(arrowId);
    if (arrow == nullptr || !arrow->SetImageReference(value)) {
        return FALSE;
    }
    // On success both arrows take the fixed length, which shortens the track by 40. The layout is
    // then redone with the current rectangle so that the arrows, the thumb and the activity
    // follow.
    arrowSize_ = kArrowLength;
    SetControlRect(rect_);
    return TRUE;
}

// ---- the containers' operations ----

BOOL CDuiScroll::SetScrollPosition(int position) {
    // The position is stored unclamped; ThumbStart keeps the thumb itself inside the track.
    position_ = position;
    CalcThumb();
    return TRUE;
}

BOOL CDuiScroll::SetScrollRange(int range) {
    range_ = range;
    // A page that CalcThumb computed is dropped so that it is computed again for the new range; a
    // page the container gave stays.
    if (automaticPage_) {
        page_ = 0;
    }
    CalcThumb();
    return TRUE;
}

BOOL CDuiScroll::SetScrollPageAndRow(int page, int row) {
    page_ = page;
    // A page of 0 leaves the page to CalcThumb, which then marks it automatic; any other page
    // belongs to the container. A row of 0 keeps the current step.
    if (page != 0) {
        automaticPage_ = 0;
    }
    if (row != 0) {
        rowStep_ = row;
    }
    CalcThumb();
    return TRUE;
}

BOOL CDuiScroll::SetScrollParams(int range, int position, int page, int row) {
    range_ = range;
    position_ = position;
    return SetScrollPageAndRow(page, row);
}

BOOL CDuiScroll::ScrollByRows(int rows) {
    // Computed in 64 bits and limited to 0 .. range (to 0 when the range is negative). Position
    // 390 with 2 rows of 10 and range 400 gives 410, which becomes 400, and the answer is TRUE; a
    // second identical call answers FALSE.
    long long next = (long long)position_ + (long long)rows * rowStep_;
    next = std::min<long long>(std::max<long long>(next, 0), std::max(range_, 0));
    BOOL changed = int(next) != position_;
    position_ = int(next);
    CalcThumb();
    return changed;
}

// ---- the thumb ----

void CDuiScroll::SetThumbSpan(int first, int length) {
    // The thumb spans the bar's full width across the axis and is placed from rect_'s edges, in
    // the same coordinates as rect_.
    thumb_ = vertical_ ? CRect(rect_.left, first, rect_.right, first + length)
                       : CRect(first, rect_.top, first + length, rect_.bottom);
}

// A range of 0 or below (an empty panel) makes the bar inactive with an empty thumb.
int CDuiScroll::CalcThumb() {
    int start = Start();
    int end = End();
    // The page is fixed before the range check, so even an inactive bar gets one.
    if (page_ == 0) {
        page_ = AutomaticPage(end - start, range_);
        automaticPage_ = 1;
    }
    if (range_ <= 0) {
        active_ = 0;
        SetThumbSpan(start + arrowSize_, 0);
        return position_;
    }
    int length = ThumbLength(Track(), arrowSize_, page_, range_);
    SetThumbSpan(ThumbStart(start, end, arrowSize_, length, position_, range_), length);
    // The bar is active only while the page is smaller than the range. A bar 200 long with range
    // 150 gets the automatic page 200 and stays inactive.
    active_ = page_ < range_;
    return position_;
}

int CDuiScroll::MoveThumb(int delta) {
    // Reports only when the thumb actually moved.
    int applied = MoveThumbQuietly(delta);
    if (applied != 0) {
        ReportPosition();
    }
    return applied;
}

int CDuiScroll::MoveThumbQuietly(int delta) {
    int start = Start();
    int length = ThumbLength(Track(), arrowSize_, page_, range_);
    // Nothing moves without a range, or when the thumb leaves no room on the track.
    if (delta == 0 || range_ <= 0 || Track() - length <= 0) {
        return 0;
    }
    if (delta < 0) {
        // The delta is cut to the room before the back arrow or after the forward arrow; the inner
        // min and max keep it from flipping sign when the thumb already sits past that edge. With
        // the thumb at 50..150 on a bar 0..200 and arrows of 20, a delta of +40 becomes 30. The
        // thumb moves to 80..180 and the position becomes (80 - 20) × 400 / 60 = 400.
        delta = std::max(delta, std::min(0, start + arrowSize_ - ThumbFirst()));
    } else {
        delta = std::min(delta, std::max(0, End() - arrowSize_ - ThumbLast()));
    }
    if (delta == 0) {
        return 0;
    }
    // The thumb keeps its current length, while the position is computed from a freshly computed
    // length.
    SetThumbSpan(ThumbFirst() + delta, ThumbLast() - ThumbFirst());
    position_ = PositionAt(ThumbFirst(), start, arrowSize_, Track(), length, range_);
    return delta;
}

void CDuiScroll::ReportPosition() {
    // Repaints first, then sends the position as wParam.
    UpdateControl(TRUE);
    SendMessageToParent(MSG_VALUE_CHANGED, WPARAM(position_), 0);
}

// ---- layout and messages ----

void CDuiScroll::SetControlRect(CRect rect) {
    rect_ = rect;
    // The thumb is computed before the children so that active_, as set for the new size, decides
    // whether the arrows show.
    CalcThumb();
    const int a = arrowSize_;
    for (CControlBase* child : controls_) {
        UINT id = child->GetID();
        child->SetVisible(active_);
        // Ids 1 and 2 take the top and bottom, and 3 and 4 the left and right, each arrowSize_
        // long; with no arrow image they have no length.
        CRect place = id == 1 ? CRect(rect.left, rect.top, rect.right, rect.top + a)
                    : id == 2 ? CRect(rect.left, rect.bottom - a, rect.right, rect.bottom)
                    : id == 3 ? CRect(rect.left, rect.top, rect.left + a, rect.bottom)
                              : CRect(rect.right - a, rect.top, rect.right, rect.bottom);
        child->SetRect(place);
    }
}

// The bar's own messages go to its parent alone; they are not handed on to the handlers.
LRESULT CDuiScroll::OnControlMessage(UINT, UINT, WPARAM, LPARAM) {
    return 0;
}

LRESULT CDuiScroll::OnMessage(UINT id, UINT msg, WPARAM, LPARAM) {
    // Acts on a button's release. The back arrow moves the thumb rowStep_ pixels toward the start
    // and the forward arrow moves it toward the end; the position follows from where the thumb
    // lands.
    if (msg == MSG_BUTTON_UP && id == BackArrowId()) {
        MoveThumb(-rowStep_);
    } else if (msg == MSG_BUTTON_UP && id == ForwardArrowId()) {
        MoveThumb(rowStep_);
    }
    return 0;
}

// ---- mouse ----

BOOL CDuiScroll::SetThumbState(int state) {
    return ChangeShownState(*this, thumbState_, state, TRUE);
}

BOOL CDuiScroll::OnControlLButtonDown(UINT, CPoint point) {
    // A press on the thumb starts a drag from the pressed coordinate. Anywhere else on the bar,
    // the thumb moves one page of pixels toward the press (80 with the numbers of PagePixels
    // above), and the answer tells whether it moved.
    if (!active_ || disabled_) {
        return FALSE;
    }
    if (thumb_.PtInRect(point)) {
        dragAnchor_ = Along(point);
        SetThumbState(THUMB_DRAGGED);
        return TRUE;
    }
    int pixels = PagePixels(Track(), page_, range_);
    return MoveThumb(Along(point) < ThumbFirst() ? -pixels : pixels) != 0;
}

BOOL CDuiScroll::OnControlMouseMove(UINT, CPoint point) {
    if (!active_ || disabled_) {
        return FALSE;
    }
    // The anchor advances only by the distance applied, so it stays with the thumb. With the
    // anchor at 100, a move to 130 that only 10 fits leaves it at 110, and the pointer must come
    // back below 110 before the thumb moves back.
    if (thumbState_ == THUMB_DRAGGED && dragAnchor_ != -1) {
        int applied = MoveThumbQuietly(Along(point) - dragAnchor_);
        dragAnchor_ += applied;
        if (applied != 0) {
            ReportPosition();
        }
        return TRUE;
    }
    // While a press made on the bar is held the look stays; a button held since a press elsewhere
    // does not stop the hover.
    if (pressedInside_) {
        return FALSE;
    }
    int hover = rect_.PtInRect(point) ? 1 : 0;
    int state = hover && thumb_.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL;
    // Repaints only when the hover or the thumb's look changed, or when the cache was invalidated.
    if (hover == hover_ && state == thumbState_ && cacheValid_) {
        return FALSE;
    }
    hover_ = hover;
    thumbState_ = state;
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CDuiScroll::OnControlLButtonUp(UINT, CPoint point) {
    if (!active_ || disabled_) {
        return FALSE;
    }
    // Ends the drag; the thumb looks hovered if the release is over it.
    dragAnchor_ = -1;
    return SetThumbState(thumb_.PtInRect(point) ? THUMB_HOVER : THUMB_NORMAL);
}

// ---- drawing ----

// Look 0 is the track, 1 + thumb state the thumb: a column of a 4 × 3 grid (vertical) or a row
// of a 3 × 4 grid (horizontal), drawn as two caps and a stretched middle.
void CDuiScroll::DrawPart(Gdiplus::Graphics& graphics, const CRect& dest, int part) {
    // A vertical bar's image is 4 frames wide and 3 high, and a horizontal one's is 3 wide and 4
    // high. A vertical 40 × 60 image gives frames of 10 × 20. Part 2 (the hovered thumb) reads
    // column x 20: its caps come from rows y 0 and 40, each drawn 20 long, and row y 20 is
    // stretched between them.
    int width = int(image_->GetWidth());
    int height = int(image_->GetHeight());
    int fw = vertical_ ? width / 4 : width / 3;
    int fh = vertical_ ? height / 3 : height / 4;
    // An image too small for the grid draws nothing.
    if (fw <= 0 || fh <= 0) {
        return;
    }
    // Stretched parts take their edge pixels from inside the frame, so that no seam fades out.
    Gdiplus::ImageAttributes attributes;
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    for (int piece = 0; piece < 3; ++piece) {
        CRect to = dest;
        int sx = vertical_ ? part * fw : piece * fw;
        int sy = vertical_ ? piece * fh : part * fh;
        if (vertical_) {
            to.top = piece == 0 ? dest.top : piece == 1 ? dest.top + fh : dest.bottom - fh;
            to.bottom = piece == 0 ? dest.top + fh : piece == 1 ? dest.bottom - fh : dest.bottom;
        } else {
            to.left = piece == 0 ? dest.left : piece == 1 ? dest.left + fw : dest.right - fw;
            to.right = piece == 0 ? dest.left + fw : piece == 1 ? dest.right - fw : dest.right;
        }
        // Where dest is shorter than two caps, the middle piece has no extent and is skipped,
        // while the two caps overlap.
        if (to.Width() > 0 && to.Height() > 0) {
            graphics.DrawImage(image_, Gdiplus::Rect(to.left, to.top, to.Width(), to.Height()),
                               sx, sy, fw, fh, Gdiplus::UnitPixel, &attributes);
        }
    }
}

void CDuiScroll::DrawControl(CDC& dc, const CRect&) {
    // The cache is painted only when it is invalid, with one cell, and only for an active bar with
    // an image; otherwise the cell is shown as prepared. The track, with the arrows cut off,
    // appears only while the pointer is over the bar.
    if (!cacheValid_ && PrepareCells(*this, dc, rect_, 1) && active_ && image_ != nullptr) {
        CacheCanvas canvas(*this);
        Gdiplus::Graphics& graphics = canvas.Graphics();
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        CRect track(0, 0, rect_.Width(), rect_.Height());
        if (vertical_) {
            track.DeflateRect(0, arrowSize_);
        } else {
            track.DeflateRect(arrowSize_, 0);
        }
        if (hover_) {
            DrawPart(graphics, track, 0);
        }
        CRect thumb = thumb_;
        // thumb_ is placed from rect_'s edges, so it is shifted by rect_'s corner into the cache's
        // coordinates.
        thumb.OffsetRect(-rect_.left, -rect_.top);
        DrawPart(graphics, thumb, 1 + thumbState_);
    }
    ShowCell(*this, dc, rect_, 0);
}

// ---- the two directions ----

BOOL CDuiScroll::IsClass(LPCWSTR tag) {
    // Matches the direction's own tag or the shared "scroll".
    return SameTagName(tag, GetClassTag()) || SameTagName(tag, L"scroll");
}

AttributeTable::Entry CDuiScroll::ArrowImageEntry(LPCWSTR name, UINT arrowId) {
    // The lambda keeps the arrow id, so one entry shape serves all four names; an image that fails
    // answers false.
    return {name, Attr::Text,
            [arrowId](CDuiScroll& c, const CString& v) { return c.SetArrowImage(arrowId, v) != FALSE; },
            Attr::AnswerLoading};
}

const AttributeTable& CDuiScroll::DirectionAttributes() const {
    // Each table is built once, on the first call, over the shared attributes.
    static const AttributeTable vertical(
        Attributes(), {ArrowImageEntry(L"upimg", 1), ArrowImageEntry(L"downimg", 2)});
    static const AttributeTable horizontal(
        Attributes(), {ArrowImageEntry(L"leftimg", 3), ArrowImageEntry(L"rightimg", 4)});
    return vertical_ ? vertical : horizontal;
}

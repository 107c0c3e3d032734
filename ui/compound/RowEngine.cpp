// Hover, press and check-box logic of rows of equal height.
#include "compound/RowEngine.h"

#include "compound/RowGeometry.h"

// Turns pointer moves, presses and releases into changes of the hover row, the pressed row, each
// row's hot part and its check box, asking the owning Rows interface for the records. Window
// points become content points through the origin and offsets SetView last stored. RowUnder finds
// the view row by arithmetic, and PtInRow then confirms that the record shows and that its
// rectangle holds the point. Track keeps the hover row while the pointer stays on it, else falls
// back to the pressed row or the row under the point. Press and Release act on the hover row
// before the pressed one, and only Release handles hits in a check box.
bool RowEngine::SetRowHeight(int height) {
    if (!RowGeometry::IsValidRowHeight(height)) {
        return false;
    }
    rowHeight_ = height;
    return true;
}

void RowEngine::SetView(CPoint origin, int verticalOffset, int horizontalOffset) {
    origin_ = origin;
    offset_ = verticalOffset;
    horizontalOffset_ = horizontalOffset;
}

CRect RowEngine::RowToWindow(const CRect& content) const {
    CRect rect = content;
    // Rows scroll vertically only: with origin (10, 20) and offset 60, a row at content y 100
    // lands at window (x + 10, 60).
    rect.OffsetRect(origin_.x, origin_.y - offset_);
    return rect;
}

CRect RowEngine::PartToWindow(const CRect& content) const {
    CRect rect = content;
    rect.OffsetRect(origin_.x - horizontalOffset_, origin_.y - offset_);
    return rect;
}

bool RowEngine::PtInRow(int index, CPoint point) {
    return IsRow(index) && rows_.IsShown(index) && RowToWindow(rows_.RowAt(index).rect).PtInRect(point);
}

bool RowEngine::PtInRowCheck(int index, CPoint point) {
    if (!IsRow(index) || !rows_.IsShown(index)) {
        return false;
    }
    const RowState& row = rows_.RowAt(index);
    return row.check != -1 && PartToWindow(row.checkRect).PtInRect(point);
}

int RowEngine::RowUnder(CPoint point) {
    // Maps window y back to content y. With origin y 20, offset 60 and height 50, window y 75
    // gives content 115, which is view row 2.
    int row = RowGeometry::RowAt(point.y - origin_.y + offset_, rowHeight_, rows_.ViewRowCount());
    int index = row >= 0 ? rows_.RecordInViewRow(row) : -1;
    // The arithmetic row is confirmed against the record's own rectangle, so a record that is not
    // shown, or none at all, answers -1.
    return PtInRow(index, point) ? index : -1;
}

bool RowEngine::UpdatePart(int row, CPoint point) {
    RowState& state = rows_.RowAt(row);
    int part = rows_.PartAt(row, point);
    bool changed = part != state.hotPart;
    state.hotPart = part;
    return changed;
}

RowEngine::Moved RowEngine::Track(CPoint point, bool inside) {
    Moved moved;
    int old = hover_;
    if (!inside) {
        hover_ = -1;
        moved.changed = hover_ != old;
        return moved;
    }
    if (PtInRow(hover_, point)) {
        moved.stayed = true;
        moved.changed = UpdatePart(hover_, point);
        rows_.TipFor(hover_);
        return moved;
    }
    // Leaving the hover row clears it first, so a pointer over the pressed row ends with no hover
    // row.
    hover_ = -1;
    if (PtInRow(pressed_, point)) {
        moved.changed = UpdatePart(pressed_, point);
        rows_.TipFor(pressed_);
    } else {
        int row = RowUnder(point);
        if (row >= 0) {
            hover_ = row;
            moved.changed = UpdatePart(row, point);
        }
    }
    // A change of hover row alone, such as from a row to none, also counts as a change.
    moved.changed = moved.changed || hover_ != old;
    return moved;
}

RowEngine::Pressed RowEngine::Press(CPoint point) {
    Pressed pressed;
    if (IsRow(hover_)) {
        if (!PtInRow(hover_, point) || PtInRowCheck(hover_, point)) {
            return pressed;
        }
        UpdatePart(hover_, point);
        if (hover_ == pressed_) {
            return pressed;
        }
        pressed.row = hover_;
        // With down-row the row moves from hover to pressed; without it, hover stays and only the
        // report names the row.
        if (downRow_) {
            pressed_ = hover_;
            hover_ = -1;
        }
        pressed.repaint = true;
    } else if (PtInRow(pressed_, point) && !PtInRowCheck(pressed_, point)) {
        UpdatePart(pressed_, point);
        pressed.row = pressed_;
    }
    if (pressed.row >= 0) {
        pressed.part = rows_.RowAt(pressed.row).hotPart;
    }
    return pressed;
}

int RowEngine::Release(CPoint point) {
    int row = IsRow(hover_) ? hover_ : IsRow(pressed_) ? pressed_ : -1;
    if (row < 0 || !PtInRow(row, point) || !PtInRowCheck(row, point)) {
        return -1;
    }
    RowState& state = rows_.RowAt(row);
    // Flips 1 to 0 and 0 to 1; check is not -1 here because PtInRowCheck passed.
    state.check = state.check != 1 ? 1 : 0;
    return row;
}

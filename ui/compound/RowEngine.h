// The row engine that lists, grids and trees share: rows of one height scrolled in a view, the
// row under the pointer (hover row), the row a press selected (pressed row), the part of a row
// under the pointer (a link or a cell), the row's check box, and what a move, press or release
// over them means. The control owns the rows and draws them; the engine keeps the indexes and
// the view's place and answers what to report. Window thread only.
#pragma once

#include "platform/Platform.h"

// What the engine keeps of each row; the controls' row records derive from it.
struct RowState {
    CRect rect;          // (0, i × h, width, (i + 1) × h) in content coordinates
    int check = -1;      // -1 no check box, 0 clear, 1 set
    CRect checkRect;     // content coordinates, written by drawing, emptied by layout
    int hotPart = -1;    // link or cell under the pointer, -1 none
};

class RowEngine {
public:
    // What the engine asks the control that owns the rows.
    class Rows {
    public:
        // The records the hover and pressed rows name by index.
        virtual int RowCount() = 0;
        virtual RowState& RowAt(int index) = 0;
        // The rows of the view and the record each shows (-1 none); a record that does not show
        // never holds the pointer. Every record shows in its own row unless these say otherwise.
        virtual int ViewRowCount() { return RowCount(); }
        virtual int RecordInViewRow(int row) { return row; }
        virtual bool IsShown(int index) { return index >= 0; }
        // The link or cell of a row under a window point, -1 none.
        virtual int PartAt(int row, CPoint point) = 0;
        // The pointer rests on a row (its hot part just updated): show or take away its tooltip.
        virtual void TipFor(int row) = 0;

    protected:
        ~Rows() = default;
    };

    // After a move: whether the pointer stayed on the hover row (the control answers FALSE then),
    // and whether anything drawn changed.
    struct Moved {
        bool stayed = false;
        bool changed = false;
    };
    // After a press: the row and part to report (row -1: nothing), whether to repaint.
    struct Pressed {
        int row = -1;
        int part = -1;
        bool repaint = false;
    };

    explicit RowEngine(Rows& rows) : rows_(rows) {}

    // Row height; a value below 1 is refused.
    int GetRowHeight() const { return rowHeight_; }
    bool SetRowHeight(int height);

    // Where the rows' content (0, 0) stands in the window before scrolling, and the scroll
    // offsets (vertical: rows and check boxes; horizontal: check boxes and parts only).
    void SetView(CPoint origin, int verticalOffset, int horizontalOffset);
    int GetOffset() const { return offset_; }
    void SetVisibleRows(int first, int last) { first_ = first, last_ = last; }
    int GetFirstVisible() const { return first_; }
    int GetLastVisible() const { return last_; }

    int GetHoverRow() const { return hover_; }
    int GetPressedRow() const { return pressed_; }
    void SetHoverRow(int row) { hover_ = row; }
    void SetPressedRow(int row) { pressed_ = row; }
    BOOL GetDownRow() const { return downRow_; }
    void SetDownRow(BOOL on) { downRow_ = on; }
    bool IsRow(int index) { return index >= 0 && index < rows_.RowCount(); }

    // A content rectangle in window coordinates: rows move by the vertical offset only, check
    // boxes and parts (links, cells) also by the horizontal one.
    CRect RowToWindow(const CRect& content) const;
    CRect PartToWindow(const CRect& content) const;
    bool PtInRow(int index, CPoint point);
    // In the check box of a record that has one (a record whose check is -1 keeps no box, even
    // where the last paint drew one).
    bool PtInRowCheck(int index, CPoint point);
    // The record whose row holds a window point, -1 none (found without walking the rows).
    int RowUnder(CPoint point);

    // The pointer moved to point; inside tells whether it lies in the control.
    Moved Track(CPoint point, bool inside);
    // A press: on the hover row outside its check box (selecting it with "down-row"), else on
    // the pressed row outside its check box.
    Pressed Press(CPoint point);
    // A release inside the check box of the hover row (else the pressed row) toggles it; answers
    // that row, -1 when nothing toggled.
    int Release(CPoint point);

private:
    // The part of the row under the point becomes its hot part; whether it changed.
    bool UpdatePart(int row, CPoint point);

    Rows& rows_;
    int rowHeight_ = 50;
    CPoint origin_;
    int offset_ = 0;
    int horizontalOffset_ = 0;
    int first_ = 0;
    int last_ = 0;
    int hover_ = -1;
    int pressed_ = -1;
    BOOL downRow_ = FALSE;
};

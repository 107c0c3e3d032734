// Position texts ("pos", "menupos", a splitter's "div-pos"): up to four comma-separated items, each
// an offset from an edge, from the centre ("|") or a percentage ("%"), measured from the end with "-".
#pragma once

#include "platform/Platform.h"

enum {
    POSITION_EDGE = 0,      // an offset from the start edge, or from the end edge
    POSITION_CENTER = 1,    // an offset from the middle of the span
    POSITION_PERCENT = 2,   // a share of the span, limited to the end edge
};

enum { MAX_POSITION_ITEMS = 4 };

struct DuiPositionItem {
    int nType = POSITION_EDGE;
    int bFromEnd = 0;
    float fValue = 0.0f;
};

// Reads one item from text; answers where the next item begins (behind the next ","), or null
// when no further item follows.
LPCWSTR ParsePositionItem(LPCWSTR text, DuiPositionItem& item);
// Reads up to four items of a position text; answers how many were read.
int ParsePositionText(const CString& text, DuiPositionItem (&items)[MAX_POSITION_ITEMS]);
// The coordinate an item gives inside the span start..end.
int EvaluatePositionItem(const DuiPositionItem& item, int start, int end);
// Two items give the top-left corner (size from width and height, where not 0), four the whole
// rectangle; any other count leaves rect unchanged and answers FALSE.
BOOL EvaluatePositionText(const DuiPositionItem (&items)[MAX_POSITION_ITEMS], int count,
                          const CRect& reference, int width, int height, CRect& rect);

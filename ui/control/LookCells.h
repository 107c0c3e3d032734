// The paint cache of a control that keeps its looks side by side as cells of its own size: the
// bounds a cache is held to, making it over the control's background, and showing one cell.
#pragma once

#include "control/ControlBase.h"
#include "core/PreparedLooks.h"

namespace ControlLooks {

// Limits of a paint cache.
enum {
    kMaxCacheWidth = 65535,      // pixels along a paint cache
    kMaxCachePixels = 1 << 24,   // pixels of a paint cache
};

// Cell k of a cache of cells cx × cy side by side.
CRect CellRect(int index, int cx, int cy);
// TRUE when a cache of cells × cx by cy stays within the limits and is not empty.
BOOL CacheSizeFits(int cells, int cx, int cy);

// The part of a cache of cells of rect's size that a paint of update needs when the control shows
// that cell: the cell's pixels inside update, in the cache's coordinates. Past the paint caches'
// budget only that part is made (see CControlBase::UpdateMemDC).
CRect ShownPart(const CRect& rect, int cell, const CRect& update);
// Makes the control's paint cache width × height (its pixels undefined); past the budget, only
// lentPart of it when given. FALSE, with the cache marked stale and a log line, when the size is
// out of bounds or the bitmap could not be made; its children keep their caches, so that a control
// that gets none costs them nothing on every paint.
BOOL PrepareCache(CControlBase& control, CDC& target, int width, int height, const CRect* lentPart = nullptr);
// Makes the control's paint cache cells × (rect's width) by (rect's height) and copies the target's
// pixels under rect into every cell (past the budget, only into lentPart when given). FALSE, with
// the cache marked stale, when the size is empty or out of bounds or the bitmap could not be
// made: the caller then draws nothing.
BOOL PrepareCells(CControlBase& control, CDC& target, const CRect& rect, int cells, const CRect* lentPart = nullptr);
// Blends the look the skin keeps under key, size.cx x size.cy, onto the control's paint cache at
// (0, 0); draw makes it once for every control that asks for the same key. FALSE, with nothing
// drawn, when there is no skin or the look cannot be made: the caller then draws it itself.
BOOL BlendPreparedLook(CControlBase& control, const CString& key, CSize size, const PreparedLooks::Draw& draw);
// PrepareCells, then the look kept under key (as wide as all the cells, made by draw) blended
// onto the cache; the target's pixels are not copied into the cells under a look that covers
// every pixel opaquely, where they would not show. drawn tells whether the look is on the cache
// (not when key is empty, there is no skin or the look cannot be made: the caller then draws it
// itself). FALSE as PrepareCells.
BOOL PrepareCellsWithLook(CControlBase& control, CDC& target, const CRect& rect, int cells, const CString& key,
                          const PreparedLooks::Draw& draw, BOOL& drawn, const CRect* lentPart = nullptr);
// Copies cell k of the cache to rect on the target, as much of it as the cache holds; nothing
// when the cache holds none of it.
void ShowCell(CControlBase& control, CDC& target, const CRect& rect, int cell);
// The width and height of the bitmap selected into a DC, 0 × 0 when none.
CSize SelectedBitmapSize(HDC dc);

}  // namespace ControlLooks

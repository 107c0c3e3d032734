// Paint caches of side-by-side looks: their bounds, their making and the copy of one cell.
#include "control/LookCells.h"

#include "core/DuiSystem.h"

#include <algorithm>

namespace ControlLooks {

CRect CellRect(int index, int cx, int cy) {
    return CRect(index * cx, 0, index * cx + cx, cy);
}

// The width is multiplied in 64 bits so cells × cx cannot overflow before the test: 300 cells of
// 300 pixels give 90000 and fail the width limit, and 200 cells of 300 × 300 give 60000 × 300 =
// 18,000,000 pixels and fail the 16,777,216 limit.
BOOL CacheSizeFits(int cells, int cx, int cy) {
    if (cells < 1 || cx <= 0 || cy <= 0 || cx > kMaxCacheWidth || cy > kMaxCacheWidth) {
        return FALSE;
    }
    long long width = (long long)cells * cx;
    return width <= kMaxCacheWidth && width * cy <= kMaxCachePixels;
}

// Reports the bitmap that is really selected, which can be smaller than the size asked for when a
// cache could be made only in part.
CSize SelectedBitmapSize(HDC dc) {
    HGDIOBJ bitmap = dc != nullptr ? GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
    BITMAP info = {};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0) {
        return CSize(0, 0);
    }
    return CSize(info.bmWidth, info.bmHeight);
}

// Example: rect (10, 20, 60, 40), cell 2 and update (0, 0, 30, 100) meet at (10, 20, 30, 40); the
// shift by 2 × 50 − 10 and −20 gives (100, 0, 120, 20), inside cell 2's span 100 .. 150.
CRect ShownPart(const CRect& rect, int cell, const CRect& update) {
    CRect part;
    part.IntersectRect(&rect, &update);
    part.OffsetRect(cell * rect.Width() - rect.left, -rect.top);
    return part;
}

// The cache's pixels, in its coordinates.
static CRect CacheArea(CControlBase& control) {
    // The origin is where a partial cache starts within the full row of cells; the selected
    // bitmap's size gives how far it reaches.
    return CRect(control.GetCacheOrigin(), SelectedBitmapSize(control.GetCacheDC()));
}

BOOL PrepareCache(CControlBase& control, CDC& target, int width, int height, const CRect* lentPart) {
    // The size is tested as a single cell, so width and height are each held to the width limit
    // and together to the pixel limit.
    if (!CacheSizeFits(1, width, height)) {
        control.SetCacheStale();
        return FALSE;
    }
    control.UpdateMemDC(target, width, height, lentPart);
    CSize made = SelectedBitmapSize(control.GetCacheDC());
    CSize asked = control.GetCacheSize();
    // A bitmap smaller than the size asked for, or an empty size, is treated as no cache at all.
    if (made.cx < asked.cx || made.cy < asked.cy || asked.cx <= 0 || asked.cy <= 0) {
        // None could be made now (the paint caches' budget told why): the next paint tries again.
        control.SetCacheStale();
        return FALSE;
    }
    return TRUE;
}

BOOL PrepareCells(CControlBase& control, CDC& target, const CRect& rect, int cells, const CRect* lentPart) {
    int cx = rect.Width();
    int cy = rect.Height();
    // The cells are checked first, so cells × cx is known to fit before it is passed on as a
    // width.
    if (!CacheSizeFits(cells, cx, cy) || !PrepareCache(control, target, cells * cx, cy, lentPart)) {
        control.SetCacheStale();
        return FALSE;
    }
    CDC& cache = control.GetCacheDC();
    const CRect area(control.GetCacheOrigin(), control.GetCacheSize());
    if (area != CRect(0, 0, cells * cx, cy)) {
        // A part made for one paint: the target's pixels under each cell's share of it.
        for (int cell = area.left / cx; cell < cells && cell * cx < area.right; ++cell) {
            CRect part;
            CRect cellRect = CellRect(cell, cx, cy);
            part.IntersectRect(&area, &cellRect);
            cache.BitBlt(part.left, part.top, part.Width(), part.Height(), &target,
                         rect.left + part.left - cell * cx, rect.top + part.top, SRCCOPY);
        }
        return TRUE;
    }
    // The first cell from the target, then the cells made so far copied onto the next ones.
    cache.BitBlt(0, 0, cx, cy, &target, rect.left, rect.top, SRCCOPY);
    // Each pass copies the cells made so far onto the ones after them, doubling the filled width.
    // For 5 cells the passes copy 1, then 2, then min(4, 1) = 1 cell, so three copies fill the row
    // after the first one.
    for (int made = 1; made < cells; made *= 2) {
        int copied = std::min(made, cells - made);
        cache.BitBlt(made * cx, 0, copied * cx, cy, &cache, 0, 0, SRCCOPY);
    }
    return TRUE;
}

BOOL BlendPreparedLook(CControlBase& control, const CString& key, CSize size, const PreparedLooks::Draw& draw) {
    DuiSystem* system = DuiSystem::Instance();
    HDC cache = control.GetCacheDC().GetSafeHdc();
    // An empty key has no look to blend, and FALSE tells the caller to draw the look itself.
    if (system == nullptr || cache == nullptr || key.IsEmpty()) {
        return FALSE;
    }
    return system->GetSkinCache().Looks().Blend(cache, 0, 0, key, size, draw);
}

BOOL PrepareCellsWithLook(CControlBase& control, CDC& target, const CRect& rect, int cells, const CString& key,
                          const PreparedLooks::Draw& draw, BOOL& drawn, const CRect* lentPart) {
    drawn = FALSE;
    DuiSystem* system = DuiSystem::Instance();
    const CSize size(cells * rect.Width(), rect.Height());
    BOOL opaque = FALSE;
    // Prepare reports through opaque whether the look covers every pixel; the skin is not asked at
    // all when the key is empty or the size is out of bounds.
    BOOL prepared = system != nullptr && !key.IsEmpty() && CacheSizeFits(cells, rect.Width(), rect.Height()) &&
                    system->GetSkinCache().Looks().Prepare(key, size, draw, opaque);
    // && binds before ?:, so only a prepared, opaque look takes the bare cache; every other case
    // copies the background into the cells first.
    if (!(prepared && opaque ? PrepareCache(control, target, size.cx, size.cy, lentPart)
                             : PrepareCells(control, target, rect, cells, lentPart))) {
        return FALSE;
    }
    // drawn stays FALSE when the blend fails after a successful Prepare, so the caller draws the
    // look itself.
    drawn = prepared && BlendPreparedLook(control, key, size, draw);
    return TRUE;
}

void ShowCell(CControlBase& control, CDC& target, const CRect& rect, int cell) {
    CDC& cache = control.GetCacheDC();
    if (cache.GetSafeHdc() == nullptr || cell < 0) {
        return;
    }
    CRect area = CacheArea(control);
    int cx = rect.Width();
    // A cache starting at (0, 0) is the whole row of cells; the cell's right edge is computed in
    // 64 bits and must lie within the bitmap, as must rect's height.
    if (area.TopLeft() == CPoint(0, 0)) {
        if ((long long)(cell + 1) * cx > area.right || rect.Height() > area.bottom) {
            return;
        }
        target.BitBlt(rect.left, rect.top, cx, rect.Height(), &cache, cell * cx, 0, SRCCOPY);
        return;
    }
    // A part made for one paint: as much of the cell as it holds.
    CRect shown;
    CRect cellRect = CellRect(cell, cx, rect.Height());
    // A partial cache holding none of the cell shows nothing; otherwise only the shared part is
    // copied, at its offset within rect.
    if (!shown.IntersectRect(&area, &cellRect)) {
        return;
    }
    target.BitBlt(rect.left + shown.left - cell * cx, rect.top + shown.top, shown.Width(), shown.Height(), &cache,
                  shown.left, shown.top, SRCCOPY);
}

}  // namespace ControlLooks

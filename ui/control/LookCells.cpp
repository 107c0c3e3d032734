// Paint caches of side-by-side looks: their bounds, their making and the copy of one cell.
#include "control/LookCells.h"

#include "core/DuiSystem.h"

namespace ControlLooks {

CRect CellRect(int index, int cx, int cy) {
    return CRect(index * cx, 0, index * cx + cx, cy);
}

BOOL CacheSizeFits(int cells, int cx, int cy) {
    if (cells < 1 || cx <= 0 || cy <= 0 || cx > kMaxCacheWidth || cy > kMaxCacheWidth) {
        return FALSE;
    }
    long long width = (long long)cells * cx;
    return width <= kMaxCacheWidth && width * cy <= kMaxCachePixels;
}

CSize SelectedBitmapSize(HDC dc) {
    HGDIOBJ bitmap = dc != nullptr ? GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
    BITMAP info = {};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0) {
        return CSize(0, 0);
    }
    return CSize(info.bmWidth, info.bmHeight);
}

BOOL PrepareCache(CControlBase& control, CDC& target, int width, int height) {
    if (!CacheSizeFits(1, width, height)) {
        control.SetUpdate(FALSE);
        return FALSE;
    }
    control.UpdateMemDC(target, width, height);
    CSize made = SelectedBitmapSize(control.GetCacheDC());
    if (made.cx < width || made.cy < height) {
        // No bitmap of that size: forget the size, so that the next paint tries again.
        control.UpdateMemDC(target, 0, 0);
        control.SetUpdate(FALSE);
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Create paint cache of %s at %dx%d failed",
                            (LPCWSTR)control.GetName(), width, height);
        return FALSE;
    }
    return TRUE;
}

BOOL PrepareCells(CControlBase& control, CDC& target, const CRect& rect, int cells) {
    int cx = rect.Width();
    int cy = rect.Height();
    if (!CacheSizeFits(cells, cx, cy) || !PrepareCache(control, target, cells * cx, cy)) {
        control.SetUpdate(FALSE);
        return FALSE;
    }
    CDC& cache = control.GetCacheDC();
    for (int cell = 0; cell < cells; ++cell) {
        cache.BitBlt(cell * cx, 0, cx, cy, &target, rect.left, rect.top, SRCCOPY);
    }
    return TRUE;
}

BOOL BlendPreparedLook(CControlBase& control, const CString& key, CSize size, const PreparedLooks::Draw& draw) {
    DuiSystem* system = DuiSystem::Instance();
    HDC cache = control.GetCacheDC().GetSafeHdc();
    if (system == nullptr || cache == nullptr || key.IsEmpty()) {
        return FALSE;
    }
    return system->GetSkinCache().Looks().Blend(cache, 0, 0, key, size, draw);
}

void ShowCell(CControlBase& control, CDC& target, const CRect& rect, int cell) {
    CDC& cache = control.GetCacheDC();
    if (cache.GetSafeHdc() == nullptr || cell < 0) {
        return;
    }
    CSize size = SelectedBitmapSize(cache);
    int cx = rect.Width();
    if ((long long)(cell + 1) * cx > size.cx || rect.Height() > size.cy) {
        return;
    }
    target.BitBlt(rect.left, rect.top, cx, rect.Height(), &cache, cell * cx, 0, SRCCOPY);
}

}  // namespace ControlLooks

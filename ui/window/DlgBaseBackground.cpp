// The dialog's looks and geometry: the background (skin picture, colour or the saved choice)
// prepared once with faded right and bottom edges, double-buffered painting, the client area that
// is the whole window, size changes, and the minimum and maximised sizes.
#include "window/DlgBase.h"

#include "control/ControlBase.h"
#include "core/DuiDraw.h"
#include "core/DuiSystem.h"
#include "core/ImageLoader.h"
#include "core/PaintCacheBudget.h"

#include <algorithm>

namespace {

const int kMaxFade = 100;
const int kResizeBorder = 3;

// How far a picture of `picture` pixels fades into a dialog of `dialog` pixels; never negative.
int FadeLength(int picture, int dialog) {
    if (picture >= dialog - 2) {
        return 0;
    }
    return std::max(0, std::min(picture - 2, kMaxFade));
}

}  // namespace

// ---- background ----

void CDlgBase::SetBkColor(COLORREF colour) {
    bkPending_ = PendingBackground();
    bkColour_ = colour;
    bkReady_ = FALSE;
    InvalidateAll();
}

void CDlgBase::InitWindowBackground() {
    if (!bkImage_.IsEmpty()) {
        LoadBackgroundImageName(bkImage_);
    } else if (configuredColour_ != 0) {
        SetBkColor(configuredColour_);
    } else {
        ApplySavedBackground();
    }
}

// "skin:" names from the image table; a name with "." is a file, a non-zero number a "PNG"
// resource; anything else falls back to the skin's first picture.
void CDlgBase::LoadBackgroundImageName(CString name) {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr) {
        return;
    }
    if (name.Left(5) == L"skin:") {
        name = system->GetImageFile(name);
    }
    if (name.Find(L'.') >= 0) {
        ShowBackgroundFile(name);
    } else if (UINT id = UINT(_wtoi(name))) {
        ShowBackgroundResource(id);
    } else {
        ShowBackgroundFile(system->GetImageFile(L"SKIN_PIC_0"));
    }
}

// The background the user chose earlier, asked of the first handler; else the skin's first picture.
void CDlgBase::ApplySavedBackground() {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr) {
        return;
    }
    int kind = -1;
    UINT resourceId = 0;
    COLORREF colour = 0;
    CString file;
    if (!system->GetWindowBkSkin(kind, resourceId, colour, file)) {
        ShowBackgroundFile(system->GetImageFile(L"SKIN_PIC_0"));
        return;
    }
    switch (kind) {
    case 0: ShowBackgroundResource(resourceId); break;
    case 1: SetBkColor(colour); break;
    case 2: ShowBackgroundFile(file); break;
    default: ShowBackgroundFile(system->GetImageFile(L"SKIN_PIC_0")); break;
    }
}

void CDlgBase::ShowBackgroundFile(const CString& file) {
    if (m_hWnd != nullptr && ::IsWindowVisible(m_hWnd)) {
        LoadBackgroundFromFile(file);
        return;
    }
    bkPending_.kind = 1;
    bkPending_.file = file;
}

void CDlgBase::ShowBackgroundResource(UINT id) {
    if (m_hWnd != nullptr && ::IsWindowVisible(m_hWnd)) {
        LoadBackgroundFromResource(id);
        return;
    }
    bkPending_.kind = 2;
    bkPending_.id = id;
}

// A picture that does not load leaves the background it replaces, as at once.
void CDlgBase::LoadPendingBackground() {
    PendingBackground pending = bkPending_;
    bkPending_ = PendingBackground();
    if (pending.kind == 1) {
        LoadBackgroundFromFile(pending.file);
    } else if (pending.kind == 2) {
        LoadBackgroundFromResource(pending.id);
    }
}

COLORREF CDlgBase::GetBkColor() {
    LoadPendingBackground();
    return bkColour_;
}

BOOL CDlgBase::LoadBackgroundFromFile(const CString& file) {
    bkPending_ = PendingBackground();
    DuiSystem* system = DuiSystem::Instance();
    CBitmap bitmap;
    CSize bitmapSize;
    if (file.IsEmpty() || system == nullptr) {
        return FALSE;
    }
    if (!system->LoadBitmapFile(file, nullptr, bitmap, bitmapSize)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Load background %s failed", file.GetString());
        return FALSE;
    }
    return LoadBackgroundBitmap(bitmap, bitmapSize);
}

BOOL CDlgBase::LoadBackgroundFromResource(UINT id) {
    bkPending_ = PendingBackground();
    CBitmap bitmap;
    CSize bitmapSize;
    if (!LoadBitmapFromResource(id, bitmap, bitmapSize, L"PNG")) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Load background resource %u failed", id);
        return FALSE;
    }
    return LoadBackgroundBitmap(bitmap, bitmapSize);
}

BOOL CDlgBase::LoadBackgroundBitmap(CBitmap& bitmap, CSize size) {
    CClientDC screen(static_cast<HWND>(nullptr));
    COLORREF average = 0;
    if (!GetAverageColor(screen, bitmap, size, average)) {
        return FALSE;
    }
    return PrepareBackground(bitmap, size, average);
}

// The picture over its average colour, its right and bottom bands fading into that colour when
// it is smaller than the dialog (or the dialog can grow). A bitmap that cannot be made for it (a
// very large picture) leaves the previous background, as a picture that does not load does.
BOOL CDlgBase::PrepareBackground(HBITMAP picture, CSize size, COLORREF average) {
    int width = size.cx;
    int height = size.cy;
    CClientDC screen(static_cast<HWND>(nullptr));
    CDC source;
    CDC target;
    CBitmap prepared;
    if (!source.CreateCompatibleDC(&screen) || !target.CreateCompatibleDC(&screen) ||
        !prepared.CreateCompatibleBitmap(&screen, width, height)) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Prepare background %dx%d failed, no bitmap", width, height);
        return FALSE;
    }
    int fadeWidth = 0;
    int fadeHeight = 0;
    if (width < minWidth_ - 2 || height < minHeight_ - 2 || resize_) {
        fadeWidth = FadeLength(width, minWidth_);
        fadeHeight = FadeLength(height, minHeight_);
    }
    HGDIOBJ sourceOld = source.SelectObject(picture);
    HGDIOBJ targetOld = target.SelectObject(&prepared);
    target.FillSolidRect(0, 0, width, height, average);
    if (fadeWidth > 0 && fadeHeight > 0) {
        int c = std::min(fadeWidth, fadeHeight);
        target.BitBlt(0, 0, width - c, height - c, &source, 0, 0, SRCCOPY);
        DrawCornerTransition(target, source, 0, 0, width, height, c);
        DrawHorizontalTransition(target, source, CRect(width - c, 0, width, height - c),
                                 CPoint(width - c, 0), 0, 100);
        DrawVerticalTransition(target, source, CRect(0, height - c, width - c, height),
                               CPoint(0, height - c), 0, 100);
    } else if (fadeWidth > 0) {
        target.BitBlt(0, 0, width - fadeWidth, height, &source, 0, 0, SRCCOPY);
        DrawHorizontalTransition(target, source, CRect(width - fadeWidth, 0, width, height),
                                 CPoint(width - fadeWidth, 0), 0, 100);
    } else if (fadeHeight > 0) {
        target.BitBlt(0, 0, width, height - fadeHeight, &source, 0, 0, SRCCOPY);
        DrawVerticalTransition(target, source, CRect(0, height - fadeHeight, width, height),
                               CPoint(0, height - fadeHeight), 0, 100);
    } else {
        target.BitBlt(0, 0, width, height, &source, 0, 0, SRCCOPY);
    }
    source.SelectObject(sourceOld);
    target.SelectObject(targetOld);

    if (bkDC_.GetSafeHdc() == nullptr && !bkDC_.CreateCompatibleDC(&screen)) {
        return FALSE;
    }
    HGDIOBJ replaced = bkDC_.SelectObject(&prepared);
    if (bkReplaced_ == nullptr) {
        bkReplaced_ = replaced;
    }
    bkBitmap_.DeleteObject();
    bkBitmap_.Attach(prepared.Detach());
    bkColour_ = average;
    bkSize_ = size;
    fadeWidth_ = fadeWidth;
    fadeHeight_ = fadeHeight;
    bkReady_ = TRUE;
    InvalidateAll();
    return TRUE;
}

// ---- painting ----

void CDlgBase::OnPaint() {
    // Prepared before the paint begins: the whole window is then painted once, over it.
    LoadPendingBackground();
    SettleRepaints();
    CPaintDC dc(m_hWnd);
    if (IsIconic(m_hWnd)) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    CRect update = dc.m_ps.rcPaint;
    if (update.IsRectEmpty() || client.IsRectEmpty()) {
        return;
    }
    CDC memory;
    CBitmap canvas;
    if (!memory.CreateCompatibleDC(&dc) ||
        !canvas.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) {
        return;
    }
    HGDIOBJ old = memory.SelectObject(&canvas);
    PaintCacheBudget::PaintScope paint;
    memory.FillSolidRect(&update, bkColour_);
    if (bkReady_) {
        // The picture stands at the window's origin; its first row and column are left to the
        // fill colour, and nothing is read beyond its last ones.
        CRect picture(1, 1, bkSize_.cx, bkSize_.cy);
        CRect copy;
        if (copy.IntersectRect(&picture, &update)) {
            memory.BitBlt(copy.left, copy.top, copy.Width(), copy.Height(), &bkDC_, copy.left, copy.top,
                          SRCCOPY);
        }
    }
    DrawControls(memory, update);
    dc.BitBlt(update.left, update.top, update.Width(), update.Height(), &memory, update.left,
              update.top, SRCCOPY);
    memory.SelectObject(old);
}

BOOL CDlgBase::OnEraseBkgnd(HDC) {
    return TRUE;
}

void CDlgBase::DrawControls(CDC& dc, const CRect& update) {
    for (auto* list : {&bodyBackgroundControls_, &backgroundControls_, &bodyControls_, &frameControls_}) {
        CControlBase::DrawInOrder(*list, dc, update, FALSE);
    }
}

void CDlgBase::InvalidateAll() {
    for (auto* list : {&bodyBackgroundControls_, &backgroundControls_, &bodyControls_, &frameControls_}) {
        for (CControlBase* control : *list) {
            control->SetUpdate(FALSE, bkColour_);
        }
    }
    if (m_hWnd != nullptr) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

// ---- geometry ----

// The whole window is client area.
LRESULT CDlgBase::OnNcCalcSize(WPARAM, LPARAM) {
    return 0;
}

// Until the window takes the skin's size (PlaceAtSkinSize) it has the template's, which the
// skin replaces before anything is shown or built.
void CDlgBase::OnSize(UINT type, int, int) {
    Default();
    if (skinSized_) {
        ApplySize(type);
    }
}

void CDlgBase::ApplySize(UINT type) {
    sizeApplied_ = TRUE;
    BOOL minimised = type == SIZE_MINIMIZED;
    BOOL maximised = type == SIZE_MAXIMIZED;
    if (!minimised) {
        CRect window;
        GetWindowRect(&window);
        HRGN region = CreateRectRgn(0, 0, window.Width(), window.Height());
        // A hidden window is drawn whole when it shows: nothing to redraw for it now.
        if (SetWindowRgn(m_hWnd, region, IsWindowVisible()) == 0) {
            DeleteObject(region);
        }
        borderWidth_ = borderHeight_ = maximised ? 0 : kResizeBorder;
        ApplyLayered();
        if (frameCorners_[0] == 0) {
            for (CControlBase* control : backgroundControls_) {
                if (control->GetID() == 903) {
                    control->SetVisible(!maximised);
                }
            }
        }
    }
    CRect client;
    GetClientRect(&client);
    rect_ = client;
    OnWindowSized(client);
    if (!minimised) {
        for (auto* list : {&backgroundControls_, &frameControls_, &bodyBackgroundControls_, &bodyControls_}) {
            for (CControlBase* control : *list) {
                control->UpdatePosition();
            }
        }
        // Once for the whole layout: each refresh looks through every control. A hidden window
        // being built has no controls yet, so no hot control to find.
        if (initialised_ || IsWindowVisible()) {
            RefreshHotControl();
        }
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The minimum tracking size is the skin's size; maximised, the work area (not the taskbar).
LRESULT CDlgBase::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
    MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
    CRect area;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        area = CRect(0, 0, 1024, 768);
    }
    info->ptMinTrackSize.x = minWidth_;
    info->ptMinTrackSize.y = minHeight_;
    info->ptMaxPosition.x = area.left;
    info->ptMaxPosition.y = area.top;
    info->ptMaxSize.x = area.Width();
    info->ptMaxSize.y = area.Height();
    return 0;
}

LRESULT CDlgBase::OnWindowPosChanging(WPARAM, LPARAM lParam) {
    WINDOWPOS* position = reinterpret_cast<WINDOWPOS*>(lParam);
    if ((position->flags & SWP_NOSIZE) == 0) {
        position->cx = std::max(position->cx, minWidth_);
        position->cy = std::max(position->cy, minHeight_);
    }
    return Default();
}

// Resizable dialogs answer their borders and corners; everything else is client area.
LRESULT CDlgBase::OnNcHitTest(WPARAM, LPARAM lParam) {
    if (!resize_) {
        return HTCLIENT;
    }
    CPoint point(lParam);
    ScreenToClient(&point);
    CRect window;
    GetWindowRect(&window);
    int x = point.x;
    int y = point.y;
    int w = window.Width();
    int h = window.Height();
    int b = borderWidth_;
    int t = borderHeight_;
    if (x < b && y < t) return HTTOPLEFT;
    if (x <= b && y >= h - t) return HTBOTTOMLEFT;
    if (x > w - b && y < t) return HTTOPRIGHT;
    if (x >= w - b && y >= h - t) return HTBOTTOMRIGHT;
    if (x < b) return HTLEFT;
    if (x >= w - b) return HTRIGHT;
    if (y < t) return HTTOP;
    if (y > h - t) return HTBOTTOM;
    return HTCLIENT;
}

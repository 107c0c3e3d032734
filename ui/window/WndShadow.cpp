// The drop shadow's window: its class, the list of dialogs it follows, the dialog's messages it
// watches, and drawing its pixels (from the dialog's shape or the shadow picture) into the
// layered window.
#include "window/WndShadow.h"

#include "core/DuiDraw.h"
#include "core/DuiLock.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Registered by Setup and used by AttachToParent for every shadow window.
const wchar_t kShadowClass[] = L"VantaShadowWnd";
// Layered so UpdateLayeredWindow can give each pixel its own alpha; layered plus transparent lets
// mouse input fall through to whatever lies under the shadow.
const DWORD kShadowExStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT;   // 0x80020
const DWORD kShadowStyle = WS_POPUPWINDOW;                         // 0x80880000

// The signature of UpdateLayeredWindow, which Setup looks up in user32 at run time instead of
// linking to it.
typedef BOOL(WINAPI* UpdateLayeredProc)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                        BLENDFUNCTION*, DWORD);

// Process-wide class state filled once by Setup: ready stops a second registration, and while
// update is null Redraw draws nothing.
struct ShadowClass {
    UpdateLayeredProc update = nullptr;
    HINSTANCE module = nullptr;
    BOOL ready = FALSE;
};

// A function-local static, so it is built on first use whatever order the statics of other files
// start in.
ShadowClass& TheClass() {
    static ShadowClass shadowClass;
    return shadowClass;
}

// Which shadow follows which dialog: dialogs are made and destroyed on several threads.
struct ShadowList {
    // The lock guards the map, which ParentProc needs because it is one static procedure shared by
    // every subclassed dialog and must find the shadow from the dialog's handle.
    DuiLock lock;
    std::map<HWND, CWndShadow*> shadows;
};

ShadowList& Shadows() {
    static ShadowList list;
    return list;
}

CWndShadow* ShadowOf(HWND dialog) {
    ShadowList& list = Shadows();
    DuiLockGuard guard(list.lock);
    auto found = list.shadows.find(dialog);
    return found != list.shadows.end() ? found->second : nullptr;
}

// The first and last column of every row of the window's shape (its region, or the whole window).
std::vector<ShadowSpan> WindowShape(HWND window, int width, int height) {
    std::vector<ShadowSpan> rows(size_t(height), ShadowSpan{0, width - 1});
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    int kind = region != nullptr ? GetWindowRgn(window, region) : ERROR;
    // Asked with no buffer, GetRegionData returns the bytes it needs; the second call must return
    // that same count before the rectangles are used.
    DWORD bytes = (kind == SIMPLEREGION || kind == COMPLEXREGION) ? GetRegionData(region, 0, nullptr) : 0;
    std::unique_ptr<BYTE[]> data(bytes != 0 ? new (std::nothrow) BYTE[bytes] : nullptr);
    if (data != nullptr && GetRegionData(region, bytes, reinterpret_cast<RGNDATA*>(data.get())) == bytes) {
        const RGNDATA* regionData = reinterpret_cast<const RGNDATA*>(data.get());
        const RECT* rects = reinterpret_cast<const RECT*>(regionData->Buffer);
        rows.assign(size_t(height), ShadowSpan{width, -1});
        for (DWORD i = 0; i < regionData->rdh.nCount; ++i) {
            for (int y = std::max(0, int(rects[i].top)); y < std::min(height, int(rects[i].bottom)); ++y) {
                rows[size_t(y)].first = std::max(0, std::min(rows[size_t(y)].first, int(rects[i].left)));
                int right = int(rects[i].right) - 1;
                rows[size_t(y)].last = std::min(width - 1, std::max(rows[size_t(y)].last, right));
            }
        }
    }
    if (region != nullptr) {
        DeleteObject(region);
    }
    return rows;
}

}  // namespace

// ---- set-up and attaching ----

BOOL CWndShadow::Setup(HINSTANCE module) {
    ShadowClass& shadowClass = TheClass();
    // A second call returns FALSE even though the class is ready, so callers should test IsSetUp
    // rather than this result.
    if (shadowClass.ready) {
        return FALSE;
    }
    HMODULE user = GetModuleHandleW(L"USER32.DLL");
    shadowClass.update = user != nullptr ? reinterpret_cast<UpdateLayeredProc>(reinterpret_cast<void*>(
                                               GetProcAddress(user, "UpdateLayeredWindow")))
                                         : nullptr;
    // Without UpdateLayeredWindow the class is never registered, and AttachToParent then never
    // makes a shadow.
    if (shadowClass.update == nullptr) {
        return FALSE;
    }
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = module;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kShadowClass;
    // A class already registered by an earlier setup counts as success.
    if (::RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return FALSE;
    }
    shadowClass.module = module;
    shadowClass.ready = TRUE;
    return TRUE;
}

BOOL CWndShadow::IsSetUp() {
    return TheClass().ready;
}

CWndShadow::~CWndShadow() {
    Detach();
}

void CWndShadow::AttachToParent(HWND dialog) {
    // Does nothing when setup has not run, this object already has a shadow window, or the dialog
    // handle is not a live window.
    if (!IsSetUp() || shadow_ != nullptr || !::IsWindow(dialog)) {
        return;
    }
    // The dialog is passed as the popup's owner, so the system destroys the shadow with the
    // dialog.
    shadow_ = ::CreateWindowExW(kShadowExStyle, kShadowClass, nullptr, kShadowStyle, CW_USEDEFAULT, 0,
                                0, 0, dialog, nullptr, TheClass().module, nullptr);
    if (shadow_ == nullptr) {
        return;
    }
    parent_ = dialog;
    {
        ShadowList& list = Shadows();
        DuiLockGuard guard(list.lock);
        // Registered before the procedure is swapped in, so that ParentProc finds this object from
        // the dialog's very first message.
        list.shadows[dialog] = this;
    }
    // A hidden dialog only enables the shadow. A maximized or minimized one marks the dialog shown
    // but leaves the shadow hidden until a restoring size. Any other visible dialog gets its
    // shadow at once.
    LONG_PTR style = ::GetWindowLongPtrW(dialog, GWL_STYLE);
    if ((style & WS_VISIBLE) == 0) {
        status_ = STATUS_ENABLED;
    } else if ((style & (WS_MAXIMIZE | WS_MINIMIZE)) != 0) {
        status_ = STATUS_ENABLED | STATUS_PARENT_SHOWN;
    } else {
        status_ = STATUS_ENABLED | STATUS_PARENT_SHOWN;
        Show();
        Redraw(dialog);
    }
    // SetWindowLongPtrW returns the dialog's old procedure, which ParentProc passes every message
    // on to.
    previousProc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndShadow::ParentProc)));
}

// Stops following a dialog whose window outlives this object.
void CWndShadow::Detach() {
    if (parent_ != nullptr) {
        ShadowList& list = Shadows();
        DuiLockGuard guard(list.lock);
        auto found = list.shadows.find(parent_);
        // The map entry is removed only if it still points at this object.
        if (found != list.shadows.end() && found->second == this) {
            list.shadows.erase(found);
        }
    }
    // The old procedure is put back only while ParentProc is still installed; if another procedure
    // was swapped in later, restoring would cut it out.
    if (parent_ != nullptr && ::IsWindow(parent_) && previousProc_ != nullptr &&
        ::GetWindowLongPtrW(parent_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWndShadow::ParentProc)) {
        ::SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
    }
    if (shadow_ != nullptr && ::IsWindow(shadow_)) {
        ::DestroyWindow(shadow_);
    }
    shadow_ = nullptr;
    parent_ = nullptr;
}

// ---- the dialog's messages ----

LRESULT CALLBACK CWndShadow::ParentProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWndShadow* shadow = ShadowOf(window);
    // After WM_NCDESTROY has erased the entry, the dialog's remaining messages go straight to
    // DefWindowProcW.
    if (shadow == nullptr) {
        return ::DefWindowProcW(window, msg, wParam, lParam);
    }
    // The shadow reacts first and the dialog's own procedure runs afterwards.
    WNDPROC previous = shadow->previousProc_;
    shadow->OnParentMessage(window, msg, wParam, lParam);
    return previous != nullptr ? ::CallWindowProcW(previous, window, msg, wParam, lParam)
                               : ::DefWindowProcW(window, msg, wParam, lParam);
}

void CWndShadow::OnParentMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // The shadow window goes while the dialog still exists.
    case WM_DESTROY:
        if (shadow_ != nullptr) {
            ::DestroyWindow(shadow_);
            shadow_ = nullptr;
        }
        break;
    // The dialog's last message: clearing parent_ stops Detach and RedrawIfShown from using the
    // dead handle.
    case WM_NCDESTROY: {
        ShadowList& list = Shadows();
        DuiLockGuard guard(list.lock);
        list.shadows.erase(dialog);
        parent_ = nullptr;
        break;
    }
    // A move keeps the size, so only the position from ShadowRect is applied.
    case WM_MOVE:
        if (status_ & STATUS_SHOWN) {
            CRect window;
            ::GetWindowRect(dialog, &window);
            CRect place = ShadowRect(window);
            ::SetWindowPos(shadow_, nullptr, place.left, place.top, 0, 0,
                           SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
        }
        break;
    case WM_SIZE: OnParentSize(dialog, wParam, lParam); break;
    // Carries out the redraw put off by a growing size or by the dialog being shown.
    case WM_PAINT:
        if (redrawPending_) {
            redrawPending_ = FALSE;
            Redraw(dialog);
        }
        break;
    case WM_EXITSIZEMOVE:
        if (status_ & STATUS_SHOWN) {
            Redraw(dialog);
        }
        break;
    case WM_SHOWWINDOW: OnParentShow(dialog, BOOL(wParam)); break;
    default: break;
    }
}

// A grown dialog is redrawn once at its next paint; a smaller one at once.
void CWndShadow::OnParentSize(HWND dialog, WPARAM type, LPARAM size) {
    if (status_ & STATUS_ENABLED) {
        if (type == SIZE_MAXIMIZED || type == SIZE_MINIMIZED) {
            Hide();
        } else if (status_ & STATUS_PARENT_SHOWN) {
            // WM_SIZE packs the client width and height into the low and high words. Example: last
            // 300×200, now 320×200 waits for the paint; now 280×200 redraws at once.
            if (LOWORD(size) > LOWORD(lastSize_) || HIWORD(size) > HIWORD(lastSize_)) {
                redrawPending_ = TRUE;
            } else {
                Redraw(dialog);
            }
            if ((status_ & STATUS_SHOWN) == 0) {
                Show();
            }
        }
    }
    // Recorded even while disabled, so the next comparison uses the real previous size.
    lastSize_ = DWORD(size);
}

// A dialog being shown gets its shadow back once it is laid out (the size message posted here).
void CWndShadow::OnParentShow(HWND dialog, BOOL showing) {
    if ((status_ & STATUS_ENABLED) == 0) {
        return;
    }
    if (showing) {
        status_ |= STATUS_PARENT_SHOWN;
        // The shadow stays hidden until the posted WM_SIZE reaches OnParentSize, which shows it
        // and either redraws at once or waits for the paint.
        redrawPending_ = TRUE;
        Hide();
        if (::GetWindowLongPtrW(dialog, GWL_STYLE) & WS_POPUP) {
            CRect client;
            ::GetClientRect(dialog, &client);
            ::PostMessageW(dialog, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
        }
    } else {
        Hide();
        // Clearing this bit keeps later size messages from bringing the shadow back while the
        // dialog is hidden.
        status_ &= BYTE(~STATUS_PARENT_SHOWN);
    }
}

void CWndShadow::Show() {
    if (shadow_ != nullptr) {
        ::ShowWindow(shadow_, SW_SHOWNOACTIVATE);
    }
    // The bit follows the request even without a window, so MOVE and EXITSIZEMOVE still go by it.
    status_ |= STATUS_SHOWN;
}

void CWndShadow::Hide() {
    if (shadow_ != nullptr) {
        ::ShowWindow(shadow_, SW_HIDE);
    }
    status_ &= BYTE(~STATUS_SHOWN);
}

// ---- looks ----

BOOL CWndShadow::ChangeLook(int& field, int value, int low, int high) {
    // An out-of-range value leaves the field unchanged; the ranges match those documented on
    // ShadowLook.
    if (value < low || value > high) {
        return FALSE;
    }
    field = value;
    // A hidden shadow is not drawn now; the next Redraw picks up the new value.
    RedrawIfShown();
    return TRUE;
}

BOOL CWndShadow::SetShadowSize(int size) {
    return ChangeLook(look_.size, size, -20, 20);
}

BOOL CWndShadow::SetBlur(int blur) {
    return ChangeLook(look_.blur, blur, 0, 20);
}

BOOL CWndShadow::SetOpacity(int opacity) {
    return ChangeLook(look_.opacity, opacity, 0, 255);
}

BOOL CWndShadow::SetOffset(int x, int y) {
    if (x < -20 || x > 20 || y < -20 || y > 20) {
        return FALSE;
    }
    look_.offsetX = x;
    look_.offsetY = y;
    RedrawIfShown();
    return TRUE;
}

BOOL CWndShadow::SetShadowColor(COLORREF colour) {
    look_.colour = colour;
    RedrawIfShown();
    return TRUE;
}

BOOL CWndShadow::SetImageShadow(Gdiplus::Image* image, int left, int top, int right, int bottom) {
    // Only the pointer is stored and the image is drawn again at every redraw, so it must stay
    // alive while set; null goes back to the drawn shadow.
    image_ = image;
    borders_[0] = left;
    borders_[1] = top;
    borders_[2] = right;
    borders_[3] = bottom;
    RedrawIfShown();
    return TRUE;
}

void CWndShadow::RedrawIfShown() {
    if ((status_ & STATUS_SHOWN) && parent_ != nullptr) {
        Redraw(parent_);
    }
}

uint32_t CWndShadow::PremultiplyColor(COLORREF colour, BYTE alpha) {
    return PremultiplyShadowColor(colour, alpha);
}

// ---- drawing ----

CRect CWndShadow::ShadowRect(const CRect& dialog) const {
    // With a picture, the borders say how far the shadow reaches past each side of the dialog.
    if (image_ != nullptr) {
        return CRect(dialog.left - borders_[0], dialog.top - borders_[1], dialog.right + borders_[2],
                     dialog.bottom + borders_[3]);
    }
    // Example: a dialog at 100,100–300,200 with offset 5,5 and size 3 gives 102,102–308,208. A
    // negative size shrinks the rectangle, and Redraw skips it once it is empty.
    CRect place(dialog.left + look_.offsetX - look_.size, dialog.top + look_.offsetY - look_.size, 0, 0);
    place.right = place.left + dialog.Width() + 2 * look_.size;
    place.bottom = place.top + dialog.Height() + 2 * look_.size;
    return place;
}

void CWndShadow::Redraw(HWND dialog) {
    if (shadow_ == nullptr || TheClass().update == nullptr) {
        return;
    }
    CRect window;
    ::GetWindowRect(dialog, &window);
    CRect place = ShadowRect(window);
    if (place.Width() <= 0 || place.Height() <= 0) {
        return;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = place.Width();
    info.bmiHeader.biHeight = place.Height();   // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = ::CreateCompatibleDC(nullptr);
    // The window is moved and the pixels are pushed only when both GDI objects and the bits exist.
    if (dib != nullptr && memory != nullptr && bits != nullptr) {
        HGDIOBJ old = ::SelectObject(memory, dib);
        // Position and size change only with pixels ready, so the window never shows a size
        // without content.
        if (FillPixels(dialog, bits, place.Size())) {
            ::SetWindowPos(shadow_, nullptr, place.left, place.top, place.Width(), place.Height(),
                           SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOREDRAW);
            POINT destination = {place.left, place.top};
            SIZE size = {place.Width(), place.Height()};
            POINT source = {0, 0};
            // AC_SRC_ALPHA blends with each pixel's own premultiplied alpha; the constant 255
            // leaves it unscaled.
            BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            TheClass().update(shadow_, nullptr, &destination, &size, memory, &source, 0, &blend, ULW_ALPHA);
        }
        ::SelectObject(memory, old);
    }
    if (memory != nullptr) {
        ::DeleteDC(memory);
    }
    if (dib != nullptr) {
        ::DeleteObject(dib);
    }
}

// The picture in nine parts, or the drawn shadow of the dialog's shape.
BOOL CWndShadow::FillPixels(HWND dialog, void* bits, const CSize& size) {
    uint32_t* pixels = static_cast<uint32_t*>(bits);
    const size_t stride = size_t(size.cx);
    if (image_ != nullptr) {
        // The DIB is bottom-up: the GDI+ bitmap starts at its last row with a negative stride.
        int bytes = int(stride * 4);
        Gdiplus::Bitmap canvas(size.cx, size.cy, -bytes, PixelFormat32bppPARGB,
                               reinterpret_cast<BYTE*>(pixels + stride * (size.cy - 1)));
        Gdiplus::Graphics graphics(&canvas);
        DrawNinePatchEx(graphics, image_, CRect(0, 0, size.cx, size.cy), 0, 0, int(image_->GetWidth()),
                        int(image_->GetHeight()), borders_[0], borders_[1], borders_[2] + 1, borders_[3] + 1);
        return TRUE;
    }
    CRect window;
    ::GetWindowRect(dialog, &window);
    std::vector<uint32_t> shadow =
        DrawShadowPixels(WindowShape(dialog, window.Width(), window.Height()), window.Width(), look_);
    // For the drawn shadow, ShadowRect and DrawShadowPixels both give (width + 2 size) × (height +
    // 2 size). Any other count, such as an empty result, returns FALSE so nothing is pushed.
    if (shadow.size() != stride * size_t(size.cy)) {
        return FALSE;
    }
    // The shadow's top row comes first while the DIB's first row in memory is its bottom, so row r
    // is written to memory row cy - 1 - r.
    for (int row = 0; row < size.cy; ++row) {
        std::copy(shadow.begin() + ptrdiff_t(stride * row), shadow.begin() + ptrdiff_t(stride * (row + 1)),
                  pixels + stride * size_t(size.cy - 1 - row));
    }
    return TRUE;
}

// The GDI floor of a dialog's first paint.
#include "GdiFloor.h"

#include "BenchFigures.h"
#include "BenchSkin.h"
#include "DialogMeasures.h"

#include <gdiplus.h>

#include <algorithm>
#include <memory>

namespace bench {

namespace {

const wchar_t kClassName[] = L"ZtBenchGdiFloor";
const int kButtonFrames = 4;
const int kButtonCells = kButtonFrames + kFadeSteps;

// A bitmap selected into a memory DC of its own, both given back when it goes.
struct MemoryBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ replaced = nullptr;
    int width = 0;
    int height = 0;

    MemoryBitmap() = default;
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    ~MemoryBitmap() {
        if (dc != nullptr) {
            SelectObject(dc, replaced);
            DeleteDC(dc);
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
    }

    // Takes the bitmap (made already) and selects it into a new DC like `like`.
    bool Select(HDC like, HBITMAP made, int cx, int cy) {
        bitmap = made;
        dc = CreateCompatibleDC(like);
        if (dc == nullptr || bitmap == nullptr) {
            return false;
        }
        replaced = SelectObject(dc, bitmap);
        width = cx;
        height = cy;
        return true;
    }
};

// A 32-bit section of its own: of the two kinds of bitmap a paint cache may be, the one Wine
// makes faster.
struct Surface : MemoryBitmap {
    DWORD* bits = nullptr;  // rows top first

    bool Make(HDC like, int cx, int cy) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = cx;
        info.bmiHeader.biHeight = -cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pixels = nullptr;
        HBITMAP section = CreateDIBSection(like, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<DWORD*>(pixels);
        return Select(like, section, cx, cy);
    }
};

// A pixel of fade step k: first over clear at opacity 1 - k/N, second over that at k/N.
DWORD Faded(DWORD first, DWORD second, int k) {
    DWORD faded = 0;
    int a1 = 255 * (kFadeSteps - k) / kFadeSteps, a2 = 255 * k / kFadeSteps;
    for (int shift = 0; shift < 24; shift += 8) {
        int c = int(first >> shift & 0xFF) * a1 / 255;
        c = int(second >> shift & 0xFF) * a2 / 255 + c * (255 - a2) / 255;
        faded |= DWORD(c) << shift;
    }
    return faded | DWORD(a2 + a1 * (255 - a2) / 255) << 24;
}

// A picture of the skin decoded once.
struct Picture : MemoryBitmap {
    explicit Picture(const std::wstring& path) {
        Gdiplus::Bitmap decoded(path.c_str());
        HBITMAP made = nullptr;
        if (decoded.GetLastStatus() == Gdiplus::Ok &&
            decoded.GetHBITMAP(Gdiplus::Color(0xFF000000), &made) == Gdiplus::Ok) {
            Select(nullptr, made, int(decoded.GetWidth()), int(decoded.GetHeight()));
        }
    }
};

// The window and what it keeps: made hidden, painted on its first WM_PAINT.
class FloorWindow {
public:
    FloorWindow(const std::wstring& root, const std::vector<int>& indexes);
    ~FloorWindow();
    FloorWindow(const FloorWindow&) = delete;
    FloorWindow& operator=(const FloorWindow&) = delete;

    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC screen, const RECT& update);
    void DrawControl(HDC buffer, const BenchControl& control, Surface& cache);
    bool DrawButtonLooks(HDC like, int cx, int cy);

    HWND window_ = nullptr;
    std::vector<BenchControl> controls_;
    std::vector<std::unique_ptr<Surface>> caches_;  // one per control, from its first paint on
    std::vector<std::unique_ptr<Picture>> pictures_;
    std::unique_ptr<Picture> button_;
    std::unique_ptr<Surface> buttonLooks_;  // every look of a button, drawn once
    HFONT font_ = nullptr;
};

void RegisterFloorClass() {
    static bool registered = [] {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

FloorWindow::FloorWindow(const std::wstring& root, const std::vector<int>& indexes) {
    RegisterFloorClass();
    for (int index : indexes) {
        controls_.push_back(BenchControlAt(index));
    }
    caches_.resize(controls_.size());
    for (int i = 0; i < kPictures; ++i) {
        pictures_.emplace_back(new Picture(root + PictureFile(i)));
    }
    button_.reset(new Picture(root + ButtonFile()));
    font_ = CreateFontW(-FontSize(), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, FontFace());
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"floor", WS_POPUP, 0, 0, kDialogWidth, kDialogHeight,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FloorWindow::Procedure));
}

FloorWindow::~FloorWindow() {
    DestroyWindow(window_);
    caches_.clear();
    DeleteObject(font_);
}

LRESULT CALLBACK FloorWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<FloorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_ERASEBKGND) {
        return 1;
    }
    if (message == WM_PAINT && self != nullptr) {
        PAINTSTRUCT paint;
        HDC screen = BeginPaint(window, &paint);
        self->Paint(screen, paint.rcPaint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The window's buffer filled with the dialog's colour, every control drawn into it through its
// cache, the buffer copied to the screen.
void FloorWindow::Paint(HDC screen, const RECT& update) {
    HDC buffer = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, kDialogWidth, kDialogHeight);
    HGDIOBJ replaced = SelectObject(buffer, canvas);
    SetBkColor(buffer, kDialogColour);
    ExtTextOutW(buffer, 0, 0, ETO_OPAQUE, &update, nullptr, 0, nullptr);
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (caches_[i] == nullptr) {
            caches_[i].reset(new Surface);
        }
        DrawControl(buffer, controls_[i], *caches_[i]);
    }
    BitBlt(screen, update.left, update.top, update.right - update.left, update.bottom - update.top, buffer,
           update.left, update.top, SRCCOPY);
    SelectObject(buffer, replaced);
    DeleteObject(canvas);
    DeleteDC(buffer);
}

void FloorWindow::DrawControl(HDC buffer, const BenchControl& control, Surface& cache) {
    const RECT& r = control.rect;
    int cx = r.right - r.left;
    int cy = r.bottom - r.top;
    int cells = control.kind == kButtonKind ? kButtonCells : 1;
    if (cache.dc == nullptr) {
        if (!cache.Make(buffer, cells * cx, cy)) {
            return;
        }
        // The window's pixels into the first cell, then the cells made so far onto the next ones.
        BitBlt(cache.dc, 0, 0, cx, cy, buffer, r.left, r.top, SRCCOPY);
        for (int made = 1; made < cells; made *= 2) {
            BitBlt(cache.dc, made * cx, 0, std::min(made, cells - made) * cx, cy, cache.dc, 0, 0, SRCCOPY);
        }
        switch (control.kind) {
            case kPictureKind: {
                const Picture& picture = *pictures_[control.picture];
                BitBlt(cache.dc, (cx - picture.width) / 2, (cy - picture.height) / 2, picture.width,
                       picture.height, picture.dc, 0, 0, SRCCOPY);
                break;
            }
            case kTextKind: {
                HGDIOBJ font = SelectObject(cache.dc, font_);
                SIZE size;
                GetTextExtentPoint32W(cache.dc, control.title.c_str(), int(control.title.size()), &size);
                SetBkMode(cache.dc, TRANSPARENT);
                SetTextColor(cache.dc, RGB(0, 0, 0));
                ExtTextOutW(cache.dc, 0, 0, 0, nullptr, control.title.c_str(), UINT(control.title.size()), nullptr);
                SelectObject(cache.dc, font);
                break;
            }
            case kButtonKind:
                if (!DrawButtonLooks(buffer, cx, cy)) {
                    break;
                }
                AlphaBlend(cache.dc, 0, 0, cells * cx, cy, buttonLooks_->dc, 0, 0, cells * cx, cy,
                           BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
                break;
            default:  // a bar of no picture and no text draws nothing
                break;
        }
    }
    BitBlt(buffer, r.left, r.top, cx, cy, cache.dc, 0, 0, SRCCOPY);
}

// The four frames of the button's picture, opaque, then the fade cells as the buttons' looks
// are: the first frame at opacity 1 - k/N and the second over it at k/N, translucent where the
// window shows through (premultiplied, as AlphaBlend reads it).
bool FloorWindow::DrawButtonLooks(HDC like, int cx, int cy) {
    if (buttonLooks_ != nullptr && buttonLooks_->width == kButtonCells * cx && buttonLooks_->height == cy) {
        return true;
    }
    buttonLooks_.reset(new Surface);
    if (button_->dc == nullptr || !buttonLooks_->Make(like, kButtonCells * cx, cy)) {
        return false;
    }
    Surface& looks = *buttonLooks_;
    int fw = button_->width / kButtonFrames;
    SetStretchBltMode(looks.dc, COLORONCOLOR);
    for (int k = 0; k < kButtonFrames; ++k) {
        StretchBlt(looks.dc, k * cx, 0, cx, cy, button_->dc, k * fw, 0, fw, button_->height, SRCCOPY);
    }
    GdiFlush();
    for (int y = 0; y < cy; ++y) {
        DWORD* row = looks.bits + size_t(y) * looks.width;
        for (int x = 0; x < kButtonFrames * cx; ++x) {
            row[x] |= 0xFF000000;
        }
        for (int k = 1; k <= kFadeSteps; ++k) {
            for (int x = 0; x < cx; ++x) {
                row[(kButtonFrames - 1 + k) * cx + x] = Faded(row[x], row[cx + x], k);
            }
        }
    }
    return true;
}

}  // namespace

GdiFloor::GdiFloor(const std::wstring& folder) : root_(folder) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        gdiplus_ = token;
    }
}

GdiFloor::~GdiFloor() {
    if (gdiplus_ != 0) {
        Gdiplus::GdiplusShutdown(ULONG_PTR(gdiplus_));
    }
}

FloorRun GdiFloor::Run(const std::vector<int>& indexes) {
    FloorRun run;
    double start = NowMs();
    FloorWindow window(root_, indexes);
    run.makeMs = NowMs() - start;
    start = NowMs();
    ShowAndPaint(window.Handle());
    run.firstPaintMs = NowMs() - start;
    return run;
}

CallCounts GdiFloor::CountPaint(const std::vector<int>& indexes) {
    FloorWindow window(root_, indexes);
    DialogCalls painting;
    ShowAndPaint(window.Handle());
    return painting.Counted();
}

}  // namespace bench

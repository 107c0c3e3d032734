// The GDI floor of a dialog's first paint.
#include "GdiFloor.h"

#include "BenchFigures.h"
#include "BenchSkin.h"
#include "DialogMeasures.h"

#include <gdiplus.h>

#include <memory>

namespace bench {

namespace {

const wchar_t kClassName[] = L"ZtBenchGdiFloor";
const int kButtonFrames = 4;
const int kButtonCells = kButtonFrames + kFadeSteps;

// A memory DC with a 32-bit section of its own selected: of the two kinds of bitmap a paint
// cache may be, the one Wine makes faster.
struct Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ replaced = nullptr;
    int width = 0;
    int height = 0;

    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface() {
        if (dc != nullptr) {
            SelectObject(dc, replaced);
            DeleteDC(dc);
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
    }

    bool Make(HDC like, int cx, int cy) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = cx;
        info.bmiHeader.biHeight = -cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dc = CreateCompatibleDC(like);
        bitmap = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dc == nullptr || bitmap == nullptr) {
            return false;
        }
        replaced = SelectObject(dc, bitmap);
        width = cx;
        height = cy;
        return true;
    }
};

// A picture of the skin decoded once into a memory DC.
struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ replaced = nullptr;
    int width = 0;
    int height = 0;

    explicit Picture(const std::wstring& path) {
        Gdiplus::Bitmap decoded(path.c_str());
        if (decoded.GetLastStatus() != Gdiplus::Ok ||
            decoded.GetHBITMAP(Gdiplus::Color(0xFF000000), &bitmap) != Gdiplus::Ok) {
            return;
        }
        width = int(decoded.GetWidth());
        height = int(decoded.GetHeight());
        dc = CreateCompatibleDC(nullptr);
        replaced = SelectObject(dc, bitmap);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() {
        if (dc != nullptr) {
            SelectObject(dc, replaced);
            DeleteDC(dc);
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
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
        for (int cell = 0; cell < cells; ++cell) {
            BitBlt(cache.dc, cell * cx, 0, cx, cy, buffer, r.left, r.top, SRCCOPY);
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
                BitBlt(cache.dc, 0, 0, cells * cx, cy, buttonLooks_->dc, 0, 0, SRCCOPY);
                break;
            default:  // a bar of no picture and no text draws nothing
                break;
        }
    }
    BitBlt(buffer, r.left, r.top, cx, cy, cache.dc, 0, 0, SRCCOPY);
}

// The four frames of the button's picture, then the fade from the first to the second frame.
bool FloorWindow::DrawButtonLooks(HDC like, int cx, int cy) {
    if (buttonLooks_ != nullptr && buttonLooks_->width == kButtonCells * cx && buttonLooks_->height == cy) {
        return true;
    }
    buttonLooks_.reset(new Surface);
    if (button_->dc == nullptr || !buttonLooks_->Make(like, kButtonCells * cx, cy)) {
        return false;
    }
    HDC looks = buttonLooks_->dc;
    int fw = button_->width / kButtonFrames;
    int fh = button_->height;
    SetStretchBltMode(looks, COLORONCOLOR);
    for (int k = 0; k < kButtonFrames; ++k) {
        StretchBlt(looks, k * cx, 0, cx, cy, button_->dc, k * fw, 0, fw, fh, SRCCOPY);
    }
    for (int k = 1; k <= kFadeSteps; ++k) {
        int x = (kButtonFrames - 1 + k) * cx;
        StretchBlt(looks, x, 0, cx, cy, button_->dc, 0, 0, fw, fh, SRCCOPY);
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, BYTE(255 * k / kFadeSteps), 0};
        AlphaBlend(looks, x, 0, cx, cy, button_->dc, fw, 0, fw, fh, blend);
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

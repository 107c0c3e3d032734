// Saves the screen and every visible top-level window of a process as PNG files, so a person can
// look at what the program shows on a display nobody watches.
//   zt-screenshot <folder> [pid]
#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "TestKit.h"
#include "platform/WideFormat.h"

namespace {

bool EncoderClsid(const wchar_t* mime, CLSID* clsid)
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (size == 0) return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, mime) == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

bool SavePng(const zt::test::Pixels& pixels, const std::wstring& path)
{
    if (pixels.width <= 0 || pixels.height <= 0) return false;
    CLSID png;
    if (!EncoderClsid(L"image/png", &png)) return false;
    std::vector<uint32_t> opaque(pixels.data);
    for (auto& px : opaque) px |= 0xFF000000u;
    Gdiplus::Bitmap bitmap(pixels.width, pixels.height, pixels.width * 4, PixelFormat32bppARGB,
                           reinterpret_cast<BYTE*>(opaque.data()));
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 2;
    std::wstring folder = argv[1];
    DWORD pid = argc > 2 ? wcstoul(argv[2], nullptr, 10) : 0;
    CreateDirectoryW(folder.c_str(), nullptr);

    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);

    int saved = SavePng(zt::test::CaptureWindow(GetDesktopWindow()), folder + L"\\screen.png") ? 1 : 0;
    zt::test::WindowQuery query;
    query.pid = pid;
    query.visibleOnly = true;
    int index = 0;
    for (HWND window : zt::test::FindWindows(query)) {
        wchar_t className[128] = L"";
        GetClassNameW(window, className, 128);
        std::wstring name = FormatWide(L"%s\\window-%02d-%s.png", folder.c_str(), ++index, className);
        for (auto& c : name.replace(0, folder.size() + 1, L"")) if (c == L'#' || c == L':') c = L'_';
        saved += SavePng(zt::test::CaptureWindow(window), folder + L"\\" + name) ? 1 : 0;
    }
    Gdiplus::GdiplusShutdown(token);
    return saved > 0 ? 0 : 1;
}

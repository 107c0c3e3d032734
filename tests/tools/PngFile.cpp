// PNG files of captured pixels (see PngFile.h).
#include "PngFile.h"

#include <windows.h>
#include <gdiplus.h>

#include <vector>

namespace {

// Looks up the GDI+ encoder whose MIME type matches exactly and gives back its class id. It
// returns false when GDI+ reports no encoders, or when none has this type.
bool EncoderClsid(const wchar_t* mime, CLSID* clsid)
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (size == 0) return false;
    // GetImageEncoders fills one block of memory: the ImageCodecInfo array followed by the strings
    // its entries point into. So the buffer takes the whole byte size, not just count structures.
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

} // namespace

bool SavePixelsAsPng(const zt::test::Pixels& pixels, const std::wstring& path)
{
    if (pixels.width <= 0 || pixels.height <= 0) return false;
    CLSID png;
    if (!EncoderClsid(L"image/png", &png)) return false;
    // This copies the captured pixels and sets each alpha byte to 0xFF, so the PNG is opaque
    // whatever alpha the capture left, and the caller's pixels stay as they were.
    std::vector<uint32_t> opaque(pixels.data);
    for (auto& px : opaque) px |= 0xFF000000u;
    // The stride of width * 4 bytes means rows packed with no padding, at 32 bits a pixel. The
    // bitmap draws on opaque's memory, which lives until Save returns.
    Gdiplus::Bitmap bitmap(pixels.width, pixels.height, pixels.width * 4, PixelFormat32bppARGB,
                           reinterpret_cast<BYTE*>(opaque.data()));
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

// Pictures decoded through GDI+ from a private memory copy of a file, a memory block or a resource.
#include "core/ImageLoader.h"

#include "core/DuiSystem.h"

#include <shellapi.h>

#include <cstring>

namespace {

HMODULE ResourceModule()
{
    return ::GetModuleHandleW(nullptr);
}

// A stream over a movable global block; the stream frees the block with its last reference.
IStream* StreamOnBlock(HGLOBAL block)
{
    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream))) {
        ::GlobalFree(block);
        return nullptr;
    }
    return stream;
}

// A movable block of the given size, handed to fill; null when it cannot be had.
HGLOBAL AllocBlock(DWORD size, void*& data)
{
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    data = block != nullptr ? ::GlobalLock(block) : nullptr;
    if (data == nullptr && block != nullptr) {
        ::GlobalFree(block);
        block = nullptr;
    }
    return block;
}

DWORD Read16(const BYTE* at) { return DWORD(at[0]) | DWORD(at[1]) << 8; }
DWORD Read32(const BYTE* at) { return Read16(at) | Read16(at + 2) << 16; }
DWORD Read32BigEndian(const BYTE* at) {
    return DWORD(at[0]) << 24 | DWORD(at[1]) << 16 | DWORD(at[2]) << 8 | DWORD(at[3]);
}

const BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The whole rows of an uncompressed bitmap of this width and bit count fit in the bytes.
bool DibRowsFit(long long width, DWORD bits, unsigned long long rows, unsigned long long bytes)
{
    unsigned long long stride = ((unsigned long long)width * bits + 31) / 32 * 4;
    return width >= 0 && (rows == 0 || stride <= bytes / rows);
}

// A BMP's headers and its pixel data (when uncompressed, its whole rows) lie within the file.
bool BmpFits(const BYTE* data, DWORD size)
{
    const DWORD kFileHeader = 14;
    if (size < kFileHeader + 16)
        return false;
    DWORD pixels = Read32(data + 10);
    DWORD infoSize = Read32(data + kFileHeader);
    if (infoSize > size - kFileHeader || pixels >= size)
        return false;
    if (infoSize < 40)
        return true;
    long long width = LONG(Read32(data + 18));
    long long height = LONG(Read32(data + 22));
    long long bits = Read16(data + 28);
    DWORD compression = Read32(data + 30);
    if (compression != BI_RGB && compression != BI_BITFIELDS)
        return true;
    return DibRowsFit(width, DWORD(bits), height < 0 ? -height : height, size - pixels);
}

// The image data can hold the rows that the header declares: a filter byte and the whole bytes
// of each row (an interlaced picture: the whole bytes of its rows' pixels), when deflate gives
// at most 1032 bytes for each byte it reads. A decoder that runs out of rows may keep memory for
// every declared row. A header of another layout is left to the decoder.
bool PngDataHoldsItsRows(const BYTE* data, DWORD size, unsigned long long imageData)
{
    static const unsigned kChannels[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    const unsigned long long kMostInflatedPerByte = 1032;
    if (size < 33 || Read32BigEndian(data + 8) < 13 || std::memcmp(data + 12, "IHDR", 4) != 0
        || data[25] >= ARRAYSIZE(kChannels))
        return true;
    unsigned long long height = Read32BigEndian(data + 20);
    unsigned long long bits = (unsigned long long)Read32BigEndian(data + 16) * data[24] * kChannels[data[25]];
    unsigned long long rowBytes = data[28] == 0 ? 1 + (bits + 7) / 8 : bits / 8;
    return height == 0 || rowBytes <= imageData * kMostInflatedPerByte / height;
}

// A PNG's chunks, up to its end chunk, each lie within the file, with image data enough for
// the rows its header declares: a file cut before its end chunk is refused (a decoder may read
// past the end of one).
bool PngFits(const BYTE* data, DWORD size)
{
    DWORD at = 8;
    unsigned long long imageData = 0;
    while (size - at >= 12) {
        DWORD length = Read32BigEndian(data + at);
        if (length > size - at - 12)
            return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return PngDataHoldsItsRows(data, size, imageData);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0)
            imageData += length;
        at += 12 + length;
    }
    return false;
}

// One picture of an icon: an embedded PNG as a PNG; a bitmap's header and its rows (the upper
// half of the height it gives) within the picture's bytes: its colour rows when uncompressed,
// else at least the rows of its one-bit mask, which is never compressed.
bool IconPictureFits(const BYTE* picture, DWORD length)
{
    if (length >= 8 && std::memcmp(picture, kPngSignature, 8) == 0)
        return PngFits(picture, length);
    DWORD header = length >= 40 ? Read32(picture) : 0;
    if (header < 40)
        return true;
    DWORD compression = Read32(picture + 16);
    DWORD bits = compression == BI_RGB || compression == BI_BITFIELDS ? Read16(picture + 14) : 1;
    long long width = LONG(Read32(picture + 4));
    long long height = LONG(Read32(picture + 8));
    unsigned long long rows = ((height < 0 ? -height : height) + 1) / 2;
    return header <= length && DibRowsFit(width, bits, rows, length - header);
}

// An icon's directory and every picture it lists lie within the file.
bool IcoFits(const BYTE* data, DWORD size)
{
    DWORD count = Read16(data + 4);
    if (count == 0 || 6 + 16 * count > size)
        return false;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* entry = data + 6 + 16 * i;
        DWORD length = Read32(entry + 8);
        DWORD offset = Read32(entry + 12);
        if (offset > size || length > size - offset || !IconPictureFits(data + offset, length))
            return false;
    }
    return true;
}

// Headers that claim more than the bytes hold are refused before any decoder reads them; other
// formats are left to the decoder.
bool PictureFits(const BYTE* data, DWORD size)
{
    static const BYTE kIco[4] = {0, 0, 1, 0};
    static const BYTE kCur[4] = {0, 0, 2, 0};
    bool fits = true;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        fits = BmpFits(data, size);
    else if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0)
        fits = PngFits(data, size);
    else if (size >= 6 && (std::memcmp(data, kIco, 4) == 0 || std::memcmp(data, kCur, 4) == 0))
        fits = IcoFits(data, size);
    if (!fits)
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Load picture failed, header does not match its %lu bytes",
                            (unsigned long)size);
    return fits;
}

IStream* StreamFromBytes(const void* bytes, DWORD size)
{
    if (bytes == nullptr || !PictureFits(static_cast<const BYTE*>(bytes), size))
        return nullptr;
    void* data = nullptr;
    HGLOBAL block = AllocBlock(size, data);
    if (block == nullptr)
        return nullptr;
    std::memcpy(data, bytes, size);
    ::GlobalUnlock(block);
    return StreamOnBlock(block);
}

IStream* StreamFromFile(LPCWSTR path)
{
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    LARGE_INTEGER length = {};
    HGLOBAL block = nullptr;
    void* data = nullptr;
    if (::GetFileSizeEx(file, &length) && length.HighPart == 0)
        block = AllocBlock(length.LowPart, data);
    DWORD read = 0;
    BOOL complete = block != nullptr && ::ReadFile(file, data, length.LowPart, &read, nullptr)
                    && read == length.LowPart;
    ::CloseHandle(file);
    if (block == nullptr)
        return nullptr;
    complete = complete && PictureFits(static_cast<const BYTE*>(data), length.LowPart);
    ::GlobalUnlock(block);
    if (!complete) {
        ::GlobalFree(block);
        return nullptr;
    }
    return StreamOnBlock(block);
}

IStream* StreamFromResource(UINT id, LPCWSTR type)
{
    HMODULE module = ResourceModule();
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (resource == nullptr)
        return nullptr;
    HGLOBAL loaded = ::LoadResource(module, resource);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    return StreamFromBytes(bytes, ::SizeofResource(module, resource));
}

// The stream is released in every case; the image holds its own reference while it needs one.
BOOL ImageFromStream(IStream* stream, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image)
{
    image = nullptr;
    if (stream == nullptr)
        return FALSE;
    image = Gdiplus::Image::FromStream(stream, useEmbeddedColorManagement);
    stream->Release();
    return image != nullptr;
}

BOOL BitmapFromStream(IStream* stream, CBitmap& bitmap, CSize& size)
{
    if (stream == nullptr)
        return FALSE;
    Gdiplus::Bitmap* decoded = Gdiplus::Bitmap::FromStream(stream);
    HBITMAP handle = nullptr;
    if (decoded != nullptr && decoded->GetLastStatus() == Gdiplus::Ok
        && decoded->GetHBITMAP(Gdiplus::Color(0xFF000000), &handle) == Gdiplus::Ok) {
        size = CSize(int(decoded->GetWidth()), int(decoded->GetHeight()));
    }
    delete decoded;
    stream->Release();
    if (handle == nullptr)
        return FALSE;
    bitmap.Detach();
    bitmap.Attach(handle);
    return TRUE;
}

BOOL IconFromStream(IStream* stream, HICON& icon)
{
    icon = nullptr;
    if (stream == nullptr)
        return FALSE;
    Gdiplus::Bitmap* decoded = Gdiplus::Bitmap::FromStream(stream);
    if (decoded != nullptr && decoded->GetLastStatus() == Gdiplus::Ok && decoded->GetHICON(&icon) != Gdiplus::Ok)
        icon = nullptr;
    delete decoded;
    stream->Release();
    return icon != nullptr;
}

// A JPEG's size from its first frame header: the markers before it are walked by their lengths.
bool JpegSize(const BYTE* data, DWORD size, long long& width, long long& height)
{
    DWORD at = 2;
    while (size >= 9 && at <= size - 9) {
        if (data[at] != 0xFF)
            return false;
        BYTE marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;   // fill byte
            continue;
        }
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            height = (long long)(data[at + 5]) << 8 | data[at + 6];
            width = (long long)(data[at + 7]) << 8 | data[at + 8];
            return true;
        }
        at += 2 + ((DWORD(data[at + 2]) << 8) | data[at + 3]);
    }
    return false;
}

}  // namespace

BOOL DeclaredPictureSize(const BYTE* bytes, DWORD size, long long& width, long long& height)
{
    if (bytes == nullptr)
        return FALSE;
    if (size >= 24 && std::memcmp(bytes, kPngSignature, 8) == 0 && std::memcmp(bytes + 12, "IHDR", 4) == 0) {
        width = Read32BigEndian(bytes + 16);
        height = Read32BigEndian(bytes + 20);
        return TRUE;
    }
    if (size >= 26 && bytes[0] == 'B' && bytes[1] == 'M' && Read32(bytes + 14) >= 40) {
        width = LONG(Read32(bytes + 18));
        height = LONG(Read32(bytes + 22));
        width = width < 0 ? -width : width;
        height = height < 0 ? -height : height;
        return TRUE;
    }
    if (size >= 10 && std::memcmp(bytes, "GIF8", 4) == 0) {
        width = Read16(bytes + 6);
        height = Read16(bytes + 8);
        return TRUE;
    }
    if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return JpegSize(bytes, size, width, height) ? TRUE : FALSE;
    return FALSE;
}

BOOL LoadImageFromFile(LPCWSTR path, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image)
{
    return ImageFromStream(StreamFromFile(path), useEmbeddedColorManagement, image);
}

BOOL LoadImageFromMemory(const BYTE* bytes, DWORD size, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image)
{
    return ImageFromStream(StreamFromBytes(bytes, size), useEmbeddedColorManagement, image);
}

BOOL LoadImageFromResource(UINT id, LPCWSTR type, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image)
{
    return ImageFromStream(StreamFromResource(id, type), useEmbeddedColorManagement, image);
}

BOOL LoadBitmapFromFile(LPCWSTR path, CBitmap& bitmap, CSize& size)
{
    return BitmapFromStream(StreamFromFile(path), bitmap, size);
}

BOOL LoadBitmapFromMemory(const BYTE* bytes, DWORD size, CBitmap& bitmap, CSize& bitmapSize)
{
    return BitmapFromStream(StreamFromBytes(bytes, size), bitmap, bitmapSize);
}

BOOL LoadBitmapFromResource(UINT id, CBitmap& bitmap, CSize& size, LPCWSTR type)
{
    return BitmapFromStream(StreamFromResource(id, type), bitmap, size);
}

BOOL GetBitmapSize(const CBitmap& bitmap, CSize& size)
{
    BITMAP info = {};
    if (bitmap.GetSafeHandle() == nullptr || bitmap.GetBitmap(&info) == 0)
        return FALSE;
    size = CSize(info.bmWidth, info.bmHeight);
    return TRUE;
}

BOOL LoadIconFromMemory(const BYTE* bytes, DWORD size, HICON& icon)
{
    return IconFromStream(StreamFromBytes(bytes, size), icon);
}

BOOL LoadIconFromResource(UINT id, HICON& icon)
{
    icon = LoadIconFromResource(id);
    return icon != nullptr;
}

HICON LoadIconFromResource(UINT id)
{
    return ::LoadIconW(ResourceModule(), MAKEINTRESOURCEW(id));
}

BOOL GetFileIcon(LPCWSTR path, HICON& icon)
{
    WCHAR buffer[MAX_PATH] = {};
    ::lstrcpynW(buffer, path, MAX_PATH);
    WORD index = 0;
    icon = ::ExtractAssociatedIconW(::GetModuleHandleW(nullptr), buffer, &index);
    return icon != nullptr;
}

// Pictures decoded through GDI+ from a private memory copy of a file, a memory block or a resource.
#include "core/ImageLoader.h"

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

IStream* StreamFromBytes(const void* bytes, DWORD size)
{
    void* data = nullptr;
    HGLOBAL block = bytes != nullptr ? AllocBlock(size, data) : nullptr;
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

}  // namespace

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

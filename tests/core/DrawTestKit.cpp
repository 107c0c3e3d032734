// GDI+ start-up, readable canvases and fixture bytes for the drawing tests.
#include "DrawTestKit.h"

ULONG_PTR GdiplusTest::token_ = 0;

void GdiplusTest::SetUpTestSuite()
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
}

void GdiplusTest::TearDownTestSuite()
{
    Gdiplus::GdiplusShutdown(token_);
}

Canvas::Canvas(int width, int height, COLORREF fill) : width_(width)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = ::CreateCompatibleDC(nullptr);
    bitmap_ = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    old_ = ::SelectObject(dc_, bitmap_);
    Fill(RECT{0, 0, width, height}, fill);
}

Canvas::~Canvas()
{
    ::SelectObject(dc_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
}

void Canvas::Fill(const RECT& rect, COLORREF color)
{
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc_, &rect, brush);
    ::DeleteObject(brush);
}

uint32_t Canvas::At(int x, int y) const
{
    ::GdiFlush();
    return bits_[size_t(y) * width_ + x] & 0xFFFFFF;
}

std::string FixtureBytes(UINT id, LPCWSTR type)
{
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (resource == nullptr)
        return std::string();
    const char* bytes = static_cast<const char*>(::LockResource(::LoadResource(module, resource)));
    return std::string(bytes, ::SizeofResource(module, resource));
}

std::wstring WriteTempFile(const std::string& bytes, LPCWSTR extension)
{
    WCHAR folder[MAX_PATH] = {};
    WCHAR name[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    ::GetTempFileNameW(folder, L"drw", 0, name);
    ::DeleteFileW(name);
    std::wstring path = std::wstring(name) + extension;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return path;
}

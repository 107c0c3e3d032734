// GDI+ start-up and fixture bytes for the drawing tests.
#include "DrawTestKit.h"

// SetUpTestSuite fills this token and GdiplusShutdown takes it back, so the two calls pair up once
// per suite.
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

std::string FixtureBytes(UINT id, LPCWSTR type)
{
    // The resource is looked up in the program's own module; an id not found there gives an empty
    // string.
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
    // The unique name from GetTempFileNameW, whose empty file was just deleted, serves only as a
    // stem for a path with the extension.
    std::wstring path = std::wstring(name) + extension;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return path;
}

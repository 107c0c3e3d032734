// Pictures for controls and windows: GDI+ images, GDI bitmaps and icons from a file, a memory
// block or a resource of the program. Files and bytes are decoded from a private memory copy, so a
// skin file is never kept open. GDI+ must have been started. Results belong to the caller.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "platform/GdiObject.h"
#include "platform/Geometry.h"

// GDI+ images. TRUE once an image object exists: its GetLastStatus() tells whether it decoded.
// FALSE leaves a null image.
BOOL LoadImageFromFile(LPCWSTR path, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image);
BOOL LoadImageFromMemory(const BYTE* bytes, DWORD size, BOOL useEmbeddedColorManagement,
                         Gdiplus::Image*& image);
// type: the resource type text, "PNG" or "BMP".
BOOL LoadImageFromResource(UINT id, LPCWSTR type, BOOL useEmbeddedColorManagement, Gdiplus::Image*& image);

// The width and height in pixels that a PNG, BMP, GIF or JPEG header declares, read before any
// decoder sees the bytes; FALSE for other formats and for bytes too short to tell.
BOOL DeclaredPictureSize(const BYTE* bytes, DWORD size, long long& width, long long& height);

// GDI bitmaps: transparent pixels become opaque black. A handle the bitmap object held is
// detached (not deleted) before the new one is attached; size gets its width and height.
// On failure the bitmap object and the size are left as they were.
BOOL LoadBitmapFromFile(LPCWSTR path, CBitmap& bitmap, CSize& size);
BOOL LoadBitmapFromMemory(const BYTE* bytes, DWORD size, CBitmap& bitmap, CSize& bitmapSize);
BOOL LoadBitmapFromResource(UINT id, CBitmap& bitmap, CSize& size, LPCWSTR type);
// FALSE for a bitmap object without a handle.
BOOL GetBitmapSize(const CBitmap& bitmap, CSize& size);

// Icons.
BOOL LoadIconFromMemory(const BYTE* bytes, DWORD size, HICON& icon);
BOOL LoadIconFromResource(UINT id, HICON& icon);   // an icon resource of the program
HICON LoadIconFromResource(UINT id);
// The icon the system associates with the file (an ".ico" file gives its own first icon).
BOOL GetFileIcon(LPCWSTR path, HICON& icon);

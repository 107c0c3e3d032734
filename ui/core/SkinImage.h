// Pictures named by a skin: a "skin:" name looked up in the skin's image table, a file (a name
// with a ".") read from the skin folder, a path or the skin archive, or a resource id of the
// program tried as "PNG" and then as "BMP". Each picture is decoded once per skin (the system
// object's skin cache) and each load gives an image of the caller's own over the shared pixels.
#pragma once

#include "platform/Platform.h"

#include <gdiplus.h>

#include "core/SkinCache.h"

// The file or resource id a reference names: a "skin:" name is replaced by its entry in the
// skin's image table (empty when there is none), anything else stays as it is.
CString ResolveSkinImage(const CString& reference);

// A decoded picture read from a file of the skin folder, a path or the skin archive; null when
// it does not read or decode.
Gdiplus::Image* LoadSkinImageFile(const CString& file, BOOL useColourManagement);

// The decoded picture a reference names; null when the reference is empty, the name unknown or
// the picture does not load.
Gdiplus::Image* LoadSkinImage(const CString& reference, BOOL useColourManagement);
// The same picture as the skin cache keeps it: the shared pixels of a bitmap, with no GDI+ image
// made for it, or an image of the caller's own of any other picture; both empty where
// LoadSkinImage gives null.
SkinCache::Picture LoadSkinPicture(const CString& reference, BOOL useColourManagement);
// The picture a control's image reference gives it: FALSE, with an empty picture, when the
// reference names nothing; else TRUE, with LoadSkinPicture of the file or resource id it names
// (empty when that does not load).
BOOL LoadReferencedPicture(const CString& reference, BOOL useColourManagement, SkinCache::Picture& picture);

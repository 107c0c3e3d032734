// Loading the pictures a skin names by reference.
#include "core/SkinImage.h"

#include "core/DuiSystem.h"
#include "core/ImageLoader.h"

#include <shlwapi.h>

namespace {

Gdiplus::Image* Decoded(Gdiplus::Image* image) {
    if (image != nullptr && image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return nullptr;
    }
    return image;
}

// Decoded once per skin, like the files.
SkinCache::Picture LoadSkinPictureResource(UINT id, BOOL useColourManagement) {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr) {
        return SkinCache::Picture();
    }
    for (LPCWSTR type : {L"PNG", L"BMP"}) {
        CString key;
        key.Format(L"resource|%u|%s|%d", id, type, useColourManagement ? 1 : 0);
        SkinCache::Picture picture = system->GetSkinCache().PictureAt(key, [&]() {
            Gdiplus::Image* decoded = nullptr;
            LoadImageFromResource(id, type, useColourManagement, decoded);
            return Decoded(decoded);
        });
        if (picture.pixels != nullptr || picture.copy != nullptr) {
            return picture;
        }
    }
    return SkinCache::Picture();
}

}  // namespace

CString ResolveSkinImage(const CString& reference) {
    if (reference.Left(5) != L"skin:") {
        return reference;
    }
    DuiSystem* system = DuiSystem::Instance();
    return system != nullptr ? system->GetImageFile(reference) : CString();
}

Gdiplus::Image* LoadSkinImageFile(const CString& file, BOOL useColourManagement) {
    DuiSystem* system = DuiSystem::Instance();
    Gdiplus::Image* image = nullptr;
    if (system != nullptr) {
        system->LoadImageFile(file, useColourManagement, image);
    }
    return image;
}

SkinCache::Picture LoadSkinPicture(const CString& reference, BOOL useColourManagement) {
    CString resolved = ResolveSkinImage(reference);
    DuiSystem* system = DuiSystem::Instance();
    if (resolved.IsEmpty() || system == nullptr) {
        return SkinCache::Picture();
    }
    if (resolved.Find(L'.') >= 0) {
        return system->LoadPictureFile(resolved, useColourManagement);
    }
    return LoadSkinPictureResource(UINT(StrToIntW(resolved)), useColourManagement);
}

Gdiplus::Image* LoadSkinImage(const CString& reference, BOOL useColourManagement) {
    SkinCache::Picture picture = LoadSkinPicture(reference, useColourManagement);
    return picture.pixels != nullptr ? SharedPicture::ViewOf(picture.pixels) : picture.copy;
}

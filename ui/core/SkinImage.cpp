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

namespace {

// What a resolved reference (a file or a resource id) names.
SkinCache::Picture LoadResolved(DuiSystem& system, const CString& resolved, BOOL useColourManagement) {
    if (resolved.Find(L'.') >= 0) {
        return system.LoadPictureFile(resolved, useColourManagement);
    }
    return LoadSkinPictureResource(UINT(StrToIntW(resolved)), useColourManagement);
}

// A reference already resolved once is found by itself in the skin cache; the first time it is
// resolved and loaded, and the shared pixels it gave are remembered under it. resolveTwice
// resolves what the reference names once more (a name in the image table that is itself a
// "skin:" reference); such a reference is not remembered.
BOOL LoadNamedPicture(const CString& reference, BOOL useColourManagement, BOOL resolveTwice,
                      SkinCache::Picture& picture) {
    picture = SkinCache::Picture();
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr) {
        return !ResolveSkinImage(reference).IsEmpty();
    }
    SkinCache& cache = system->GetSkinCache();
    const unsigned root = DuiSystem::GetRootPathGeneration();
    unsigned epoch = 0;
    picture.pixels = cache.ReferencePixels(reference, useColourManagement, root, epoch);
    if (picture.pixels != nullptr) {
        return TRUE;
    }
    CString resolved = ResolveSkinImage(reference);
    if (resolved.IsEmpty()) {
        return FALSE;
    }
    if (resolveTwice && resolved.Left(5) == L"skin:") {
        picture = LoadSkinPicture(resolved, useColourManagement);
        return TRUE;
    }
    picture = LoadResolved(*system, resolved, useColourManagement);
    cache.RememberReference(reference, useColourManagement, root, epoch, picture.pixels);
    return TRUE;
}

}  // namespace

SkinCache::Picture LoadSkinPicture(const CString& reference, BOOL useColourManagement) {
    SkinCache::Picture picture;
    LoadNamedPicture(reference, useColourManagement, FALSE, picture);
    return picture;
}

BOOL LoadReferencedPicture(const CString& reference, BOOL useColourManagement, SkinCache::Picture& picture) {
    return LoadNamedPicture(reference, useColourManagement, TRUE, picture);
}

Gdiplus::Image* LoadSkinImage(const CString& reference, BOOL useColourManagement) {
    SkinCache::Picture picture = LoadSkinPicture(reference, useColourManagement);
    return picture.pixels != nullptr ? SharedPicture::ViewOf(picture.pixels) : picture.copy;
}

// Loading the pictures a skin names by reference.
#include "core/SkinImage.h"

#include "core/DuiSystem.h"

#include <shlwapi.h>

namespace {

// The bytes of a resource of the program; null when there is none.
SkinCache::Bytes ResourceBytes(UINT id, LPCWSTR type) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    const BYTE* bytes = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (bytes == nullptr) {
        return nullptr;
    }
    return std::make_shared<std::vector<BYTE>>(bytes, bytes + SizeofResource(module, resource));
}

// Decoded once per skin, like the files.
SkinCache::Picture LoadSkinPictureResource(UINT id, BOOL useColourManagement) {
    DuiSystem* system = DuiSystem::Instance();
    if (system == nullptr) {
        return SkinCache::Picture();
    }
    for (LPCWSTR type : {L"PNG", L"BMP"}) {
        SkinCache::PictureSource source;
        source.key.Format(L"resource|%u|%s|%d", id, type, useColourManagement ? 1 : 0);
        source.name.Format(L"%u", id);
        source.useColourManagement = useColourManagement;
        SkinCache::Picture picture = system->GetSkinCache().PictureAt(source, [&]() { return ResourceBytes(id, type); });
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
    picture = cache.KnownPicture(SkinCache::BY_REFERENCE, reference, useColourManagement, root, epoch);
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
    cache.RememberPicture(SkinCache::BY_REFERENCE, reference, useColourManagement, root, epoch, picture);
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

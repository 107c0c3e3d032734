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

Gdiplus::Image* LoadSkinImageResource(UINT id, BOOL useColourManagement) {
    for (LPCWSTR type : {L"PNG", L"BMP"}) {
        Gdiplus::Image* image = nullptr;
        LoadImageFromResource(id, type, useColourManagement, image);
        if ((image = Decoded(image)) != nullptr) {
            return image;
        }
    }
    return nullptr;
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
    BYTE* bytes = nullptr;
    DWORD size = 0;
    if (system == nullptr || !system->LoadFileData(file, bytes, size)) {
        return nullptr;
    }
    Gdiplus::Image* image = nullptr;
    LoadImageFromMemory(bytes, size, useColourManagement, image);
    delete[] bytes;
    return Decoded(image);
}

Gdiplus::Image* LoadSkinImage(const CString& reference, BOOL useColourManagement) {
    CString resolved = ResolveSkinImage(reference);
    if (resolved.IsEmpty()) {
        return nullptr;
    }
    if (resolved.Find(L'.') >= 0) {
        return LoadSkinImageFile(resolved, useColourManagement);
    }
    return LoadSkinImageResource(UINT(StrToIntW(resolved)), useColourManagement);
}

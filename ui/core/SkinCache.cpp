// The skin's shared files, pictures and fonts.
#include "core/SkinCache.h"

SkinCache::~SkinCache() {
    Clear();
}

SkinCache::Bytes SkinCache::FileBytes(const CString& key, const ReadBytes& read) {
    DuiLockGuard guard(lock_);
    auto found = files_.find(key);
    if (found != files_.end()) {
        return found->second;
    }
    auto bytes = std::make_shared<std::vector<BYTE>>();
    if (!read(*bytes)) {
        return nullptr;
    }
    files_[key] = bytes;
    return bytes;
}

// The copy is made under the lock: GDI+ refuses to read one bitmap from two threads at once.
Gdiplus::Image* SkinCache::CopyImage(const CString& key, const DecodeImage& decode) {
    DuiLockGuard guard(lock_);
    auto found = images_.find(key);
    Gdiplus::Image* shared = found != images_.end() ? found->second : nullptr;
    if (shared == nullptr) {
        shared = decode();
        if (shared == nullptr) {
            return nullptr;
        }
        images_[key] = shared;
    }
    Gdiplus::Image* copy = shared->Clone();
    if (copy != nullptr && copy->GetLastStatus() != Gdiplus::Ok) {
        delete copy;
        copy = nullptr;
    }
    return copy;
}

std::shared_ptr<Gdiplus::Font> SkinCache::Font(const CString& face, int size, int style,
                                               const MakeFont& make) {
    CString key;
    key.Format(L"%d|%d|", size, style);
    key += face;
    DuiLockGuard guard(lock_);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) {
        return found->second;
    }
    std::shared_ptr<Gdiplus::Font> font(make());
    if (font != nullptr) {
        fonts_[key] = font;
    }
    return font;
}

void SkinCache::Clear() {
    DuiLockGuard guard(lock_);
    files_.clear();
    for (auto& entry : images_) {
        delete entry.second;
    }
    images_.clear();
    fonts_.clear();
}

// The skin's shared files, pictures and fonts.
#include "core/SkinCache.h"

SkinCache::~SkinCache() {
    Clear();
}

SkinCache::Bytes SkinCache::FileBytes(const CString& key, const ReadBytes& read, const FileStamp& stamp) {
    DuiLockGuard guard(lock_);
    auto found = files_.find(key);
    if (found != files_.end()) {
        if (found->second.stamp == stamp) {
            uses_.splice(uses_.begin(), uses_, found->second.use);
            return found->second.bytes;
        }
        DropFile(found);
    }
    auto bytes = std::make_shared<std::vector<BYTE>>();
    if (!read(*bytes)) {
        return nullptr;
    }
    ++counts_.filesRead;
    if (bytes->size() + heldElsewhere_ <= kMaxFileBytes) {
        uses_.push_front(key);
        files_[key] = File{bytes, stamp, uses_.begin()};
        filesBytes_ += bytes->size();
        TrimFiles();
    }
    return bytes;
}

void SkinCache::DropFile(std::unordered_map<CString, File>::iterator file) {
    filesBytes_ -= file->second.bytes->size();
    uses_.erase(file->second.use);
    files_.erase(file);
}

void SkinCache::SetHeldElsewhere(size_t bytes) {
    DuiLockGuard guard(lock_);
    heldElsewhere_ = bytes;
    TrimFiles();
}

void SkinCache::TrimFiles() {
    while (!uses_.empty() && filesBytes_ + heldElsewhere_ > kMaxFileBytes) {
        DropFile(files_.find(uses_.back()));
    }
}

// Decoded under the lock: each picture once. A copy of a picture that is not a bitmap is made
// under it too: GDI+ refuses to read one image from two threads at once.
SkinCache::Picture SkinCache::PictureAt(const CString& key, const DecodeImage& decode) {
    DuiLockGuard guard(lock_);
    Picture picture;
    auto found = pictures_.find(key);
    if (found != pictures_.end()) {
        picture.pixels = found->second;
        return picture;
    }
    auto other = others_.find(key);
    Gdiplus::Image* kept = other != others_.end() ? other->second : nullptr;
    if (kept == nullptr) {
        kept = decode();
        if (kept == nullptr) {
            return picture;
        }
        ++counts_.picturesDecoded;
        picture.pixels = SharedPicture::Unpack(*kept);
        if (picture.pixels != nullptr) {
            delete kept;
            pictures_[key] = picture.pixels;
            return picture;
        }
        others_[key] = kept;
    }
    picture.copy = kept->Clone();
    if (picture.copy != nullptr && picture.copy->GetLastStatus() != Gdiplus::Ok) {
        delete picture.copy;
        picture.copy = nullptr;
    }
    counts_.pictureCopies += picture.copy != nullptr ? 1 : 0;
    return picture;
}

Gdiplus::Image* SkinCache::PictureOf(const CString& key, const DecodeImage& decode) {
    Picture picture = PictureAt(key, decode);
    return picture.pixels != nullptr ? SharedPicture::ViewOf(picture.pixels) : picture.copy;
}

std::shared_ptr<const PicturePixels> SkinCache::ReferencePixels(const CString& reference, BOOL useColourManagement,
                                                                unsigned root, unsigned& epoch) {
    DuiLockGuard guard(lock_);
    if (root != referencesRoot_) {
        references_[0].clear();
        references_[1].clear();
        referencesRoot_ = root;
    }
    epoch = epoch_;
    const auto& references = references_[useColourManagement ? 1 : 0];
    auto found = references.find(reference);
    return found != references.end() ? found->second : nullptr;
}

void SkinCache::RememberReference(const CString& reference, BOOL useColourManagement, unsigned root,
                                  unsigned epoch, const std::shared_ptr<const PicturePixels>& pixels) {
    DuiLockGuard guard(lock_);
    if (epoch == epoch_ && root == referencesRoot_ && pixels != nullptr) {
        references_[useColourManagement ? 1 : 0][reference] = pixels;
    }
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
    uses_.clear();
    filesBytes_ = 0;
    pictures_.clear();
    references_[0].clear();
    references_[1].clear();
    ++epoch_;
    for (auto& entry : others_) {
        delete entry.second;
    }
    others_.clear();
    fonts_.clear();
    looks_.Clear();
    glyphs_.Clear();
}

void SkinCache::CountXmlRead() {
    DuiLockGuard guard(lock_);
    ++counts_.xmlRead;
}

SkinCache::Counts SkinCache::GetCounts() const {
    DuiLockGuard guard(lock_);
    Counts counts = counts_;
    counts.looksMade = looks_.Made();
    counts.bytesHeld = filesBytes_ + heldElsewhere_;
    counts.textsDrawn = glyphs_.Drawn();
    counts.textsMeasured = glyphs_.Measured();
    return counts;
}

// The skin's shared files, pictures and fonts.
#include "core/SkinCache.h"

#include "core/DuiSystem.h"
#include "core/ImageLoader.h"
#include "core/SkinBounds.h"

#include <algorithm>
#include <memory>

namespace {

// The bytes the pixels take that the picture's header declares (sides beyond any picture's cut
// before they are multiplied); 0 when its format tells none.
long long DeclaredBytes(const std::vector<BYTE>& bytes) {
    long long width = 0;
    long long height = 0;
    if (!DeclaredPictureSize(bytes.data(), DWORD(bytes.size()), width, height)) {
        return 0;
    }
    // Each side is capped at 2^20 before multiplying, so a header claiming huge sides cannot
    // overflow. For example, 2^31 by 2^31 becomes 2^20*2^20*4 = 4 TiB, which MakeRoom still
    // refuses.
    return std::min(width, 1ll << 20) * std::min(height, 1ll << 20) * 4;
}

// The picture the bytes hold; null when they do not decode.
Gdiplus::Image* Decode(const std::vector<BYTE>& bytes, BOOL useColourManagement) {
    Gdiplus::Image* image = nullptr;
    LoadImageFromMemory(bytes.data(), DWORD(bytes.size()), useColourManagement, image);
    if (image != nullptr && image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        image = nullptr;
    }
    return image;
}

}  // namespace

SkinCache::~SkinCache() {
    Clear();
}

SkinCache::Bytes SkinCache::FileBytes(const CString& key, const ReadBytes& read, const FileStamp& stamp) {
    DuiLockGuard guard(lock_);
    auto found = files_.find(key);
    if (found != files_.end()) {
        // A matching stamp means the bytes are still current. splice moves the key to the front of
        // uses_ without invalidating the iterator held in File.
        if (found->second.stamp == stamp) {
            uses_.splice(uses_.begin(), uses_, found->second.use);
            return found->second.bytes;
        }
        // A stale entry is dropped before reading, so a failed read leaves nothing kept for the
        // key.
        DropFile(found);
    }
    auto bytes = std::make_shared<std::vector<BYTE>>();
    // Reading happens under lock_, so concurrent callers of one key read it once.
    if (!read(*bytes)) {
        return nullptr;
    }
    ++counts_.filesRead;
    // A file that cannot fit beside the bytes held elsewhere is still returned but not kept. For
    // example, with 20 MiB held elsewhere, a 13 MiB file exceeds 32 MiB.
    if (bytes->size() + heldElsewhere_ <= kMaxFileBytes) {
        uses_.push_front(key);
        files_[key] = File{bytes, stamp, uses_.begin()};
        filesBytes_ += bytes->size();
        // The new file alone fits, so trimming from the back stops before it reaches the file just
        // put at the front.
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
    // The back of uses_ is the least recently used key.
    while (!uses_.empty() && filesBytes_ + heldElsewhere_ > kMaxFileBytes) {
        DropFile(files_.find(uses_.back()));
    }
}

SkinCache::FileStamp SkinCache::StampOf(const CString& path) {
    FileStamp stamp = {0, 0};
    WIN32_FILE_ATTRIBUTE_DATA data;
    // On failure the stamp stays zeros, which equals the default stamp passed for files not on
    // disk.
    if (GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
        stamp.size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        stamp.written = (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    }
    return stamp;
}

// Decoded under the lock: each picture once. A copy of a picture that is not a bitmap is made
// under it too: GDI+ refuses to read one image from two threads at once.
SkinCache::Picture SkinCache::PictureAt(const PictureSource& source, const FetchBytes& read) {
    DuiLockGuard guard(lock_);
    Picture picture;
    picture.path = source.path;
    picture.stamp = source.stamp;
    Kept* kept = KeptPicture(source);
    kept = kept != nullptr ? kept : DecodePicture(source, read);
    if (kept == nullptr) {
        return picture;
    }
    // A kept refusal returns an empty picture without reading the bytes again.
    if (kept->refusedBytes > 0) {
        ++counts_.picturesRefused;
        return picture;
    }
    picture.pixels = kept->pixels;
    if (kept->other != nullptr) {
        // Clone is made under lock_ because GDI+ will not read one image from two threads. The
        // caller owns the copy.
        picture.copy = kept->other->Clone();
        if (picture.copy != nullptr && picture.copy->GetLastStatus() != Gdiplus::Ok) {
            delete picture.copy;
            picture.copy = nullptr;
        }
        counts_.pictureCopies += picture.copy != nullptr ? 1 : 0;
    }
    return picture;
}

SkinCache::Kept* SkinCache::KeptPicture(const PictureSource& source) {
    auto found = pictures_.find(source.key);
    if (found == pictures_.end()) {
        return nullptr;
    }
    Kept& kept = found->second;
    // A refused entry is dropped, to be decoded again, only once MakeRoom can now fit it. Refused
    // entries have no pixels, so they are never in large_ for MakeRoom to drop.
    if (kept.stamp == source.stamp && (kept.refusedBytes == 0 || !MakeRoom(kept.refusedBytes))) {
        return &kept;
    }
    DropPicture(found);
    return nullptr;
}

SkinCache::Kept* SkinCache::DecodePicture(const PictureSource& source, const FetchBytes& read) {
    Bytes bytes = read();
    if (bytes == nullptr) {
        return nullptr;
    }
    const long long declared = DeclaredBytes(*bytes);
    // The header check avoids decoding a picture sure to be refused. A declared size of 0 means
    // the format told none, and decoding goes ahead.
    if (declared > 0 && !MakeRoom(declared)) {
        return Refuse(source, declared);
    }
    std::unique_ptr<Gdiplus::Image> image(Decode(*bytes, source.useColourManagement));
    if (image == nullptr) {
        return nullptr;
    }
    ++counts_.picturesDecoded;
    const long long needed = 4ll * image->GetWidth() * image->GetHeight();
    BOOL refused = FALSE;
    Kept kept;
    kept.stamp = source.stamp;
    kept.pixels = SharedPicture::Unpack(*image, &refused);
    // After a refusal, make room and unpack once more.
    if (refused && MakeRoom(needed)) {
        kept.pixels = SharedPicture::Unpack(*image, &refused);
    }
    if (refused) {
        return Refuse(source, needed);
    }
    if (kept.pixels == nullptr) {
        // No pixels without a refusal means the picture is not a bitmap or its pixels could not be
        // read. The image itself is kept, and Kept now owns it.
        kept.other = image.release();
    } else if (kept.pixels->rows.size() >= kLargePictureBytes) {
        large_.push_back(source.key);
    }
    // The returned pointer stays valid while the entry exists, because unordered_map elements do
    // not move on rehash.
    return &(pictures_[source.key] = kept);
}

SkinCache::Kept* SkinCache::Refuse(const PictureSource& source, long long bytes) {
    Kept& kept = pictures_[source.key];
    kept.refusedBytes = bytes;
    kept.stamp = source.stamp;
    // Each time the bound fills, only one log line is written.
    if (SharedPicture::FirstRefusal()) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Load picture %s refused, decoded pictures would take more than %d MB",
                            (LPCWSTR)source.name, int(SkinBounds::kMaxPictureBytes >> 20));
    }
    return &kept;
}

BOOL SkinCache::MakeRoom(long long bytes) {
    if (SharedPicture::Fits(bytes)) {
        return TRUE;
    }
    std::vector<std::pair<size_t, CString>> unused;
    for (const CString& key : large_) {
        const std::shared_ptr<const PicturePixels>& pixels = pictures_.find(key)->second.pixels;
        // A use_count of 1 means only pictures_ holds the pixels. known_ holds only weak_ptr,
        // which is not counted.
        if (pixels.use_count() == 1) {
            unused.emplace_back(pixels->rows.size(), key);
        }
    }
    std::sort(unused.begin(), unused.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Dropping goes largest first and stops once the bytes fit. For example, needing 10 MiB with 4
    // MiB free, unused pictures of 16 and 8 MiB lose only the 16.
    for (const auto& picture : unused) {
        if (SharedPicture::Fits(bytes)) {
            break;
        }
        DropPicture(pictures_.find(picture.second));
    }
    // Dropped pixels give their bytes back through their deleter, so Fits sees the room at once.
    return SharedPicture::Fits(bytes);
}

void SkinCache::DropPicture(std::unordered_map<CString, Kept>::iterator picture) {
    // large_ is kept in step with pictures_, because MakeRoom looks up each of its keys.
    large_.erase(std::remove(large_.begin(), large_.end(), picture->first), large_.end());
    delete picture->second.other;
    pictures_.erase(picture);
}

// The stamp is asked outside the lock: the lock is held while pictures decode.
SkinCache::Picture SkinCache::KnownPicture(Naming naming, const CString& name, BOOL useColourManagement,
                                           unsigned root, unsigned& epoch) {
    Known known;
    {
        DuiLockGuard guard(lock_);
        // A new root path generation invalidates every remembered name.
        if (root != knownRoot_) {
            ForgetKnown();
            knownRoot_ = root;
        }
        epoch = epoch_;
        // Index 1 holds the names looked up with colour management and index 0 those without.
        const auto& names = known_[naming][useColourManagement ? 1 : 0];
        auto found = names.find(name);
        if (found == names.end()) {
            return Picture();
        }
        known = found->second;
    }
    Picture picture;
    // lock() fails once neither pictures_ nor any control holds the pixels.
    picture.pixels = known.pixels.lock();
    // An empty path marks an archive member or resource, which skips the stamp check.
    if (picture.pixels == nullptr || (!known.path.IsEmpty() && RecentStamp(known.path) != known.stamp)) {
        return Picture();
    }
    picture.path = known.path;
    picture.stamp = known.stamp;
    return picture;
}

void SkinCache::RememberPicture(Naming naming, const CString& name, BOOL useColourManagement, unsigned root,
                                unsigned epoch, const Picture& picture) {
    DuiLockGuard guard(lock_);
    // Anything resolved before a Clear or a root change is not remembered. For example, if
    // KnownPicture gave epoch 3 and Clear made it 4, the picture is dropped.
    if (epoch == epoch_ && root == knownRoot_ && picture.pixels != nullptr) {
        known_[naming][useColourManagement ? 1 : 0][name] = Known{picture.pixels, picture.path, picture.stamp};
    }
}

void SkinCache::ForgetKnown() {
    for (auto& naming : known_) {
        naming[0].clear();
        naming[1].clear();
    }
}

SkinCache::FileStamp SkinCache::RecentStamp(const CString& path) {
    const DWORD now = GetTickCount();
    {
        DuiLockGuard guard(stampsLock_);
        auto found = stamps_.find(path);
        // Unsigned subtraction keeps the age right across a GetTickCount wrap.
        if (found != stamps_.end() && now - found->second.at < kStampCheckMs) {
            return found->second.stamp;
        }
    }
    // The file system is asked outside stampsLock_, so two threads may both ask, and the last to
    // write wins.
    FileStamp stamp = StampOf(path);
    DuiLockGuard guard(stampsLock_);
    stamps_[path] = Asked{stamp, now};
    return stamp;
}

std::shared_ptr<Gdiplus::Font> SkinCache::Font(const CString& face, int size, int style,
                                               const MakeFont& make) {
    CString key;
    // The key is size and style, then face, for example "12|1|Arial", so fonts differing in any of
    // them stay apart.
    key.Format(L"%d|%d|", size, style);
    key += face;
    DuiLockGuard guard(lock_);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) {
        return found->second;
    }
    std::shared_ptr<Gdiplus::Font> font(make());
    // A failed make is not kept, so the next call tries again.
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
    for (auto& entry : pictures_) {
        // Only the non-bitmap images are owned raw. Pixels handed out live on through their
        // shared_ptr.
        delete entry.second.other;
    }
    pictures_.clear();
    large_.clear();
    ForgetKnown();
    // Bumping the epoch makes any RememberPicture begun before this Clear keep nothing.
    ++epoch_;
    {
        // stampsLock_ is taken inside lock_ here, while RecentStamp takes it without lock_.
        DuiLockGuard stamps(stampsLock_);
        stamps_.clear();
    }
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
    // Bytes held elsewhere count here as they do against kMaxFileBytes.
    counts.bytesHeld = filesBytes_ + heldElsewhere_;
    counts.textsDrawn = glyphs_.Drawn();
    counts.textsMeasured = glyphs_.Measured();
    return counts;
}

// What the windows and controls of one skin share instead of each reading its own: the bytes of
// the skin's files (on disk and in its archive), kept under one byte bound with the archive
// buffers held elsewhere, the least recently used dropped first; the decoded pixels of each
// picture reference, decoded once and shown by every control without a copy; the GDI+ fonts by
// face, size and style; looks drawn once from pictures (see PreparedLooks); and the glyph
// pictures of the fonts (see GlyphText). The system object owns one and empties it with the skin
// (on reload and at its end). Any thread may use it.
#pragma once

#include "platform/Platform.h"

#include <gdiplus.h>

#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/DuiLock.h"
#include "core/GlyphText.h"
#include "core/PreparedLooks.h"
#include "core/SharedPicture.h"

class SkinCache {
public:
    typedef std::shared_ptr<const std::vector<BYTE>> Bytes;
    typedef std::function<BOOL(std::vector<BYTE>& bytes)> ReadBytes;
    typedef std::function<Gdiplus::Image*()> DecodeImage;
    typedef std::function<Gdiplus::Font*()> MakeFont;

    // The skin files kept at once, with the bytes held elsewhere, take no more than this: eight
    // of the largest archive member, many times a whole real skin.
    static constexpr size_t kMaxFileBytes = 32 * 1024 * 1024;

    SkinCache() = default;
    ~SkinCache();
    SkinCache(const SkinCache&) = delete;
    SkinCache& operator=(const SkinCache&) = delete;

    // What tells one version of a file on disk from the next: its size and last-write time.
    struct FileStamp {
        ULONGLONG size;
        ULONGLONG written;
        bool operator==(const FileStamp& other) const { return size == other.size && written == other.written; }
    };

    // The bytes kept under key; read the first time key is asked for, or again once dropped or
    // when the file's stamp is not the one they were read under (the file changed on disk). The
    // bytes stay valid for whoever holds them. Null when read fails (a failure is not kept: the
    // next call reads again).
    Bytes FileBytes(const CString& key, const ReadBytes& read, const FileStamp& stamp = FileStamp{0, 0});
    // Bytes held outside the cache that count against the same bound (the archive buffers handed
    // out to be kept until the skin is loaded again); the cache drops files to make room.
    void SetHeldElsewhere(size_t bytes);
    // A skin picture as a caller takes it: the shared pixels of a bitmap, or a copy of its own of
    // a picture that is not one (a metafile); both empty when there is no picture.
    struct Picture {
        std::shared_ptr<const PicturePixels> pixels;
        Gdiplus::Image* copy = nullptr;  // owned by the caller
    };
    // The picture kept under key; decode gives it the first time (a decoded image or null). No
    // GDI+ image is made for a bitmap: whoever draws it makes a view when it first draws.
    Picture PictureAt(const CString& key, const DecodeImage& decode);
    // A picture of the caller's own over the pixels kept under key (a view of PictureAt's
    // pixels, or its copy). Null when there is no picture.
    Gdiplus::Image* PictureOf(const CString& key, const DecodeImage& decode);
    // The shared pixels a skin's picture reference (as the skin writes it, with the colour
    // management flag) named when it was last resolved under the same root path generation
    // (DuiSystem::GetRootPathGeneration); null when it is not known. epoch is set to what
    // RememberReference is given back, so that what a Clear in between forgot is not kept.
    std::shared_ptr<const PicturePixels> ReferencePixels(const CString& reference, BOOL useColourManagement,
                                                         unsigned root, unsigned& epoch);
    // Keeps what a reference resolved to, unless the cache was cleared or the root path changed
    // since ReferencePixels gave epoch.
    void RememberReference(const CString& reference, BOOL useColourManagement, unsigned root, unsigned epoch,
                           const std::shared_ptr<const PicturePixels>& pixels);
    // The font of that face, pixel size and style bits, made once by make.
    std::shared_ptr<Gdiplus::Font> Font(const CString& face, int size, int style, const MakeFont& make);

    // Looks drawn once from the skin's pictures.
    PreparedLooks& Looks() { return looks_; }
    // Lines of text drawn and measured without GDI+.
    GlyphText& Glyphs() { return glyphs_; }

    // Forgets everything; pictures and fonts handed out stay valid.
    void Clear();

    // What was asked of the system since the cache was made.
    struct Counts {
        long filesRead = 0;        // skin files read into memory
        long picturesDecoded = 0;  // pictures decoded from their bytes
        long pictureCopies = 0;    // pictures whose pixels were copied for a caller
        long looksMade = 0;        // looks drawn once for many controls
        long xmlRead = 0;          // skin XML documents looked for and parsed
        size_t bytesHeld = 0;      // skin file bytes held now, here and elsewhere
        long textsDrawn = 0;       // lines of text drawn without GDI+
        long textsMeasured = 0;    // heights of text given without GDI+
    };
    Counts GetCounts() const;
    void CountXmlRead();

private:
    struct File {
        Bytes bytes;
        FileStamp stamp;                    // of the file when it was read
        std::list<CString>::iterator use;   // its place in uses_
    };

    // Drops the least recently used files until the bound holds; the lock is held.
    void TrimFiles();
    // Drops one kept file; the lock is held.
    void DropFile(std::unordered_map<CString, File>::iterator file);

    mutable DuiLock lock_;  // held while a file is read or a picture decoded: each is done once
    std::unordered_map<CString, File> files_;
    std::list<CString> uses_;     // the keys of files_, most recently used first
    size_t filesBytes_ = 0;       // the bytes of files_
    size_t heldElsewhere_ = 0;
    std::unordered_map<CString, std::shared_ptr<const PicturePixels>> pictures_;
    std::unordered_map<CString, Gdiplus::Image*> others_;  // owned; pictures that are not bitmaps
    // The pixels of pictures_ by the references that named them, without and with colour
    // management: found without building a file key. Valid for one root path generation.
    std::unordered_map<CString, std::shared_ptr<const PicturePixels>> references_[2];
    unsigned referencesRoot_ = 0;
    unsigned epoch_ = 0;          // counts the Clear calls
    Counts counts_;
    PreparedLooks looks_;
    GlyphText glyphs_;
    std::unordered_map<CString, std::shared_ptr<Gdiplus::Font>> fonts_;
};

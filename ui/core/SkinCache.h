// What the windows and controls of one skin share instead of each reading its own: the bytes of
// the skin's files (on disk and in its archive), kept under one byte bound with the archive
// buffers held elsewhere, the least recently used dropped first; the decoded pixels of each
// picture file, decoded once and shown by every control without a copy, under the bound of
// SharedPicture; the GDI+ fonts by face, size and style; looks drawn once from pictures (see
// PreparedLooks); and the glyph pictures of the fonts (see GlyphText). A file on disk is read and
// decoded again once it changed. The system object owns one and empties it with the skin (on
// reload and at its end). Any thread may use it.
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
        bool operator!=(const FileStamp& other) const { return !(*this == other); }
    };
    // The stamp of a file on disk now; zeros when it cannot be asked.
    static FileStamp StampOf(const CString& path);

    // The bytes kept under key; read the first time key is asked for, or again once dropped or
    // when the file's stamp is not the one they were read under (the file changed on disk). The
    // bytes stay valid for whoever holds them. Null when read fails (a failure is not kept: the
    // next call reads again).
    Bytes FileBytes(const CString& key, const ReadBytes& read, const FileStamp& stamp = FileStamp{0, 0});
    // Bytes held outside the cache that count against the same bound (the archive buffers handed
    // out to be kept until the skin is loaded again); the cache drops files to make room.
    void SetHeldElsewhere(size_t bytes);
    // A skin picture as a caller takes it: the shared pixels of a bitmap, or a copy of its own of
    // a picture that is not one (a metafile); both empty when there is no picture. path and stamp
    // tell the file on disk it was decoded from as it was then; an empty path for an archive
    // member or a resource of the program, which stay as they are until the skin is loaded again.
    struct Picture {
        std::shared_ptr<const PicturePixels> pixels;
        Gdiplus::Image* copy = nullptr;  // owned by the caller
        CString path;
        FileStamp stamp = {0, 0};
    };
    // Where a picture comes from: the key of the file it is (one for every spelling of its name,
    // and the colour management flag), the file on disk and its stamp now (an empty path: see
    // Picture), and the name the skin gave it, for the log.
    struct PictureSource {
        CString key;
        CString path;
        FileStamp stamp = {0, 0};
        CString name;
        BOOL useColourManagement = FALSE;
    };
    typedef std::function<Bytes()> FetchBytes;
    // The picture kept for the source's key, decoded from the bytes read returns the first time,
    // and again once the file's stamp is not the one it was decoded under (it changed on disk).
    // No GDI+ image is made for a bitmap: whoever draws it makes a view when it first draws. A
    // picture whose pixels (as its header declares them, else as decoded) do not fit beside the
    // pictures alive, even once the kept pictures nobody else holds are dropped, is refused
    // (empty), with one log line each time the bound fills up; it is not read again while it
    // still would not fit.
    Picture PictureAt(const PictureSource& source, const FetchBytes& read);
    // How a picture was named: a skin's picture reference (as the skin writes it), or a file name
    // given to DuiSystem::LoadImageFile.
    enum Naming { BY_REFERENCE, BY_FILE };
    // The picture (its shared pixels and where they came from) that a name gave when it was last
    // resolved under the same root path generation (DuiSystem::GetRootPathGeneration), while the
    // file it was decoded from stays as it was (RecentStamp) and the picture is kept; empty pixels
    // when it is not known. Found without looking for the file. epoch is set to what
    // RememberPicture is given back, so that what a Clear in between forgot is not kept.
    Picture KnownPicture(Naming naming, const CString& name, BOOL useColourManagement, unsigned root,
                         unsigned& epoch);
    // Keeps what a name resolved to, unless the cache was cleared or the root path changed since
    // KnownPicture gave epoch.
    void RememberPicture(Naming naming, const CString& name, BOOL useColourManagement, unsigned root,
                         unsigned epoch, const Picture& picture);
    // The stamp of a skin picture's file on disk, asked of the system at most once every
    // kStampCheckMs: a picture changed on disk shows from the first load after that, and a
    // dialog of thousands of controls naming a few pictures asks for each about once.
    static constexpr DWORD kStampCheckMs = 100;
    FileStamp RecentStamp(const CString& path);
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
        long picturesRefused = 0;  // pictures refused for the bound of the pictures alive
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
    // A picture kept for its file: its shared pixels, or the image of a picture that is not a
    // bitmap, or neither for one refused for the bound (with the bytes its pixels need).
    struct Kept {
        std::shared_ptr<const PicturePixels> pixels;
        Gdiplus::Image* other = nullptr;  // owned
        long long refusedBytes = 0;
        FileStamp stamp = {0, 0};
    };
    // The picture kept for the source; null when there is none, the file changed since, or a
    // refused one now fits. The lock is held.
    Kept* KeptPicture(const PictureSource& source);
    // Reads and decodes the source's picture and keeps it (or its refusal); null when it does not
    // read or decode. The lock is held.
    Kept* DecodePicture(const PictureSource& source, const FetchBytes& read);
    // Keeps the source's refusal for pixels of that many bytes, and tells it; the lock is held.
    Kept* Refuse(const PictureSource& source, long long bytes);
    // Drops the large kept pictures nobody else holds, largest first, until pixels of that many
    // bytes fit beside the pictures alive; whether they fit. The lock is held.
    BOOL MakeRoom(long long bytes);
    // Drops one kept picture; the lock is held.
    void DropPicture(std::unordered_map<CString, Kept>::iterator picture);
    // Forgets what every name gave; the lock is held.
    void ForgetKnown();

    std::unordered_map<CString, Kept> pictures_;
    // The keys of the kept pictures of kLargePictureBytes or more: those that MakeRoom drops. A
    // bound's worth of them at most, so that a refused picture asked for again and again costs
    // little however many small pictures are kept.
    static constexpr size_t kLargePictureBytes = 1 << 20;
    std::vector<CString> large_;
    // What pictures_ gave for the names that named them, by naming, without and with colour
    // management: found without looking for the file. Valid for one root path generation.
    struct Known {
        std::weak_ptr<const PicturePixels> pixels;  // alive while pictures_ or a control holds it
        CString path;
        FileStamp stamp;
    };
    std::unordered_map<CString, Known> known_[2][2];
    unsigned knownRoot_ = 0;
    // The stamps of picture files as last asked, by path, and when (GetTickCount).
    struct Asked {
        FileStamp stamp;
        DWORD at;
    };
    DuiLock stampsLock_;  // not lock_: stamps are asked while pictures decode
    std::unordered_map<CString, Asked> stamps_;
    unsigned epoch_ = 0;          // counts the Clear calls
    Counts counts_;
    PreparedLooks looks_;
    GlyphText glyphs_;
    std::unordered_map<CString, std::shared_ptr<Gdiplus::Font>> fonts_;
};

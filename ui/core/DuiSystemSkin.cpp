// The system object's skin: choosing the source (folder, archive file or program resource),
// reading the root resource file into the tables, and finding skin files by name.
#include "core/DuiSystem.h"

#include "core/ImageLoader.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

namespace {

const DWORD kMaxMemberSize = 4 * 1024 * 1024;   // members above 4 MiB are refused
// Skin files on disk (an archive file among them) above this are refused: a whole skin is a few
// hundred kilobytes.
const ULONGLONG kMaxSkinFileSize = 64 * 1024 * 1024;

// Options for skin files read from disk: the parser's defaults (CDATA, escapes, end-of-line
// normalisation) and encoding detection.
const unsigned kFileOptions = pugi::parse_default;
// Archive members are decoded as UTF-8 and parsed with no options at all.
const unsigned kMemberOptions = pugi::parse_minimal;

BOOL FileExists(const CString& path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

CString Attr(DuiXmlNode node, LPCWSTR name) {
    return CString(node.Attribute(name).Value());
}

// A style or language filter: an empty filter takes every value.
bool Matches(const CString& filter, const CString& current) {
    return filter.IsEmpty() || filter == current;
}

// One spelling for one file: the full path on disk, or the archive member's name, in lower case.
CString FileKey(const CString& path, BOOL onDisk) {
    CString key = path;
    if (onDisk) {
        WCHAR full[MAX_PATH * 2];
        DWORD length = GetFullPathNameW(path, DWORD(sizeof(full) / sizeof(full[0])), full, nullptr);
        if (length > 0 && length < sizeof(full) / sizeof(full[0])) {
            key = full;
        }
    } else {
        key.Replace(L'\\', L'/');
        key = L"archive:" + key;
    }
    key.MakeLower();
    return key;
}

// The size of an open file, refused (with a log line) above the bound before anything is
// allocated for it: no skin file comes near it, and a size is never cut to 32 bits.
BOOL FileSizeWithin(HANDLE file, const CString& path, ULONGLONG bound, DWORD& size) {
    LARGE_INTEGER length = {};
    if (!GetFileSizeEx(file, &length) || length.QuadPart < 0) {
        return FALSE;
    }
    if (ULONGLONG(length.QuadPart) > bound) {
        DuiSystem::WriteLog(LOG_LEVEL_ERROR, L"Read skin file %s failed, file too large", (LPCWSTR)path);
        return FALSE;
    }
    size = DWORD(length.QuadPart);
    return TRUE;
}

BOOL ReadWholeFile(const CString& path, std::vector<BYTE>& bytes) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    DWORD size = 0;
    DWORD read = 0;
    BOOL ok = FileSizeWithin(file, path, kMaxSkinFileSize, size);
    if (ok) {
        bytes.resize(size);
        ok = size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size);
    }
    CloseHandle(file);
    return ok;
}

// A skin XML file of size bytes, known to the load by key, taken by the calling thread's load:
// parsed by parse the first time, shared with the documents that took it before otherwise.
// FALSE when the load may read no more, or when the file does not parse (said once, by the first
// parse: a file that did not parse is not taken again). A file larger than any skin file is the
// parse's to refuse, with its own log line.
BOOL ReadForLoad(DuiXmlDocument& document, const CString& file, const CString& key, ULONGLONG size, SkinCache& cache,
                 const std::function<BOOL()>& parse) {
    const size_t bytes = size_t(std::min(size, DuiXmlDocument::kMaxFileSize + 1));
    SkinLoad::ParsedFile parsed;
    if (SkinLoad::FindParsed(key, parsed)) {
        if (parsed.tree == nullptr || !SkinLoad::Take(file, parsed.bytes)) {
            return FALSE;
        }
        document.Share(parsed.tree);
        return TRUE;
    }
    if (size <= DuiXmlDocument::kMaxFileSize && !SkinLoad::Take(file, bytes)) {
        return FALSE;
    }
    cache.CountXmlRead();
    BOOL read = parse();
    parsed.tree = read ? document.Tree() : nullptr;
    parsed.bytes = bytes;
    SkinLoad::KeepParsed(key, parsed);
    return read;
}

}  // namespace

// ---- choosing the source ----

BOOL DuiSystem::LoadResource() {
    ClearTables();
    skinCache_.Clear();
    {
        DuiLockGuard guard(archiveLock_);
        ClearMemFiles();
    }
    skinCache_.SetHeldElsewhere(0);
    const CString root = L"xml\\resource.xml";
    CString path = GetRootPath() + resourceFile_;
    if (path.Find(L".ui") >= 0) {
        if (!FileExists(path)) {
            resourceFile_ = root;
            return LoadResourceXml(resourceFile_, style_);
        }
        return LoadResourceXml(OpenArchiveFile(path) ? root : path, style_);
    }
    if (resourceFile_.Left(4) == L"res:") {
        UINT id = UINT(_wtoi(resourceFile_.Mid(4)));
        if (id != 0 && FindResourceW(instance_, MAKEINTRESOURCEW(id), L"UI") != nullptr) {
            return LoadResourceXml(OpenArchiveResource(id) ? root : resourceFile_.Mid(4), style_);
        }
        resourceFile_ = root;
    }
    return LoadResourceXml(resourceFile_, style_);
}

void DuiSystem::CloseArchive() {
    ZipArchiveClose(archive_);
    archive_ = nullptr;
    if (archiveMemory_ != nullptr) {
        GlobalUnlock(archiveMemory_);
        GlobalFree(archiveMemory_);
        archiveMemory_ = nullptr;
    }
}

BOOL DuiSystem::OpenArchiveFile(const CString& path) {
    DuiLockGuard guard(archiveLock_);
    CloseArchive();
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    DWORD size = 0;
    BOOL sized = FileSizeWithin(file, path, kMaxSkinFileSize, size) && size != 0;
    HGLOBAL memory = sized ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    void* data = memory != nullptr ? GlobalLock(memory) : nullptr;
    DWORD read = 0;
    BOOL ok = data != nullptr && ReadFile(file, data, size, &read, nullptr) && read == size;
    CloseHandle(file);
    if (ok) {
        archive_ = ZipArchiveOpen(data, size);
    }
    if (archive_ == nullptr) {
        if (memory != nullptr) {
            GlobalUnlock(memory);
            GlobalFree(memory);
        }
        return FALSE;
    }
    archiveMemory_ = memory;
    return TRUE;
}

BOOL DuiSystem::OpenArchiveResource(UINT id) {
    DuiLockGuard guard(archiveLock_);
    CloseArchive();
    HRSRC resource = FindResourceW(instance_, MAKEINTRESOURCEW(id), L"UI");
    HGLOBAL loaded = resource != nullptr ? ::LoadResource(instance_, resource) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return FALSE;
    }
    archive_ = ZipArchiveOpen(data, SizeofResource(instance_, resource));
    return archive_ != nullptr;
}

// ---- the root resource file ----

BOOL DuiSystem::LoadResourceXml(const CString& file, const CString& style) {
    if (!style.IsEmpty()) {
        style_ = style;
    }
    BOOL read = ReadResourceXml(file);
    resourceFiles_.EndLoad();
    return read;
}

// The file on disk (the skin folder, then the XML folder), else the archive member.
CString DuiSystem::ResourceFilePath(const CString& file, BOOL& onDisk) const {
    CString path = FindSkinFile(file);
    if (path.IsEmpty() && FileExists(GetXmlPath() + file)) {
        path = GetXmlPath() + file;
    }
    onDisk = !path.IsEmpty();
    return onDisk ? path : file;
}

BOOL DuiSystem::LoadResourceDocument(DuiXmlDocument& document, const CString& file) {
    BOOL onDisk = FALSE;
    CString path = ResourceFilePath(file, onDisk);
    skinCache_.CountXmlRead();
    if (onDisk) {
        return document.LoadFromFile(path, kFileOptions) ? TRUE : FALSE;
    }
    SkinCache::Bytes data = ZipMemberBytes(file);
    if (data == nullptr) {
        return FALSE;
    }
    return document.LoadFromUtf8(data->data(), DWORD(data->size()), kMemberOptions) ? TRUE : FALSE;
}

SkinIncludes DuiSystem::ResourceIncludes() {
    return SkinIncludes(
        [this](const CString& file) {
            BOOL onDisk = FALSE;
            CString path = ResourceFilePath(file, onDisk);
            return FileKey(path, onDisk);
        },
        [this](DuiXmlDocument& document, const CString& file) { return LoadResourceDocument(document, file); },
        SkinBounds::kMaxResourceEntries);
}

// A resource file that includes itself, directly or through others, is read once: a file already
// being read is refused, and so is nesting past a fixed depth and a load past a fixed number of
// includes. Each file is read and parsed once for the load however often it is included, and the
// load applies a fixed number of entries at most, however often its files are included: the rest
// is left out.
BOOL DuiSystem::ReadResourceXml(const CString& file) {
    const DuiXmlDocument* document = nullptr;
    SkinIncludes::Answer answer = resourceFiles_.Enter(file, document);
    switch (answer) {
    case SkinIncludes::READ:
        break;
    case SkinIncludes::INCLUDES_ITSELF:
        WriteLog(LOG_LEVEL_ERROR, L"Load resource file %s failed, the file includes itself", (LPCWSTR)file);
        return FALSE;
    case SkinIncludes::TOO_DEEP:
        if (resourceFiles_.FirstRefusal(answer)) {
            WriteLog(LOG_LEVEL_ERROR, L"Load resource file %s failed, includes nested too deeply", (LPCWSTR)file);
        }
        return FALSE;
    case SkinIncludes::TOO_MANY:
        if (resourceFiles_.FirstRefusal(answer)) {
            WriteLog(LOG_LEVEL_ERROR, L"Load resource file %s failed, too many includes", (LPCWSTR)file);
        }
        return FALSE;
    default:
        return FALSE;
    }
    DuiXmlNode root = document->Child(L"root");
    for (DuiXmlNode entry = root.Child(L"res"); entry.IsValid(); entry = entry.NextSiblingByName(L"res")) {
        if (!resourceFiles_.Make()) {
            if (resourceFiles_.FirstRefusal(SkinIncludes::TOO_MUCH)) {
                WriteLog(LOG_LEVEL_ERROR, L"Load resource file %s failed, too many entries", (LPCWSTR)file);
            }
            break;
        }
        ApplyResourceEntry(entry);
    }
    resourceFiles_.Leave();
    return TRUE;
}

void DuiSystem::ApplyResourceEntry(DuiXmlNode entry) {
    typedef void (*Apply)(DuiSystem& system, DuiXmlNode entry);
    struct EntryType {
        LPCWSTR type;
        Apply apply;
    };
    static const EntryType kTypes[] = {
        {L"res", [](DuiSystem& s, DuiXmlNode e) {
             if (Matches(Attr(e, L"lang"), s.GetLanguage())) {
                 s.ReadResourceXml(Attr(e, L"file"));
             }
         }},
        {L"cfg", [](DuiSystem& s, DuiXmlNode e) {
             CString name = Attr(e, L"name");
             CString value = Attr(e, L"value");
             if (name == L"defaultStyle" && s.style_.IsEmpty()) {
                 s.style_ = value;
             }
             s.config_[name] = value;
         }},
        {L"style", [](DuiSystem& s, DuiXmlNode e) {
             s.styles_[Attr(e, L"name")] = Attr(e, L"value");
         }},
        {L"xml", [](DuiSystem& s, DuiXmlNode e) {
             if (Matches(Attr(e, L"style"), s.style_)) {
                 s.xmlFiles_[Attr(e, L"name")] = Attr(e, L"file");
             }
         }},
        {L"img", [](DuiSystem& s, DuiXmlNode e) {
             if (Matches(Attr(e, L"style"), s.style_)) {
                 s.imageFiles_[Attr(e, L"name")] = Attr(e, L"file");
             }
         }},
        {L"str", [](DuiSystem& s, DuiXmlNode e) {
             if (Matches(Attr(e, L"lang"), s.GetLanguage()) && Matches(Attr(e, L"style"), s.style_)) {
                 s.strings_[Attr(e, L"name")] = Attr(e, L"value");
             }
         }},
        {L"font", [](DuiSystem& s, DuiXmlNode e) {
             CString os = Attr(e, L"os");
             if (!os.IsEmpty() && !MatchOSList(os)) {
                 return;
             }
             static const struct { LPCWSTR attribute; int bit; } kStyles[] = {
                 {L"bold", 1}, {L"italic", 2}, {L"underline", 4}, {L"strikeout", 8}};
             DuiFontInfo font;
             font.strName = Attr(e, L"name");
             font.strFont = s.GetDefaultFontFace(Attr(e, L"font"));
             font.nFontSize = _wtoi(Attr(e, L"size"));
             for (const auto& style : kStyles) {
                 if (Attr(e, style.attribute) == L"true") {
                     font.nFontStyle |= style.bit;
                 }
             }
             font.strOS = os;
             s.fonts_[font.strName] = font;
         }},
    };
    CString type = Attr(entry, L"type");
    for (const EntryType& known : kTypes) {
        if (type == known.type) {
            known.apply(*this, entry);
            return;
        }
    }
}

// ---- finding skin files ----

// Only the skin folder is searched on disk; a name is taken by itself only when it is a full
// path, never relative to the current directory.
CString DuiSystem::FindSkinFile(const CString& file) const {
    if (file.IsEmpty()) {
        return CString();
    }
    if (FileExists(GetRootPath() + file)) {
        return GetRootPath() + file;
    }
    if (!PathIsRelativeW(file) && FileExists(file)) {
        return file;
    }
    return CString();
}

// A skin XML name ("xml:" prefix, a name of the "xml" table, or a file name) as the file it names.
CString DuiSystem::XmlFileOf(const CString& name) const {
    CString file = name.Left(4) == L"xml:" ? name.Mid(4) : name;
    if (file.Find(L".xml") < 0) {
        CString mapped = GetXmlFile(file);
        if (!mapped.IsEmpty()) {
            file = mapped;
        }
    }
    return file;
}

CString DuiSystem::XmlFilePath(const CString& file) const {
    CString path = FindSkinFile(file);
    if (path.IsEmpty() && !file.IsEmpty() && FileExists(GetXmlPath() + file)) {
        path = GetXmlPath() + file;
    }
    return path;
}

// The same text for every spelling of one skin XML file, for telling a file that includes itself.
CString DuiSystem::ResolveXmlFile(const CString& name) const {
    CString file = XmlFileOf(name);
    CString path = XmlFilePath(file);
    if (!path.IsEmpty()) {
        return FileKey(path, TRUE);
    }
    CString member = file;
    member.Replace(L'/', L'\\');
    if (member.Left(4).CompareNoCase(L"xml\\") == 0) {
        member = member.Mid(4);
    }
    return FileKey(member, FALSE);
}

// A skin XML file is parsed once for the calling thread's load, however often the load takes it,
// and the load takes its bytes each time (SkinLoad): a file included thousands of times is read
// once, and what the load reads is bounded whatever its files include.
BOOL DuiSystem::LoadXmlFile(DuiXmlDocument& document, const CString& name) {
    document.JoinLoad();
    if (!SkinLoad::MayRead()) {
        return FALSE;   // said once for the load
    }
    CString file = XmlFileOf(name);
    CString path = XmlFilePath(file);
    if (!path.IsEmpty()) {
        return ReadForLoad(document, file, FileKey(path, TRUE), SkinCache::StampOf(path).size, skinCache_, [&] {
            return document.LoadFromFile(path, kFileOptions) ? TRUE : FALSE;
        });
    }
    if (IsArchiveOpen()) {
        const CString members[] = {file, L"xml\\" + file};
        for (const CString& member : members) {
            SkinCache::Bytes data = ZipMemberBytes(member);
            if (data != nullptr) {
                return ReadForLoad(document, file, FileKey(member, FALSE), data->size(), skinCache_, [&] {
                    return document.LoadFromUtf8(data->data(), DWORD(data->size()), kMemberOptions) ? TRUE : FALSE;
                });
            }
        }
        skinCache_.CountXmlRead();
        WriteLog(LOG_LEVEL_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml in zip file",
                 (LPCWSTR)file);
        return FALSE;
    }
    skinCache_.CountXmlRead();
    WriteLog(LOG_LEVEL_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml file", (LPCWSTR)file);
    return FALSE;
}

// The member's bytes from the archive: the file itself, or below the folder "skins".
SkinCache::Bytes DuiSystem::FindZipMember(const CString& file) {
    if (!IsArchiveOpen()) {
        return nullptr;
    }
    SkinCache::Bytes data = ZipMemberBytes(file);
    return data != nullptr ? data : ZipMemberBytes(L"skins\\" + file);
}

// The whole file, in a buffer the caller frees with delete[]. Two zero bytes follow the data,
// so it can be read as narrow or wide text.
BOOL DuiSystem::LoadFileData(const CString& file, BYTE*& buffer, DWORD& size) {
    buffer = nullptr;
    size = 0;
    SkinCache::Bytes bytes = SkinFileBytes(file);
    if (bytes == nullptr) {
        return FALSE;
    }
    buffer = new (std::nothrow) BYTE[bytes->size() + 2];
    if (buffer == nullptr) {
        return FALSE;
    }
    memcpy(buffer, bytes->data(), bytes->size());
    buffer[bytes->size()] = 0;
    buffer[bytes->size() + 1] = 0;
    size = DWORD(bytes->size());
    return TRUE;
}

// ---- pictures of the skin ----

namespace {

// One key for one file name under one root folder.
CString SkinFileKey(const CString& file) {
    CString key = DuiSystem::GetRootPath() + L"|" + file;
    key.MakeLower();
    return key;
}

}  // namespace

// A file on disk is kept by the skin cache under its name while it stays as it was read (a file
// changed on disk since is read again); an archive member is kept by the same cache under its
// member name (ZipMemberBytes), once.
SkinCache::Bytes DuiSystem::SkinFileBytes(const CString& file) {
    if (file.IsEmpty()) {
        return nullptr;
    }
    CString path = FindSkinFile(file);
    if (path.IsEmpty()) {
        return FindZipMember(file);
    }
    return skinCache_.FileBytes(SkinFileKey(file), [&](std::vector<BYTE>& bytes) {
        return ReadWholeFile(path, bytes);
    }, SkinCache::StampOf(path));
}

// A picture is kept for the file it is, whatever the spelling of its name: a file on disk for its
// full path (and read again once it changed), an archive member for the member the name finds. A
// name that found its picture before finds it again without looking for the file.
SkinCache::Picture DuiSystem::LoadPictureFile(const CString& file, BOOL useColourManagement) {
    const unsigned root = GetRootPathGeneration();
    unsigned epoch = 0;
    SkinCache::Picture picture = skinCache_.KnownPicture(SkinCache::BY_FILE, file, useColourManagement, root, epoch);
    if (picture.pixels == nullptr) {
        picture = FindPicture(file, useColourManagement);
        skinCache_.RememberPicture(SkinCache::BY_FILE, file, useColourManagement, root, epoch, picture);
    }
    return picture;
}

SkinCache::Picture DuiSystem::FindPicture(const CString& file, BOOL useColourManagement) {
    SkinCache::PictureSource source;
    source.name = file;
    source.useColourManagement = useColourManagement;
    source.path = FindSkinFile(file);
    CString member = source.path.IsEmpty() && !file.IsEmpty() ? FindZipMemberName(file) : CString();
    if (source.path.IsEmpty() && member.IsEmpty()) {
        return SkinCache::Picture();
    }
    if (member.IsEmpty()) {
        source.key = FileKey(source.path, TRUE);
        source.stamp = skinCache_.RecentStamp(source.path);
    } else {
        source.key = FileKey(member, FALSE);
    }
    source.key += useColourManagement ? L"|ecm" : L"|";
    return skinCache_.PictureAt(source, [&]() -> SkinCache::Bytes {
        if (!member.IsEmpty()) {
            return ZipMemberBytes(member);
        }
        auto bytes = std::make_shared<std::vector<BYTE>>();
        return ReadWholeFile(source.path, *bytes) ? bytes : nullptr;
    });
}

BOOL DuiSystem::LoadImageFile(const CString& file, BOOL useColourManagement, Gdiplus::Image*& image) {
    SkinCache::Picture picture = LoadPictureFile(file, useColourManagement);
    image = picture.pixels != nullptr ? SharedPicture::ViewOf(picture.pixels) : picture.copy;
    return image != nullptr;
}

BOOL DuiSystem::LoadBitmapFile(const CString& file, CDC*, CBitmap& bitmap, CSize& size) {
    SkinCache::Bytes bytes = SkinFileBytes(file);
    return bytes != nullptr && LoadBitmapFromMemory(bytes->data(), DWORD(bytes->size()), bitmap, size);
}

BOOL DuiSystem::LoadIconFile(const CString& file, HICON& icon) {
    CString path = FindSkinFile(file);
    if (!path.IsEmpty()) {
        return GetFileIcon(path, icon);
    }
    SkinCache::Bytes bytes = FindZipMember(file);
    return bytes != nullptr && LoadIconFromMemory(bytes->data(), DWORD(bytes->size()), icon);
}

// ---- the archive's members ----

namespace {

CString MemberName(const CString& name) {
    CString member = name;
    member.Replace(L'\\', L'/');
    return member;
}

CString MemberKey(const CString& member) {
    CString key = L"zip|" + member;
    key.MakeLower();
    return key;
}

}  // namespace

// The size of a member that may be extracted, 0 (with a log line) for one that may not; the
// caller holds the archive lock.
DWORD DuiSystem::ZipMemberSize(const CString& member) {
    DWORD declared = 0;
    if (!ZipArchiveFind(archive_, member, &declared)) {
        WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, not found file", (LPCWSTR)member);
        return 0;
    }
    if (declared == 0) {
        WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, file is empty", (LPCWSTR)member);
        return 0;
    }
    if (declared > kMaxMemberSize) {
        WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, file too large", (LPCWSTR)member);
        return 0;
    }
    return declared;
}

// Extracts the member ZipMemberSize found into buffer; the caller holds the archive lock.
BOOL DuiSystem::ExtractZipMember(const CString& member, BYTE* buffer, DWORD size) {
    if (buffer == nullptr || !ZipArchiveExtract(archive_, buffer, size)) {
        WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, could not unzip file", (LPCWSTR)member);
        return FALSE;
    }
    return TRUE;
}

// A member kept in the member cache: the buffer stays valid until the skin is loaded again. The
// kept members count against the skin cache's bound, which drops other files to make room; a
// member that would take the kept ones past the bound is refused.
BYTE* DuiSystem::LoadZipFile(const CString& name, DWORD& size) {
    size = 0;
    CString member = MemberName(name);
    BYTE* buffer = nullptr;
    size_t held = 0;
    {
        // One lock across lookup, locate, extract and insert: the archive keeps its read position
        // in its handle, and the cache is shared by every thread that builds windows.
        DuiLockGuard guard(archiveLock_);
        if (archive_ == nullptr) {
            return nullptr;
        }
        MemFileInfo cached;
        if (LookupMemFile(member, cached)) {
            size = cached.dwSize;
            return cached.pBuffer;
        }
        DWORD extracted = ZipMemberSize(member);
        if (extracted == 0) {
            return nullptr;
        }
        if (memFilesBytes_ + extracted > SkinCache::kMaxFileBytes) {
            WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, member cache is full", (LPCWSTR)member);
            return nullptr;
        }
        buffer = new (std::nothrow) BYTE[extracted];
        if (!ExtractZipMember(member, buffer, extracted)) {
            delete[] buffer;
            return nullptr;
        }
        held = KeepMemFile(member, MemFileInfo{buffer, extracted});
        size = extracted;
    }
    skinCache_.SetHeldElsewhere(held);
    return buffer;
}

// A member's bytes, extracted once while the skin cache keeps them (a member kept in the member
// cache is copied from there); null when it cannot be read.
SkinCache::Bytes DuiSystem::ZipMemberBytes(const CString& name) {
    CString member = MemberName(name);
    {
        DuiLockGuard guard(archiveLock_);
        if (archive_ == nullptr) {
            return nullptr;
        }
        MemFileInfo cached;
        if (LookupMemFile(member, cached)) {
            return std::make_shared<std::vector<BYTE>>(cached.pBuffer, cached.pBuffer + cached.dwSize);
        }
    }
    return skinCache_.FileBytes(MemberKey(member), [&](std::vector<BYTE>& bytes) {
        DuiLockGuard guard(archiveLock_);
        DWORD extracted = archive_ != nullptr ? ZipMemberSize(member) : 0;
        if (extracted == 0) {
            return FALSE;
        }
        bytes.resize(extracted);
        return ExtractZipMember(member, bytes.data(), extracted);
    });
}

CString DuiSystem::FindZipMemberName(const CString& file) {
    DuiLockGuard guard(archiveLock_);
    for (const CString& name : {file, L"skins\\" + file}) {
        CString member = MemberName(name);
        DWORD size = 0;
        CString key = member;
        key.MakeLower();
        if (archive_ != nullptr && (memFiles_.count(key) != 0 || ZipArchiveFind(archive_, member, &size))) {
            return member;
        }
    }
    return CString();
}

BOOL DuiSystem::LookupMemFile(const CString& name, MemFileInfo& info) {
    CString key = name;
    key.MakeLower();
    DuiLockGuard guard(archiveLock_);
    auto it = memFiles_.find(key);
    if (it == memFiles_.end()) {
        return FALSE;
    }
    info = it->second;
    return TRUE;
}

// The skin cache is told after the archive lock is let go: it is taken before the archive lock
// when a member is extracted into it.
void DuiSystem::AddMemFile(const CString& name, const MemFileInfo& info) {
    size_t held = 0;
    {
        DuiLockGuard guard(archiveLock_);
        held = KeepMemFile(name, info);
    }
    skinCache_.SetHeldElsewhere(held);
}

// The caller holds the archive lock; answers the bytes kept.
size_t DuiSystem::KeepMemFile(const CString& name, const MemFileInfo& info) {
    CString key = name;
    key.MakeLower();
    auto it = memFiles_.find(key);
    if (it != memFiles_.end()) {
        memFilesBytes_ -= it->second.dwSize;
        if (it->second.pBuffer != info.pBuffer) {
            delete[] it->second.pBuffer;
        }
    }
    memFiles_[key] = info;
    memFilesBytes_ += info.dwSize;
    return memFilesBytes_;
}

// The caller holds the archive lock, and tells the skin cache afterwards.
void DuiSystem::ClearMemFiles() {
    for (auto& entry : memFiles_) {
        delete[] entry.second.pBuffer;
    }
    memFiles_.clear();
    memFilesBytes_ = 0;
}

// The system object's skin: choosing the source (folder, archive file or program resource),
// reading the root resource file into the tables, and finding skin files by name.
#include "core/DuiSystem.h"

#include "core/ImageLoader.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

const DWORD kMaxMemberSize = 4 * 1024 * 1024;   // members above 4 MiB are refused
// Members are kept in the cache up to this total; past it they are read for each use.
const size_t kMaxCachedBytes = 32 * 1024 * 1024;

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

BOOL ReadWholeFile(const CString& path, BYTE*& buffer, DWORD& size) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    DWORD length = GetFileSize(file, nullptr);
    BYTE* data = length == INVALID_FILE_SIZE ? nullptr : new (std::nothrow) BYTE[length + 2];
    DWORD read = 0;
    BOOL ok = data != nullptr && ReadFile(file, data, length, &read, nullptr) && read == length;
    CloseHandle(file);
    if (!ok) {
        delete[] data;
        return FALSE;
    }
    data[length] = 0;
    data[length + 1] = 0;
    buffer = data;
    size = length;
    return TRUE;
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
    DWORD size = GetFileSize(file, nullptr);
    HGLOBAL memory = (size == INVALID_FILE_SIZE || size == 0) ? nullptr : GlobalAlloc(GMEM_MOVEABLE, size);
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
    std::vector<BYTE> data;
    if (!IsArchiveOpen() || !ReadZipFile(file, data)) {
        return FALSE;
    }
    return document.LoadFromUtf8(data.data(), DWORD(data.size()), kMemberOptions) ? TRUE : FALSE;
}

SkinIncludes DuiSystem::ResourceIncludes() {
    return SkinIncludes(
        [this](const CString& file) {
            BOOL onDisk = FALSE;
            CString path = ResourceFilePath(file, onDisk);
            return FileKey(path, onDisk);
        },
        [this](DuiXmlDocument& document, const CString& file) { return LoadResourceDocument(document, file); });
}

// A resource file that includes itself, directly or through others, is read once: a file already
// being read is refused, and so is nesting past a fixed depth and a load past a fixed number of
// includes. Each file is read and parsed once for the load however often it is included.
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

BOOL DuiSystem::LoadXmlFile(DuiXmlDocument& document, const CString& name) {
    CString file = XmlFileOf(name);
    CString path = XmlFilePath(file);
    skinCache_.CountXmlRead();
    if (!path.IsEmpty()) {
        return document.LoadFromFile(path, kFileOptions) ? TRUE : FALSE;
    }
    if (IsArchiveOpen()) {
        std::vector<BYTE> data;
        if (ReadZipFile(file, data) || ReadZipFile(L"xml\\" + file, data)) {
            return document.LoadFromUtf8(data.data(), DWORD(data.size()), kMemberOptions) ? TRUE : FALSE;
        }
        WriteLog(LOG_LEVEL_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml in zip file",
                 (LPCWSTR)file);
        return FALSE;
    }
    WriteLog(LOG_LEVEL_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml file", (LPCWSTR)file);
    return FALSE;
}

// The member's bytes from the archive: the file itself, or below the folder "skins".
BOOL DuiSystem::FindZipMember(const CString& file, std::vector<BYTE>& data) {
    if (!IsArchiveOpen()) {
        return FALSE;
    }
    return ReadZipFile(file, data) || ReadZipFile(L"skins\\" + file, data);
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

SkinCache::Bytes DuiSystem::SkinFileBytes(const CString& file) {
    if (file.IsEmpty()) {
        return nullptr;
    }
    return skinCache_.FileBytes(SkinFileKey(file), [&](std::vector<BYTE>& bytes) {
        return ReadSkinFile(file, bytes);
    });
}

BOOL DuiSystem::ReadSkinFile(const CString& file, std::vector<BYTE>& bytes) {
    CString path = FindSkinFile(file);
    if (path.IsEmpty()) {
        return FindZipMember(file, bytes);
    }
    BYTE* buffer = nullptr;
    DWORD size = 0;
    if (!ReadWholeFile(path, buffer, size)) {
        return FALSE;
    }
    bytes.assign(buffer, buffer + size);
    delete[] buffer;
    return TRUE;
}

BOOL DuiSystem::LoadImageFile(const CString& file, BOOL useColourManagement, Gdiplus::Image*& image) {
    CString key = SkinFileKey(file);
    key += useColourManagement ? L"|ecm" : L"|";
    image = skinCache_.PictureOf(key, [&]() -> Gdiplus::Image* {
        std::vector<BYTE> bytes;
        Gdiplus::Image* decoded = nullptr;
        if (file.IsEmpty() || !ReadSkinFile(file, bytes)) {
            return nullptr;
        }
        LoadImageFromMemory(bytes.data(), DWORD(bytes.size()), useColourManagement, decoded);
        if (decoded != nullptr && decoded->GetLastStatus() != Gdiplus::Ok) {
            delete decoded;
            decoded = nullptr;
        }
        return decoded;
    });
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
    std::vector<BYTE> bytes;
    return FindZipMember(file, bytes) && LoadIconFromMemory(bytes.data(), DWORD(bytes.size()), icon);
}

// ---- the archive's members ----

// Extracts one member into a new buffer; the caller holds the archive lock.
BYTE* DuiSystem::ExtractZipMember(const CString& member, DWORD& size) {
    size = 0;
    DWORD declared = 0;
    if (!ZipArchiveFind(archive_, member, &declared)) {
        WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, not found file", (LPCWSTR)member);
        return nullptr;
    }
    if (declared == 0) {
        WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, file is empty", (LPCWSTR)member);
        return nullptr;
    }
    if (declared > kMaxMemberSize) {
        WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, file too large", (LPCWSTR)member);
        return nullptr;
    }
    BYTE* buffer = new (std::nothrow) BYTE[declared];
    if (buffer == nullptr || !ZipArchiveExtract(archive_, buffer, declared)) {
        delete[] buffer;
        WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, could not unzip file", (LPCWSTR)member);
        return nullptr;
    }
    size = declared;
    return buffer;
}

// A member kept in the cache: the buffer stays valid until the skin is loaded again. Past the
// cache's bound nothing more is kept, and the member is refused here (ReadZipFile reads it).
BYTE* DuiSystem::LoadZipFile(const CString& name, DWORD& size) {
    size = 0;
    // One lock across lookup, locate, extract and insert: the archive keeps its read position in
    // its handle, and the cache is shared by every thread that builds windows.
    DuiLockGuard guard(archiveLock_);
    if (archive_ == nullptr) {
        return nullptr;
    }
    CString member = name;
    member.Replace(L'\\', L'/');
    MemFileInfo cached;
    if (LookupMemFile(member, cached)) {
        size = cached.dwSize;
        return cached.pBuffer;
    }
    DWORD extracted = 0;
    BYTE* buffer = ExtractZipMember(member, extracted);
    if (buffer == nullptr) {
        return nullptr;
    }
    if (memFilesBytes_ + extracted > kMaxCachedBytes) {
        delete[] buffer;
        WriteLog(LOG_LEVEL_ERROR, L"Load zip file %s failed, member cache is full", (LPCWSTR)member);
        return nullptr;
    }
    AddMemFile(member, MemFileInfo{buffer, extracted});
    size = extracted;
    return buffer;
}

// A copy of a member's bytes: from the cache, or extracted and cached while the cache has room,
// else extracted for this read alone.
BOOL DuiSystem::ReadZipFile(const CString& name, std::vector<BYTE>& data) {
    data.clear();
    DuiLockGuard guard(archiveLock_);
    if (archive_ == nullptr) {
        return FALSE;
    }
    CString member = name;
    member.Replace(L'\\', L'/');
    MemFileInfo cached;
    if (LookupMemFile(member, cached)) {
        data.assign(cached.pBuffer, cached.pBuffer + cached.dwSize);
        return TRUE;
    }
    DWORD extracted = 0;
    BYTE* buffer = ExtractZipMember(member, extracted);
    if (buffer == nullptr) {
        return FALSE;
    }
    data.assign(buffer, buffer + extracted);
    if (memFilesBytes_ + extracted <= kMaxCachedBytes) {
        AddMemFile(member, MemFileInfo{buffer, extracted});
    } else {
        delete[] buffer;
    }
    return TRUE;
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

void DuiSystem::AddMemFile(const CString& name, const MemFileInfo& info) {
    CString key = name;
    key.MakeLower();
    DuiLockGuard guard(archiveLock_);
    auto it = memFiles_.find(key);
    if (it != memFiles_.end()) {
        memFilesBytes_ -= it->second.dwSize;
        if (it->second.pBuffer != info.pBuffer) {
            delete[] it->second.pBuffer;
        }
    }
    memFiles_[key] = info;
    memFilesBytes_ += info.dwSize;
}

// The caller holds the archive lock.
void DuiSystem::ClearMemFiles() {
    for (auto& entry : memFiles_) {
        delete[] entry.second.pBuffer;
    }
    memFiles_.clear();
    memFilesBytes_ = 0;
}

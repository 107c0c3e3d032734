// The system object's skin: choosing the source (folder, archive file or program resource),
// reading the root resource file into the tables, and finding skin files by name.
#include "core/DuiSystem.h"

#include <shlwapi.h>

#include <cstdlib>
#include <new>

namespace {

const DWORD kMaxMemberSize = 4 * 1024 * 1024;   // members above 4 MiB are refused
const int kMaxIncludeDepth = 16;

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
    return ReadResourceXml(file, 0);
}

BOOL DuiSystem::LoadResourceDocument(DuiXmlDocument& document, const CString& file) {
    CString path = FindSkinFile(file);
    if (path.IsEmpty() && FileExists(GetXmlPath() + file)) {
        path = GetXmlPath() + file;
    }
    if (!path.IsEmpty()) {
        return document.LoadFromFile(path, kFileOptions) ? TRUE : FALSE;
    }
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!IsArchiveOpen() || (data = LoadZipFile(file, size)) == nullptr) {
        return FALSE;
    }
    return document.LoadFromUtf8(data, size, kMemberOptions) ? TRUE : FALSE;
}

BOOL DuiSystem::ReadResourceXml(const CString& file, int depth) {
    // A resource file that includes itself, directly or through others, must not recurse forever.
    if (depth > kMaxIncludeDepth) {
        WriteLog(LOG_LEVEL_ERROR, L"Load resource file %s failed, includes nested too deeply",
                 (LPCWSTR)file);
        return FALSE;
    }
    DuiXmlDocument document;
    if (!LoadResourceDocument(document, file)) {
        return FALSE;
    }
    DuiXmlNode root = document.Child(L"root");
    for (DuiXmlNode entry = root.Child(L"res"); entry.IsValid();
         entry = entry.NextSiblingByName(L"res")) {
        ApplyResourceEntry(entry, depth);
    }
    return TRUE;
}

void DuiSystem::ApplyResourceEntry(DuiXmlNode entry, int depth) {
    typedef void (*Apply)(DuiSystem& system, DuiXmlNode entry, int depth);
    struct EntryType {
        LPCWSTR type;
        Apply apply;
    };
    static const EntryType kTypes[] = {
        {L"res", [](DuiSystem& s, DuiXmlNode e, int d) {
             if (Matches(Attr(e, L"lang"), s.GetLanguage())) {
                 s.ReadResourceXml(Attr(e, L"file"), d + 1);
             }
         }},
        {L"cfg", [](DuiSystem& s, DuiXmlNode e, int) {
             CString name = Attr(e, L"name");
             CString value = Attr(e, L"value");
             if (name == L"defaultStyle" && s.style_.IsEmpty()) {
                 s.style_ = value;
             }
             s.config_[name] = value;
         }},
        {L"style", [](DuiSystem& s, DuiXmlNode e, int) {
             s.styles_[Attr(e, L"name")] = Attr(e, L"value");
         }},
        {L"xml", [](DuiSystem& s, DuiXmlNode e, int) {
             if (Matches(Attr(e, L"style"), s.style_)) {
                 s.xmlFiles_[Attr(e, L"name")] = Attr(e, L"file");
             }
         }},
        {L"img", [](DuiSystem& s, DuiXmlNode e, int) {
             if (Matches(Attr(e, L"style"), s.style_)) {
                 s.imageFiles_[Attr(e, L"name")] = Attr(e, L"file");
             }
         }},
        {L"str", [](DuiSystem& s, DuiXmlNode e, int) {
             if (Matches(Attr(e, L"lang"), s.GetLanguage()) && Matches(Attr(e, L"style"), s.style_)) {
                 s.strings_[Attr(e, L"name")] = Attr(e, L"value");
             }
         }},
        {L"font", [](DuiSystem& s, DuiXmlNode e, int) {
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
            known.apply(*this, entry, depth);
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

BOOL DuiSystem::LoadXmlFile(DuiXmlDocument& document, const CString& name) {
    CString file = name.Left(4) == L"xml:" ? name.Mid(4) : name;
    if (file.Find(L".xml") < 0) {
        CString mapped = GetXmlFile(file);
        if (!mapped.IsEmpty()) {
            file = mapped;
        }
    }
    CString path = FindSkinFile(file);
    if (path.IsEmpty() && !file.IsEmpty() && FileExists(GetXmlPath() + file)) {
        path = GetXmlPath() + file;
    }
    if (!path.IsEmpty()) {
        return document.LoadFromFile(path, kFileOptions) ? TRUE : FALSE;
    }
    if (IsArchiveOpen()) {
        BYTE* data = nullptr;
        DWORD size = 0;
        if ((data = LoadZipFile(file, size)) != nullptr ||
            (data = LoadZipFile(L"xml\\" + file, size)) != nullptr) {
            return document.LoadFromUtf8(data, size, kMemberOptions) ? TRUE : FALSE;
        }
        WriteLog(LOG_LEVEL_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml in zip file",
                 (LPCWSTR)file);
        return FALSE;
    }
    WriteLog(LOG_LEVEL_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml file", (LPCWSTR)file);
    return FALSE;
}

// The member's bytes from the archive: the file itself, or below the folder "skins".
BOOL DuiSystem::FindZipMember(const CString& file, BYTE*& data, DWORD& size) {
    if (!IsArchiveOpen()) {
        return FALSE;
    }
    data = LoadZipFile(file, size);
    if (data == nullptr) {
        data = LoadZipFile(L"skins\\" + file, size);
    }
    return data != nullptr;
}

// The whole file, in a buffer the caller frees with delete[]. Two zero bytes follow the data,
// so it can be read as narrow or wide text.
BOOL DuiSystem::LoadFileData(const CString& file, BYTE*& buffer, DWORD& size) {
    buffer = nullptr;
    size = 0;
    CString path = FindSkinFile(file);
    if (!path.IsEmpty()) {
        return ReadWholeFile(path, buffer, size);
    }
    BYTE* member = nullptr;
    DWORD memberSize = 0;
    if (!FindZipMember(file, member, memberSize)) {
        return FALSE;
    }
    buffer = new (std::nothrow) BYTE[memberSize + 2];
    if (buffer == nullptr) {
        return FALSE;
    }
    memcpy(buffer, member, memberSize);
    buffer[memberSize] = 0;
    buffer[memberSize + 1] = 0;
    size = memberSize;
    return TRUE;
}

// ---- the archive's members ----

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
    AddMemFile(member, MemFileInfo{buffer, declared});
    size = declared;
    return buffer;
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
    if (it != memFiles_.end() && it->second.pBuffer != info.pBuffer) {
        delete[] it->second.pBuffer;
    }
    memFiles_[key] = info;
}

// The caller holds the archive lock.
void DuiSystem::ClearMemFiles() {
    for (auto& entry : memFiles_) {
        delete[] entry.second.pBuffer;
    }
    memFiles_.clear();
}

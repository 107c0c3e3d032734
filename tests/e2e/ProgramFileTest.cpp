// The installed program file starts and ends cleanly on the quit message, is laid out for the loader to map it,
// exports SQLite's C interface with the page codec's entry points, and the suite's stand-in programs record how
// they were started.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestKit.h"

using namespace zt::test;

namespace {

std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* name)
{
    wchar_t* value = nullptr;
    UINT length = 0;
    std::wstring key = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
        return std::wstring();
    return value;
}

std::string Manifest(const std::wstring& exe)
{
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return std::string();
    std::string text;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found) {
        const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        if (data) text.assign(data, SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

std::wstring I686Program()
{
    std::wstring path = L"Z:";
    for (const char* p = ZT_I686_PROGRAM; *p; ++p) path += (*p == '/') ? L'\\' : wchar_t(*p);
    return path;
}

// What the loader learns from a program file's headers: the step at which its sections sit in the
// file and the names of its sections. Empty when the file is no program file.
struct ImageLayout {
    DWORD fileAlignment = 0;
    std::vector<std::string> sections;
};

// A section's name; names longer than eight letters stand in the string table as "/<offset>".
std::string SectionName(const std::vector<BYTE>& file, const IMAGE_NT_HEADERS& nt, const IMAGE_SECTION_HEADER& section)
{
    std::string name(reinterpret_cast<const char*>(section.Name),
                     strnlen(reinterpret_cast<const char*>(section.Name), IMAGE_SIZEOF_SHORT_NAME));
    if (name.empty() || name[0] != '/') return name;
    size_t at = size_t(nt.FileHeader.PointerToSymbolTable) + size_t(nt.FileHeader.NumberOfSymbols) * 18 +
                strtoul(name.c_str() + 1, nullptr, 10);
    if (at >= file.size()) return name;
    return std::string(reinterpret_cast<const char*>(file.data() + at), strnlen(reinterpret_cast<const char*>(file.data() + at), file.size() - at));
}

std::vector<BYTE> FileBytes(const std::wstring& path)
{
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::vector<BYTE> file(GetFileSize(handle, nullptr));
    DWORD read = 0;
    ReadFile(handle, file.data(), DWORD(file.size()), &read, nullptr);
    CloseHandle(handle);
    file.resize(read);
    return file;
}

// The headers of a program file, or null when it is none.
const IMAGE_NT_HEADERS* NtHeaders(const std::vector<BYTE>& file)
{
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(file.data());
    if (file.size() < sizeof(*dos) || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0 ||
        size_t(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS) > file.size())
        return nullptr;
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(file.data() + dos->e_lfanew);
}

ImageLayout ReadImageLayout(const std::wstring& path)
{
    ImageLayout layout;
    std::vector<BYTE> file = FileBytes(path);
    const IMAGE_NT_HEADERS* nt = NtHeaders(file);
    if (!nt) return layout;
    layout.fileAlignment = nt->OptionalHeader.FileAlignment;
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (reinterpret_cast<const BYTE*>(section + 1) > file.data() + file.size()) break;
        layout.sections.push_back(SectionName(file, *nt, *section));
    }
    return layout;
}

// Where an address of the loaded image lies in the file, or 0.
size_t FileOffset(const std::vector<BYTE>& file, const IMAGE_NT_HEADERS& nt, DWORD rva)
{
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(&nt);
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i, ++section) {
        if (reinterpret_cast<const BYTE*>(section + 1) > file.data() + file.size()) break;
        DWORD size = std::max(section->Misc.VirtualSize, section->SizeOfRawData);
        if (rva >= section->VirtualAddress && rva - section->VirtualAddress < size) {
            size_t at = size_t(section->PointerToRawData) + (rva - section->VirtualAddress);
            return at < file.size() ? at : 0;
        }
    }
    return 0;
}

// The names in a program file's export directory (a 32-bit or a 64-bit one).
std::vector<std::string> ExportedNames(const std::wstring& path)
{
    std::vector<std::string> names;
    std::vector<BYTE> file = FileBytes(path);
    const IMAGE_NT_HEADERS* nt = NtHeaders(file);
    if (!nt) return names;
    const IMAGE_DATA_DIRECTORY* directories =
        nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC
            ? reinterpret_cast<const IMAGE_NT_HEADERS32*>(nt)->OptionalHeader.DataDirectory
            : reinterpret_cast<const IMAGE_NT_HEADERS64*>(nt)->OptionalHeader.DataDirectory;
    size_t at = FileOffset(file, *nt, directories[IMAGE_DIRECTORY_ENTRY_EXPORT].VirtualAddress);
    if (!at || at + sizeof(IMAGE_EXPORT_DIRECTORY) > file.size()) return names;
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(file.data() + at);
    size_t table = FileOffset(file, *nt, exports->AddressOfNames);
    for (DWORD i = 0; table && i < exports->NumberOfNames && table + 4 * (i + 1) <= file.size(); ++i) {
        DWORD nameRva = 0;
        memcpy(&nameRva, file.data() + table + 4 * i, sizeof(nameRva));
        size_t name = FileOffset(file, *nt, nameRva);
        if (name)
            names.emplace_back(reinterpret_cast<const char*>(file.data() + name), strnlen(reinterpret_cast<const char*>(file.data() + name), file.size() - name));
    }
    return names;
}

} // namespace

// Other programs use the database engine inside the program file by SQLite's own names, with the
// page codec's keying entry points among them.
TEST(ProgramFile, ExportsSqliteAndThePageCodecsEntryPoints)
{
    for (const std::wstring& exe : {InstallDir() + L"\\ZTTray.exe", I686Program()}) {
        SCOPED_TRACE(ToUtf8(exe));
        std::vector<std::string> names = ExportedNames(exe);
        ASSERT_FALSE(names.empty());
        for (const char* name : {"sqlite3_key", "sqlite3_key_v2", "sqlite3_rekey", "sqlite3_rekey_v2",
                                 "sqlite3_activate_see", "sqlite3_open_v2", "sqlite3_prepare_v2", "sqlite3_step",
                                 "sqlite3_column_text", "sqlite3_finalize", "sqlite3_exec", "sqlite3_close",
                                 "sqlite3_libversion"})
            EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name)) << name;
    }
}

// The program and the libraries it loads are installed so that the loader maps their pages from the
// file: sections on page boundaries, and no debug information to load with them.
TEST(ProgramFile, ShippedImagesArePageAlignedAndCarryNoDebugInformation)
{
    for (const wchar_t* name : {L"ZTTray.exe", L"VAZuduzazEva_x64.dll", L"VAZuduzazEva_x86.dll", L"ZTLeak.dll",
                                L"ZTUpdate.dll", L"ZTBrowerLock.dll", L"ZeDuv.dll"}) {
        SCOPED_TRACE(ToUtf8(name));
        ImageLayout layout = ReadImageLayout(InstallDir() + L"\\" + name);
        ASSERT_FALSE(layout.sections.empty());
        EXPECT_EQ(4096u, layout.fileAlignment);
        for (const std::string& section : layout.sections) EXPECT_NE(0u, section.find(".debug")) << section;
    }
}

TEST(ProgramFile, CarriesVersionAndManifestForBothArchitectures)
{
    for (const std::wstring& exe : {InstallDir() + L"\\ZTTray.exe", I686Program()}) {
        SCOPED_TRACE(ToUtf8(exe));
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
        ASSERT_GT(size, 0u);
        std::vector<BYTE> info(size);
        ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
        EXPECT_EQ(L"ZTTray", VersionString(info, L"FileDescription"));
        EXPECT_EQ(L"ZTTray", VersionString(info, L"ProductName"));
        EXPECT_EQ(L"ZTTray.exe", VersionString(info, L"OriginalFilename"));
        EXPECT_EQ(L"1.0.0.1", VersionString(info, L"FileVersion"));
        EXPECT_EQ(L"1.0.0.1", VersionString(info, L"ProductVersion"));

        std::string manifest = Manifest(exe);
        EXPECT_NE(std::string::npos, manifest.find("level=\"asInvoker\""));
        EXPECT_NE(std::string::npos, manifest.find("<dpiAware>true</dpiAware>"));

        HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, module);
        EXPECT_NE(nullptr, FindResourceW(module, MAKEINTRESOURCEW(102), MAKEINTRESOURCEW(5)))
            << "the dialog template every toolkit dialog is made from";
        FreeLibrary(module);
    }
}

TEST(ProgramFile, InstalledProgramStartsAndEndsWithCodeZero)
{
    InstallCopy install;
    ASSERT_TRUE(FileExists(install.Path(L"ZTTray.exe")));
    ASSERT_TRUE(FileExists(install.Path(L"ZTTray\\xml\\resource.xml")));
    Process program = StartProgram(install.Path(L"ZTTray.exe"), L"show");
    ASSERT_TRUE(program.Started());
    // It runs its main loop until the quit message.
    HWND window = WaitForWindow(WindowQuery{L"", L"", program.Pid(), false}, 30000);
    ASSERT_TRUE(window);
    PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0);
    EXPECT_EQ(0u, program.Wait(30000));
}

TEST(ProgramFile, StubProgramsRecordTheirArguments)
{
    InstallCopy install;
    const wchar_t* stubs[] = {L"Zantar.exe", L"VARivazaz.exe", L"REVaroZur\\REVaroZur.exe",
                              L"REDaroraDur\\REDaroraDur.exe"};
    for (const wchar_t* stub : stubs) {
        Process first = StartProgram(install.Path(stub), L"-start");
        ASSERT_EQ(0u, first.Wait(30000)) << ToUtf8(stub);
        Process second = StartProgram(install.Path(stub), L"5 \"two words\"");
        ASSERT_EQ(0u, second.Wait(30000)) << ToUtf8(stub);
        EXPECT_EQ((std::vector<std::string>{"-start", "5 \"two words\""}), StubRecord(install, stub))
            << ToUtf8(stub);
    }
}

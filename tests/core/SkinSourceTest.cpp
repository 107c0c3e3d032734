// The skin's tables read from a folder, from a ".ui" archive file and from a "UI" resource of
// the program, with the language, style and system filters and nested resource files.
#include "CoreTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zt::test::FixtureDir;
using zt::test::SystemScope;

struct Source {
    const char* label;
    std::wstring root;
    std::wstring resourceFile;
};

std::vector<Source> Sources() {
    return {
        {"folder", FixtureDir(L"fixtures\\skin"), L"xml\\resource.xml"},
        {"archive", FixtureDir(L"fixtures\\archive"), L"skin.ui"},
        {"resource", FixtureDir(L"fixtures\\archive"), L"res:101"},
    };
}

// Every entry the fixture defines or filters out, as "kind:name=value" lines.
std::vector<std::wstring> Tables(DuiSystem& system) {
    static const wchar_t* const kNames[] = {
        L"logfile", L"appMutex", L"defaultStyle", L"nested", L"ignored", L"notres",
        L"IDB_LOGO", L"IDB_PLAIN", L"dlg_red", L"dlg_test", L"accent", L"APP_NAME", L"greeting",
        L"title", L"tint", L"later", L"lang_file", L"bold", L"notbold", L"oldos",
    };
    std::vector<std::wstring> lines;
    for (const wchar_t* name : kNames) {
        lines.push_back(std::wstring(L"cfg:") + name + L"=" + system.GetConfig(name).GetString());
        lines.push_back(std::wstring(L"img:") + name + L"=" + system.GetImageFile(name).GetString());
        lines.push_back(std::wstring(L"xml:") + name + L"=" + system.GetXmlFile(name).GetString());
        lines.push_back(std::wstring(L"str:") + name + L"=" + system.GetString(name).GetString());
        lines.push_back(std::wstring(L"style:") + name + L"=" + system.GetStyleValue(name).GetString());
        DuiFontInfo font;
        if (system.GetFont(name, font)) {
            lines.push_back(std::wstring(L"font:") + name + L"=" + font.strFont.GetString() + L"," +
                            std::to_wstring(font.nFontSize) + L"," + std::to_wstring(font.nFontStyle));
        }
    }
    lines.push_back(std::wstring(L"style=") + system.GetStyle().GetString());
    return lines;
}

TEST(SkinSource, FolderArchiveAndResourceGiveTheSameTables) {
    std::vector<std::vector<std::wstring>> tables;
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.label);
        SystemScope system(source.root, source.resourceFile);
        EXPECT_EQ(source.label != std::string("folder"), system->IsArchiveOpen() != FALSE);
        tables.push_back(Tables(*system));
    }
    EXPECT_EQ(tables[0], tables[1]);
    EXPECT_EQ(tables[0], tables[2]);
}

TEST(SkinSource, EntriesAreFilteredAndNestedFilesRead) {
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.label);
        SystemScope system(source.root, source.resourceFile, 2052);
        EXPECT_EQ(CString(L"yes"), system->GetConfig(L"nested"));           // included file
        EXPECT_EQ(CString(L"second"), system->GetString(L"later"));         // later entry wins
        EXPECT_EQ(CString(L"你好"), system->GetString(L"greeting"));         // zh-cn only
        EXPECT_EQ(CString(L"中文"), system->GetString(L"lang_file"));        // include by language
        EXPECT_EQ(CString(L"测试程序 - 你好"), system->GetString(L"title"));  // references expanded
        EXPECT_EQ(CString(L"blue"), system->GetStyle());                     // from "defaultStyle"
        EXPECT_EQ(CString(L"logo_blue.png"), system->GetImageFile(L"IDB_LOGO"));
        EXPECT_EQ(CString(L""), system->GetXmlFile(L"dlg_red"));            // other style
        EXPECT_EQ(CString(L""), system->GetString(L"tint"));
        EXPECT_EQ(CString(L"0000FF"), system->GetStyleValue(L"accent"));
        EXPECT_EQ(CString(L""), system->GetConfig(L"ignored"));             // unknown type
        EXPECT_EQ(CString(L""), system->GetConfig(L"notres"));              // not a "res" element

        DuiFontInfo font;
        ASSERT_TRUE(system->GetFont(L"bold", font));
        EXPECT_EQ(CString(L"Arial"), font.strFont);
        EXPECT_EQ(14, font.nFontSize);
        EXPECT_EQ(1, font.nFontStyle);
        ASSERT_TRUE(system->GetFont(L"notbold", font));
        EXPECT_EQ(0, font.nFontSize);                                        // "x" is not a number
        EXPECT_EQ(2, font.nFontStyle);                                       // "True" is not "true"
        EXPECT_FALSE(system->GetFont(L"oldos", font));                       // not this system
    }
}

TEST(SkinSource, EnglishSystemTakesTheEnglishEntries) {
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.label);
        SystemScope system(source.root, source.resourceFile, 1033);
        EXPECT_EQ(CString(L"Hello"), system->GetString(L"greeting"));
        EXPECT_EQ(CString(L"English"), system->GetString(L"lang_file"));
    }
}

TEST(SkinSource, XmlFilesAreFoundByNamePrefixAndFileName) {
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.label);
        SystemScope system(source.root, source.resourceFile);
        for (const wchar_t* name : {L"dlg_test", L"xml:dlg_test", L"xml\\dlg_test.xml", L"dlg_test.xml"}) {
            SCOPED_TRACE(testing::Message() << name);
            DuiXmlDocument document;
            ASSERT_TRUE(system->LoadXmlFile(document, name));
            EXPECT_STREQ(L"测试", document.Child(L"dlg").Attribute(L"title").Value());
        }
        DuiXmlDocument missing;
        EXPECT_FALSE(system->LoadXmlFile(missing, L"dlg_missing"));
    }
}

TEST(SkinSource, DataFilesComeWithTwoZeroBytesAfterThem) {
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.label);
        SystemScope system(source.root, source.resourceFile);
        // In the folder the file is named with its sub-folder; in the archive the loader also
        // looks below "skins".
        const wchar_t* name = system->IsArchiveOpen() ? L"data.bin" : L"skins\\data.bin";
        BYTE* data = nullptr;
        DWORD size = 0;
        ASSERT_TRUE(system->LoadFileData(name, data, size));
        std::string text(reinterpret_cast<char*>(data), size);
        EXPECT_EQ("skin data", text.substr(0, 9));
        EXPECT_EQ(0, data[size]);
        EXPECT_EQ(0, data[size + 1]);
        delete[] data;
        EXPECT_FALSE(system->LoadFileData(L"nothing.bin", data, size));
    }
}

// A data file on disk is served from the skin cache while it stays as it was read; once it
// changes on disk (another size, or the same size written later) it is read again.
TEST(SkinSource, DataFilesChangedOnDiskAreReadAgain) {
    zt::test::ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml", "<?xml version=\"1.0\"?><root/>");
    SystemScope system(dir.Path(), L"xml\\resource.xml");
    auto read = [&] {
        BYTE* data = nullptr;
        DWORD size = 0;
        std::string text = system->LoadFileData(L"notes.txt", data, size)
                               ? std::string(reinterpret_cast<char*>(data), size) : std::string("(none)");
        delete[] data;
        return text;
    };
    auto filesRead = [&] { return system->GetSkinCache().GetCounts().filesRead; };
    // Each version gets a last-write time of its own, a minute after the one before.
    auto write = [&](const std::string& text, int minute) {
        dir.WriteFile(L"notes.txt", text);
        HANDLE file = CreateFileW(dir.Path(L"notes.txt").c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ULONGLONG when = 130000000000000000ULL + ULONGLONG(minute) * 600000000ULL;
        FILETIME time = {DWORD(when), DWORD(when >> 32)};
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
        CloseHandle(file);
    };

    write("first", 0);
    EXPECT_EQ("first", read());
    long once = filesRead();
    EXPECT_EQ("first", read());
    EXPECT_EQ(once, filesRead()) << "an unchanged file comes from the cache";

    write("second, longer", 1);
    EXPECT_EQ("second, longer", read()) << "another size";
    write("SECOND, LONGER", 2);
    EXPECT_EQ("SECOND, LONGER", read()) << "the same size, written later";
    EXPECT_EQ(once + 2, filesRead());
}

// A 4 x 4 picture of one colour.
std::string SmallBmp() {
    return zt::test::Bmp24Bytes(4, 4, std::vector<uint32_t>(16, 0x336699));
}

// A picture is decoded once for the file it is, however the skin spells its name: on disk every
// spelling of its path, in an archive every spelling that finds its member (the name below
// "skins" included).
TEST(SkinSource, APictureIsDecodedOnceForEverySpellingOfItsName) {
    zt::test::ScratchDir dir;
    const std::string resource = "<?xml version=\"1.0\"?><root/>";
    dir.WriteFile(L"folder\\xml\\resource.xml", resource);
    dir.WriteFile(L"folder\\skins\\pic.bmp", SmallBmp());
    dir.WriteFile(L"archive\\skin.ui", zt::test::BuildStoredZip({{"xml/resource.xml", resource},
                                                                 {"skins/pic.bmp", SmallBmp()}}));
    const std::wstring folder = dir.Path(L"folder\\");
    const struct {
        const char* label;
        std::wstring root;
        std::wstring resourceFile;
        std::vector<std::wstring> spellings;
    } kSources[] = {
        {"folder", folder, L"xml\\resource.xml",
         {L"skins\\pic.bmp", L"SKINS\\Pic.BMP", L"skins/pic.bmp", L"skins\\.\\pic.bmp", L".\\skins\\pic.bmp",
          L"skins\\other\\..\\pic.bmp", folder + L"skins\\pic.bmp", folder + L"xml\\..\\skins\\pic.bmp"}},
        {"archive", dir.Path(L"archive\\"), L"skin.ui", {L"skins\\pic.bmp", L"SKINS/Pic.BMP", L"pic.bmp", L"PIC.bmp"}},
    };
    for (const auto& source : kSources) {
        SCOPED_TRACE(source.label);
        SystemScope system(source.root, source.resourceFile);
        ASSERT_EQ(source.resourceFile == L"skin.ui", system->IsArchiveOpen() != FALSE);
        std::shared_ptr<const PicturePixels> first;
        for (const std::wstring& spelling : source.spellings) {
            SCOPED_TRACE(zt::test::ToUtf8(spelling));
            std::shared_ptr<const PicturePixels> pixels = system->LoadPictureFile(spelling.c_str(), FALSE).pixels;
            ASSERT_NE(nullptr, pixels);
            first = first != nullptr ? first : pixels;
            EXPECT_EQ(first.get(), pixels.get());
        }
        EXPECT_EQ(1, system->GetSkinCache().GetCounts().picturesDecoded);
    }
}

}  // namespace

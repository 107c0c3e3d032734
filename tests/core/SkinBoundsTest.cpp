// Skins built to hang or exhaust the toolkit, read as the program reads them: resource files that
// include themselves or each other in a diamond, an archive whose members unpack to far more than
// it holds, files larger than any skin, and XML nested deeper than any reader's stack.
#include "CoreTestKit.h"
#include "core/DuiXml.h"

#include <gtest/gtest.h>
#include <psapi.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zt::test::ReadUtf8Lines;
using zt::test::ScratchDir;
using zt::test::SystemScope;
using zt::test::ToUtf8;

const char kLogConfig[] =
    "<res type=\"cfg\" name=\"logfile\" value=\"bounds.log\"/>"
    "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>"
    "<res type=\"cfg\" name=\"logFileSize\" value=\"4096\"/>";

int LinesContaining(const std::vector<std::wstring>& lines, const std::wstring& text) {
    int count = 0;
    for (const std::wstring& line : lines) {
        count += line.find(text) != std::wstring::npos ? 1 : 0;
    }
    return count;
}

struct DeflatedMember {
    std::string name;
    const std::string* data;   // not owned; members may share one
};

// A ZIP whose members are deflated; members with the same data share one compression.
std::string BuildDeflatedZip(const std::vector<DeflatedMember>& members) {
    zt::test::ZipWriter zip;
    const std::string* lastData = nullptr;
    std::string packed;
    unsigned long crc = 0;
    for (const DeflatedMember& member : members) {
        const std::string& data = *member.data;
        if (member.data != lastData) {
            lastData = member.data;
            packed = zt::test::RawDeflate(data);
            crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
        }
        zip.Add(member.name, packed, crc, static_cast<unsigned long>(data.size()), 8);
    }
    return zip.Finish();
}

TEST(SkinBounds, AResourceFileThatIncludesItselfIsReadOnceAndEachInclusionIsRefused) {
    ScratchDir dir;
    // Included twice by itself and once more under another spelling: cut only by depth, this
    // is read 2^17 times.
    dir.WriteFile(L"xml\\resource.xml",
                  std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><root>") + kLogConfig +
                      "<res type=\"cfg\" name=\"top\" value=\"1\"/>"
                      "<res type=\"res\" file=\"xml\\resource.xml\"/>"
                      "<res type=\"res\" file=\"xml\\resource.xml\"/>"
                      "<res type=\"res\" file=\"XML\\Resource.XML\"/></root>");
    {
        SystemScope system(dir.Path(), L"xml\\resource.xml");
        EXPECT_EQ(CString(L"1"), system->GetConfig(L"top"));
        // Again, now that the log is on.
        EXPECT_TRUE(system->LoadResourceXml(L"xml\\resource.xml", L""));
    }
    std::vector<std::wstring> lines = ReadUtf8Lines(dir.Path() + L"bounds.log");
    int refused = LinesContaining(lines, L"failed, the file includes itself");
    EXPECT_GE(refused, 3);
    EXPECT_LE(refused, 6) << "each inclusion is refused once per reading";
    EXPECT_EQ(0, LinesContaining(lines, L"nested too deeply"));
    EXPECT_GE(LinesContaining(lines, L"Load resource file XML\\Resource.XML failed, the file includes itself"), 1)
        << "another spelling of the same file is the same file";
}

// Sixteen levels under the root, each file including the next twice: read include by include,
// 2^17 - 1 readings. Each file is read once, the includes of the load are bounded, and what every
// level sets before and after its includes is in the tables.
TEST(SkinBounds, ADiamondOfIncludesReadsEachResourceFileOnce) {
    ScratchDir dir;
    const int kLevels = 16;
    for (int level = 0; level <= kLevels; ++level) {
        std::string n = std::to_string(level);
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>";
        xml += level == 0 ? kLogConfig : "";
        xml += "<res type=\"cfg\" name=\"before" + n + "\" value=\"" + n + "\"/>";
        if (level < kLevels) {
            std::string next = "xml\\level" + std::to_string(level + 1) + ".xml";
            xml += "<res type=\"res\" file=\"" + next + "\"/><res type=\"res\" file=\"" + next + "\"/>";
        }
        xml += "<res type=\"str\" name=\"after" + n + "\" value=\"" + n + "\"/></root>";
        dir.WriteFile(level == 0 ? L"xml\\resource.xml" : L"xml\\level" + std::to_wstring(level) + L".xml", xml);
    }
    DWORD start = zt::test::ThreadCpuMs();
    {
        SystemScope system(dir.Path(), L"xml\\resource.xml");
        EXPECT_LT(zt::test::ThreadCpuMs() - start, 20000u);
        for (int level = 0; level <= kLevels; ++level) {
            CString n;
            n.Format(L"%d", level);
            EXPECT_EQ(n, system->GetConfig(L"before" + n)) << level;
            EXPECT_EQ(n, system->GetString(L"after" + n)) << level;
        }
        EXPECT_EQ(kLevels + 1, system->GetSkinCache().GetCounts().xmlRead) << "each file read once";
        // Again, now that the log is on.
        EXPECT_TRUE(system->LoadResourceXml(L"xml\\resource.xml", L""));
        EXPECT_EQ(2 * (kLevels + 1), system->GetSkinCache().GetCounts().xmlRead) << "once for each load";
    }
    std::vector<std::wstring> lines = ReadUtf8Lines(dir.Path() + L"bounds.log");
    EXPECT_EQ(1, LinesContaining(lines, L"failed, too many includes"));
    EXPECT_EQ(0, LinesContaining(lines, L"the file includes itself"));
}

// A file of 20,000 entries included 4,096 times: applied inclusion by inclusion, 82 million
// entries. The load applies a bounded number, says so once, and what it applied is in the tables.
TEST(SkinBounds, IncludesOfALargeResourceFileApplyABoundedNumberOfEntries) {
    ScratchDir dir;
    const int kEntries = 20000;
    const int kIncludes = 4096;
    std::string big = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>";
    for (int i = 0; i < kEntries; ++i) {
        std::string n = std::to_string(i);
        big += "<res type=\"str\" name=\"s" + n + "\" value=\"" + n + "\"/>";
    }
    dir.WriteFile(L"xml\\big.xml", big + "</root>");
    std::string root = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><root>") + kLogConfig;
    for (int i = 0; i < kIncludes; ++i) {
        root += "<res type=\"res\" file=\"xml\\big.xml\"/>";
    }
    dir.WriteFile(L"xml\\resource.xml", root + "</root>");
    {
        SystemScope system(dir.Path(), L"xml\\resource.xml");
        // Again, now that the log is on.
        DWORD start = zt::test::ThreadCpuMs();
        EXPECT_TRUE(system->LoadResourceXml(L"xml\\resource.xml", L""));
        EXPECT_LT(zt::test::ThreadCpuMs() - start, 10000u);
        EXPECT_EQ(CString(L"0"), system->GetString(L"s0"));
        EXPECT_EQ(CString(L"19999"), system->GetString(L"s19999")) << "the first inclusions are whole";
        EXPECT_EQ(4, system->GetSkinCache().GetCounts().xmlRead) << "each file read once for each of the two loads";
    }
    std::vector<std::wstring> lines = ReadUtf8Lines(dir.Path() + L"bounds.log");
    EXPECT_EQ(1, LinesContaining(lines, L"Load resource file xml\\big.xml failed, too many entries"));
    EXPECT_EQ(0, LinesContaining(lines, L"too many includes")) << "the entries' bound comes first";
}

// 300 members of 4 MiB each in an archive of about a megabyte: read whole, the skin's files stay
// under one bound with the buffers the archive reader hands out, which stay valid.
TEST(SkinBounds, ArchiveMembersThatUnpackFarBeyondTheArchiveKeepTheCachesUnderOneBound) {
    ScratchDir dir;
    const std::string zeros(4 * 1024 * 1024, '\0');
    const std::string resource =
        std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><root>") + kLogConfig + "</root>";
    std::vector<DeflatedMember> members = {{"xml/resource.xml", &resource}};
    const int kMembers = 300;
    for (int i = 0; i < kMembers; ++i) {
        members.push_back({"zeros/" + std::to_string(i) + ".bin", &zeros});
    }
    std::string archive = BuildDeflatedZip(members);
    ASSERT_LT(archive.size(), 4u * 1024 * 1024) << "300 members of 4 MiB in a small archive";
    dir.WriteFile(L"bounds.ui", archive);
    auto name = [](int i) { return L"zeros\\" + std::to_wstring(i) + L".bin"; };
    {
        SystemScope system(dir.Path(), L"bounds.ui");
        ASSERT_TRUE(system->IsArchiveOpen());
        long long before = zt::test::PrivateBytes();
        size_t mostHeld = 0;
        int read = 0;
        for (int i = 0; i < kMembers; ++i) {
            BYTE* data = nullptr;
            DWORD size = 0;
            if (system->LoadFileData(name(i).c_str(), data, size) && size == zeros.size() && data[0] == 0 &&
                data[size - 1] == 0) {
                ++read;
            }
            delete[] data;
            mostHeld = std::max(mostHeld, system->GetSkinCache().GetCounts().bytesHeld);
        }
        EXPECT_EQ(kMembers, read) << "every member is read";
        EXPECT_LE(mostHeld, SkinCache::kMaxFileBytes);
        EXPECT_GE(mostHeld, SkinCache::kMaxFileBytes / 2) << "the bound is used";

        // Buffers the archive reader hands out stay until the skin is loaded again: they fill
        // the bound, push the other files out, and past it a member is refused.
        const int kKept = int(SkinCache::kMaxFileBytes / zeros.size());
        std::vector<BYTE*> kept;
        for (int i = 0; i < kKept; ++i) {
            DWORD size = 0;
            kept.push_back(system->LoadZipFile(name(i).c_str(), size));
            ASSERT_NE(nullptr, kept.back()) << i;
        }
        DWORD size = 0;
        EXPECT_EQ(nullptr, system->LoadZipFile(name(kKept).c_str(), size));
        for (int i = kMembers - 20; i < kMembers; ++i) {
            BYTE* data = nullptr;
            EXPECT_TRUE(system->LoadFileData(name(i).c_str(), data, size) && size == zeros.size()) << i;
            delete[] data;
            EXPECT_LE(system->GetSkinCache().GetCounts().bytesHeld, SkinCache::kMaxFileBytes);
        }
        for (int i = 0; i < kKept; ++i) {
            EXPECT_EQ(kept[size_t(i)], system->LoadZipFile(name(i).c_str(), size)) << "still kept";
            EXPECT_EQ(0, kept[size_t(i)][0]);
            EXPECT_EQ(0, kept[size_t(i)][zeros.size() - 1]);
        }
        long long grown = zt::test::PrivateBytes() - before;
        EXPECT_LT(grown, 128LL * 1024 * 1024) << "grew by " << grown / (1024 * 1024) << " MiB";
    }
    std::vector<std::wstring> lines = ReadUtf8Lines(dir.Path() + L"bounds.log");
    EXPECT_EQ(1, LinesContaining(lines, L"failed, member cache is full"));
}

// A file whose size ends in 0xFFFFFFFE would get a buffer of its low 32 bits plus two, 0 bytes,
// that the read then overruns; one past 4 GiB would be read cut. Both are refused before anything
// is allocated: as skin files, as XML, and as the skin's archive (which is then tried as XML).
TEST(SkinBounds, SkinFilesTooLargeForAnySkinAreRefusedBeforeTheyAreRead) {
    ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml",
                  std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><root>") + kLogConfig + "</root>");
    const struct {
        const wchar_t* file;
        long long size;
    } cases[] = {
        {L"ends_fffffffe.bin", 0xFFFFFFFELL},
        {L"past_4g.bin", 0x100000000LL + 10},
        {L"big.ui", 0x100000000LL + 10},
    };
    for (const auto& c : cases) {
        // Sparse: nothing is written but the size.
        HANDLE file = CreateFileW(dir.Path(c.file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        LARGE_INTEGER size;
        size.QuadPart = c.size;
        ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
    }
    {
        SystemScope system(dir.Path(), L"xml\\resource.xml");
        for (const wchar_t* name : {L"ends_fffffffe.bin", L"past_4g.bin"}) {
            BYTE* data = nullptr;
            DWORD size = 0;
            EXPECT_FALSE(system->LoadFileData(name, data, size)) << ToUtf8(name);
            EXPECT_EQ(nullptr, data);
            Gdiplus::Image* image = nullptr;
            EXPECT_FALSE(system->LoadImageFile(name, FALSE, image)) << ToUtf8(name);
            DuiXmlDocument document;
            EXPECT_FALSE(system->LoadXmlFile(document, name)) << ToUtf8(name);
        }
    }
    {
        SystemScope system(dir.Path(), L"big.ui");
        EXPECT_FALSE(system->IsArchiveOpen());
    }
    std::vector<std::wstring> lines = ReadUtf8Lines(dir.Path() + L"bounds.log");
    EXPECT_GE(LinesContaining(lines, L"Read skin file " + dir.Path(L"ends_fffffffe.bin") + L" failed, file too large"), 1);
    EXPECT_GE(LinesContaining(lines, L"Read skin file " + dir.Path(L"past_4g.bin") + L" failed, file too large"), 1);
    EXPECT_GE(LinesContaining(lines, L"Load xml " + dir.Path(L"past_4g.bin") + L" failed, file too large"), 1);
}

std::wstring Nested(int depth) {
    std::wstring text;
    for (int i = 0; i < depth; ++i) {
        text += L"<e>";
    }
    for (int i = 0; i < depth; ++i) {
        text += L"</e>";
    }
    return L"<menu>" + text + L"</menu>";
}

TEST(SkinBounds, XmlNestedDeeperThanTheLayerAcceptsReadsAsEmptyWithALogLine) {
    ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml",
                  std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><root>") + kLogConfig + "</root>");
    {
        SystemScope system(dir.Path(), L"xml\\resource.xml");
        struct Case {
            int depth;
            bool accepted;
        };
        const Case cases[] = {{10, true}, {DuiXmlDocument::kMaxDepth - 1, true}, {26000, false}};
        for (const Case& c : cases) {
            DuiXmlDocument document;
            EXPECT_EQ(c.accepted, bool(document.LoadFromString(Nested(c.depth).c_str()))) << c.depth;
            EXPECT_EQ(c.accepted, document.Child(L"menu").IsValid()) << c.depth;
        }
        std::string deep = "<?xml version=\"1.0\"?>";
        std::wstring nested = Nested(26000);
        deep += std::string(nested.begin(), nested.end());
        dir.WriteFile(L"deep.xml", deep);
        DuiXmlDocument document;
        EXPECT_FALSE(document.LoadFromFile((dir.Path() + L"deep.xml").c_str()));
    }
    std::vector<std::wstring> lines = ReadUtf8Lines(dir.Path() + L"bounds.log");
    EXPECT_EQ(2, LinesContaining(lines, L"failed, elements nested deeper than 256"));
}

}  // namespace

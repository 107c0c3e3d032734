// The bundled skin, damaged file by file, and packed as a ".ui" archive that is then damaged: the
// toolkit reads each as the program does (the resource file into its tables, each dialog built
// and painted on the display, every member and picture of the archive) without crashing, hanging
// or growing, and every file it refuses leaves a log line.
#include "MutationKit.h"
#include "SkinMutation.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "CoreTestKit.h"
#include "compound/CompoundLayer.h"
#include "window/DlgBase.h"

using namespace zt::robust;
using zt::test::ScratchDir;
using zt::test::SystemScope;

namespace {

// Copies a folder tree (files and sub-folders) below another.
void CopyTree(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyTree(from + L"\\" + name, to + L"\\" + name);
        else
            CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::vector<std::wstring> FilesIn(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

const wchar_t* const kDialogs[] = {L"dlg_exit",    L"dlg_boottime", L"dlg_defence",   L"dlg_fixbug",
                                   L"dlg_upgrade", L"dlg_msgbox",   L"dlg_notifymsg", L"dlg_ball_tips"};

// Builds the dialog as the program would, shows it without activation and paints it once.
bool BuildAndPaint(const wchar_t* name) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(name, nullptr, L"", FALSE, 0, TRUE);
    if (dialog == nullptr) return false;
    HWND window = dialog->GetSafeHwnd();
    if (window != nullptr) {
        ShowWindow(window, SW_SHOWNOACTIVATE);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        zt::test::PumpFor(0);
    }
    DuiSystem::Instance()->RemoveDuiDialog(dialog);
    return window != nullptr;
}

// The installed skin, copied for damage.
class RobustSkin : public testing::Test {
protected:
    RobustSkin() : attached_(AttachCompoundLayer()) {
        root_ = scratch_.Path(L"ZTTray");
        CopyTree(zt::test::InstallDir() + L"\\ZTTray", scratch_.Path(L"ZTTray"));
    }

    BOOL attached_;
    ScratchDir scratch_;
    std::wstring root_;  // with its last backslash
};

// The skin files' inputs in three parts, each a test of its own, so that the full run's
// programs share them out side by side.
const int kSkinParts = 3;
class RobustSkinFiles : public RobustSkin, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(RobustSkinFiles, DamagedSkinFilesAreReadBuiltAndPaintedOrRefusedWithALogLine) {
    root_ += L"\\";
    ASSERT_TRUE(zt::test::FileExists(root_ + L"xml\\resource.xml"));
    std::map<std::wstring, std::string> originals;
    for (const std::wstring& name : FilesIn(root_ + L"xml", L"*.xml"))
        originals[name] = ReadBytes(root_ + L"xml\\" + name);
    SystemScope system(root_);
    LogTail log(root_ + L"RadIrurar.log");
    MutationRun run("skins", 40, &log, 60000);  // thousands of controls take seconds on a loaded machine
    run.TakePart(GetParam(), kSkinParts);
    std::wstring last;
    run.Run(
        [&](int, Rng& rng) {
            Outcome outcome;
            if (!last.empty()) WriteBytes(root_ + L"xml\\" + last, originals[last]);
            bool resource = rng.Chance(20);
            std::wstring dialog = rng.Pick(kDialogs);
            last = resource ? L"resource.xml" : dialog + L".xml";
            std::wstring self = resource ? L"xml\\resource.xml" : dialog;
            std::string damage;
            WriteBytes(root_ + L"xml\\" + last, MutateSkinXml(originals[last], self, rng, &damage));
            bool read = true, built = true;
            if (resource) {
                read = system->LoadResource() != FALSE;
                // A table read whole but damaged may name no such dialog: then nothing is refused
                // (an unknown dialog name is not logged) and there is nothing to build.
                built = system->GetXmlFile(L"dlg_exit").IsEmpty() || BuildAndPaint(L"dlg_exit");
            } else {
                DuiXmlDocument document;
                read = system->LoadXmlFile(document, dialog.c_str()) != FALSE;
                built = BuildAndPaint(dialog.c_str());
            }
            outcome.rejected = !read || !built;
            outcome.what = Utf8(last) + " (" + damage + ")" + (read ? " read" : " not read") +
                           (built ? ", built" : ", not built");
            if (resource) {
                WriteBytes(root_ + L"xml\\" + last, originals[last]);
                last.clear();
                system->LoadResource();
            }
            return outcome;
        },
        true, {889, 1399, 2311, 2868});  // resource files whose damage dropped "dlg_exit" from the table
    EXPECT_TRUE(run.Unlogged().empty())
        << run.Unlogged().size() << " refused skin files left no log line, first: input "
        << (run.Unlogged().empty() ? 0 : run.Unlogged()[0]);
    EXPECT_LT(run.MemoryGrowth(), 48ll << 20);
}

INSTANTIATE_TEST_SUITE_P(Part, RobustSkinFiles, testing::Range(0, kSkinParts));

namespace {

struct Member {
    std::string name;  // with "/" separators
    std::string data;
};

const char* const kTraversing[] = {
    "../xml/resource.xml",     "..\\..\\evil.xml",    "/xml/resource.xml", "C:/x.xml",
    "xml/../xml/resource.xml", "xml//resource.xml",   "XML/RESOURCE.XML",  "",
    "xml/resource.xml\\",      "\\\\server\\share\\x"};

// The skin packed with its members renamed, named twice or with names that leave the archive.
std::string PackSkin(std::vector<Member> members, Rng& rng) {
    if (rng.Chance(30) && !members.empty()) {
        Member twin = members[size_t(rng.Below(int(members.size())))];
        twin.data = rng.Chance(50) ? std::string() : twin.data.substr(0, twin.data.size() / 2);
        members.insert(members.begin() + rng.Below(int(members.size()) + 1), twin);
    }
    if (rng.Chance(25) && !members.empty())
        members[size_t(rng.Below(int(members.size())))].name = rng.Pick(kTraversing);
    zt::test::ZipWriter zip;
    for (const Member& member : members) {
        unsigned long crc =
            crc32(0, reinterpret_cast<const Bytef*>(member.data.data()), uInt(member.data.size()));
        bool deflated = member.name.find(".xml") != std::string::npos && rng.Chance(80);
        zip.Add(member.name, deflated ? zt::test::RawDeflate(member.data) : member.data, crc,
                (unsigned long)member.data.size(), deflated ? 8 : 0);
    }
    return zip.Finish();
}

}  // namespace

TEST_F(RobustSkin, DamagedArchivesAreReadOrRefusedWithALogLine) {
    std::vector<Member> members;
    for (const std::wstring& name : FilesIn(root_ + L"\\xml", L"*.xml"))
        members.push_back(Member{"xml/" + Utf8(name), ReadBytes(root_ + L"\\xml\\" + name)});
    std::vector<std::wstring> pictures = FilesIn(root_ + L"\\skins", L"*.png");
    for (size_t i = 0; i < pictures.size() && i < 12; ++i)
        members.push_back(
            Member{"skins/" + Utf8(pictures[i]), ReadBytes(root_ + L"\\skins\\" + pictures[i])});
    ASSERT_GT(members.size(), 5u);
    // The archive beside an empty folder: everything comes from it (the log included).
    ScratchDir packed;
    WriteBytes(packed.Path(L"skin.ui"), PackSkin(members, *std::make_unique<Rng>("archives", -1)));
    SystemScope system(packed.Path(), L"skin.ui");
    LogManager::Instance()->SetLogFile(packed.Path(L"archive.log"));
    LogManager::Instance()->SetThreshold(1);
    LogManager::Instance()->SetSizeLimit(1ll << 40);
    LogTail log(packed.Path(L"archive.log"));
    MutationRun run("ui archives", 150, &log);
    run.Run(
        [&](int, Rng& rng) {
            Outcome outcome;
            std::string zip = PackSkin(members, rng);
            if (rng.Chance(85)) zip = MutateZip(zip, rng);
            WriteBytes(packed.Path(L"skin.ui"), zip);
            outcome.rejected = !system->LoadResource();
            outcome.what = outcome.rejected ? "resource file refused" : "";
            for (const Member& member : members) {
                DWORD size = 0;
                std::wstring name = Wide(member.name);
                if (system->LoadZipFile(name.c_str(), size) == nullptr) {
                    outcome.rejected = true;
                    outcome.what += " " + member.name;
                }
            }
            DuiXmlDocument document;
            system->LoadXmlFile(document, L"dlg_exit");
            Gdiplus::Image* image = nullptr;
            if (system->LoadImageFile(L"skins\\logo.png", FALSE, image)) delete image;
            if (rng.Chance(20)) BuildAndPaint(L"dlg_exit");
            return outcome;
        },
        true);
    EXPECT_TRUE(run.Unlogged().empty())
        << run.Unlogged().size() << " refused archives left no log line, first: input "
        << (run.Unlogged().empty() ? 0 : run.Unlogged()[0]);
    EXPECT_LT(run.MemoryGrowth(), 48ll << 20);
}

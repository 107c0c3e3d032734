// Plug-in modules: loaded from the skin folder by name or through the XML-file table, refused
// when they lie outside the skin's and the program's folders (the current directory included),
// and given back when they cannot build the object or have no creating export at all.
#include "CoreTestKit.h"

#include <gtest/gtest.h>

namespace {

using zt::test::AnyLineContains;
using zt::test::FixtureDir;
using zt::test::ReadUtf8Lines;
using zt::test::ScratchDir;
using zt::test::SystemScope;

// Each test works on its own copy of the plug-in's skin folder.
class PluginTest : public testing::Test {
protected:
    // Gives each test a scratch skin folder holding the fixture's resource.xml and TestPlugin.dll;
    // a failed copy stops the test.
    void SetUp() override {
        std::wstring fixture = FixtureDir(L"fixtures\\plugin");
        CreateDirectoryW((Root() + L"xml").c_str(), nullptr);
        ASSERT_TRUE(CopyFileW((fixture + L"xml\\resource.xml").c_str(),
                              (Root() + L"xml\\resource.xml").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW((fixture + L"TestPlugin.dll").c_str(),
                              (Root() + L"TestPlugin.dll").c_str(), FALSE));
    }
    std::wstring Root() const { return skin_.Path(); }
    // Tests read this log only after their SystemScope has ended.
    std::wstring LogPath() const { return Root() + L"plugin.log"; }

    ScratchDir skin_;
};

TEST_F(PluginTest, LoadsFromTheSkinFolderByFileOrTableName) {
    SystemScope system(Root(), L"xml\\resource.xml");
    // The file name, a bare lower-case name and an upper-case name with extension must all resolve
    // to the same plug-in.
    for (const wchar_t* name : {L"TestPlugin.dll", L"testplugin", L"TESTPLUGIN.dll"}) {
        SCOPED_TRACE(testing::Message() << name);
        HMODULE module = nullptr;
        LPVOID object = nullptr;
        ASSERT_TRUE(system->LoadPlugin(name, L"panel", module, object));
        EXPECT_NE(nullptr, module);
        EXPECT_NE(nullptr, object);
        // Each successful load hands the module to the caller, who frees it.
        FreeLibrary(module);
    }
}

TEST_F(PluginTest, AnObjectTypeThePluginDoesNotBuildGivesNothing) {
    {
        SystemScope system(Root(), L"xml\\resource.xml");
        // Both outputs start non-null so the test shows that a failed load clears them.
        HMODULE module = reinterpret_cast<HMODULE>(1);
        LPVOID object = reinterpret_cast<LPVOID>(1);
        EXPECT_FALSE(system->LoadPlugin(L"TestPlugin.dll", L"grid", module, object));
        EXPECT_EQ(nullptr, module);
        EXPECT_EQ(nullptr, object);
    }
    std::vector<std::wstring> lines = ReadUtf8Lines(LogPath());
    EXPECT_TRUE(AnyLineContains(lines, L"Load UI plugin TestPlugin.dll succ"));
    // The module itself loaded; only building the "grid" object failed.
    EXPECT_TRUE(AnyLineContains(lines, L"Create UI plugin TestPlugin.dll - grid object failed"));
}

TEST_F(PluginTest, AModuleWithoutTheCreatingExportIsFreedAndGivesNothing) {
    // Only this test copies the module that lacks the creating export.
    ASSERT_TRUE(CopyFileW((FixtureDir(L"fixtures\\plugin") + L"NoCreate.dll").c_str(),
                          (Root() + L"NoCreate.dll").c_str(), FALSE));
    {
        SystemScope system(Root(), L"xml\\resource.xml");
        HMODULE module = reinterpret_cast<HMODULE>(1);
        LPVOID object = reinterpret_cast<LPVOID>(1);
        EXPECT_FALSE(system->LoadPlugin(L"NoCreate.dll", L"panel", module, object));
        EXPECT_EQ(nullptr, module);
        EXPECT_EQ(nullptr, object);
        // A null handle shows the module was unloaded again rather than left in the process.
        EXPECT_EQ(nullptr, GetModuleHandleW(L"NoCreate.dll")) << "the module was given back";
    }
    std::vector<std::wstring> lines = ReadUtf8Lines(LogPath());
    EXPECT_TRUE(AnyLineContains(lines, L"Load UI plugin NoCreate.dll failed, not found CreateObject function"));
    EXPECT_FALSE(AnyLineContains(lines, L"Load UI plugin NoCreate.dll succ"));
}

TEST_F(PluginTest, ModulesOutsideTheSkinAndProgramFoldersAreRefused) {
    // The copy sits outside both the skin and program folders.
    ScratchDir outside;
    std::wstring copy = outside.Path() + L"Elsewhere.dll";
    ASSERT_TRUE(CopyFileW((Root() + L"TestPlugin.dll").c_str(), copy.c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    // With the current directory on the outside folder, the bare and ".\\" names would resolve
    // there, so refusing them shows the current directory is not searched; the absolute path is
    // tried as well.
    SetCurrentDirectoryW(outside.Path().c_str());
    {
        SystemScope system(Root(), L"xml\\resource.xml");
        for (const std::wstring& name : {std::wstring(L"Elsewhere.dll"), copy,
                                         std::wstring(L".\\Elsewhere.dll")}) {
            SCOPED_TRACE(testing::Message() << name);
            HMODULE module = nullptr;
            LPVOID object = nullptr;
            EXPECT_FALSE(system->LoadPlugin(name.c_str(), L"panel", module, object));
            EXPECT_EQ(nullptr, module);
            EXPECT_EQ(nullptr, GetModuleHandleW(L"Elsewhere.dll"));
        }
    }
    // The saved directory is restored only after the SystemScope has closed.
    SetCurrentDirectoryW(previous);
    // The refusal is logged with the error code of the failed load.
    EXPECT_TRUE(AnyLineContains(ReadUtf8Lines(LogPath()), L"Load UI plugin Elsewhere.dll failed, errorcode is"));
}

}  // namespace

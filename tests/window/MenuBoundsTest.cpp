// Menus built to hang or crash the toolkit, opened from a toolkit dialog under Wine: a menu that
// includes itself under other spellings of its file, menus of thousands of entries laid out and
// hovered with work in proportion to them, and a menu nested deeper than the main thread's stack
// would allow a recursive search, and files of entries included thousands of times.
#include "window/DuiMenu.h"
#include "control/MenuItem.h"
#include "MenuTestKit.h"
#include "PointCounting.h"
#include "Canvas.h"
#include "window/PopupRef.h"
#include "core/SkinBounds.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <cwctype>
#include <string>

using namespace zt::test;

namespace {

const DWORD kHangGuardMs = 10000;   // of this thread's own time (ThreadCpuMs)

// A menu entry that counts how often anyone asks whether a point lies in it or for its rectangle,
// and how often it renders its looks.
class CountingItem : public PointCounting<CMenuItem> {
public:
    using PointCounting::PointCounting;

    // CControlBase:
    void DrawControl(CDC& dc, const CRect& update) override {
        renders += IsCacheValid() ? 0 : 1;
        PointCounting::DrawControl(dc, update);
    }

    static void Reset() {
        asked = 0;
        rectsAsked = 0;
        renders = 0;
    }

    static inline long long renders = 0;
};

LPCWSTR CountingTag() {
    return L"countitem";
}

CControlBase* CreateCountingItem(LPCWSTR tag, HWND owner, CControlBase* parent) {
    return lstrcmpW(tag, L"countitem") == 0 ? new CountingItem(owner, parent) : nullptr;
}

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

class MenuBounds : public ::testing::Test {
protected:
    // Opens a menu file of the scratch folder with the pointer resting at the given screen point.
    CDuiMenu* Open(const std::wstring& file, CPoint point, CPoint pointer) {
        SetCursorPos(pointer.x, pointer.y);
        CDuiMenu* menu = CDuiMenu::Open(owner_.dialog, owner_.Window(), scratch_.Path(file).c_str(), point);
        if (menu != nullptr) {
            ref_.Set(menu);
            PumpFor(50);
        }
        return menu;
    }

    void Close(CDuiMenu* menu) {
        HWND window = menu->GetSafeHwnd();
        menu->PostCloseMessage();
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
    }

    // The log starts afresh for the test: the writer opens it for every line.
    void ClearLog() { DeleteFileW((SkinDir() + L"window.log").c_str()); }
    std::string Log() { return ReadFileBytes(SkinDir() + L"window.log"); }

    WindowScope scope_;
    OwnerDialog owner_;
    CPopupRef ref_;
    ScratchDir scratch_;
};

TEST_F(MenuBounds, AMenuThatIncludesItselfUnderOtherSpellingsIsRefusedOnce) {
    std::wstring path = scratch_.Path(L"self.xml");
    std::wstring upper = path;
    for (wchar_t& ch : upper) {
        ch = wchar_t(towupper(ch));
    }
    const std::wstring spellings[] = {upper, scratch_.Dir() + L"\\.\\self.xml", scratch_.Dir() + L"\\sub\\..\\self.xml"};
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu width=\"120\">"
                       L"<menuitem name=\"self.one\" title=\"One\"/>";
    for (int i = 0; i < 60; ++i) {
        xml += L"<menuitem name=\"self.again\" menu=\"" + spellings[i % 3] + L"\"/>";
    }
    xml += L"</menu>";
    scratch_.WriteFile(L"self.xml", ToUtf8(xml));
    CreateDirectoryW(scratch_.Path(L"sub").c_str(), nullptr);

    ClearLog();
    CDuiMenu* menu = Open(L"self.xml", CPoint(100, 100), CPoint(GetSystemMetrics(SM_CXSCREEN) - 1, 1));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(1u, menu->GetControls().size()) << "only the menu's own entry, never its copies";
    EXPECT_EQ(menu->GetControls().front()->GetName(), CString(L"self.one"));
    EXPECT_EQ(1, Occurrences(Log(), "refused, the menu includes itself"));
    Close(menu);
}

TEST_F(MenuBounds, FourHundredItemEntriesAreLaidOutOnce) {
    const int kEntries = 400;
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu width=\"120\">";
    for (int i = 0; i < kEntries; ++i) {
        xml += L"<item title=\"Entry " + std::to_wstring(i) + L"\"/>";
    }
    xml += L"</menu>";
    scratch_.WriteFile(L"items.xml", ToUtf8(xml));
    DWORD start = ThreadCpuMs();
    CDuiMenu* menu = Open(L"items.xml", CPoint(0, 0), CPoint(40, 40));
    EXPECT_LT(ThreadCpuMs() - start, kHangGuardMs);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(size_t(kEntries), menu->GetControls().size());
    CRect last = menu->GetControls().back()->GetRect();
    EXPECT_EQ(2 + (kEntries - 1) * 30, last.top) << "every entry has its row";
    Close(menu);
}

TEST_F(MenuBounds, FourThousandEntriesUnderThePointerAreLaidOutAndSearchedInLinearWork) {
    DuiSystem::Instance()->RegisterControlFactory(
        new ControlFactoryInfo{CountingTag, CreateCountingItem, nullptr});
    const int kEntries = 4000;
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu width=\"120\">";
    for (int i = 0; i < kEntries; ++i) {
        xml += L"<countitem name=\"e" + std::to_wstring(i) + L"\" title=\"Entry\"/>";
    }
    xml += L"</menu>";
    scratch_.WriteFile(L"many.xml", ToUtf8(xml));
    CountingItem::Reset();
    DWORD start = ThreadCpuMs();
    CDuiMenu* menu = Open(L"many.xml", CPoint(0, 0), CPoint(40, 40));
    EXPECT_LT(ThreadCpuMs() - start, kHangGuardMs);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(size_t(kEntries), menu->GetControls().size());
    EXPECT_LE(CountingItem::asked, 10LL * kEntries) << "a few searches over the entries, not one per entry";
    EXPECT_LE(CountingItem::rectsAsked, 10LL * kEntries) << "a few walks over the entries, not one per entry";
    EXPECT_EQ(2 + (kEntries - 1) * 30, menu->GetControls().back()->GetRect().top);
    Close(menu);
}

// The row highlight of a hovered entry (0xFE479CEB).
bool IsHighlight(uint32_t rgb) {
    return bool(ColourNear(rgb, 0x479CEB));
}

TEST_F(MenuBounds, HoveringAnEntryRendersAgainOnlyTheEntriesWhoseLookChanged) {
    DuiSystem::Instance()->RegisterControlFactory(
        new ControlFactoryInfo{CountingTag, CreateCountingItem, nullptr});
    const int kEntries = 30;
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu width=\"120\">";
    for (int i = 0; i < kEntries; ++i) {
        xml += L"<countitem name=\"e" + std::to_wstring(i) + L"\" title=\"Entry\"/>";
    }
    xml += L"</menu>";
    scratch_.WriteFile(L"hover.xml", ToUtf8(xml));
    CDuiMenu* menu = Open(L"hover.xml", CPoint(0, 0), CPoint(GetSystemMetrics(SM_CXSCREEN) - 1, 1));
    ASSERT_NE(menu, nullptr);
    HWND window = menu->GetSafeHwnd();
    auto painted = [&] { return PumpUntil([&] { return !GetUpdateRect(window, nullptr, FALSE); }); };
    auto row = [](int index) { return 2 + index * 30 + 15; };
    ASSERT_TRUE(painted());
    for (int index : {3, 4, 10}) {
        CountingItem::Reset();
        MoveMouse(window, 40, row(index));
        auto* entry = dynamic_cast<CMenuItem*>(menu->GetControls()[size_t(index)]);
        ASSERT_TRUE(PumpUntil([&] { return entry->GetState() == CMenuItem::HOVER; }));
        ASSERT_TRUE(painted());
        EXPECT_LE(CountingItem::renders, 2) << "entry " << index << ": only the entries that changed";
        EXPECT_TRUE(IsHighlight(ClientPixel(window, 8, row(index)))) << "entry " << index;
        EXPECT_FALSE(IsHighlight(ClientPixel(window, 8, row(index) - 30))) << "above entry " << index;
        EXPECT_FALSE(IsHighlight(ClientPixel(window, 8, row(index) + 30))) << "below entry " << index;
    }
    Close(menu);
}

long XmlRead() {
    return DuiSystem::Instance()->GetSkinCache().GetCounts().xmlRead;
}

std::wstring MenuOf(const std::wstring& entries) {
    return L"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu width=\"120\">" + entries + L"</menu>";
}

// Include graphs that read a file include by include cost without bound: one file included by
// 10,000 entries, sixteen levels that each include the next twice, and a chain of forty files.
// Each file is read once for the menu, the includes are bounded in number and depth, and each
// kind of refusal is logged once.
TEST_F(MenuBounds, IncludeGraphsReadEachMenuFileOnceAndStayBounded) {
    std::wstring manyTimes;
    for (int i = 0; i < 10000; ++i) {
        manyTimes += L"<menuitem menu=\"" + scratch_.Path(L"one.xml") + L"\"/>";
    }
    scratch_.WriteFile(L"many_times.xml", ToUtf8(MenuOf(manyTimes)));
    scratch_.WriteFile(L"one.xml", ToUtf8(MenuOf(L"<menuitem name=\"one\" title=\"One\"/>")));
    for (int level = 0; level <= 16; ++level) {
        std::wstring next = scratch_.Path(L"level" + std::to_wstring(level + 1) + L".xml");
        std::wstring include = level < 16 ? L"<menuitem menu=\"" + next + L"\"/>" : L"";
        scratch_.WriteFile(L"level" + std::to_wstring(level) + L".xml",
                           ToUtf8(MenuOf(include + L"<menuitem name=\"level\" title=\"Level\"/>" + include)));
    }
    for (int link = 0; link < 40; ++link) {
        std::wstring next = scratch_.Path(L"chain" + std::to_wstring(link + 1) + L".xml");
        scratch_.WriteFile(L"chain" + std::to_wstring(link) + L".xml",
                           ToUtf8(MenuOf(L"<menuitem name=\"chain\" title=\"Link\"/><menuitem menu=\"" + next + L"\"/>")));
    }
    const struct {
        const wchar_t* file;
        long filesRead;
        size_t fewestEntries;
        const char* refusal;
    } cases[] = {
        {L"many_times.xml", 2, 1000, "too many includes"},
        {L"level0.xml", 17, 1000, "too many includes"},
        {L"chain0.xml", 17, 17, "includes nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.file));
        ClearLog();
        long before = XmlRead();
        DWORD start = ThreadCpuMs();
        CDuiMenu* menu = Open(c.file, CPoint(0, 0), CPoint(GetSystemMetrics(SM_CXSCREEN) - 1, 1));
        EXPECT_LT(ThreadCpuMs() - start, kHangGuardMs);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(c.filesRead, XmlRead() - before) << "each file read once";
        size_t entries = menu->GetControls().size();
        EXPECT_GE(entries, c.fewestEntries);
        EXPECT_LE(entries, size_t(SkinIncludes::kMaxIncludes));
        EXPECT_EQ(1, Occurrences(Log(), c.refusal));
        Close(menu);
    }
}

// A file of 300 entries included by 4,095 entries of one menu: made include by include, 1,228,500
// entries and more than a gigabyte. What the includes of the menu make is bounded, in time and in
// memory, with one log line; two includes of the same file give both copies whole.
TEST_F(MenuBounds, WhatIncludesMakeIsBoundedAndAnOrdinaryIncludeIsWhole) {
    const int kEntries = 300;
    std::wstring entries;
    for (int i = 0; i < kEntries; ++i) {
        entries += L"<menuitem name=\"e" + std::to_wstring(i) + L"\" title=\"Entry\"/>";
    }
    scratch_.WriteFile(L"entries.xml", ToUtf8(MenuOf(entries)));
    const struct {
        const wchar_t* file;
        int includes;
        size_t fewestEntries;
        size_t mostEntries;
        int refusals;
    } cases[] = {
        {L"two_includes.xml", 2, 2 * kEntries, 2 * kEntries, 0},
        // One include fewer than the bound on includes: the last log line is the entries' bound.
        {L"many_includes.xml", SkinIncludes::kMaxIncludes - 1, kEntries,
         size_t(SkinBounds::kMaxIncludedElements), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.file));
        std::wstring includes;
        for (int i = 0; i < c.includes; ++i) {
            includes += L"<menuitem menu=\"" + scratch_.Path(L"entries.xml") + L"\"/>";
        }
        scratch_.WriteFile(c.file, ToUtf8(MenuOf(includes)));
        ClearLog();
        long long before = zt::test::PrivateBytes();
        DWORD start = ThreadCpuMs();
        CDuiMenu* menu = Open(c.file, CPoint(0, 0), CPoint(GetSystemMetrics(SM_CXSCREEN) - 1, 1));
        EXPECT_LT(ThreadCpuMs() - start, 60000u);
        ASSERT_NE(menu, nullptr);
        EXPECT_LT(zt::test::PrivateBytes() - before, 256LL * 1024 * 1024);
        size_t made = menu->GetControls().size();
        EXPECT_GE(made, c.fewestEntries);
        EXPECT_LE(made, c.mostEntries);
        EXPECT_EQ(L"e299", std::wstring(menu->GetControls()[kEntries - 1]->GetName()));
        EXPECT_EQ(c.refusals, Occurrences(Log(), "Include menu " + ToUtf8(scratch_.Path(L"entries.xml")) +
                                                     " refused, the includes make too many entries"));
        Close(menu);
    }
}

// A file of one entry with a tip of 32,768 characters included by 4,096 entries: taken include by
// include, a quarter of a gigabyte of tips. What the includes of the menu read is bounded in bytes,
// the file taken again counting each time, with one log line; the first includes are whole.
TEST_F(MenuBounds, IncludesOfALargeEntryReadABoundedNumberOfBytes) {
    const size_t kTip = 32768;
    scratch_.WriteFile(L"large.xml", ToUtf8(MenuOf(L"<menuitem name=\"large\" title=\"Large\" tip=\"" +
                                                    std::wstring(kTip, L't') + L"\"/>")));
    std::wstring includes;
    for (int i = 0; i < SkinIncludes::kMaxIncludes - 1; ++i) {
        includes += L"<menuitem menu=\"" + scratch_.Path(L"large.xml") + L"\"/>";
    }
    scratch_.WriteFile(L"includes.xml", ToUtf8(MenuOf(includes)));
    ClearLog();
    const long long before = zt::test::PrivateBytes();
    const DWORD start = ThreadCpuMs();
    CDuiMenu* menu = Open(L"includes.xml", CPoint(0, 0), CPoint(GetSystemMetrics(SM_CXSCREEN) - 1, 1));
    EXPECT_LT(ThreadCpuMs() - start, kHangGuardMs);
    ASSERT_NE(menu, nullptr);
    const long long grown = zt::test::PrivateBytes() - before;
    EXPECT_LT(grown, 96ll << 20) << "grew by " << (grown >> 20) << " MB";
    const size_t made = menu->GetControls().size();
    EXPECT_GE(made, 100u) << "the first includes are whole";
    EXPECT_LE(made, size_t(SkinBounds::kMaxLoadBytes) / kTip);
    EXPECT_EQ(1, Occurrences(Log(), "failed, one load reads at most " + std::to_string(SkinBounds::kMaxLoadBytes) +
                                        " bytes of skin files"))
        << Log().substr(0, 2000);
    Close(menu);
}

std::wstring NestedMenu(int depth, const std::wstring& target) {
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?><menu width=\"120\">";
    for (int i = 0; i < depth; ++i) {
        xml += L"<menuitem title=\"Level\">";
    }
    xml += L"<menuitem name=\"" + target + L"\" title=\"Target\"><menuitem name=\"found.one\" title=\"Found\"/>"
           L"</menuitem>";
    for (int i = 0; i < depth; ++i) {
        xml += L"</menuitem>";
    }
    return xml + L"</menu>";
}

TEST_F(MenuBounds, ASubMenuIsFoundWithoutRecursionAndTooDeepANestingIsRefused) {
    scratch_.WriteFile(L"nested.xml", ToUtf8(NestedMenu(200, L"deep.target")));
    CDuiMenu* found = new CDuiMenu(L"Arial", 12, 0);
    ASSERT_TRUE(found->LoadXmlFile(scratch_.Path(L"nested.xml").c_str(), owner_.Window(), 10, 10,
                                   CDuiMenu::WM_MENU_CLOSED, L"deep.target"));
    ref_.Set(found);
    ASSERT_EQ(1u, found->GetControls().size());
    EXPECT_EQ(found->GetControls().front()->GetName(), CString(L"found.one"));
    Close(found);

    // 26,000 levels: one stack frame per level would end the process.
    scratch_.WriteFile(L"deep.xml", ToUtf8(NestedMenu(26000, L"deep.target")));
    ClearLog();
    CDuiMenu* deep = new CDuiMenu(L"Arial", 12, 0);
    EXPECT_FALSE(deep->LoadXmlFile(scratch_.Path(L"deep.xml").c_str(), owner_.Window(), 10, 10,
                                   CDuiMenu::WM_MENU_CLOSED, L"deep.target"));
    CDuiMenu::Discard(deep);
    EXPECT_EQ(1, Occurrences(Log(), "failed, elements nested deeper than 256"));
}

}  // namespace

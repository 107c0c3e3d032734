// The system object's lookups with their defaults: strings and references, image names, the
// language, the system's name and list matching, the default font face, handlers and the
// window-background exchange with the first handler.
#include "CoreTestKit.h"

#include "core/DuiHandler.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using zt::test::FixtureDir;
using zt::test::SystemScope;

class LookupTest : public testing::Test {
protected:
    SystemScope system_{FixtureDir(L"fixtures\\skin"), L"xml\\resource.xml", 2052};
};

TEST_F(LookupTest, MissingNamesGiveEmptyTexts) {
    EXPECT_EQ(CString(L""), system_->GetConfig(L"nope"));
    EXPECT_EQ(CString(L""), system_->GetString(L"nope"));
    EXPECT_EQ(CString(L""), system_->GetXmlFile(L"nope"));
    EXPECT_EQ(CString(L""), system_->GetImageFile(L"nope"));
    DuiFontInfo font;
    font.nFontSize = 77;
    EXPECT_FALSE(system_->GetFont(L"nope", font));
    EXPECT_EQ(77, font.nFontSize);
}

TEST_F(LookupTest, ImageNamesMayCarryTheSkinPrefixAtTheStartOnly) {
    EXPECT_EQ(CString(L"plain.png"), system_->GetImageFile(L"IDB_PLAIN"));
    EXPECT_EQ(CString(L"plain.png"), system_->GetImageFile(L"skin:IDB_PLAIN"));
    EXPECT_EQ(CString(L""), system_->GetImageFile(L"xskin:IDB_PLAIN"));
}

TEST_F(LookupTest, StringReferencesAreExpanded) {
    struct Case {
        const wchar_t* text;
        const wchar_t* expanded;
    };
    const Case cases[] = {
        {L"[APP_NAME]-[greeting]-[APP_NAME]", L"测试程序-你好-测试程序"},
        {L"[missing] [greeting]", L"[missing] 你好"},
        {L"] [] [greeting", L"] [] [greeting"},
        {L"a]b[greeting]", L"a]b你好"},
        // The search goes on after the opening bracket just replaced, so a reference at the very
        // start of an inserted value stays, and later ones are expanded.
        {L"[title]", L"[APP_NAME] - 你好"},
        // Every occurrence of a reference is replaced at once: the second copy of the value
        // brings its leading reference to the first copy as well.
        {L"[title] / [title]", L"测试程序 - 你好 / 测试程序 - 你好"},
        {L"no references", L"no references"},
    };
    for (const Case& c : cases) {
        CString text = c.text;
        system_->ExpandStringRefs(text);
        EXPECT_EQ(CString(c.expanded), text) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST_F(LookupTest, AValueThatRefersToItselfStopsGrowing) {
    CString value = system_->GetString(L"loop");
    EXPECT_EQ(CString(L"xx"), value.Left(2));
    EXPECT_LT(value.GetLength(), 100000);
}

TEST_F(LookupTest, LanguageFollowsTheLanguageId) {
    struct Case {
        DWORD id;
        const wchar_t* language;
    };
    const Case cases[] = {{1028, L"zh-tw"}, {3076, L"zh-tw"}, {4100, L"zh-tw"},
                          {2052, L"zh-cn"}, {1033, L"en-us"}, {1041, L"en-us"}};
    for (const Case& c : cases) {
        system_->SetLanguageID(c.id);
        EXPECT_EQ(CString(c.language), system_->GetLanguage()) << c.id;
    }
}

TEST_F(LookupTest, SystemListsMatchByNameIgnoringCase) {
    CString os = DuiSystem::GetOSName();
    CString upper = os;
    upper.MakeUpper();
    struct Case {
        CString list;
        BOOL matches;
    };
    const BOOL named = os.IsEmpty() ? FALSE : TRUE;
    const Case cases[] = {
        {L"", FALSE},
        {upper, named},
        {L"zzz," + upper, named},
        {upper + L",zzz", named},
        {L"zzz,", FALSE},            // nothing after the last comma is compared
        {L",zzz", named ? FALSE : TRUE},   // an empty item before a comma takes part
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.matches, DuiSystem::MatchOSList(c.list)) << testing::PrintToString(c.list.Str());
    }
}

TEST_F(LookupTest, DefaultFontFaceDependsOnTheSystemAndLanguage) {
    bool old = DuiSystem::GetOSMajorVersion() <= 5;
    system_->SetLanguageID(2052);
    EXPECT_EQ(CString(old ? L"Tahoma" : L"微软雅黑"), system_->GetDefaultFontFace(L""));
    system_->SetLanguageID(1033);
    EXPECT_EQ(CString(old ? L"Tahoma" : L"Segoe UI"), system_->GetDefaultFontFace(L""));
    EXPECT_EQ(CString(old ? L"Tahoma" : L"Segoe UI"), system_->GetDefaultFontFace(L"Segoe UI"));
    EXPECT_EQ(CString(L"Arial"), system_->GetDefaultFontFace(L"Arial"));
}

class CountingHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT, CString name, UINT msg, WPARAM, LPARAM) override {
        ++calls;
        lastName = name;
        lastMsg = msg;
        return 1;
    }
    int calls = 0;
    CString lastName;
    UINT lastMsg = 0;
};

// Removes itself from the system object while a dispatch runs, and notes whether it was already
// deleted when the removal came back (read through the caller's flags: it may be gone by then).
class LeavingHandler : public CDuiHandler {
public:
    LeavingHandler(bool& deleted, bool& deletedInside) : deleted_(deleted), deletedInside_(deletedInside) {}
    ~LeavingHandler() override { deleted_ = true; }
    LRESULT OnDuiMessage(UINT, CString, UINT, WPARAM, LPARAM) override {
        bool& deleted = deleted_;
        bool& deletedInside = deletedInside_;
        DuiSystem::Instance()->RemoveHandler(this);
        deletedInside = deleted;
        return 0;
    }

private:
    bool& deleted_;
    bool& deletedInside_;
};

TEST_F(LookupTest, HandlersAreListedOnceAndAllHearADispatch) {
    CountingHandler* a = new CountingHandler;
    CountingHandler* b = new CountingHandler;
    system_->AddHandler(a);
    system_->AddHandler(a);
    system_->AddHandler(b);
    EXPECT_EQ(2, system_->GetHandlerCount());
    EXPECT_EQ(a, system_->GetHandlerAt(0));
    EXPECT_EQ(nullptr, system_->GetHandlerAt(2));
    EXPECT_EQ(nullptr, system_->GetHandlerAt(-1));
    system_->DispatchToHandlers(7, L"button.x", 2, 0, 0);
    EXPECT_EQ(1, a->calls);   // answered 1, and the next still heard it
    EXPECT_EQ(1, b->calls);
    EXPECT_EQ(CString(L"button.x"), b->lastName);
    CountingHandler stranger;
    EXPECT_FALSE(system_->RemoveHandler(&stranger));
    EXPECT_TRUE(system_->RemoveHandler(a));
    EXPECT_EQ(b, system_->GetHandlerAt(0));
}

TEST_F(LookupTest, AHandlerRemovedDuringADispatchIsDeletedAfterIt) {
    bool deleted = false;
    bool deletedInside = true;
    LeavingHandler* leaving = new LeavingHandler(deleted, deletedInside);
    CountingHandler* after = new CountingHandler;
    system_->AddHandler(leaving);
    system_->AddHandler(after);
    system_->DispatchToHandlers(1, L"x", 2, 0, 0);
    EXPECT_FALSE(deletedInside) << "still alive while its own call runs";
    EXPECT_TRUE(deleted);
    EXPECT_EQ(1, after->calls);
    EXPECT_EQ(1, system_->GetHandlerCount());
}

// Notes each call it gets in a shared record as "tag:name"; on its next call it registers one
// handler and removes another, when it was given them.
class ChainHandler : public CDuiHandler {
public:
    ChainHandler(std::vector<std::wstring>& record, const wchar_t* tag) : record_(record), tag_(tag) {}
    LRESULT OnDuiMessage(UINT, CString name, UINT, WPARAM, LPARAM) override {
        Note(name);
        return 0;
    }
    void OnTimer(UINT, CString name) override { Note(name); }

    CDuiHandler* toAdd = nullptr;
    CDuiHandler* toRemove = nullptr;

private:
    void Note(const CString& name) {
        record_.push_back(tag_ + L":" + name.GetString());
        if (CDuiHandler* added = toAdd) {
            toAdd = nullptr;
            DuiSystem::Instance()->AddHandler(added);
        }
        if (CDuiHandler* removed = toRemove) {
            toRemove = nullptr;
            DuiSystem::Instance()->RemoveHandler(removed);
        }
    }

    std::vector<std::wstring>& record_;
    std::wstring tag_;
};

// Listed a, c, d: a registers b, which registers e when its turn comes; c removes d before d's
// turn. Both kinds of dispatch reach the ones registered meanwhile, in that order, each once, and
// not the one removed; the next dispatch goes down the list as it now is.
TEST_F(LookupTest, HandlersRegisteredDuringADispatchHearItOnceAndRemovedOnesDoNot) {
    const struct {
        const char* kind;
        std::function<void(const wchar_t*)> dispatch;
    } kinds[] = {
        {"message", [this](const wchar_t* name) { system_->DispatchToHandlers(7, name, 2, 0, 0); }},
        {"named timer", [this](const wchar_t* name) { system_->DispatchTimerToHandlers(9, name); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        std::vector<std::wstring> record;
        ChainHandler* a = new ChainHandler(record, L"a");
        ChainHandler* b = new ChainHandler(record, L"b");
        ChainHandler* c = new ChainHandler(record, L"c");
        ChainHandler* d = new ChainHandler(record, L"d");
        ChainHandler* e = new ChainHandler(record, L"e");
        a->toAdd = b;
        b->toAdd = e;
        c->toRemove = d;
        system_->AddHandler(a);
        system_->AddHandler(c);
        system_->AddHandler(d);

        kind.dispatch(L"first");
        EXPECT_EQ((std::vector<std::wstring>{L"a:first", L"c:first", L"b:first", L"e:first"}), record);
        EXPECT_EQ(4, system_->GetHandlerCount());

        record.clear();
        kind.dispatch(L"second");
        EXPECT_EQ((std::vector<std::wstring>{L"a:second", L"c:second", L"b:second", L"e:second"}), record);

        while (system_->GetHandlerCount() > 0) {
            system_->RemoveHandler(system_->GetHandlerAt(0));
        }
    }
}

// Keeps the saved window background as the toolkit asks for it through "skin.wnd".
class BackgroundHandler : public CDuiHandler {
public:
    LRESULT OnDuiMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (id != 905 || name != L"skin.wnd") {
            return 0;
        }
        if (msg == 1) {
            *reinterpret_cast<int*>(wParam) = type;
            return 1;
        }
        if (msg == 2 && wParam == 2) {
            *reinterpret_cast<CString*>(lParam) = file;
            return 1;
        }
        if (msg == 2 && wParam == 1) {
            *reinterpret_cast<COLORREF*>(lParam) = colour;
            return 1;
        }
        if (msg == 3 && wParam == 2) {
            type = 2;
            file = *reinterpret_cast<const CString*>(lParam);
            return 1;
        }
        if (msg == 3 && wParam == 1) {
            type = 1;
            colour = COLORREF(lParam);
            return 1;
        }
        return 0;
    }
    int type = 0;
    CString file;
    COLORREF colour = 0;
};

TEST_F(LookupTest, WindowBackgroundIsExchangedWithTheFirstHandler) {
    int type = 42;
    UINT resource = 43;
    COLORREF colour = 44;
    CString file = L"untouched";
    EXPECT_FALSE(system_->GetWindowBkSkin(type, resource, colour, file));
    EXPECT_FALSE(system_->SetWindowBkSkin(2, 0, 0, L"a.png"));
    EXPECT_EQ(42, type);
    EXPECT_EQ(CString(L"untouched"), file);

    system_->AddHandler(new BackgroundHandler);
    EXPECT_TRUE(system_->SetWindowBkSkin(2, 0, 0, L"wall.png"));
    EXPECT_TRUE(system_->GetWindowBkSkin(type, resource, colour, file));
    EXPECT_EQ(2, type);
    EXPECT_EQ(CString(L"wall.png"), file);
    EXPECT_TRUE(system_->SetWindowBkSkin(1, 0, RGB(1, 2, 3), L""));
    EXPECT_TRUE(system_->GetWindowBkSkin(type, resource, colour, file));
    EXPECT_EQ(1, type);
    EXPECT_EQ(RGB(1, 2, 3), colour);
    EXPECT_TRUE(system_->SetWindowBkSkin(7, 0, 0, L""));   // unknown types are accepted silently
}

}  // namespace

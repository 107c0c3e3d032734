// The object model's root: ids from the counters, identity matching, handlers, loading from an
// element with "pos" last, the attribute chain of a class over its base class's table, weak
// references, and deletions deferred until the dispatch on their thread returns.
#include "core/AttributeTable.h"
#include "CoreTestKit.h"
#include "core/DispatchScope.h"
#include "core/DuiHandler.h"
#include "core/DuiObject.h"
#include "core/DuiObjectRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace {

using zt::test::AnyLineContains;
using zt::test::ReadUtf8Lines;
using zt::test::ScratchDir;

// A class in the middle of a chain: records every attribute it takes, in order.
class CJournalBase : public CDuiObject {
public:
    static const AttributeTable& Attributes() {
        // The table is built once and chained over the root's table. The chain test shows the
        // flags at work: width answers 1 when loading and 0 otherwise and refuses empty text, and
        // show answers 0.
        static const AttributeTable table(CDuiObject::Attributes(), {
            {L"width", Attr::Number, [](CJournalBase& o, int n) { o.Note(L"width", n); },
             Attr::RefuseEmpty | Attr::AnswerLoading},
            {L"show", Attr::PositiveOrTrue, [](CJournalBase& o, bool on) { o.Note(L"show", on); },
             Attr::AnswerZero},
            {L"title", Attr::StringRef, [](CJournalBase& o, const CString& t) { o.Note(L"title:" + t, 0); }},
            {L"pos", Attr::Raw, [](CJournalBase& o, const CString& text, BOOL loading) -> HRESULT {
                 // An empty position is refused, so nothing is noted; the load test shows that an
                 // empty last "pos" applies no position at all.
                 if (text.IsEmpty()) {
                     return E_FAIL;
                 }
                 o.Note(L"pos:" + text, 0);
                 // The answer is 1 while loading and 0 otherwise.
                 return loading ? 1 : 0;
             }},
            {L"shared", Attr::Number, [](CJournalBase& o, int n) {
                 // Returning false refuses the value, and the chain then offers it to the derived
                 // table: "-4" ends up as "derived shared=-4" with answer 1.
                 if (n < 0) {
                     return false;   // refused: a derived class may take it
                 }
                 o.Note(L"base shared", n);
                 return true;
             }},
        });
        return table;
    }

    // Each class in the chain applies its own table, so the most derived override decides which
    // entries are reached.
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override {
        return Attributes().Apply(*this, name, value, loading);
    }
    BOOL OnLoaded() override {
        // Noting the load lets the tests see that it comes after every attribute, "pos" included.
        Note(L"loaded", 0);
        return TRUE;
    }

    // Records "what=value", e.g. ("width", 5) becomes "width=5" and a true bool becomes "=1".
    void Note(const CString& what, int value) {
        CString line = what;
        line.AppendFormat(L"=%d", value);
        journal.push_back(line.Str());
    }
    std::vector<std::wstring> journal;
};

class CJournalDerived : public CJournalBase {
public:
    static const AttributeTable& Attributes() {
        // Chained over CJournalBase's table, which is offered each name first.
        static const AttributeTable table(CJournalBase::Attributes(), {
            {L"crtext", Attr::Color, [](CJournalDerived& o, DuiArgb c) { o.color = c; }},
            {L"shortcut", Attr::HotKeyText,
             [](CJournalDerived& o, Attr::HotKey k) { o.hotKey = k; }, Attr::RefuseEmpty},
            {L"shared", Attr::Number, [](CJournalDerived& o, int n) { o.Note(L"derived shared", n); }},
            {L"animate", Attr::TrueText, [](CJournalDerived& o, bool on) { o.Note(L"animate", on); }},
            {L"label", Attr::Text, [](CJournalDerived& o, const CString& t) { o.Note(L"label:" + t, 0); },
             Attr::RefuseEmpty | Attr::AnswerZero},
            // Loads an element of its own before it reads its value.
            {L"nest", Attr::Raw, [](CJournalDerived& o, const CString& text, BOOL) -> HRESULT {
                 DuiXmlDocument document;
                 // The inner element gives four notes (title, width, pos, loaded), so the outer
                 // note ends in "=4".
                 document.LoadFromString(L"<e title='a title of the inner element' width='3' pos='5,6'/>");
                 CJournalBase inner;
                 inner.Load(document.Child(L"e"));
                 o.Note(L"nest:" + text, int(inner.journal.size()));
                 return 1;
             }},
        });
        return table;
    }

    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override {
        return Attributes().Apply(*this, name, value, loading);
    }

    DuiArgb color = 0;
    Attr::HotKey hotKey;
};

// EXPECT rather than ASSERT, so a failed parse or load still returns the journal for comparison.
std::vector<std::wstring> LoadJournal(CJournalDerived& object, const wchar_t* xml) {
    DuiXmlDocument document;
    EXPECT_TRUE(document.LoadFromString(xml));
    EXPECT_TRUE(object.Load(document.Child(L"e")));
    return object.journal;
}

// Ids taken from the counter start at 1000 or above and follow each other. An "id" attribute
// replaces only this object's id and reads leading digits, so "12abc" gives 12.
TEST(DuiObject, IdsComeFromTheCounterAndTheXmlIdReplacesThem) {
    CDuiObject first;
    CDuiObject second;
    EXPECT_GE(first.GetID(), 1000u);
    EXPECT_EQ(first.GetID() + 1, second.GetID());
    EXPECT_EQ(1, second.SetAttribute(L"id", L"905", TRUE));
    EXPECT_EQ(905u, second.GetID());
    CDuiObject third;
    EXPECT_EQ(first.GetID() + 2, third.GetID());   // the counter is not changed by the XML id
    EXPECT_EQ(1, third.SetAttribute(L"id", L"12abc", FALSE));
    EXPECT_EQ(12u, third.GetID());
}

TEST(DuiObject, ControlIdsRunUpToTheirEndAndRestart) {
    // From the expected ids, the counter runs up to 20000 inclusive and then goes on from 10000.
    DuiIdCounter counter(L"Test", 19998, 20000, 10000);
    std::vector<int> taken;
    for (int i = 0; i < 5; ++i) {
        taken.push_back(counter.Next());
    }
    EXPECT_EQ((std::vector<int>{19998, 19999, 20000, 10000, 10001}), taken);
    int control = CDuiObject::NextControlId();
    EXPECT_GE(control, 1000);
    EXPECT_EQ(control + 1, CDuiObject::NextControlId());
}

TEST(DuiObject, ACounterThatRestartsSaysSoInTheLog) {
    ScratchDir dir;
    LogManager::Destroy();
    // The manager is destroyed first, so the log file and threshold are set on a new instance;
    // threshold 0 lets the INFO line through.
    LogManager::Instance()->SetLogFile(dir.Path() + L"ids.log");
    LogManager::Instance()->SetThreshold(0);
    DuiIdCounter counter(L"Widget", 5, 6, 1);
    counter.Next();
    counter.Next();
    EXPECT_EQ(1, counter.Next());
    // Destroyed again before the file is read. Exactly one line is expected: the restart on the
    // third call.
    LogManager::Destroy();
    std::vector<std::wstring> lines = ReadUtf8Lines(dir.Path() + L"ids.log");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].find(L"INFO "));
    EXPECT_TRUE(AnyLineContains(lines, L"Widget id counter passed 6, restarting at 1"));
}

TEST(DuiObject, IdsStayUniqueAcrossThreads) {
    // The upper end is never reached here, so no restart can happen during the test.
    DuiIdCounter counter(L"Test", 1000, 0x7FFFFFFF, 1000);
    const int kThreads = 8;
    const int kEach = 5000;
    std::vector<std::vector<int>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread writes only its own vector, so the vectors need no lock.
        threads.emplace_back([&counter, &taken, t] {
            for (int i = 0; i < kEach; ++i) {
                taken[size_t(t)].push_back(counter.Next());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<int> all;
    for (const std::vector<int>& ids : taken) {
        all.insert(ids.begin(), ids.end());
    }
    // 8 × 5000 = 40,000 distinct values running from 1000 to 40999 means no id was repeated or
    // skipped.
    EXPECT_EQ(size_t(kThreads * kEach), all.size());
    EXPECT_EQ(1000, *all.begin());
    EXPECT_EQ(1000 + kThreads * kEach - 1, *all.rbegin());
}

TEST(DuiObject, ThisObjectMatchesByIdOrNameButNeverWithAnEmptyKey) {
    CDuiObject object;
    object.SetID(902);
    object.SetName(L"button.close");
    struct Case {
        UINT id;
        const wchar_t* name;
        BOOL matches;
    };
    // Either key matching is enough, but a zero id or an empty name makes the match fail even when
    // the other key agrees. Names compare case-sensitively.
    const Case cases[] = {
        {902, L"button.close", TRUE}, {902, L"other", TRUE},  {1, L"button.close", TRUE},
        {1, L"other", FALSE},         {0, L"button.close", FALSE}, {902, L"", FALSE},
        {1, L"Button.Close", FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.matches, object.IsThisObject(c.id, c.name)) << c.id;
    }
}

TEST(DuiObject, AHandlerIsAttachedAndToldItsObject) {
    CDuiObject object;
    CDuiHandler handler;
    // A null handler is refused and leaves none attached.
    EXPECT_FALSE(object.SetDuiHandler(nullptr));
    EXPECT_EQ(nullptr, object.GetDuiHandler());
    EXPECT_TRUE(object.SetDuiHandler(&handler));
    EXPECT_EQ(&handler, object.GetDuiHandler());
    EXPECT_EQ(&object, handler.GetDuiObject());
}

TEST(DuiObject, TheRootKnowsOnlyIdAndNameExactly) {
    CDuiObject object;
    struct Case {
        const wchar_t* name;
        HRESULT answer;
    };
    const Case cases[] = {{L"id", 1}, {L"name", 1}, {L"ID", E_FAIL}, {L"Name", E_FAIL},
                          {L"pos", E_FAIL}, {L"", E_FAIL}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer, object.SetAttribute(c.name, L"7", TRUE)) << testing::PrintToString(std::wstring(c.name));
    }
    // Only the "name" case changed the name; "Name" was refused.
    EXPECT_EQ(CString(L"7"), object.GetName());
}

TEST(DuiObject, LoadAppliesAttributesInDocumentOrderAndPosLast) {
    struct Case {
        const wchar_t* xml;
        std::vector<std::wstring> journal;
    };
    // "pos" is applied after every other attribute wherever it stands, and only the last one
    // counts. Unknown names, wrong case and empty values refused by their entry are skipped
    // without stopping the load, and OnLoaded comes last.
    const Case cases[] = {
        {L"<e pos='1,2' width='5' show='true'/>", {L"width=5", L"show=1", L"pos:1,2=0", L"loaded=0"}},
        {L"<e show='0' pos='1,2' width='5' pos='3,4'/>",
         {L"show=0", L"width=5", L"pos:3,4=0", L"loaded=0"}},
        {L"<e pos='' width='9'/>", {L"width=9", L"loaded=0"}},
        {L"<e pos='1,2' pos=''/>", {L"loaded=0"}},   // the last "pos" counts, even empty
        {L"<e unknown='1' ID='3' name='n' width=''/>", {L"loaded=0"}},
        // Each value whole, whatever the one before it was.
        {L"<e label='a label longer than the next' label='b' title='' label='c d'/>",
         {L"label:a label longer than the next=0", L"label:b=0", L"title:=0", L"label:c d=0", L"loaded=0"}},
        // An element loaded while an attribute is taken leaves the outer element's texts alone.
        {L"<e nest='the outer value' label='after' pos='1,2'/>",
         {L"nest:the outer value=4", L"label:after=0", L"pos:1,2=0", L"loaded=0"}},
    };
    for (const Case& c : cases) {
        CJournalDerived object;
        EXPECT_EQ(c.journal, LoadJournal(object, c.xml)) << testing::PrintToString(std::wstring(c.xml));
    }
}

TEST(DuiObject, TheChainOffersEachNameToTheBaseFirst) {
    CJournalDerived object;
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        BOOL loading;
        HRESULT answer;
        const wchar_t* noted;   // what the journal got, or null
    };
    // Names match exactly and whole. Answers follow the entry: width 1 when loading and 0
    // otherwise, show 0, and label 0 through its answer-zero flag even when not loading. "animate"
    // takes only the text "true", so "1" gives false.
    const Case cases[] = {
        {L"width", L"12", TRUE, 1, L"width=12"},
        {L"width", L"12", FALSE, 0, L"width=12"},
        {L"width", L"", TRUE, E_FAIL, nullptr},
        {L"show", L"true", TRUE, 0, L"show=1"},
        {L"shared", L"4", TRUE, 1, L"base shared=4"},
        {L"shared", L"-4", TRUE, 1, L"derived shared=-4"},   // refused below, taken above
        {L"animate", L"1", TRUE, 1, L"animate=0"},           // only the text "true"
        {L"title", L"[none]", TRUE, 1, L"title:[none]=0"},
        {L"pos", L"", TRUE, E_FAIL, nullptr},
        {L"Width", L"12", TRUE, E_FAIL, nullptr},
        {L"widtH", L"12", TRUE, E_FAIL, nullptr},
        {L"widths", L"12", TRUE, E_FAIL, nullptr},
        {L"widt", L"12", TRUE, E_FAIL, nullptr},
        {L"label", L"", TRUE, E_FAIL, nullptr},
        {L"label", L"as written", FALSE, 0, L"label:as written=0"},
        {L"nothing", L"1", TRUE, E_FAIL, nullptr},
        {L"shortcut", L"", TRUE, E_FAIL, nullptr},
    };
    for (const Case& c : cases) {
        // The journal is cleared so that each case sees only its own notes.
        object.journal.clear();
        EXPECT_EQ(c.answer, object.SetAttribute(c.name, c.value, c.loading))
            << testing::PrintToString(std::wstring(c.name)) << " " << testing::PrintToString(std::wstring(c.value));
        std::vector<std::wstring> expected;
        if (c.noted != nullptr) {
            expected.push_back(c.noted);
        }
        EXPECT_EQ(expected, object.journal) << testing::PrintToString(std::wstring(c.name));
    }
    EXPECT_EQ(1, object.SetAttribute(L"crtext", L"10,20,30", TRUE));
    // Red 10, green 20 and blue 30 are 0x0A, 0x14 and 0x1E under an opaque alpha byte.
    EXPECT_EQ(0xFF0A141Eu, object.color);
    EXPECT_EQ(1, object.SetAttribute(L"shortcut", L"Ctrl+Q", TRUE));
    EXPECT_EQ(UINT('Q'), object.hotKey.key);
    EXPECT_EQ(UINT(VK_CONTROL), object.hotKey.modifier);
    // "name" is not in either journal table, so it reaches the root's handling through the chain.
    EXPECT_EQ(1, object.SetAttribute(L"name", L"button.ok", TRUE));
    EXPECT_EQ(CString(L"button.ok"), object.GetName());
}

// An object that writes its deletion into a journal, and may remove another one as it goes.
class CNoted : public CDuiObject {
public:
    CNoted(std::vector<int>& journal, int number) : journal_(journal), number_(number) {}
    ~CNoted() override {
        // The number is written first, so a removal that this destructor queues comes later in the
        // journal.
        journal_.push_back(number_);
        DispatchScope::Delete(alsoRemove);
    }

    CDuiObject* alsoRemove = nullptr;

private:
    std::vector<int>& journal_;
    int number_;
};

TEST(DispatchScope, ARemovalWaitsForTheOutermostDispatchAndHappensOnce) {
    std::vector<int> journal;
    // With no dispatch running, the deletion happens at once.
    DispatchScope::Delete(new CNoted(journal, 1));
    EXPECT_EQ(journal, std::vector<int>{1}) << "no dispatch runs: at once";
    EXPECT_FALSE(DispatchScope::IsActive());
    {
        DispatchScope outer;
        CNoted* second = new CNoted(journal, 2);
        CNoted* third = new CNoted(journal, 3);
        third->alsoRemove = new CNoted(journal, 4);
        DuiObjectRef<CNoted> secondRef(second);
        {
            DispatchScope inner;
            DispatchScope::Delete(second);
            // Asked twice, the object is deleted only once.
            DispatchScope::Delete(second);   // asked twice, deleted once
            DispatchScope::Delete(third);
            EXPECT_TRUE(second->IsGoing());
        }
        EXPECT_EQ(journal, std::vector<int>{1}) << "the inner dispatch returned, the outer one runs";
        // The weak reference stays valid while the deletion waits.
        EXPECT_EQ(secondRef.Get(), second);
        EXPECT_TRUE(DispatchScope::IsActive());
    }
    // Object 4 was queued by object 3's destructor while the list was being worked off, and it is
    // deleted in the same run.
    EXPECT_EQ(journal, (std::vector<int>{1, 2, 3, 4})) << "in turn, with what a destructor removed";
    EXPECT_FALSE(DispatchScope::IsActive());
}

TEST(DispatchScope, AnObjectDeletedWhileItWaitsLeavesTheWaitingList) {
    std::vector<int> journal;
    {
        DispatchScope scope;
        CNoted* waiting = new CNoted(journal, 1);
        DispatchScope::Delete(waiting);
        // Deleting the object directly takes it off the waiting list, so the end of the scope does
        // not delete it again.
        delete waiting;   // its owner went first
        EXPECT_EQ(journal, std::vector<int>{1});
    }
    EXPECT_EQ(journal, std::vector<int>{1}) << "not deleted a second time";
}

// Who waits for a deletion (the end waits for removed dialogs) hears of it once the object is
// gone, by whichever road it went, and once only.
std::vector<int>* g_deletions = nullptr;

// Appends 0 after the deleted object's number, so the journal shows the object gone before the
// waiter is told.
void NoteDeletion() {
    g_deletions->push_back(0);
}

TEST(DispatchScope, WhoWaitsForADeletionIsToldOnceTheObjectIsGone) {
    std::vector<int> journal;
    g_deletions = &journal;
    DispatchScope::Delete(new CNoted(journal, 1), NoteDeletion);
    EXPECT_EQ(journal, (std::vector<int>{1, 0})) << "no dispatch runs: deleted, then told";
    journal.clear();
    {
        DispatchScope scope;
        CNoted* deferred = new CNoted(journal, 2);
        CNoted* ownerFirst = new CNoted(journal, 3);
        DispatchScope::Delete(deferred, NoteDeletion);
        // The second request does not add a second call to the waiter.
        DispatchScope::Delete(deferred, NoteDeletion);   // asked twice, told once
        DispatchScope::Delete(ownerFirst, NoteDeletion);
        EXPECT_TRUE(journal.empty());
        delete ownerFirst;
        EXPECT_EQ(journal, (std::vector<int>{3, 0})) << "deleted by its owner before its turn: told then";
    }
    EXPECT_EQ(journal, (std::vector<int>{3, 0, 2, 0}));
    // Reset so that no pointer to this test's local journal is left behind.
    g_deletions = nullptr;
}

TEST(DuiObjectRef, AWeakReferenceAnswersNullOnceItsObjectIsDeleted) {
    CDuiObject* object = new CDuiObject;
    DuiObjectRef<CDuiObject> ref(object);
    DuiObjectRef<CDuiObject> other(object);
    EXPECT_EQ(ref.Get(), object);
    delete object;
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(other.Get(), nullptr);
    // Address keeps the old pointer for comparison even after Get answers null; Reset clears it.
    EXPECT_EQ(ref.Address(), object) << "still comparable";
    ref.Reset();
    EXPECT_EQ(ref.Address(), nullptr);
    DuiObjectRef<CDuiObject> never;
    EXPECT_EQ(never.Get(), nullptr);
}

// Class and element names compare as lstrcmpW compares them: exact for the plain names, and a
// character lstrcmpW ignores (a soft hyphen) still ignored in any other.
TEST(TagNames, CompareAsTheLocaleComparisonDoes) {
    const struct {
        const wchar_t* name;
        const wchar_t* other;
    } kPairs[] = {
        {L"img", L"img"}, {L"img", L"IMG"}, {L"img", L"img "}, {L"co-op", L"coop"}, {L"it's", L"its"},
        {L"imgbtn", L"img"}, {L"", L""}, {L"a", L""}, {L"a\u00adb", L"ab"}, {L"ab", L"a\u00adb"},
        {L"\u00e9", L"e"}, {L"div", nullptr}, {nullptr, L"div"},
    };
    for (const auto& pair : kPairs) {
        // The expected answer comes from lstrcmpW itself, so each pair, the null ones included,
        // must agree with it.
        BOOL expected = lstrcmpW(pair.name, pair.other) == 0;
        EXPECT_EQ(expected, SameTagName(pair.name, pair.other))
            << zt::test::ToUtf8(pair.name ? pair.name : L"(null)") << " / "
            << zt::test::ToUtf8(pair.other ? pair.other : L"(null)");
    }
    // Checked on its own as well: this pair must compare equal.
    EXPECT_TRUE(SameTagName(L"a\u00adb", L"ab")) << "the soft hyphen is no longer ignored";
}

}  // namespace

// Multimedia timers: ticks reach OnTimer on the window's own thread, stop with the kill (a tick
// already on its way included), named timers reach the handlers, and the timer list's rules.
#include "CoreTestKit.h"

#include "window/DlgBase.h"
#include "core/DuiHandler.h"
#include "core/Timer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

namespace {

using zt::test::PumpFor;
using zt::test::PumpUntil;
using zt::test::ScratchDir;
using zt::test::SystemScope;

// What arrived, from which thread.
struct Ticks {
    // Guards all three lists, because the tests read them while timers may still be delivering
    // ticks.
    std::mutex mutex;
    std::vector<UINT> ids;
    std::vector<std::wstring> names;
    std::set<DWORD> threads;

    // A tick with a name goes to names and one without goes to ids; every call also records the
    // calling thread, so a test can check that all delivery happened on the test's own thread.
    void Add(UINT id, const CString* name) {
        std::lock_guard<std::mutex> lock(mutex);
        if (name != nullptr) {
            names.push_back(name->GetString());
        } else {
            ids.push_back(id);
        }
        threads.insert(GetCurrentThreadId());
    }
    // Counts id ticks only, which is what the waits in the tests poll.
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return ids.size();
    }
};

// A plain window that is a timer object.
class TickWindow : public CWnd, public CTimer {
public:
    // The handle is registered as the tick target right after creation, so ticks come to this
    // window and are handled through HandleTickMessage below.
    explicit TickWindow(Ticks& ticks) : ticks_(ticks) {
        CreateEx(0, nullptr, L"ticks", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        SetTickWindow(m_hWnd);
    }
    // Timers are killed and the tick window is cleared before the window is destroyed, so no tick
    // is aimed at a window that is gone.
    ~TickWindow() override {
        KillAllTimers();
        SetTickWindow(nullptr);
        DestroyWindow();
    }

    using CTimer::KillTimer;
    using CTimer::SetTimer;

    // CTimer:
    void OnTimer(UINT id) override { ticks_.Add(id, nullptr); }
    void OnTimer(UINT id, const CString& name) override { ticks_.Add(id, &name); }

protected:
    // CWnd:
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        // Tick messages are consumed here with result 0; every other message goes to the usual
        // CWnd handling.
        if (HandleTickMessage(msg, wParam, lParam)) {
            *result = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(msg, wParam, lParam, result);
    }

private:
    Ticks& ticks_;
};

TEST(Timer, ThirtyMsTimerStepsTheWindowOnItsOwnThreadUntilKilled) {
    Ticks ticks;
    TickWindow window(ticks);
    UINT id = window.SetTimer(30, L"step");
    ASSERT_NE(0u, id);
    EXPECT_EQ(&window, CTimer::FindTimerObject(id));
    ASSERT_TRUE(PumpUntil([&] { return ticks.Count() >= 5; }));
    // A kill that succeeds returns 0 and removes the id from the object lookup at once.
    EXPECT_EQ(0, window.KillTimer(id));
    EXPECT_EQ(nullptr, CTimer::FindTimerObject(id));
    size_t atKill = ticks.Count();
    // 150 ms is five 30 ms periods, so any tick still arriving after the kill would change the
    // count.
    PumpFor(150);
    EXPECT_EQ(atKill, ticks.Count());
    std::set<DWORD> expected = {GetCurrentThreadId()};
    EXPECT_EQ(expected, ticks.threads);
    EXPECT_TRUE(ticks.names.empty());   // started without the name flag
}

TEST(Timer, TickAlreadyPostedIsDroppedAfterTheKill) {
    Ticks ticks;
    TickWindow window(ticks);
    UINT id = window.SetTimer(10, L"", TRUE);
    ASSERT_NE(0u, id);
    // Sleeping without pumping leaves the posted ticks queued; once the timer is killed, pumping
    // them must not reach OnTimer.
    Sleep(100);   // ticks are posted meanwhile, none is handled
    window.KillTimer(id);
    PumpFor(100);
    EXPECT_EQ(0u, ticks.Count());
    // A forged tick for an id this window does not have does nothing either.
    PostMessageW(window.m_hWnd, CTimer::GetTickMessage(), id, 1);
    PumpFor(20);
    EXPECT_EQ(0u, ticks.Count());
}

TEST(Timer, NamedTicksFollowTheIdTickOnlyWithTheNameFlag) {
    Ticks ticks;
    TickWindow window(ticks);
    // Only the flagged timer should give name ticks, each arriving once by id and once by name, so
    // its id count equals names.size().
    UINT named = window.SetTimer(20, L"beat", TRUE);
    UINT plain = window.SetTimer(20, L"quiet", FALSE);
    ASSERT_TRUE(PumpUntil([&] { return ticks.Count() >= 6; }));
    window.KillAllTimers();
    PumpFor(50);
    std::lock_guard<std::mutex> lock(ticks.mutex);
    size_t namedTicks = std::count(ticks.ids.begin(), ticks.ids.end(), named);
    EXPECT_GT(std::count(ticks.ids.begin(), ticks.ids.end(), plain), 0);
    EXPECT_EQ(namedTicks, ticks.names.size());
    EXPECT_EQ(namedTicks, size_t(std::count(ticks.names.begin(), ticks.names.end(), L"beat")));
}

TEST(Timer, ListRulesByIdNameAndRefusal) {
    Ticks ticks;
    TickWindow window(ticks);
    UINT first = window.SetTimer(1000, L"twin");
    UINT second = window.SetTimer(1000, L"twin");
    // A zero period gets id 0, yet an entry stays in the list under id 0 with its name, as the
    // next two checks show.
    UINT refused = window.SetTimer(0, L"never");   // the system takes no zero period
    EXPECT_EQ(0u, refused);
    EXPECT_TRUE(window.HasTimer(0u));
    EXPECT_EQ(CString(L"never"), window.GetTimerName(0));
    EXPECT_EQ(CString(L""), window.GetTimerName(12345));
    // Killing by name kills the first of that name only.
    EXPECT_EQ(2, window.KillTimer(CString(L"twin")));
    EXPECT_FALSE(window.HasTimer(first));
    EXPECT_TRUE(window.HasTimer(second));
    EXPECT_TRUE(window.HasTimer(CString(L"twin")));
    EXPECT_EQ(2, window.KillTimer(CString(L"nothing")));
    EXPECT_EQ(1, window.KillTimer(0u));
    EXPECT_EQ(0, window.KillTimer(second));
    EXPECT_FALSE(window.HasTimer(CString(L"twin")));
}

// The name flag of an id is found among every live timer object's timers.
TEST(Timer, TheNameFlagOfAnIdIsFoundAmongTheLiveObjects) {
    Ticks ticks;
    TickWindow one(ticks);
    TickWindow other(ticks);
    // The two timers belong to different objects, so the flag lookup must search across objects,
    // not only the caller's.
    UINT plain = one.SetTimer(1000, L"plain", FALSE);
    UINT flagged = other.SetTimer(1000, L"flagged", TRUE);
    ASSERT_NE(0u, plain);
    ASSERT_NE(0u, flagged);
    EXPECT_FALSE(CTimer::GetTimerNameFlag(plain));
    EXPECT_TRUE(CTimer::GetTimerNameFlag(flagged));
    EXPECT_EQ(&other, CTimer::FindTimerObject(flagged));
    other.KillTimer(flagged);
    EXPECT_FALSE(CTimer::GetTimerNameFlag(flagged)) << "a killed timer is no longer found";
}

// A minimal resource that names only the log file.
const char kResource[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
    "<res type=\"cfg\" name=\"logfile\" value=\"timers.log\"/></root>";

class TimerHandler : public CDuiHandler {
public:
    explicit TimerHandler(Ticks& ticks) : ticks_(ticks) {}
    // Each handler tick is recorded twice, by id and by name, so both Count() and names.size()
    // grow with every tick.
    void OnTimer(UINT id, CString name) override {
        ticks_.Add(id, nullptr);
        ticks_.Add(id, &name);
    }

private:
    Ticks& ticks_;
};

TEST(Timer, NamedSystemTimersReachEveryHandlerOnTheFirstDialogsThread) {
    ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml", kResource);
    SystemScope system(dir.Path(), L"xml\\resource.xml");
    // With no dialog to own it yet, the system timer is refused with id 0.
    EXPECT_EQ(0u, DuiSystem::AddDuiTimer(30, L"early", TRUE));   // no dialog yet
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"<?xml version=\"1.0\"?><dlg/>", nullptr, L"", FALSE);
    ASSERT_NE(nullptr, dialog);
    Ticks first;
    Ticks second;
    system->AddHandler(new TimerHandler(first));
    system->AddHandler(new TimerHandler(second));
    UINT quiet = DuiSystem::AddDuiTimer(30, L"quiet", FALSE);
    UINT beat = DuiSystem::AddDuiTimer(30, L"beat", TRUE);
    ASSERT_NE(0u, beat);
    ASSERT_NE(0u, quiet);
    // Both handlers must reach three ticks: each registered handler receives the ticks.
    ASSERT_TRUE(PumpUntil([&] { return first.Count() >= 3 && second.Count() >= 3; }));
    DuiSystem::RemoveDuiTimer(CString(L"beat"));
    DuiSystem::RemoveDuiTimer(quiet);
    EXPECT_FALSE(dialog->HasTimer(beat));
    // The short pump drains ticks posted before the removal, so the count taken next is final.
    PumpFor(20);
    size_t atKill = first.Count();
    PumpFor(120);
    EXPECT_EQ(atKill, first.Count());
    for (Ticks* ticks : {&first, &second}) {
        std::lock_guard<std::mutex> lock(ticks->mutex);
        // Only beat's id appears: the quiet timer, started without the name flag, never reaches
        // the handlers.
        EXPECT_EQ(size_t(std::count(ticks->ids.begin(), ticks->ids.end(), beat)), ticks->ids.size());
        EXPECT_EQ(size_t(std::count(ticks->names.begin(), ticks->names.end(), L"beat")), ticks->names.size());
        EXPECT_EQ(std::set<DWORD>{GetCurrentThreadId()}, ticks->threads);
    }
}

// A dialog that counts its own timer ticks.
class CountingDialog : public CDlgBase {
public:
    CountingDialog(Ticks& ticks) : CDlgBase(102), ticks_(ticks) {}
    void OnTimer(UINT id) override {
        ticks_.Add(id, nullptr);
        CDlgBase::OnTimer(id);
    }

private:
    Ticks& ticks_;
};

TEST(Timer, DialogRunsItsAnimationStepOnItsThreadAndStopsWhenDestroyed) {
    ScratchDir dir;
    dir.WriteFile(L"xml\\resource.xml", kResource);
    SystemScope system(dir.Path(), L"xml\\resource.xml");
    Ticks ticks;
    CountingDialog dialog(ticks);
    // A running animation: the dialog ticks only while a control animates.
    dialog.SetXmlContent(L"<dlg width=\"40\" height=\"40\"><body>"
                         L"<animateimg name=\"spin\" pos=\"0,0,20,20\" run=\"true\"/></body></dlg>");
    ASSERT_TRUE(dialog.Create(102));
    UINT step = dialog.GetAnimationTimer();
    ASSERT_NE(0u, step);
    ASSERT_TRUE(PumpUntil([&] { return ticks.Count() >= 3; }));
    // Destroying the window must drop the animation timer from the dialog's list and stop further
    // ticks.
    dialog.DestroyWindow();
    EXPECT_FALSE(dialog.HasTimer(step));
    size_t atDestroy = ticks.Count();
    PumpFor(100);
    EXPECT_EQ(atDestroy, ticks.Count());
    std::lock_guard<std::mutex> lock(ticks.mutex);
    // Every counted tick belongs to the animation timer, and all came on the test's thread.
    EXPECT_EQ(size_t(std::count(ticks.ids.begin(), ticks.ids.end(), step)), ticks.ids.size());
    EXPECT_EQ(std::set<DWORD>{GetCurrentThreadId()}, ticks.threads);
}

}  // namespace

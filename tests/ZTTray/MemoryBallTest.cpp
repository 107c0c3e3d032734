// The memory ball as the main handler opens it with the bundled skin, in the test's own process:
// the figure of the memory load and its refresh, dragging by the mouse within the work area, the
// double click's clean-up (the figure counting down and up, the ring turning, the ball shrinking
// and growing, the rocket flying off, the tip of what was freed) and the clean-up's worker thread.
// Driven by window messages to the ball's window; a memory of the test's own stands in for the
// system's where the figures must be known.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BallMemory.h"
#include "control/ControlBaseFont.h"
#include "core/ControlFactory.h"
#include "core/DuiSystem.h"
#include "window/DlgBase.h"
#include "DuiHandlerMain.h"
#include "MyImage.h"
#include "PopupBall.h"
#include "PopupRocket.h"
#include "TestClock.h"
#include "TestKit.h"
#include "WorkerThread.h"
#include "ZTTray.h"

using namespace zt::test;

namespace {

const DWORD kTestAppId = 51161;
const ULONGLONG kMb = 1048576;
const int kBallWidth = 122;
const int kBallHeight = 60;

// A memory whose figures the test sets; its clean-up frees `freed` bytes, and waits for the
// gate while one is set.
class TestMemory : public IBallMemory {
public:
    std::atomic<UINT> load{45};
    std::atomic<int> cleans{0};
    std::atomic<DWORD> cleanThread{0};   // the thread of the last clean-up
    HANDLE gate = nullptr;

    void SetFreed(ULONGLONG bytes)
    {
        std::lock_guard<std::mutex> guard(lock_);
        freed_ = bytes;
    }
    BOOL Read(MemoryReading& reading) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        reading.load = load;
        reading.available = available_;
        return TRUE;
    }
    BOOL Clean() override
    {
        if (gate) WaitForSingleObject(gate, 20000);
        std::lock_guard<std::mutex> guard(lock_);
        available_ += freed_;
        cleanThread = GetCurrentThreadId();
        ++cleans;
        return TRUE;
    }

private:
    std::mutex lock_;   // the clean-up runs on the ball's worker thread
    ULONGLONG available_ = 1000 * kMb;
    ULONGLONG freed_ = 300 * kMb;
};

std::wstring SettingsFile()
{
    return TestProgramDir() + L"Settings.ini";
}

CRect WindowRect(HWND window)
{
    CRect rect;
    GetWindowRect(window, &rect);
    return rect;
}

// The rockets on the screen: this process's popups of the rocket's size.
std::vector<HWND> Rockets()
{
    std::vector<HWND> rockets;
    for (HWND window : FindWindows(WindowQuery{L"RadIrurarPopup", L"", GetCurrentProcessId(), true})) {
        CRect rect = WindowRect(window);
        if (rect.Width() == 32 && rect.Height() == 100) rockets.push_back(window);
    }
    return rockets;
}

size_t ThreadCount()
{
    size_t count = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {sizeof(entry)};
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// The process's handles as the system counts them; where it gives no count, the entries of the
// system's handle list that belong to the process; 0 when neither answers.
DWORD HandleCount()
{
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) return count;
    struct Entry {
        ULONG pid;
        BYTE type, flags;
        USHORT value;
        PVOID object;
        ULONG access;
    };
    typedef LONG(WINAPI * QueryFn)(ULONG, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    const ULONG kHandleInformation = 16;
    std::vector<char> buffer(1 << 20);
    for (int attempt = 0; query && attempt < 6; ++attempt, buffer.resize(buffer.size() * 2)) {
        ULONG needed = 0;
        if (query(kHandleInformation, buffer.data(), ULONG(buffer.size()), &needed) < 0) continue;
        ULONG entries = *reinterpret_cast<ULONG*>(buffer.data());
        const Entry* entry = reinterpret_cast<const Entry*>(buffer.data() + sizeof(void*));
        for (ULONG i = 0; i < entries; ++i) count += entry[i].pid == GetCurrentProcessId() ? 1 : 0;
        return count;
    }
    return 0;
}

// Whether the window's thread runs the system's move loop (a press on the ball starts one).
bool InMoveLoop(HWND window)
{
    GUITHREADINFO info = {sizeof(info)};
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && (info.flags & GUI_INMOVESIZE);
}

// Mouse input as the system delivers it, posted from another thread, so that the window's
// thread can run the system's move loop meanwhile: the pointer goes to each screen point and the
// window gets the message with the client point. After a press the next message waits for the
// move loop the press starts, as the system's input would reach it there. The move loop moves
// the window by the pointer as the system had it when a move was posted, under load sometimes
// a point passed before: with an end given, the release waits until the window's top-left
// stands there, the last move posted again while it does not.
// The pointer is put on each point by the window's own thread (a message sent to a window of
// that thread): the display's pointer events that thread has not read yet then predate the move
// and are dropped, where a move made by another thread could be undone by one of them, and the
// move loop, which starts from where the system has the pointer, would start from a point passed
// before.
struct MouseEvent {
    UINT msg;
    int x, y;   // screen
};

class MouseDriver {
public:
    // pressDrags: a press starts the move loop (the ball is idle).
    MouseDriver(HWND window, std::vector<MouseEvent> events, bool pressDrags = true,
                const POINT* end = nullptr)
        : end_(end ? *end : POINT{0, 0}), hasEnd_(end != nullptr), hand_(MakeHand()),
          thread_([window, events, pressDrags, this] {
              UINT last = 0;
              for (size_t i = 0; i < events.size(); ++i) {
                  const MouseEvent& event = events[i];
                  if (pressDrags && last == WM_LBUTTONDOWN) WaitUntil([&] { return InMoveLoop(window); }, 20000, 10);
                  if (hasEnd_ && event.msg == WM_LBUTTONUP && i > 0) WaitForEnd(window, events[i - 1]);
                  last = event.msg;
                  Post(window, event);
              }
              done_ = true;
          })
    {
    }
    // The driver's thread waits on this thread for every point: it is served until it ends.
    ~MouseDriver()
    {
        PumpUntil([this] { return done_.load(); }, 120000);
        thread_.join();
        DestroyWindow(hand_);
    }
    bool Done() const { return done_; }

private:
    static const UINT kPutPointer = WM_APP + 1;

    static LRESULT CALLBACK HandProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg != kPutPointer) return DefWindowProcW(window, msg, wParam, lParam);
        SetCursorPos(int(wParam), int(lParam));
        return 1;
    }
    static HWND MakeHand()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = HandProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"MouseDriverHand";
        RegisterClassW(&windowClass);
        return CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
    }
    void Post(HWND window, const MouseEvent& event) const
    {
        SendMessageW(hand_, kPutPointer, WPARAM(event.x), LPARAM(event.y));
        POINT client = {event.x, event.y};
        ScreenToClient(window, &client);
        WPARAM keys = event.msg == WM_LBUTTONUP ? 0 : MK_LBUTTON;
        PostMessageW(window, event.msg, keys, MAKELPARAM(client.x, client.y));
    }
    void WaitForEnd(HWND window, const MouseEvent& lastMove)
    {
        WaitUntil([&] {
            RECT rect = {};
            GetWindowRect(window, &rect);
            if (rect.left == end_.x && rect.top == end_.y) return true;
            Post(window, lastMove);
            return false;
        }, 20000, 100);
    }

    const POINT end_;
    const bool hasEnd_;
    const HWND hand_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// What the ball shows after one step of its clean-up animation.
struct BallStep {
    std::wstring figure;
    int angle;
    int width;
    bool operator==(const BallStep& other) const
    {
        return figure == other.figure && angle == other.angle && width == other.width;
    }
};

void PrintTo(const BallStep& step, std::ostream* out)
{
    *out << ToUtf8(step.figure) << " " << step.angle << "deg " << step.width << "px";
}

// The forty steps for a load: the ball shrinks by 6 pixels a step (1-9); the ring turns by 36
// degrees a step while the figure counts down to 0 and up again (10-29); the clean-up turns the
// ring to 1080 (30); the ball grows back (31-39) and takes its width again (40).
std::vector<BallStep> ExpectedSteps(int load)
{
    std::vector<BallStep> steps;
    auto figure = [](int percent) { return std::to_wstring(percent) + L"%"; };
    for (int n = 1; n <= 40; ++n) {
        if (n <= 9) steps.push_back({figure(load), 0, kBallWidth - 6 * n});
        else if (n <= 29) steps.push_back({figure((n < 20 ? 19 - n : n - 20) * load / 9), 36 * n, kBallWidth - 54});
        else if (n == 30) steps.push_back({figure(load), 1080, kBallWidth - 54});
        else if (n <= 39) steps.push_back({figure(load), 1080, kBallWidth - 54 + 6 * (n - 30)});
        else steps.push_back({figure(load), 1080, kBallWidth});
    }
    return steps;
}

// The tray program's main dialog with its handler over the installed skin, made on this thread;
// the handler opens the ball.
class MemoryBall : public testing::Test {
protected:
    void SetUp() override
    {
        WritePrivateProfileStringW(L"BOOT", L"INSTALL", L"0", SettingsFile().c_str());
        DuiSystem::SetRootPath(SharedInstallCopy().Path(L"ZTTray\\").c_str());
        new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", kTestAppId, 102);
        DuiSystem::Instance()->RegisterControlFactory(
            new ControlFactoryInfo{GetMyImageTag, CreateMyImageControl, nullptr});
        main_ = DuiSystem::CreateDuiDialog(L"dlg_main", nullptr, L"", TRUE, 0, TRUE);
        ASSERT_NE(nullptr, main_);
        handler_ = new CDuiHandlerMain();
        handler_->SetDialog(main_);
        DuiSystem::RegisterHandler(main_, handler_, L"", FALSE);
        ASSERT_TRUE(main_->Create(main_->GetIDTemplate(), nullptr));
        main_->ShowWindow(SW_HIDE);
        // The ball comes once the main loop runs.
        ASSERT_TRUE(PumpUntil([&] { return handler_->IsSetUp() != FALSE; }));
        ball_ = dynamic_cast<CPopupBall*>(handler_->GetBall());
        ASSERT_NE(nullptr, ball_);
        window_ = ball_->GetSafeHwnd();
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window_) != FALSE; }));
    }

    void TearDown() override
    {
        DuiSystem::Release();
        DuiSystem::SetRootPath(L"");
        SetBallMemory(nullptr);
        SetWorkerThreadStarter(nullptr);
        if (memory_.gate) CloseHandle(memory_.gate);
        DeleteFileW(SettingsFile().c_str());
    }

    std::wstring Figure()
    {
        auto* text = dynamic_cast<CControlBaseFont*>(ball_->FindControl(CString(L"text.used_percent")));
        return text ? std::wstring(text->GetTitle().GetString()) : L"<missing>";
    }

    CMyImage* Circle() { return dynamic_cast<CMyImage*>(ball_->FindControl(CString(L"img.circle"))); }

    // The double click as the system reports it: a press, a release, the double click, a release.
    std::vector<MouseEvent> DoubleClickEvents()
    {
        CRect rect = WindowRect(window_);
        int x = rect.left + 30, y = rect.top + 30;
        return {{WM_LBUTTONDOWN, x, y}, {WM_LBUTTONUP, x, y}, {WM_LBUTTONDBLCLK, x, y}, {WM_LBUTTONUP, x, y}};
    }

    // The double click. Answers whether a rocket was seen meanwhile: it flies on its own thread, each step handed to
    // this one, so it cannot leave between two looks.
    bool DoubleClick()
    {
        bool rocket = false;
        MouseDriver driver(window_, DoubleClickEvents(), !ball_->IsAnimating());
        PumpUntil([&] {
            rocket = rocket || ball_->GetRocket() != nullptr;
            return driver.Done();
        }, 20000);
        PumpUntil([&] {
            rocket = rocket || ball_->GetRocket() != nullptr;
            return false;
        }, 100);
        return rocket;
    }

    // Steps the animation to its end on the test clock, reading after each step the figure, the
    // ring's angle and the ball's width. The clean-up of step 30 runs beside the window and is let
    // end there. Stops after forty steps.
    std::vector<BallStep> StepAnimation(TestClock& clock)
    {
        std::vector<BallStep> steps;
        for (int n = 1; n <= 40 && ball_->IsAnimating(); ++n) {
            if (!clock.Step(30)) break;
            if (n == 30) PumpUntil([&] { return !ball_->IsCleaning(); }, 20000);
            steps.push_back({Figure(), Circle() ? Circle()->GetAngle() : -1, WindowRect(window_).Width()});
        }
        return steps;
    }

    void UseTestMemory()
    {
        SetBallMemory(&memory_);
        ball_->RefreshMemory(TRUE);
    }

    TestMemory memory_;
    CDlgBase* main_ = nullptr;
    CDuiHandlerMain* handler_ = nullptr;   // owned by the system object
    CPopupBall* ball_ = nullptr;           // deletes itself with its window
    HWND window_ = nullptr;
};

// The paints of one window taken from this thread's queue while the counter lives.
HWND g_painted = nullptr;
int g_paints = 0;

LRESULT CALLBACK CountPaints(int code, WPARAM removed, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && removed == PM_REMOVE && msg->message == WM_PAINT && msg->hwnd == g_painted) ++g_paints;
    return CallNextHookEx(nullptr, code, removed, lParam);
}

class PaintCounter {
public:
    explicit PaintCounter(HWND window)
    {
        g_painted = window;
        g_paints = 0;
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, CountPaints, nullptr, GetCurrentThreadId());
    }
    ~PaintCounter() { UnhookWindowsHookEx(hook_); }
    int Paints() const { return g_paints; }

private:
    HHOOK hook_;
};

// Every step of a rocket's flight, as this thread handles it: the rocket's window and where it
// stands after the step. The flight's thread sends each step to the window and waits for it, so
// the record misses none, however late the test looks.
struct RocketStep {
    HWND rocket;
    CRect rect;
};
std::vector<RocketStep> g_rocketSteps;

LRESULT CALLBACK RecordRocketSteps(int code, WPARAM sent, LPARAM lParam)
{
    const CWPRETSTRUCT* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_ROCKET_STEP) g_rocketSteps.push_back({call->hwnd, WindowRect(call->hwnd)});
    return CallNextHookEx(nullptr, code, sent, lParam);
}

class RocketRecorder {
public:
    RocketRecorder()
    {
        g_rocketSteps.clear();
        hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, RecordRocketSteps, nullptr, GetCurrentThreadId());
    }
    ~RocketRecorder() { UnhookWindowsHookEx(hook_); }
    bool Hooked() const { return hook_ != nullptr; }
    const std::vector<RocketStep>& Steps() const { return g_rocketSteps; }

private:
    HHOOK hook_;
};

}  // namespace

// The figure is read again every half second; the ball is painted only when it changes.
TEST_F(MemoryBall, AnUnchangedMemoryLoadPaintsNothing)
{
    UseTestMemory();
    memory_.load = 61;
    ASSERT_TRUE(PumpUntil([&] { return Figure() == L"61%"; }, 3000));
    PumpFor(200);
    PaintCounter counter(window_);
    PumpFor(1600);
    EXPECT_EQ(0, counter.Paints()) << "the ball is painted while nothing changes";
    memory_.load = 62;
    EXPECT_TRUE(PumpUntil([&] { return counter.Paints() > 0; }, 3000)) << "a new figure is not painted";
    EXPECT_EQ(L"62%", Figure());
}

TEST_F(MemoryBall, ShowsTheMemoryLoadAtTheBottomRightAndRefreshesIt)
{
    // The machine's load moves while other programs run: the ball's reading is taken between two
    // of the test's own.
    MEMORYSTATUSEX before = {sizeof(before)}, after = {sizeof(after)};
    ASSERT_TRUE(GlobalMemoryStatusEx(&before));
    ball_->RefreshMemory(TRUE);
    ASSERT_TRUE(GlobalMemoryStatusEx(&after));
    int shown = _wtoi(Figure().c_str());
    EXPECT_EQ(std::to_wstring(shown) + L"%", Figure());
    EXPECT_GE(shown, int(std::min(before.dwMemoryLoad, after.dwMemoryLoad)) - 1) << "the figure is not the memory load";
    EXPECT_LE(shown, int(std::max(before.dwMemoryLoad, after.dwMemoryLoad)) + 1) << "the figure is not the memory load";

    CRect rect = WindowRect(window_);
    EXPECT_EQ(CRect(GetSystemMetrics(SM_CXSCREEN) - kBallWidth - 10, GetSystemMetrics(SM_CYSCREEN) - kBallHeight - 196,
                    GetSystemMetrics(SM_CXSCREEN) - 10, GetSystemMetrics(SM_CYSCREEN) - 196),
              rect);

    SetBallMemory(&memory_);
    memory_.load = 77;
    EXPECT_TRUE(PumpUntil([&] { return Figure() == L"77%"; }, 3000)) << "no refresh: " << ToUtf8(Figure());
    memory_.load = 8;
    EXPECT_TRUE(PumpUntil([&] { return Figure() == L"8%"; }, 3000)) << "no refresh: " << ToUtf8(Figure());
}

TEST_F(MemoryBall, DoubleClickCountsDownSpinsFreesMemoryAndTellsHowMuch)
{
    TestClock clock;   // the animation's steps and the tip's close come when the test says
    UseTestMemory();
    ASSERT_EQ(L"45%", Figure());
    CRect before = WindowRect(window_);
    bool rocket = DoubleClick();
    ASSERT_TRUE(ball_->IsAnimating());
    EXPECT_TRUE(rocket) << "no rocket took off";

    // Each of the forty steps as the ball shows it after the step.
    EXPECT_EQ(ExpectedSteps(45), StepAnimation(clock));
    EXPECT_FALSE(ball_->IsAnimating()) << "the animation did not end at its fortieth step";
    EXPECT_EQ(before, WindowRect(window_)) << "the ball is back at its place and size";
    EXPECT_EQ(1, memory_.cleans.load());

    CDlgBase* tips = ball_->GetTipsDialog();
    ASSERT_NE(nullptr, tips);
    EXPECT_TRUE(tips->IsWindowVisible());
    auto* text = dynamic_cast<CControlBaseFont*>(tips->FindControl(CString(L"text.tips")));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(L"已腾出300MB内存", std::wstring(text->GetTitle().GetString()));
    CRect place = WindowRect(tips->GetSafeHwnd());
    EXPECT_EQ(before.left - 15, place.left);
    EXPECT_EQ(before.top - 35, place.top);
    ASSERT_TRUE(clock.Step(2990));
    EXPECT_TRUE(tips->IsWindowVisible()) << "the tip went before its three seconds";
    ASSERT_TRUE(clock.Step(10));
    EXPECT_FALSE(tips->IsWindowVisible()) << "the tip stays after three seconds";

    // Nothing freed: no tip. The refresh goes on afterwards.
    memory_.SetFreed(0);
    DoubleClick();
    EXPECT_EQ(40u, StepAnimation(clock).size());
    EXPECT_FALSE(ball_->IsAnimating());
    EXPECT_EQ(2, memory_.cleans.load());
    EXPECT_FALSE(tips->IsWindowVisible());
    memory_.load = 30;
    EXPECT_TRUE(PumpUntil([&] { return Figure() == L"30%"; }, 3000));
}

TEST_F(MemoryBall, TwoDoubleClicksInARowStartOneAnimationAndOneRocket)
{
    TestClock clock;   // the first animation stays at its start until the second double click
    UseTestMemory();
    DoubleClick();
    ASSERT_TRUE(ball_->IsAnimating());
    DoubleClick();
    EXPECT_EQ(ExpectedSteps(45), StepAnimation(clock)) << "the second double click changed the animation";
    size_t most = 0;
    PumpUntil([&] {
        most = std::max(most, Rockets().size());
        return Rockets().empty();
    }, 10000);
    EXPECT_EQ(1, memory_.cleans.load());
    EXPECT_LE(most, 1u);
}

TEST_F(MemoryBall, TheCleanUpRunsBesideTheWindowAndTheLastStepWaitsForIt)
{
    TestClock clock;
    UseTestMemory();
    memory_.gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DoubleClick();
    // The window's thread goes on while the clean-up is held: the ball grows back to its width.
    for (int n = 1; n <= 39; ++n) ASSERT_TRUE(clock.Step(30)) << "step " << n;
    EXPECT_TRUE(ball_->IsCleaning());
    EXPECT_EQ(kBallWidth, WindowRect(window_).Width());
    for (int n = 0; n < 5; ++n) ASSERT_TRUE(clock.Step(30));
    EXPECT_TRUE(ball_->IsAnimating()) << "the animation ended before the clean-up's answer";
    EXPECT_FALSE(ball_->GetTipsDialog()->IsWindowVisible());
    SetEvent(memory_.gate);
    ASSERT_TRUE(PumpUntil([&] { return !ball_->IsCleaning(); }, 20000));
    EXPECT_TRUE(ball_->IsAnimating()) << "the answer ended the animation before its last step";
    ASSERT_TRUE(clock.Step(30));
    EXPECT_FALSE(ball_->IsAnimating());
    EXPECT_EQ(kBallWidth, WindowRect(window_).Width());
    EXPECT_TRUE(ball_->GetTipsDialog()->IsWindowVisible());
}

// The flight is read from the record of its steps, not by looking at the screen now and then:
// a flight can end before a slow test looks.
TEST_F(MemoryBall, TheRocketFliesUpStepByStepAndCloses)
{
    UseTestMemory();
    CRect ball = WindowRect(window_);
    RocketRecorder recorder;
    ASSERT_TRUE(recorder.Hooked());
    DoubleClick();
    ASSERT_TRUE(PumpUntil([&] { return !recorder.Steps().empty(); }, 20000)) << "no rocket took off";
    HWND rocket = recorder.Steps()[0].rocket;
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(rocket); }, 60000)) << "the rocket did not close";
    std::vector<int> tops;
    for (const RocketStep& step : recorder.Steps()) {
        EXPECT_EQ(rocket, step.rocket) << "a second rocket";
        EXPECT_EQ(CRect(ball.left + 31, step.rect.top, ball.left + 31 + 32, step.rect.top + 100), step.rect);
        tops.push_back(step.rect.top);
    }
    ASSERT_GE(tops.size(), 5u) << "the rocket did not move step by step";
    EXPECT_LE(tops.front(), ball.top - 100);
    for (size_t i = 1; i < tops.size(); ++i) EXPECT_LT(tops[i], tops[i - 1]);
    EXPECT_LT(tops.back(), tops.front() - 150) << "it closed before flying off";
    EXPECT_TRUE(PumpUntil([&] { return ball_->GetRocket() == nullptr; }));
}

// The ball is closed at the flight's first step, so the flight is surely on when it goes.
TEST_F(MemoryBall, ClosingTheBallDuringTheFlightEndsTheRocketAndItsThread)
{
    UseTestMemory();
    PumpFor(200);
    size_t threads = ThreadCount();
    RocketRecorder recorder;
    ASSERT_TRUE(recorder.Hooked());
    HWND rocket = nullptr;
    {
        MouseDriver driver(window_, DoubleClickEvents());
        ASSERT_TRUE(PumpUntil([&] { return !recorder.Steps().empty(); }, 20000)) << "no rocket took off";
        rocket = recorder.Steps()[0].rocket;
        ball_->PostCloseMessage();
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window_) && !IsWindow(rocket); }, 20000));
    }
    EXPECT_GT(recorder.Steps().back().rect.bottom, 0) << "the flight had ended before the ball closed";
    EXPECT_EQ(nullptr, handler_->GetBall()) << "the main handler still knows the ball";
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= threads; }, 20000)) << ThreadCount() << " > " << threads;
}

TEST_F(MemoryBall, DragsWithTheMouseAndStaysOnTheWorkArea)
{
    CRect start = WindowRect(window_);
    int x = start.left + 20, y = start.top + 20;
    {
        POINT end = {start.left - 100, start.top - 50};
        MouseDriver driver(window_, {{WM_LBUTTONDOWN, x, y}, {WM_MOUSEMOVE, x - 50, y - 20},
                                     {WM_MOUSEMOVE, x - 100, y - 50}, {WM_LBUTTONUP, x - 100, y - 50}},
                           true, &end);
        ASSERT_TRUE(PumpUntil([&] { return driver.Done(); }, 60000));
        EXPECT_TRUE(PumpUntil([&] { return !InMoveLoop(window_); }, 10000));
    }
    CRect moved = WindowRect(window_);
    EXPECT_EQ(start.left - 100, moved.left);
    EXPECT_EQ(start.top - 50, moved.top);
    EXPECT_EQ(start.Size(), moved.Size());

    CRect work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    struct Case {
        int dx, dy;
        int left, top;   // where the ball must end
    };
    const Case kCases[] = {
        {5000, 5000, work.right - kBallWidth, work.bottom - kBallHeight},
        {-5000, -5000, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.dx));
        CRect from = WindowRect(window_);
        int px = from.left + 20, py = from.top + 20;
        // The pointer stays on the screen: the far point is its corner.
        int ex = std::max(0, std::min(px + c.dx, GetSystemMetrics(SM_CXSCREEN) - 1));
        int ey = std::max(0, std::min(py + c.dy, GetSystemMetrics(SM_CYSCREEN) - 1));
        POINT end = {c.left, c.top};
        MouseDriver driver(window_, {{WM_LBUTTONDOWN, px, py}, {WM_MOUSEMOVE, (px + ex) / 2, (py + ey) / 2},
                                     {WM_MOUSEMOVE, ex, ey}, {WM_LBUTTONUP, ex, ey}},
                           true, &end);
        ASSERT_TRUE(PumpUntil([&] { return driver.Done(); }, 60000));
        EXPECT_TRUE(PumpUntil([&] { return !InMoveLoop(window_); }, 10000));
        EXPECT_EQ(CPoint(c.left, c.top), WindowRect(window_).TopLeft());
    }
    // Moved by a program: kept on the work area as well.
    SetWindowPos(window_, nullptr, -300, work.bottom + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(CPoint(0, work.bottom - kBallHeight), WindowRect(window_).TopLeft());
}

TEST_F(MemoryBall, AHundredCleanUpsLeaveNoThreadOrHandleBehind)
{
    ASSERT_TRUE(ball_->StartCleanup());   // the system's clean-up, once before counting
    ASSERT_TRUE(PumpUntil([&] { return !ball_->IsCleaning(); }, 20000));
    PumpFor(100);
    size_t threads = ThreadCount();
    DWORD handles = HandleCount();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(ball_->StartCleanup()) << i;
        ASSERT_TRUE(PumpUntil([&] { return !ball_->IsCleaning(); }, 20000)) << i;
    }
    PumpFor(100);
    EXPECT_EQ(threads, ThreadCount());
    if (handles != 0) {
        EXPECT_LE(HandleCount(), handles + 2) << "handles before: " << handles;
        std::cout << "[ INFO ] handles " << handles << " -> " << HandleCount() << "\n";
    } else {
        std::cout << "[ INFO ] the system gives no handle count\n";
    }
}

uintptr_t RefuseThread(void*, unsigned, unsigned(__stdcall*)(void*), void*, unsigned, unsigned*)
{
    errno = EAGAIN;
    return 0;
}

// With no thread to run it on, the clean-up runs on the calling thread and the memory is read
// again at once.
TEST_F(MemoryBall, ACleanUpWithoutAThreadRunsOnTheCallingThread)
{
    UseTestMemory();
    ULONGLONG before = ball_->GetReading().available;
    SetWorkerThreadStarter(RefuseThread);
    EXPECT_TRUE(ball_->StartCleanup());
    EXPECT_EQ(1, memory_.cleans.load()) << "nothing was freed";
    EXPECT_EQ(GetCurrentThreadId(), memory_.cleanThread.load());
    EXPECT_FALSE(ball_->IsCleaning());
    EXPECT_EQ(before + 300 * kMb, ball_->GetReading().available) << "the memory was not read again";
    PumpFor(100);
    EXPECT_EQ(1, memory_.cleans.load());
}

TEST_F(MemoryBall, TheRingTurnsClockwiseAboutItsCentreOnlyInTheNormalMode)
{
    CMyImage* circle = Circle();
    ASSERT_NE(nullptr, circle);
    EXPECT_TRUE(circle->IsClass(L"myimg"));
    EXPECT_TRUE(circle->IsClass(L"img"));
    EXPECT_STREQ(L"img", circle->GetBaseClassTag());
    // The ring (52 x 52 at 4,4, centre 26,26 of the control) has its gap up at the right, at
    // about -49 degrees; a quarter turn clockwise brings it down to the right.
    const CPoint kGap(4 + 41, 4 + 9);
    const CPoint kTurnedGap(4 + 43, 4 + 41);
    const uint32_t kRing = 0x2EBD6B;
    auto drawn = [&](CPoint at) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, -64, 1, 32, BI_RGB};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        CRect all(0, 0, 64, 64);
        FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
        CDC target;
        target.Attach(dc);
        circle->SetUpdate(FALSE);
        circle->Draw(target, all);
        target.Detach();
        uint32_t pixel = static_cast<uint32_t*>(bits)[at.y * 64 + at.x] & 0xFFFFFF;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return pixel;
    };
    struct Case {
        int angle;
        const wchar_t* mode;
        bool gapAtStart;   // the ring's gap where it is unturned
    };
    const Case kCases[] = {{0, L"normal", true}, {90, L"normal", false}, {450, L"normal", false},
                           {90, L"tile", true}, {360, L"normal", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.angle) + " " + ToUtf8(c.mode));
        circle->SetAttribute(L"mode", c.mode, FALSE);
        circle->SetAngle(c.angle);
        uint32_t atGap = drawn(kGap);
        uint32_t atTurnedGap = drawn(kTurnedGap);
        EXPECT_EQ(c.gapAtStart, atGap == 0xFFFFFF) << std::hex << atGap;
        EXPECT_EQ(c.gapAtStart, atTurnedGap != 0xFFFFFF) << std::hex << atTurnedGap;
        if (!c.gapAtStart) {
            EXPECT_NEAR(int(kRing >> 8 & 0xFF), int(atGap >> 8 & 0xFF), 40) << "the ring's green";
        }
    }
}

TEST(RocketFlight, StepsGrowByTheSpeedAndTakeEveryOddStepFromThreeToTwentyOne)
{
    const int kSteps[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 19, 21, 24};
    RocketFlight flight;
    for (int step : kSteps) {
        EXPECT_EQ(step, flight.Step());
        flight.Advance();
    }
}

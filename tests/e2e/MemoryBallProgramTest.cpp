// The installed program's memory ball as a user meets it: it can be dragged with the mouse, and a
// double click launches the rocket, which flies up step by step and closes. Mouse messages go to
// the ball's window with the pointer where they say.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "TestKit.h"

using namespace zt::test;

namespace {

const DWORD kBound = 30000;

// The program's visible popup of that size, or null.
HWND PopupSized(DWORD pid, int width, int height)
{
    return WindowSized(pid, L"RadIrurarPopup", width, height, true);
}

// Whether the window's thread runs the system's move loop (a press on the ball starts one).
bool InMoveLoop(HWND window)
{
    GUITHREADINFO info = {sizeof(info)};
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && (info.flags & GUI_INMOVESIZE);
}

// The pointer goes to a screen point and the window gets the message with the client point. A
// program reading the pointer at once reads that point; the system's move loop takes it from the
// message.
void PostMouse(HWND window, UINT msg, POINT at)
{
    SetCursorPos(at.x, at.y);
    POINT client = at;
    ScreenToClient(window, &client);
    PostMessageW(window, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(client.x, client.y));
}

// Drags the window with the mouse through screen points, as the system's move loop sees it: the
// press, which the program turns into the move loop, the moves and the release. The move loop
// moves the window by the pointer as the system had it when the move was posted, which under
// load can still be a point passed before: the release waits until the window stands where the
// last move puts it (its top-left `end`), the last move posted again while it does not. False
// when the move loop did not start or end.
bool Drag(HWND window, POINT from, const std::vector<POINT>& moves, POINT end)
{
    if (!PointerAt(from.x, from.y)) return false;
    PostMouse(window, WM_LBUTTONDOWN, from);
    if (!WaitUntil([&] { return InMoveLoop(window); }, kBound, 10)) return false;
    for (POINT at : moves) PostMouse(window, WM_MOUSEMOVE, at);
    WaitUntil([&] {
        Box rect = RectOf(window);
        if (rect.left == end.x && rect.top == end.y) return true;
        PostMouse(window, WM_MOUSEMOVE, moves.back());
        return false;
    }, kBound, 100);
    PostMouse(window, WM_LBUTTONUP, moves.back());
    return WaitUntil([&] { return !InMoveLoop(window); }, kBound, 10);
}

// Mouse messages at screen points. A press on the idle ball starts the move loop: the next
// message waits for it, as the system's input would reach it there.
void Mouse(HWND window, const std::vector<std::pair<UINT, POINT>>& events)
{
    UINT last = 0;
    for (const auto& event : events) {
        if (last == WM_LBUTTONDOWN) WaitUntil([&] { return InMoveLoop(window); }, kBound, 10);
        last = event.first;
        PostMouse(window, event.first, event.second);
    }
}

class MemoryBallProgram : public testing::Test {
protected:
    void SetUp() override
    {
        EXPECT_TRUE(UseOwnAppMutex(install_, "ZTTrayBall-"));
        program_ = StartProgram(install_.Path(L"ZTTray.exe"), L"show");
        ASSERT_TRUE(program_.Started());
        ASSERT_TRUE(WaitUntil([&] { return (ball_ = PopupSized(program_.Pid(), 122, 60)) != nullptr; }, kBound))
            << "the memory ball did not open";
        // Its window is made first and placed afterwards: at the bottom right of the screen.
        const int right = GetSystemMetrics(SM_CXSCREEN) - 10, bottom = GetSystemMetrics(SM_CYSCREEN) - 196;
        ASSERT_TRUE(WaitUntil([&] { return RectOf(ball_).right == right && RectOf(ball_).bottom == bottom; }, kBound))
            << "the memory ball is not at its place";
    }

    void TearDown() override
    {
        if (program_.Started() && program_.Wait(0) == STILL_ACTIVE) program_.Kill();
    }

    InstallCopy install_;
    Process program_;
    HWND ball_ = nullptr;
};

}  // namespace

TEST_F(MemoryBallProgram, DragsWithTheMouse)
{
    Box start = RectOf(ball_);
    POINT from = {start.left + 20, start.top + 20};
    POINT to = {from.x - 150, from.y - 80};
    ASSERT_TRUE(Drag(ball_, from, {{from.x - 70, from.y - 40}, to}, {start.left - 150, start.top - 80}))
        << "a press on the ball does not drag it";
    EXPECT_EQ(start.left - 150, RectOf(ball_).left);
    EXPECT_EQ(start.top - 80, RectOf(ball_).top);
    EXPECT_EQ(start.Width(), RectOf(ball_).Width());
}

TEST_F(MemoryBallProgram, DoubleClickLaunchesTheRocketThatFliesOffAndCloses)
{
    Box ball = RectOf(ball_);
    POINT at = {ball.left + 30, ball.top + 30};
    Mouse(ball_, {{WM_LBUTTONDOWN, at}, {WM_LBUTTONUP, at}, {WM_LBUTTONDBLCLK, at}, {WM_LBUTTONUP, at}});
    HWND rocket = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (rocket = PopupSized(program_.Pid(), 32, 100)) != nullptr; }, kBound))
        << "no rocket";
    std::vector<LONG> tops;
    WaitUntil([&] {
        // The rocket may close between two questions: a rectangle not read means it is gone.
        RECT window;
        if (!IsWindow(rocket) || !GetWindowRect(rocket, &window)) return true;
        LONG top = window.top;
        if (tops.empty() || tops.back() != top) tops.push_back(top);
        return false;
    }, kBound, 5);
    EXPECT_FALSE(IsWindow(rocket)) << "the rocket did not close";
    EXPECT_GE(tops.size(), 3u) << "the rocket did not move step by step";
    for (size_t i = 1; i < tops.size(); ++i) EXPECT_LT(tops[i], tops[i - 1]);
    // The ball is back at its size once the clean-up has ended.
    EXPECT_TRUE(WaitUntil([&] { return RectOf(ball_).right - RectOf(ball_).left == 122; }, kBound));
    EXPECT_EQ(STILL_ACTIVE, program_.Wait(0));
}

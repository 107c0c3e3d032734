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

// Mouse messages at screen points, with the pauses a hand leaves between them; after a press,
// the next message waits (a little) for the move loop the press starts, as the system's input
// would reach it there.
void Mouse(HWND window, const std::vector<std::pair<UINT, POINT>>& events)
{
    UINT last = 0;
    for (const auto& event : events) {
        if (last == WM_LBUTTONDOWN) WaitUntil([&] { return InMoveLoop(window); }, 3000, 10);
        last = event.first;
        Sleep(80);
        SetCursorPos(event.second.x, event.second.y);
        POINT client = event.second;
        ScreenToClient(window, &client);
        WPARAM keys = event.first == WM_LBUTTONUP ? 0 : MK_LBUTTON;
        PostMessageW(window, event.first, keys, MAKELPARAM(client.x, client.y));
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
    Mouse(ball_, {{WM_LBUTTONDOWN, from}, {WM_MOUSEMOVE, {from.x - 70, from.y - 40}}, {WM_MOUSEMOVE, to},
                  {WM_LBUTTONUP, to}});
    EXPECT_TRUE(WaitUntil([&] { return RectOf(ball_).left == start.left - 150; }, kBound));
    EXPECT_EQ(start.top - 80, RectOf(ball_).top);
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

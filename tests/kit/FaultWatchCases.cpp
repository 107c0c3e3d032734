// Cases for the fault watch's own test (check-fault-watch runs them and reads the outcome): cases
// that pass all their checks while a fault the system swallows is raised during them, in this
// program and in a program it starts, must fail; a case after them, and one in which the system
// reads memory it is not sure of under a handler of its own, must pass.
#include <gtest/gtest.h>

#include <windows.h>

#include "TestKit.h"

using namespace zt::test;

namespace {

volatile int* volatile g_nowhere = reinterpret_cast<volatile int*>(0x10);
UINT g_faultOn = 0;   // the message whose handling faults (once)

__attribute__((noinline)) LRESULT ReadThroughNull()
{
    return *g_nowhere;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != 0 && message == g_faultOn) {
        g_faultOn = 0;
        return ReadThroughNull();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.lpszClassName = L"FaultWatchCase";
    RegisterClassW(&windowClass);
    return CreateWindowW(L"FaultWatchCase", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

// SetWindowPos calls the procedure back with WM_WINDOWPOSCHANGING; the system swallows the fault.
// The kit's waiting helper finds it within the row of the table that raised it.
TEST(FaultWatch, AWindowProcedureFaultingInsideTheSystemsCallFailsTheCase)
{
    HWND window = MakeWindow();
    ASSERT_NE(nullptr, window);
    for (bool faults : {false, true, false}) {
        SCOPED_TRACE(faults ? "the row whose window faults" : "a row whose window does not fault");
        g_faultOn = faults ? WM_WINDOWPOSCHANGING : 0;
        EXPECT_TRUE(SetWindowPos(window, nullptr, faults ? 5 : 9, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
        EXPECT_EQ(0u, g_faultOn) << "the procedure was not called";
        PumpFor(50);
    }
    DestroyWindow(window);
}

TEST(FaultWatch, ACaseAfterAFaultStartsClean)
{
    HWND window = MakeWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(SetWindowPos(window, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    DestroyWindow(window);
}

TEST(FaultWatch, AProbeTheSystemHandlesIsNotAFault)
{
    EXPECT_TRUE(IsBadReadPtr(const_cast<int*>(g_nowhere), sizeof(int)));
    EXPECT_EQ(0, lstrlenW(reinterpret_cast<LPCWSTR>(const_cast<int*>(g_nowhere))));
}

TEST(FaultWatch, AStartedProgramWhoseWindowFaultsFailsTheCase)
{
    Process program = StartProgram(TestProgramDir() + L"faulting_window.exe");
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(0u, program.Wait(30000)) << "the program did not go on after its fault";
}

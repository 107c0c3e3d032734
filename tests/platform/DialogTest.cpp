// A dialog made from a template runs its modal loop on whichever thread made it; the loop ends
// with the result handed to the end request (WM_USER+5, as the toolkit's dialogs use it), or
// with -1 on WM_QUIT, which is then posted again for the loop outside.
#include <gtest/gtest.h>

#include "platform/Platform.h"

namespace {

const UINT kTemplate = 102;
const UINT WM_END_DIALOG = WM_USER + 5;

// Ends itself on WM_USER+5 the way the toolkit's dialogs do: 1 OK, 2 cancel, else that result.
class EndingDialog : public CDialog {
public:
    EndingDialog() : CDialog(kTemplate) {}

    bool created = false;
    bool initialised = false;

protected:
    int OnCreate(LPCREATESTRUCT create) override
    {
        created = true;
        return CDialog::OnCreate(create);
    }
    BOOL OnInitDialog() override
    {
        initialised = true;
        return TRUE;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != WM_END_DIALOG) return CDialog::WindowProc(msg, wParam, lParam);
        if (wParam == IDOK) OnOK();
        else if (wParam == IDCANCEL) OnCancel();
        else EndModalLoop(int(wParam));
        return 0;
    }
};

// One modal run on a thread of its own; the window handle is published once it exists.
struct ModalRun {
    WPARAM endWith = 0;
    bool quit = false;           // end by WM_QUIT instead of WM_USER+5
    volatile HWND hWnd = nullptr;
    int result = 0;
    bool boundWhileAlive = false;
    bool unboundAfter = false;
    bool reachedHandlers = false;
    WPARAM requeuedQuit = WPARAM(-1);

    static DWORD WINAPI Thread(LPVOID param)
    {
        static_cast<ModalRun*>(param)->Run();
        return 0;
    }

    void Run()
    {
        EndingDialog dialog;
        if (!dialog.Create(kTemplate)) return;
        HWND own = dialog.m_hWnd;
        boundWhileAlive = CWnd::FromHandlePermanent(own) == &dialog;
        reachedHandlers = dialog.created && dialog.initialised;
        if (quit) PostQuitMessage(int(endWith));
        hWnd = own;
        result = dialog.RunModalLoop(0);
        MSG msg;
        if (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) requeuedQuit = msg.wParam;
        dialog.DestroyWindow();
        unboundAfter = CWnd::FromHandlePermanent(own) == nullptr && dialog.m_hWnd == nullptr;
    }
};

// Runs one modal loop on a new thread, ended from this thread; bounded.
void RunOnThread(ModalRun& run)
{
    HANDLE thread = CreateThread(nullptr, 0, ModalRun::Thread, &run, 0, nullptr);
    ASSERT_TRUE(thread);
    for (int i = 0; i < 3000 && !run.hWnd; ++i) Sleep(10);
    ASSERT_TRUE(run.hWnd) << "the dialog was not created";
    if (!run.quit) PostMessageW(run.hWnd, WM_END_DIALOG, run.endWith, 0);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000)) << "the modal loop did not end";
    CloseHandle(thread);
}

}  // namespace

TEST(Dialog, ModalLoopEndsWithTheRequestedResult)
{
    const struct { WPARAM endWith; int expected; } cases[] = {{1, IDOK}, {2, IDCANCEL}, {6, IDYES}};
    for (const auto& c : cases) {
        ModalRun run;
        run.endWith = c.endWith;
        RunOnThread(run);
        EXPECT_EQ(c.expected, run.result) << "WM_USER+5 with " << c.endWith;
        EXPECT_TRUE(run.boundWhileAlive);
        EXPECT_TRUE(run.reachedHandlers) << "WM_CREATE and WM_INITDIALOG reach the object";
        EXPECT_TRUE(run.unboundAfter);
        EXPECT_EQ(WPARAM(-1), run.requeuedQuit) << "no quit message without WM_QUIT";
    }
}

TEST(Dialog, QuitEndsTheLoopAndIsPostedAgain)
{
    ModalRun run;
    run.quit = true;
    run.endWith = 7;
    RunOnThread(run);
    EXPECT_EQ(-1, run.result);
    EXPECT_EQ(WPARAM(7), run.requeuedQuit);
}

TEST(Dialog, ModalLoopRunsOnTheFirstThreadToo)
{
    // The request waits in the queue until the loop takes it.
    EndingDialog dialog;
    ASSERT_TRUE(dialog.Create(kTemplate));
    dialog.PostMessageW(WM_END_DIALOG, 6, 0);
    EXPECT_EQ(6, dialog.RunModalLoop(0));
    EXPECT_FALSE(dialog.IsWindowVisible()) << "a loop without flags leaves a hidden window hidden";
}

TEST(Dialog, DoModalShowsTheDialogAndDestroysItAfterwards)
{
    class SelfEnding : public EndingDialog {
        BOOL OnInitDialog() override
        {
            PostMessageW(WM_END_DIALOG, 2, 0);
            return TRUE;
        }
    } dialog;
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(nullptr, dialog.m_hWnd);
}

TEST(Wnd, PlainWindowBindsFromItsFirstMessage)
{
    class Plain : public CWnd {
    public:
        UINT first = 0;
        bool destroyed = false;
    protected:
        LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
        {
            if (!first) first = msg;
            return CWnd::WindowProc(msg, wParam, lParam);
        }
        void PostNcDestroy() override { destroyed = true; }
    } wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"plain", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    EXPECT_TRUE(wnd.first == WM_NCCREATE || wnd.first == WM_GETMINMAXINFO) << wnd.first;
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
    wnd.DestroyWindow();
    EXPECT_TRUE(wnd.destroyed);
    EXPECT_EQ(nullptr, wnd.m_hWnd);
}

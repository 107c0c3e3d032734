// A toolkit dialog built from XML under Wine, driven by real window messages: mouse and keys reach
// the right control, a click runs the control's "run:" action, unclaimed messages travel up the
// handler chain into the toolkit log, and removing a control leaves no pointer behind; Tab and
// its modifiers move the focus or reach the controls as a key (a control without "response" that
// Tab made hot keeps no mouse input), the right button, the caption's double click, deactivation,
// dropped files, tooltips and the wheel's notches.
#include "ControlTestKit.h"
#include "window/DlgBase.h"
#include "Canvas.h"
#include "TestKit.h"

#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <initializer_list>

using namespace zt::test;

namespace {

// Packs client coordinates into an lParam the way mouse messages carry them.
LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

class DialogInput : public ControlDialogTest {
protected:
    // The pointer rests away from the dialog, so that no move of its own reaches it.
    CDlgBase* Open(const std::wstring& body) {
        // The bottom-right pixel of the screen lies outside a dialog of 320 by 240 at the origin.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        return OpenDialog(body, CRect(0, 0, 320, 240));
    }

    TestControl* Find(CDlgBase* dialog, const wchar_t* name) {
        // Null when no control has that name or it is not a TestControl.
        return dynamic_cast<TestControl*>(dialog->FindControl(name));
    }

    // A click as the system sends it: the pointer moves there, then the button goes down and up.
    // The real pointer goes there too, so that moves the system makes up (on capture) agree.
    void Click(CDlgBase* dialog, int x, int y) {
        ClickAt(dialog->GetSafeHwnd(), x, y);
    }

    // A key pressed while the given keys are held: the dialog reads them from the thread's key
    // state, which a posted key message does not change.
    void PressWith(CDlgBase* dialog, UINT key, std::initializer_list<int> held) {
        // Starts from the thread's current key state, so that keys not listed keep their state;
        // 0x80 is the high bit that marks a key as down.
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        for (int vk : held) {
            keys[vk] |= 0x80;
        }
        SetKeyboardState(keys);
        dialog->PostMessage(WM_KEYDOWN, key, 0);
        // Pumping for 60 ms lets the posted key be handled while the keys are still marked down;
        // only then are they released again.
        PumpFor(60);
        for (int vk : held) {
            keys[vk] &= ~0x80;
        }
        SetKeyboardState(keys);
    }
};

TEST_F(DialogInput, MouseAndKeysReachTheRightControl) {
    CDlgBase* dialog = Open(
        L"<testctl name=\"ctl.left\" pos=\"10,10,60,40\"/>"
        L"<testctl name=\"ctl.right\" pos=\"70,10,120,40\" shortcut=\"F5\"/>");
    ASSERT_NE(dialog, nullptr);
    TestControl* left = Find(dialog, L"ctl.left");
    TestControl* right = Find(dialog, L"ctl.right");
    ASSERT_TRUE(left && right);

    // (20, 20) falls inside ctl.left (10..60 by 10..40) and outside ctl.right.
    Click(dialog, 20, 20);
    ASSERT_TRUE(PumpUntil([&] { return left->ups == 1; }));
    EXPECT_EQ(left->downs, 1);
    EXPECT_EQ(right->downs + right->ups, 0);
    EXPECT_EQ(dialog->GetHotControl(), left);
    EXPECT_EQ(dialog->GetFocusControl(), left);
    // Nobody claims the press and the click: both reach the registered handler.
    EXPECT_TRUE(handler_->Got(L"ctl.left", 1));
    EXPECT_TRUE(handler_->Got(L"ctl.left", 2));

    // F5 is offered to the hot control first, then to the others until one takes it as its shortcut.
    dialog->PostMessage(WM_KEYDOWN, VK_F5, 0);
    ASSERT_TRUE(PumpUntil([&] { return handler_->Got(L"ctl.right", 2); }));
    EXPECT_TRUE(handler_->Got(L"ctl.right", 1));
    EXPECT_EQ(left->keys, 2) << "as the hot control, then again in the list";
    EXPECT_EQ(right->keys, 1);

    // A press outside both controls leaves them alone.
    dialog->PostMessage(WM_MOUSEMOVE, 0, At(200, 150));
    dialog->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(200, 150));
    dialog->PostMessage(WM_LBUTTONUP, 0, At(200, 150));
    // The condition is never true, so this pumps for the full 200 ms.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(left->downs, 1);
    EXPECT_EQ(right->downs, 0);
    // The move outside both controls leaves nothing hot.
    EXPECT_EQ(dialog->GetHotControl(), nullptr);
}

TEST_F(DialogInput, AClickRunsTheControlsActionAndTheRestReachesTheHandlerAndTheLog) {
    InstallCopy install;
    // The text after "|" is the program's parameter; the stub program records what it receives.
    std::wstring action = L"run:" + install.Path(L"Zantar.exe") + L"|5";
    CDlgBase* dialog = Open(
        L"<testctl name=\"ctl.run\" pos=\"10,10,60,40\" action=\"" + action + L"\"/>"
        L"<testctl name=\"ctl.plain\" pos=\"70,10,120,40\"/>");
    ASSERT_NE(dialog, nullptr);

    Click(dialog, 20, 20);
    // Each poll pumps the dialog for 20 ms so the click is handled, then checks whether the stub
    // has recorded a start, for up to 10 s.
    ASSERT_TRUE(WaitUntil([&] {
        PumpUntil([] { return false; }, 20);
        return StubRecord(install, L"Zantar.exe").size() == 1;
    }, 10000)) << "the click started the program once";
    EXPECT_EQ(StubRecord(install, L"Zantar.exe"), std::vector<std::string>{"5"})
        << "the program sees its parameters after its own name";
    EXPECT_FALSE(handler_->Got(L"ctl.run", 1)) << "an action consumes every message";
    EXPECT_FALSE(handler_->Got(L"ctl.run", 2));

    Click(dialog, 80, 20);
    ASSERT_TRUE(PumpUntil([&] { return handler_->Got(L"ctl.plain", 2); }));
    // The expected log line is built from the control's id, its name and message 2 with zero
    // parameters; it must appear in control.log in the skin folder within 5 s.
    UINT plainId = dialog->FindControl(L"ctl.plain")->GetID();
    std::string line = "RecordingHandler::OnDuiMessage:uID=" + std::to_string(plainId) +
                       ", name=ctl.plain, msg=2, wParam=0, lParam=0";
    EXPECT_TRUE(WaitForLine(SkinDir() + L"control.log", line, 5000)) << line;
}

TEST_F(DialogInput, TheDialogsOwnHandlerComesBeforeTheRegisteredOnes) {
    CDlgBase* dialog = Open(L"<testctl name=\"ctl.one\" pos=\"10,10,60,40\"/>");
    ASSERT_NE(dialog, nullptr);
    // The dialog's own handler is made here and handed over through RegisterHandler; the test does
    // not delete it.
    RecordingHandler* own = new RecordingHandler;
    ASSERT_TRUE(DuiSystem::RegisterHandler(dialog, own));
    Click(dialog, 20, 20);
    ASSERT_TRUE(PumpUntil([&] { return own->Got(L"ctl.one", 2); }));
    // The last message the own handler got carries the id of the clicked control.
    EXPECT_EQ(own->received.back().id, dialog->FindControl(L"ctl.one")->GetID());
    EXPECT_FALSE(handler_->Got(L"ctl.one", 2));
}

TEST_F(DialogInput, AQueuedFilterMessageCarriesACopyOfItsPoint) {
    CDlgBase* dialog = Open(
        L"<testctl name=\"ctl.queued\" pos=\"10,10,60,40\" taskmsg=\"1\" duimsg=\"mouseldown\"/>");
    ASSERT_NE(dialog, nullptr);
    Click(dialog, 23, 17);
    ASSERT_TRUE(PumpUntil([&] { return handler_->Got(L"ctl.queued", 9); }));
    // Each message 9 received must carry the client point of the press, (23, 17), even though it
    // is delivered after the press was handled.
    for (const ReceivedMessage& message : handler_->received) {
        if (message.msg == 9) {
            EXPECT_EQ(message.point, CPoint(23, 17));
        }
    }
    EXPECT_TRUE(PumpUntil([&] { return handler_->Got(L"ctl.queued", 2); }))
        << "the click is queued too and reaches the handler later";
}

TEST_F(DialogInput, RemovingTheHotAndFocusChildClearsEveryPointerToIt) {
    CDlgBase* dialog = Open(L"<testctl name=\"ctl.box\" pos=\"10,10,200,200\"/>");
    ASSERT_NE(dialog, nullptr);
    TestControl* box = Find(dialog, L"ctl.box");
    ASSERT_NE(box, nullptr);
    // Both controls are created with the dialog's window and placed by hand under the box; the
    // grandchild lies inside the child and the child inside the box.
    TestControl* child = new TestControl(*dialog, box, 4100, CRect(20, 20, 80, 80));
    TestControl* grandchild = new TestControl(*dialog, child, 4101, CRect(30, 30, 50, 50));
    child->AddControl(grandchild);
    box->AddControl(child);

    // (40, 40) is inside the grandchild (30..50), so the focus goes to the innermost control,
    // while the box's hot child is its direct child.
    Click(dialog, 40, 40);
    ASSERT_TRUE(PumpUntil([&] { return grandchild->ups == 1; }));
    EXPECT_EQ(box->GetHotChild(), child);
    EXPECT_EQ(dialog->GetFocusControl(), grandchild);

    // Removal succeeds for a direct child and must clear the box's hot child and the dialog's
    // focus, which pointed into the removed subtree.
    EXPECT_TRUE(box->RemoveControl(child));
    EXPECT_EQ(box->GetHotChild(), nullptr);
    EXPECT_EQ(dialog->GetFocusControl(), nullptr);
    EXPECT_EQ(dialog->GetHotControl(), box) << "the box itself stays";
    EXPECT_FALSE(box->RemoveControl(child)) << "no longer a child";

    // The next input finds nothing stale.
    Click(dialog, 40, 40);
    dialog->PostMessage(WM_KEYDOWN, VK_F5, 0);
    ASSERT_TRUE(PumpUntil([&] { return box->ups == 1; }));
    // With the child gone, the click now lands on the box itself, which takes the focus.
    EXPECT_EQ(dialog->GetFocusControl(), box);
}

TEST_F(DialogInput, TabAndShiftTabWrapRoundAndCtrlTabIsOfferedAsAKey) {
    // Three tab stops in list order a, b, c.
    CDlgBase* dialog = Open(
        L"<testctl name=\"ctl.a\" tabstop=\"1\" pos=\"10,10,60,40\"/>"
        L"<testctl name=\"ctl.b\" tabstop=\"1\" pos=\"70,10,120,40\"/>"
        L"<testctl name=\"ctl.c\" tabstop=\"1\" pos=\"130,10,180,40\"/>");
    ASSERT_NE(dialog, nullptr);
    TestControl* a = Find(dialog, L"ctl.a");
    TestControl* b = Find(dialog, L"ctl.b");
    TestControl* c = Find(dialog, L"ctl.c");
    ASSERT_TRUE(a && b && c);

    PressWith(dialog, VK_TAB, {});
    EXPECT_EQ(dialog->GetFocusControl(), a) << "no focus control: the first tab stop";
    EXPECT_EQ(dialog->GetHotControl(), a) << "the second pass leaves the first control hot";
    PressWith(dialog, VK_TAB, {VK_SHIFT});
    EXPECT_EQ(dialog->GetFocusControl(), c) << "Shift+Tab from the first goes to the last";
    PressWith(dialog, VK_TAB, {VK_SHIFT});
    EXPECT_EQ(dialog->GetFocusControl(), b);
    EXPECT_EQ(a->keys + b->keys + c->keys, 0) << "a Tab that moves the focus is consumed";

    // After the two Shift+Tabs the focus is on b.
    PressWith(dialog, VK_TAB, {VK_CONTROL});
    EXPECT_EQ(dialog->GetFocusControl(), b) << "Ctrl+Tab never moves the focus";
    EXPECT_EQ(b->keys, 1) << "it is offered to the controls as a key";
    EXPECT_EQ(c->keys, 1);
    PressWith(dialog, VK_TAB, {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(dialog->GetFocusControl(), b) << "nor does Ctrl+Shift+Tab";
    // Ctrl+Shift+Tab is also offered as a key; c counts it a second time.
    EXPECT_EQ(c->keys, 2);
}

TEST_F(DialogInput, TabToTheOnlyFocusedStopIsAKeyAndTabAwayFromAHiddenOneDropsTheFocus) {
    // Ctrl.stop is the only tab stop, so a second Tab has nowhere else to go.
    CDlgBase* dialog = Open(
        L"<testctl name=\"ctl.stop\" tabstop=\"1\" pos=\"10,10,60,40\"/>"
        L"<testctl name=\"ctl.plain\" pos=\"70,10,120,40\"/>");
    ASSERT_NE(dialog, nullptr);
    TestControl* stop = Find(dialog, L"ctl.stop");
    TestControl* plain = Find(dialog, L"ctl.plain");
    ASSERT_TRUE(stop && plain);

    PressWith(dialog, VK_TAB, {});
    ASSERT_EQ(dialog->GetFocusControl(), stop);
    EXPECT_EQ(plain->keys, 0);
    PressWith(dialog, VK_TAB, {});
    EXPECT_EQ(dialog->GetFocusControl(), stop);
    EXPECT_EQ(plain->keys, 1) << "the focus stays, so Tab is not consumed and goes on as a key";

    // Once the focused stop is hidden, Tab finds no candidate at all.
    dialog->SetControlVisible(stop, FALSE);
    PressWith(dialog, VK_TAB, {});
    EXPECT_EQ(dialog->GetFocusControl(), nullptr) << "no candidate left: the focus is taken away";
    EXPECT_EQ(plain->keys, 1) << "and that Tab is consumed";
}

// Tab's search over a dialog (or a control's children) with nothing hot makes the first control
// it looks at hot, here a full-size background without "response"; it stays hot but keeps no
// mouse input: the wheel, the next move and a click reach the control under the pointer.
TEST_F(DialogInput, AControlWithoutResponseThatTabMadeHotGivesUpTheMouse) {
    // The same layout is tried twice: as the dialog's own controls, and as the children of a box
    // that fills the dialog.
    for (bool inChildren : {false, true}) {
        const char* what = inChildren ? "among a control's children" : "in the dialog";
        CDlgBase* dialog = Open(inChildren ? L"<testctl name=\"ctl.box\" pos=\"0,0,-0,-0\"/>"
                                           : L"<testctl name=\"ctl.back\" response=\"0\" pos=\"0,0,-0,-0\"/>"
                                             L"<testctl name=\"ctl.a\" tabstop=\"1\" pos=\"10,10,60,40\"/>");
        ASSERT_NE(dialog, nullptr) << what;
        CControlBase* holder = inChildren ? dialog->FindControl(L"ctl.box") : nullptr;
        TestControl* back = nullptr;
        TestControl* a = nullptr;
        if (holder != nullptr) {
            // Back covers the whole 320 by 240 client area and is added first, so it is the first
            // control the search looks at; a is the only tab stop.
            back = new TestControl(dialog->GetSafeHwnd(), holder, 5001, CRect(0, 0, 320, 240));
            back->SetAttribute(L"response", L"0", FALSE);
            a = new TestControl(dialog->GetSafeHwnd(), holder, 5002, CRect(10, 10, 60, 40));
            a->SetTabStop(TRUE);
            holder->AddControl(back);
            holder->AddControl(a);
        } else {
            back = Find(dialog, L"ctl.back");
            a = Find(dialog, L"ctl.a");
        }
        ASSERT_TRUE(back && a) << what;
        // Reads the hot control at whichever level holds back and a: the box's hot child, or the
        // dialog's hot control.
        auto hot = [&] { return holder != nullptr ? holder->GetHotChild() : dialog->GetHotControl(); };

        PressWith(dialog, VK_TAB, {});
        EXPECT_EQ(dialog->GetFocusControl(), a) << what;
        EXPECT_EQ(hot(), back) << what << ": the first control looked at is hot";

        // A wheel notch before any move: the control under the point takes it.
        a->takesWheel = TRUE;
        // WM_MOUSEWHEEL carries screen coordinates, so the client point is converted; -WHEEL_DELTA
        // is one notch down, cast to WORD to fit the high word.
        CPoint screen(20, 20);
        dialog->ClientToScreen(&screen);
        dialog->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
        EXPECT_EQ(a->scrolls.size(), 1u) << what << ": the wheel reaches the control";

        MoveMouse(dialog->GetSafeHwnd(), 20, 20);
        EXPECT_TRUE(PumpUntil([&] { return a->hover != FALSE; })) << what << ": the move reaches the control";
        EXPECT_EQ(hot(), a) << what;
        Click(dialog, 20, 20);
        EXPECT_TRUE(PumpUntil([&] { return a->ups == 1; })) << what;
        EXPECT_EQ(a->downs, 1) << what;
        // The dialog is removed so the second pass opens a fresh one.
        DuiSystem::Instance()->RemoveDuiDialog(dialog);
    }
}

TEST_F(DialogInput, ARightPressTakesTheFocusAndReportsThroughTheFiltersOnlyOnce) {
    // Only ctl.right has the right-button filters; ctl.left sits beside it.
    CDlgBase* dialog = Open(
        L"<testctl name=\"ctl.right\" duimsg=\"mouserdown|mouserup|mouserdblclk\" pos=\"10,10,60,40\"/>"
        L"<testctl name=\"ctl.left\" pos=\"70,10,120,40\"/>");
    ASSERT_NE(dialog, nullptr);
    TestControl* right = Find(dialog, L"ctl.right");
    TestControl* left = Find(dialog, L"ctl.left");
    ASSERT_TRUE(right && left);
    // A left click on ctl.left first, so the focus starts away from the control the right press
    // targets.
    Click(dialog, 80, 20);
    ASSERT_TRUE(PumpUntil([&] { return left->ups == 1; }));
    ASSERT_EQ(dialog->GetFocusControl(), left);

    MoveMouse(dialog->GetSafeHwnd(), 20, 20);
    dialog->PostMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(20, 20));
    dialog->PostMessage(WM_RBUTTONUP, 0, At(20, 20));
    ASSERT_TRUE(PumpUntil([&] { return right->rightUps == 1; }));
    EXPECT_EQ(right->rightDowns, 1);
    EXPECT_EQ(dialog->GetFocusControl(), right) << "a right press moves the focus too";
    // Each filtered message of the press and the release reaches the handler exactly once.
    EXPECT_EQ(handler_->Count(L"ctl.right", 11), 1);
    EXPECT_EQ(handler_->Count(L"ctl.right", 12), 1);
    EXPECT_EQ(left->rightDowns + left->rightUps, 0);

    // Without the double-click flag the second click of a double click is a press, silently.
    dialog->PostMessage(WM_RBUTTONDBLCLK, MK_RBUTTON, At(20, 20));
    dialog->PostMessage(WM_RBUTTONUP, 0, At(20, 20));
    ASSERT_TRUE(PumpUntil([&] { return right->rightUps == 2; }));
    EXPECT_EQ(right->rightDowns, 2);
    EXPECT_EQ(handler_->Count(L"ctl.right", 11), 1);
    EXPECT_EQ(handler_->Count(L"ctl.right", 15), 0);
    EXPECT_EQ(handler_->Count(L"ctl.right", 12), 2);
}

TEST_F(DialogInput, ADoubleClickOnTheCaptionMaximisesAndRestores) {
    CDlgBase* dialog = OpenDialog(L"<testctl name=\"ctl.body\" pos=\"10,60,60,90\"/>",
                                  CRect(0, 0, 320, 240), L"<testctl name=\"win.caption\" pos=\"0,0,-0,30\"/>");
    ASSERT_NE(dialog, nullptr);
    HWND window = dialog->GetSafeHwnd();
    // Posts the sequence the system sends for a double click: down, up, double click, up, then
    // pumps for 300 ms.
    auto doubleClick = [&](int x, int y) {
        MoveMouse(window, x, y);
        dialog->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
        dialog->PostMessage(WM_LBUTTONUP, 0, At(x, y));
        dialog->PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(x, y));
        dialog->PostMessage(WM_LBUTTONUP, 0, At(x, y));
        PumpFor(300);
    };
    // (20, 70) is inside ctl.body below the caption; (100, 10) is on the caption.
    doubleClick(20, 70);
    EXPECT_FALSE(IsZoomed(window)) << "a double click in the body leaves the window as it is";
    doubleClick(100, 10);
    EXPECT_TRUE(PumpUntil([&] { return IsZoomed(window) != FALSE; })) << "maximised";
    doubleClick(100, 10);
    EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(window); })) << "restored";
}

TEST_F(DialogInput, DeactivationEndsWhatTheMouseWasDoingOnTheHotControl) {
    CDlgBase* dialog = Open(L"<testctl name=\"ctl.one\" pos=\"10,10,60,40\"/>");
    ASSERT_NE(dialog, nullptr);
    TestControl* one = Find(dialog, L"ctl.one");
    ASSERT_NE(one, nullptr);
    MoveMouse(dialog->GetSafeHwnd(), 20, 20);
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetHotControl() == one && one->hover; }));
    // Deactivation is sent directly, so it is handled before the checks that follow.
    dialog->SendMessage(WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(dialog->GetHotControl(), nullptr);
    EXPECT_FALSE(one->hover) << "the hot control was told the pointer left";

    MoveMouse(dialog->GetSafeHwnd(), 20, 20);
    // Only a press, with no release, so a press is still in progress when the next deactivation
    // comes.
    dialog->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    ASSERT_TRUE(PumpUntil([&] { return one->downs == 1; }));
    dialog->SendMessage(WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(one->ups, 1) << "a press in progress is ended as a release nowhere";
    EXPECT_FALSE(handler_->Got(L"ctl.one", 2)) << "which is no click";
    EXPECT_EQ(dialog->GetHotControl(), nullptr);
    // Drops any mouse capture left over from the unfinished press, so it does not reach later
    // tests.
    ReleaseCapture();
}

// A drop of files as the shell hands it to a window.
HGLOBAL MakeDrop(const std::vector<std::wstring>& paths) {
    // One character for the empty string that ends the list, plus each path and its terminator:
    // two paths of 5 characters need 1 + 6 + 6 = 13.
    size_t chars = 1;
    for (const std::wstring& path : paths) {
        chars += path.size() + 1;
    }
    // The memory is zeroed, so every terminator is already in place and only the characters of
    // each path are copied.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    DROPFILES* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the offset from the header to the list, which starts right after it; fWide marks
    // the paths as wide characters.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    wchar_t* out = reinterpret_cast<wchar_t*>(drop + 1);
    for (const std::wstring& path : paths) {
        wmemcpy(out, path.c_str(), path.size());
        out += path.size() + 1;
    }
    GlobalUnlock(memory);
    return memory;
}

TEST_F(DialogInput, TheFirstDroppedPictureBecomesTheBackgroundAndOtherFilesAreIgnored) {
    ScratchDir scratch;
    // A folder whose name ends in .png, so the name alone does not make an entry a picture.
    CreateDirectoryW(scratch.Path(L"folder.png").c_str(), nullptr);
    scratch.WriteFile(L"notes.txt", "not a picture");
    Pixels picture;
    picture.width = 400;
    picture.height = 300;
    // A 400 by 300 picture in a single colour, so any pixel of the background can be compared with
    // it.
    picture.data.assign(size_t(picture.width) * picture.height, 0xC828A0);
    ASSERT_TRUE(SavePixelsAsBmp(picture, scratch.Path(L"back.bmp")));

    CDlgBase* dialog = Open(L"<testctl name=\"ctl.one\" pos=\"200,150,240,180\"/>");
    ASSERT_NE(dialog, nullptr);
    HWND window = dialog->GetSafeHwnd();
    EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0) << "\"enableDragFile\" is 1";
    uint32_t before = SettledClientPixel(window, 20, 20);
    // The dialog must not already show the picture's colour, or the change after the drop could
    // not be seen.
    ASSERT_FALSE(ColourNear(before, 0xC828A0));

    // WM_DROPFILES carries the drop handle in wParam.
    dialog->SendMessage(WM_DROPFILES, WPARAM(MakeDrop({scratch.Path(L"notes.txt")})), 0);
    EXPECT_EQ(SettledClientPixel(window, 20, 20), before) << "a text file changes nothing";
    EXPECT_FALSE(handler_->Got(L"skin.wnd", 3));

    dialog->SendMessage(WM_DROPFILES,
                        WPARAM(MakeDrop({scratch.Path(L"folder.png"), scratch.Path(L"notes.txt"),
                                         scratch.Path(L"back.bmp")})), 0);
    EXPECT_TRUE(PumpUntil([&] { return bool(ColourNear(ClientPixel(window, 20, 20), 0xC828A0)); }))
        << "the picture after a folder and a text file is the background";
    const ReceivedMessage* saved = handler_->Find(L"skin.wnd", 3);
    ASSERT_NE(saved, nullptr) << "the first handler is asked to keep it";
    EXPECT_EQ(saved->wParam, 2u);
    EXPECT_EQ(saved->id, 905u);
}

struct TooltipSearch {
    HWND owner;
    HWND tooltip;
};

// Stops the enumeration (FALSE) at the first tooltip window whose owner is the dialog.
BOOL CALLBACK FindTooltip(HWND window, LPARAM data) {
    TooltipSearch* search = reinterpret_cast<TooltipSearch*>(data);
    wchar_t name[64] = {};
    // A class name longer than the buffer is cut short and then fails the comparison.
    GetClassNameW(window, name, 64);
    if (lstrcmpiW(name, TOOLTIPS_CLASSW) == 0 && GetWindow(window, GW_OWNER) == search->owner) {
        search->tooltip = window;
        return FALSE;
    }
    return TRUE;
}

// The text of the dialog's tooltip tool, or empty when it has none.
std::wstring TooltipText(CDlgBase* dialog) {
    TooltipSearch search = {dialog->GetSafeHwnd(), nullptr};
    // Only windows of the current thread are searched, the thread that runs the dialog here.
    EnumThreadWindows(GetCurrentThreadId(), FindTooltip, reinterpret_cast<LPARAM>(&search));
    // No tooltip window, or one without any tool, reads as empty text.
    if (search.tooltip == nullptr ||
        SendMessageW(search.tooltip, TTM_GETTOOLCOUNT, 0, 0) == 0) {
        return L"";
    }
    wchar_t text[128] = {};
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.lpszText = text;
    // Tool index 0 is read, and its text is copied into the buffer.
    SendMessageW(search.tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST_F(DialogInput, TheTooltipShowsTheTipOfTheControlUnderThePointer) {
    CDlgBase* dialog = Open(
        L"<testctl name=\"ctl.one\" tip=\"first tip\" pos=\"10,10,60,40\"/>"
        L"<testctl name=\"ctl.two\" tip=\"second tip\" pos=\"70,10,120,40\"/>"
        L"<testctl name=\"ctl.bare\" pos=\"130,10,180,40\"/>");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TooltipText(dialog), L"");
    MoveMouse(dialog->GetSafeHwnd(), 20, 20);
    EXPECT_TRUE(PumpUntil([&] { return TooltipText(dialog) == L"first tip"; }));
    MoveMouse(dialog->GetSafeHwnd(), 80, 20);
    EXPECT_TRUE(PumpUntil([&] { return TooltipText(dialog) == L"second tip"; }));
    // After the move, the tooltip belongs to the control under the pointer, ctl.two.
    EXPECT_EQ(dialog->GetTooltipCtrlID(), dialog->FindControl(L"ctl.two")->GetID());
}

TEST_F(DialogInput, EachWholeWheelNotchReachesTheHotControlOnce) {
    CDlgBase* dialog = Open(L"<testctl name=\"ctl.one\" pos=\"10,10,60,40\"/>");
    ASSERT_NE(dialog, nullptr);
    TestControl* one = Find(dialog, L"ctl.one");
    ASSERT_NE(one, nullptr);
    one->takesWheel = TRUE;
    MoveMouse(dialog->GetSafeHwnd(), 20, 20);
    // The move has to make ctl.one hot before the wheel is turned, since notches go to the hot
    // control.
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetHotControl() == one; }));
    CPoint screen(20, 20);
    dialog->ClientToScreen(&screen);
    struct Turn {
        short delta;
        std::vector<UINT> notches;
    };
    // With WHEEL_DELTA at 120: -360 is three notches down and 240 two up; 60 and -119 are both
    // less than one notch, so nothing is offered.
    const Turn turns[] = {
        {-360, {TRUE, TRUE, TRUE}},   // three notches toward the user
        {240, {FALSE, FALSE}},
        {60, {}},                     // less than a notch
        {-119, {}},
    };
    for (const Turn& turn : turns) {
        one->scrolls.clear();
        LRESULT taken = dialog->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(turn.delta)),
                                            MAKELPARAM(screen.x, screen.y));
        EXPECT_EQ(one->scrolls, turn.notches) << turn.delta;
        // Ctl.one takes every notch, so the dialog answers nonzero exactly when at least one notch
        // was offered.
        EXPECT_EQ(taken != 0, !turn.notches.empty()) << turn.delta;
    }
}

}  // namespace

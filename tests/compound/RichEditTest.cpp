// The rich edit in a dialog under Wine, driven by posted window messages as the system sends
// them: keys typed through the keyboard layout and characters routed from the dialog read back
// from the text services, Ctrl shortcuts that type nothing and a paste from the clipboard, Enter
// by "wantreturn" and "wantctrlreturn", the text change reaching the dialog's window as
// WM_NOTIFY, a skin file read with its length, the frame seen through the text area in the
// window's own pixels, and the library let go after the system object and the last rich edit.
// A case of its own runs with the text-services libraries hidden from the process.
#include "CompoundTestKit.h"

#include "Canvas.h"
#include "compound/DuiRichEdit.h"
#include "compound/TxtWinHost.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using namespace zt::test;

namespace {

const uint32_t kRed = 0xFF0000;    // frame 0 of frame4.png: normal
const uint32_t kBlue = 0x0000FF;   // frame 2: focused

// The box at (20, 20) to (320, 120) over a green background.
const wchar_t kBox[] =
    L"<rect pos=\"0,0,-0,-0\" color=\"0,255,0\" response=\"0\"/>"
    L"<richedit name=\"rich.box\" pos=\"20,20,320,120\" image=\"image\\frame4.png\" multiline=\"1\"/>";
const CPoint kInsideText(60, 60);
// Inside the text area, away from where one line of text is drawn.
const CPoint kEmptyText(300, 110);
// On the frame, left of the text area.
const CPoint kFrame(22, 70);

// The WM_NOTIFY codes the dialog's window got, with the window that sent each.
struct Notified {
    UINT code;
    HWND from;
};
std::vector<Notified> g_notified;
WNDPROC g_dialogProc = nullptr;

LRESULT CALLBACK RecordNotify(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY && lParam != 0) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        g_notified.push_back(Notified{header->code, header->hwndFrom});
    }
    return CallWindowProcW(g_dialogProc, window, msg, wParam, lParam);
}

// Keys held (and lock keys on) as the thread's keyboard state; everything up and off when the
// object goes.
class HeldKeys {
public:
    HeldKeys(std::initializer_list<BYTE> keys, std::initializer_list<BYTE> locks = {}) {
        BYTE state[256] = {};
        for (BYTE key : keys) {
            state[key] = 0x80;
        }
        for (BYTE lock : locks) {
            state[lock] = 0x01;
        }
        SetKeyboardState(state);
    }
    ~HeldKeys() {
        BYTE state[256] = {};
        SetKeyboardState(state);
    }
};

class RichEdit : public CompoundDialogTest {
protected:
    CDuiRichEdit* OpenBox(const std::wstring& body = kBox, const wchar_t* name = L"rich.box") {
        if (Open(body) == nullptr) {
            return nullptr;
        }
        return Find<CDuiRichEdit>(name);
    }

    // A click in the text area gives the box the focus.
    void Focus(CPoint point = kInsideText) {
        Click(point.x, point.y);
        Settle();
    }

    void Key(UINT key) { dialog_->PostMessage(WM_KEYDOWN, key, 1); }
    void Keys(std::initializer_list<UINT> keys) {
        for (UINT key : keys) {
            Key(key);
        }
        Settle();
    }

    bool HasText(CDuiRichEdit* box, const CString& text) {
        return PumpUntil([&] { return box->GetText() == text; }, 3000);
    }
};

void PutOnClipboard(HWND owner, const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
    CloseClipboard();
}

TEST_F(RichEdit, KeysTypeWhatTheLayoutGivesAndRoutedCharactersFollow) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->HasTextServices());
    Focus();
    // Letters in lower case, punctuation keys, the space, the numeric pad (Num Lock on).
    Keys({'H', 'I', VK_OEM_COMMA, VK_SPACE});
    {
        HeldKeys numLock({}, {VK_NUMLOCK});
        Keys({VK_NUMPAD1, VK_OEM_MINUS, VK_OEM_PERIOD});
    }
    {
        HeldKeys shift({VK_SHIFT, VK_LSHIFT});
        Keys({'2', VK_OEM_1});
    }
    // Characters the dialog's window gets (an input method's text) go to the focused box.
    dialog_->PostMessage(WM_CHAR, 0x4E2D, 1);
    dialog_->PostMessage(WM_IME_CHAR, 0x6587, 1);
    EXPECT_TRUE(HasText(box, L"hi, 1-.@:中文")) << box->GetText().GetString();
    EXPECT_EQ(box->GetTextLength(), 11);
}

TEST_F(RichEdit, CtrlShortcutsTypeNoLetterAndCtrlVPastesTheClipboard) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    Focus();
    Keys({'A', 'B', 'C'});
    ASSERT_TRUE(HasText(box, L"abc"));
    PutOnClipboard(Window(), L"粘贴的文字");
    {
        HeldKeys ctrl({VK_CONTROL, VK_LCONTROL});
        Keys({'A', 'V'});
    }
    EXPECT_TRUE(HasText(box, L"粘贴的文字")) << box->GetText().GetString();
    Keys({'X'});
    EXPECT_TRUE(HasText(box, L"粘贴的文字x")) << box->GetText().GetString();
}

TEST_F(RichEdit, EnterBreaksTheLineUnlessTheBoxRefusesIt) {
    struct Case {
        const wchar_t* attributes;
        bool ctrl;
        int lines;
    };
    const Case cases[] = {
        {L"", false, 2},
        {L"", true, 2},
        {L"wantreturn=\"0\"", false, 1},
        {L"wantctrlreturn=\"0\"", true, 1},
        {L"wantctrlreturn=\"0\"", false, 2},
    };
    const int count = int(sizeof(cases) / sizeof(cases[0]));
    std::wstring body;
    for (int i = 0; i < count; ++i) {
        int top = 10 + 70 * i;
        body += L"<richedit name=\"rich." + std::to_wstring(i) + L"\" pos=\"20," + std::to_wstring(top) +
                L",320," + std::to_wstring(top + 60) + L"\" multiline=\"1\" " + cases[i].attributes + L"/>";
    }
    ASSERT_NE(Open(body), nullptr);
    for (int i = 0; i < count; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::wstring(c.attributes) + (c.ctrl ? L" with Ctrl" : L""));
        CDuiRichEdit* box = Find<CDuiRichEdit>((L"rich." + std::to_wstring(i)).c_str());
        ASSERT_NE(box, nullptr);
        Focus(CPoint(60, 40 + 70 * i));
        Keys({'A'});
        {
            HeldKeys ctrl({c.ctrl ? BYTE(VK_CONTROL) : BYTE(0)});
            Keys({VK_RETURN});
        }
        Keys({'B'});
        ASSERT_TRUE(PumpUntil([&] { return box->GetText().Right(1) == L"b"; }, 3000));
        EXPECT_EQ(box->GetLineCount(), c.lines) << box->GetText().GetString();
        EXPECT_EQ(box->GetText().Left(1), L"a");
    }
}

TEST_F(RichEdit, ASingleLineBoxTakesNoLineBreak) {
    CDuiRichEdit* box = OpenBox(L"<richedit name=\"rich.box\" pos=\"20,20,320,120\"/>");
    ASSERT_NE(box, nullptr);
    Focus();
    Keys({'A', VK_RETURN, 'B'});
    EXPECT_TRUE(HasText(box, L"ab")) << box->GetText().GetString();
    EXPECT_EQ(box->GetLineCount(), 1);
}

TEST_F(RichEdit, ATextChangeReachesTheDialogWindowAsNotify) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    g_notified.clear();
    g_dialogProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordNotify)));
    Focus();
    Keys({'Q'});
    ASSERT_TRUE(HasText(box, L"q"));
    SetWindowLongPtrW(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_dialogProc));
    bool changed = false;
    for (const Notified& n : g_notified) {
        changed = changed || (n.code == EN_CHANGE && n.from == Window());
    }
    EXPECT_TRUE(changed) << g_notified.size() << " notifications";
}

TEST_F(RichEdit, ASkinFileIsReadWithItsLength) {
    CDuiRichEdit* box = OpenBox(
        L"<richedit name=\"rich.box\" pos=\"20,20,320,120\" multiline=\"1\" file=\"text\\note.txt\"/>");
    ASSERT_NE(box, nullptr);
    // The byte-order mark is skipped and the odd last byte left out.
    EXPECT_EQ(box->GetText(), L"说明：第一行 ABC");
    EXPECT_FALSE(box->LoadFile(L"text\\missing.txt"));
    EXPECT_EQ(box->GetText(), L"说明：第一行 ABC");
}

TEST_F(RichEdit, TheFrameShowsThroughTheTextAreaAndTurnsToFocusedOnAClick) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    Pixels before = Capture();
    EXPECT_TRUE(ColourNear(before.At(kFrame.x, kFrame.y), kRed));
    EXPECT_TRUE(ColourNear(before.At(kEmptyText.x, kEmptyText.y), kRed));
    Focus();
    Keys({'W', 'W', 'W'});
    ASSERT_TRUE(HasText(box, L"www"));
    Pixels after = Capture();
    EXPECT_EQ(box->GetEditState(), 2);
    EXPECT_TRUE(ColourNear(after.At(kFrame.x, kFrame.y), kBlue));
    EXPECT_TRUE(ColourNear(after.At(kEmptyText.x, kEmptyText.y), kBlue));
    // The text itself is drawn: somewhere in its first line a pixel is not the frame's colour.
    bool inked = false;
    CRect text = box->GetTextRect();
    for (int x = text.left; x < text.left + 40 && !inked; ++x) {
        for (int y = text.top; y < text.top + 16 && !inked; ++y) {
            inked = !ColourNear(after.At(x, y), kBlue, 60);
        }
    }
    EXPECT_TRUE(inked);
}

// Hidden by the test's DLL overrides (see CMakeLists.txt): no text services at all.
TEST_F(RichEdit, WithoutTextServicesTheBoxStillDrawsAndReportsClicks) {
    HMODULE library = LoadLibraryW(L"riched20.dll");
    ASSERT_EQ(library, nullptr) << "the text-services libraries are not hidden";
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(IsWindow(Window()));
    EXPECT_FALSE(box->HasTextServices());
    EXPECT_FALSE(box->LoadFile(L"text\\note.txt"));
    Focus();
    Keys({'A', VK_RETURN});
    EXPECT_EQ(box->GetText(), L"");
    EXPECT_TRUE(handler_->Got(L"rich.box", MSG_SUBPART_CLICK));
    Pixels pixels = Capture();
    EXPECT_TRUE(ColourNear(pixels.At(kFrame.x, kFrame.y), kBlue));
    EXPECT_TRUE(ColourNear(pixels.At(kEmptyText.x, kEmptyText.y), kBlue));
}

// The library stays while a rich edit lives, even past the system object, and goes with the
// last one.
TEST(RichEditLibrary, GoesAfterTheSystemObjectAndTheLastRichEdit) {
    CDuiRichEdit* loose = nullptr;
    {
        CompoundSystem system;
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(
            L"<?xml version=\"1.0\"?><dlg><body><richedit name=\"rich.box\" pos=\"0,0,100,40\"/></body></dlg>",
            nullptr, L"dlg_rich", FALSE);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(IsRichEditLibraryLoaded());
        loose = new CDuiRichEdit(nullptr, nullptr);
        loose->OnLoaded();
        ASSERT_TRUE(loose->HasTextServices());
    }
    ASSERT_TRUE(IsRichEditLibraryLoaded());
    loose->SetText(L"还在");
    EXPECT_EQ(loose->GetText(), L"还在");
    delete loose;
    EXPECT_FALSE(IsRichEditLibraryLoaded());
    EXPECT_EQ(GetModuleHandleW(L"msftedit.dll"), nullptr);
}

}  // namespace

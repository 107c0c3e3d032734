// The rich edit in a dialog under Wine, driven by posted window messages as the system sends
// them: keys typed through the keyboard layout and characters routed from the dialog read back
// from the text services, Ctrl shortcuts that type nothing and a paste from the clipboard, AltGr
// characters and dead keys on a layout the test stands in for (the bed's own has neither), Enter
// by "wantreturn" and "wantctrlreturn", only notifications with a header reaching the dialog's
// window as WM_NOTIFY, a skin file read with its length, the frame seen through the text area in the
// window's own pixels, the looks and reports under the mouse and the focus (with the caret the
// thread shows), the switches as the text services apply them (password, read-only, alignment,
// the maximum length they are given, a requested resize), and the operations through the real
// text services: selection and insertion, undo and the clipboard, streams, lines and positions,
// scrolling, zoom, link detection and formats. The library goes after the system object and the
// last rich edit. A case of its own runs with the text-services libraries hidden from the process.
#include "CompoundTestKit.h"

#include "Canvas.h"
#include "compound/DuiRichEdit.h"
#include "compound/TxtWinHost.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

using namespace zt::test;

namespace {

const uint32_t kRed = 0xFF0000;     // frame 0 of frame4.png: normal
const uint32_t kGreen = 0x00FF00;   // frame 1: hover
const uint32_t kBlue = 0x0000FF;    // frame 2: focused

// The box at (20, 20) to (320, 120) over a white background.
const wchar_t kBackground[] = L"<rect pos=\"0,0,-0,-0\" color=\"255,255,255\" response=\"0\"/>";
const std::wstring kBox = std::wstring(kBackground) +
    L"<richedit name=\"rich.box\" pos=\"20,20,320,120\" image=\"image\\frame4.png\" multiline=\"1\"/>";
const CPoint kInsideText(60, 60);
// Inside the text area, away from where one line of text is drawn.
const CPoint kEmptyText(300, 110);
// On the frame, left of the text area.
const CPoint kFrame(22, 70);
// On the white background, outside every control.
const CPoint kOutside(400, 300);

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
    explicit HeldKeys(const std::vector<BYTE>& keys, const std::vector<BYTE>& locks = {}) {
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

// Stands in for a keyboard layout the test bed does not have (its own has neither AltGr nor dead
// keys): the box's next question gets the answer set last, as ToUnicodeEx would give it, and the
// key and the key state it was asked with are kept.
class StandInLayout {
public:
    StandInLayout() : before_(CDuiRichEdit::SetKeyTranslator(&Translate)) {}
    ~StandInLayout() { CDuiRichEdit::SetKeyTranslator(before_); }
    StandInLayout(const StandInLayout&) = delete;
    StandInLayout& operator=(const StandInLayout&) = delete;

    // The answer to the next key: the count (negative for a dead key) and the characters.
    void Answer(int count, const wchar_t* characters) {
        count_ = count;
        characters_ = characters;
    }

    static int asked;           // questions so far
    static UINT askedKey;
    static bool askedCtrl;      // Ctrl was down in the key state asked with
    static bool askedAlt;

private:
    static int Translate(UINT key, UINT, const BYTE* state, LPWSTR out, int size, HKL) {
        ++asked;
        askedKey = key;
        askedCtrl = (state[VK_CONTROL] & 0x80) != 0;
        askedAlt = (state[VK_MENU] & 0x80) != 0;
        int written = 0;
        for (const wchar_t* c = characters_; *c != 0 && written < size; ++c) {
            out[written++] = *c;
        }
        return count_;
    }

    static int count_;
    static const wchar_t* characters_;
    CDuiRichEdit::KeyTranslator before_;
};

int StandInLayout::asked = 0;
UINT StandInLayout::askedKey = 0;
bool StandInLayout::askedCtrl = false;
bool StandInLayout::askedAlt = false;
int StandInLayout::count_ = 0;
const wchar_t* StandInLayout::characters_ = L"";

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

    // Tab as the dialog gets it: the focus moves to the next tab stop.
    void Tab() {
        Key(VK_TAB);
        Settle();
    }

    // The thread shows its caret in the dialog's window.
    bool CaretShown() {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        return GetGUIThreadInfo(GetCurrentThreadId(), &info) && info.hwndCaret == Window() &&
               (info.flags & GUI_CARETBLINKING) != 0;
    }

    // Message 6 of the box so far: how many, and the last one's part and phase.
    int PartReports(const wchar_t* name, WPARAM* part = nullptr, LPARAM* phase = nullptr) {
        int count = 0;
        for (const ReceivedMessage& m : handler_->received) {
            if (m.name == name && m.msg == MSG_SUBPART_CLICK) {
                ++count;
                if (part != nullptr) {
                    *part = m.wParam;
                    *phase = m.lParam;
                }
            }
        }
        return count;
    }
};

// A stream of bytes the text services write into or read from.
struct StreamBytes {
    std::string bytes;
    size_t read = 0;
};

DWORD CALLBACK WriteToBytes(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done) {
    reinterpret_cast<StreamBytes*>(cookie)->bytes.append(reinterpret_cast<const char*>(buffer), size_t(count));
    *done = count;
    return 0;
}

DWORD CALLBACK ReadFromBytes(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done) {
    StreamBytes* stream = reinterpret_cast<StreamBytes*>(cookie);
    size_t left = stream->bytes.size() - stream->read;
    size_t taken = left < size_t(count) ? left : size_t(count);
    memcpy(buffer, stream->bytes.data() + stream->read, taken);
    stream->read += taken;
    *done = LONG(taken);
    return 0;
}

EDITSTREAM WriteStream(StreamBytes& stream) {
    return EDITSTREAM{reinterpret_cast<DWORD_PTR>(&stream), 0, &WriteToBytes};
}

EDITSTREAM ReadStream(StreamBytes& stream) {
    return EDITSTREAM{reinterpret_cast<DWORD_PTR>(&stream), 0, &ReadFromBytes};
}

// The character format over a range of the box's text.
CHARFORMAT2W FormatOf(CDuiRichEdit* box, LONG start, LONG end) {
    box->SetSel(start, end);
    CHARFORMAT2W format = {};
    box->GetSelectionCharFormat(format);
    return format;
}

bool IsBold(const CHARFORMAT2W& format) {
    return (format.dwMask & CFM_BOLD) != 0 && (format.dwEffects & CFE_BOLD) != 0;
}

int FirstVisibleLine(CDuiRichEdit* box) {
    LRESULT line = -1;
    box->SendToTextServices(EM_GETFIRSTVISIBLELINE, 0, 0, &line);
    return int(line);
}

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

// The box asks for no notifications of its own. A text change carries no header and is not
// passed on even when asked for; a selection change, which carries one, reaches the dialog's
// window from that window.
TEST_F(RichEdit, OnlyNotificationsWithAHeaderReachTheDialogWindow) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetEventMask(), 0u) << "nothing is asked for at creation";
    g_notified.clear();
    g_dialogProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordNotify)));
    Focus();
    Keys({'Q'});
    ASSERT_TRUE(HasText(box, L"q"));
    EXPECT_TRUE(g_notified.empty()) << g_notified.size() << " notifications, the first "
                                    << (g_notified.empty() ? 0u : g_notified[0].code);
    box->SetEventMask(ENM_CHANGE | ENM_SELCHANGE);
    Keys({'R'});
    ASSERT_TRUE(HasText(box, L"qr"));
    SetWindowLongPtrW(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_dialogProc));
    bool selection = false;
    for (const Notified& n : g_notified) {
        EXPECT_NE(n.code, UINT(EN_CHANGE));
        selection = selection || (n.code == EN_SELCHANGE && n.from == Window());
    }
    EXPECT_TRUE(selection) << g_notified.size() << " notifications";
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

// The frame strip shows through the text area: normal, hover under the pointer, focused after
// Tab, and the typed text is drawn over it.
TEST_F(RichEdit, TheFrameShowsThroughTheTextAreaInEachLook) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    Pixels before = Capture();
    EXPECT_TRUE(ColourNear(before.At(kFrame.x, kFrame.y), kRed));
    EXPECT_TRUE(ColourNear(before.At(kEmptyText.x, kEmptyText.y), kRed));
    MoveTo(kInsideText.x, kInsideText.y);
    Settle();
    Pixels hover = Capture();
    EXPECT_TRUE(ColourNear(hover.At(kFrame.x, kFrame.y), kGreen));
    EXPECT_TRUE(ColourNear(hover.At(kEmptyText.x, kEmptyText.y), kGreen));
    Tab();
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

// The text is drawn where the text services lay it out: in the host's client rectangle, which
// may stand elsewhere than the text rectangle (a requested resize changes only the client).
TEST_F(RichEdit, TheTextIsDrawnInTheHostsClientRectangle) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    const CRect text = box->GetTextRect();
    CRect client = text;
    client.left += 150;
    box->GetTextHost()->SetClientRect(client);
    box->SetText(L"WWWW");
    box->UpdateControl(TRUE, FALSE);
    Settle();
    Pixels pixels = Capture();
    // The text is black; the frame behind the box is red and a line's background white.
    auto inked = [&](int left, int right) {
        for (int x = left; x < right; ++x) {
            for (int y = text.top; y < text.top + 16; ++y) {
                if (ColourNear(pixels.At(x, y), 0x000000, 96)) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_FALSE(inked(text.left, client.left - 1)) << "drawn at the text rectangle's left";
    EXPECT_TRUE(inked(client.left, client.left + 40)) << "not drawn in the client rectangle";
}

// Function keys type nothing: F5, whose key code is the letter "t"'s, leaves the text as it was,
// and the keys after it type as before.
TEST_F(RichEdit, FunctionKeysTypeNothing) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    Focus();
    Keys({VK_F5, 'A', VK_F2, VK_F5, 'B'});
    EXPECT_TRUE(HasText(box, L"ab")) << ToUtf8(box->GetText().Str());
    PumpFor(200);
    EXPECT_EQ(ToUtf8(box->GetText().Str()), "ab");
}

// Keys held while a key is typed.
enum Held { NONE, CTRL, ALT, ALTGR };

std::vector<BYTE> KeysOf(Held held) {
    switch (held) {
    case CTRL: return {VK_CONTROL, VK_LCONTROL};
    case ALT: return {VK_MENU, VK_LMENU};
    case ALTGR: return {VK_CONTROL, VK_LCONTROL, VK_MENU, VK_RMENU};   // as AltGr reaches a program
    default: return {};
    }
}

// One key typed on the stand-in layout: what the layout answers, whether the box must ask it,
// and the box's whole text afterwards.
struct Stroke {
    const char* what;
    Held held;
    UINT key;
    int count;
    const wchar_t* answer;
    bool asked;
    const wchar_t* text;
};

class RichEditTyping : public RichEdit {
protected:
    void Type(CDuiRichEdit* box, const Stroke* strokes, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const Stroke& s = strokes[i];
            SCOPED_TRACE(s.what);
            layout_.Answer(s.count, s.answer);
            int before = StandInLayout::asked;
            {
                HeldKeys held(KeysOf(s.held));
                Keys({s.key});
            }
            EXPECT_EQ(ToUtf8(box->GetText().Str()), ToUtf8(s.text));
            int asked = StandInLayout::asked - before;
            EXPECT_EQ(asked, s.asked ? 1 : 0) << "questions to the layout";
            if (asked == 1) {
                EXPECT_EQ(StandInLayout::askedKey, s.key);
                EXPECT_EQ(StandInLayout::askedCtrl, s.held == CTRL || s.held == ALTGR) << "the key state held";
                EXPECT_EQ(StandInLayout::askedAlt, s.held == ALTGR) << "the key state held";
            }
        }
    }

    StandInLayout layout_;
};

// AltGr (Ctrl and Alt together) types what the layout gives for it, as German, Polish and
// Hungarian layouts do, and only types, also on keys that are Ctrl shortcuts of the text services;
// a Ctrl shortcut, for which the layout gives a control code or nothing, types nothing, and Alt
// alone is a shortcut whatever the layout would say. No key is translated a second time.
TEST_F(RichEditTyping, AltGrTypesTheLayoutsCharacterAndShortcutsTypeNothing) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    Focus();
    const Stroke strokes[] = {
        {"AltGr+Q gives @ on a German layout", ALTGR, 'Q', 1, L"@", true, L"@"},
        {"AltGr+E gives the euro sign", ALTGR, 'E', 1, L"\u20AC", true, L"@\u20AC"},
        {"AltGr+7 gives a brace", ALTGR, '7', 1, L"{", true, L"@\u20AC{"},
        // Keys the text services take as Ctrl shortcuts (select all, paste, undo) only type.
        {"AltGr+A gives a Polish a", ALTGR, 'A', 1, L"\u0105", true, L"@\u20AC{\u0105"},
        {"AltGr+V gives @ on a Hungarian layout", ALTGR, 'V', 1, L"@", true, L"@\u20AC{\u0105@"},
        {"AltGr+Z gives a Polish z", ALTGR, 'Z', 1, L"\u017C", true, L"@\u20AC{\u0105@\u017C"},
        {"Ctrl+K gives a control code", CTRL, 'K', 1, L"\x0B", true, L"@\u20AC{\u0105@\u017C"},
        {"Ctrl+1 gives nothing", CTRL, '1', 0, L"", true, L"@\u20AC{\u0105@\u017C"},
        {"Ctrl+Alt+K gives nothing", ALTGR, 'K', 0, L"", true, L"@\u20AC{\u0105@\u017C"},
        {"Alt+K is a shortcut", ALT, 'K', 1, L"k", false, L"@\u20AC{\u0105@\u017C"},
        {"K alone", NONE, 'K', 1, L"k", true, L"@\u20AC{\u0105@\u017Ck"},
    };
    Type(box, strokes, sizeof(strokes) / sizeof(strokes[0]));
}

// Every character the layout gives for a key is typed: a dead key's accent before a key it does
// not combine with (a letter or a digit), and both halves of a character beyond the basic plane. The dead key itself types nothing and is not translated again.
TEST_F(RichEditTyping, EveryCharacterTheLayoutGivesIsTyped) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    Focus();
    const Stroke strokes[] = {
        {"the dead key ^", NONE, VK_OEM_5, -1, L"^", true, L""},
        {"X after it", NONE, 'X', 2, L"^x", true, L"^x"},
        {"the dead key again", NONE, VK_OEM_5, -1, L"^", true, L"^x"},
        {"E after it", NONE, 'E', 1, L"\u00EA", true, L"^x\u00EA"},
        {"the dead key once more", NONE, VK_OEM_5, -1, L"^", true, L"^x\u00EA"},
        {"1 after it", NONE, '1', 2, L"^1", true, L"^x\u00EA^1"},
        {"a key beyond the basic plane", NONE, 'A', 2, L"\U000104B0", true, L"^x\u00EA^1\U000104B0"},
    };
    Type(box, strokes, sizeof(strokes) / sizeof(strokes[0]));
    EXPECT_EQ(box->GetTextLength(), 7) << "both halves of the pair";
}

// The looks, the active flag and the reports follow the edit box step by step: a button image
// toggles "active" on its press, the text area ends it, the pointer's moves keep a pressed or
// active image, and a focused box shows the hover frame under the pointer. A press on the text
// area gives the text services the keyboard focus (the caret shows), and a press elsewhere takes
// it away.
TEST_F(RichEdit, MouseAndFocusLooksFollowTheEditBox) {
    CDuiRichEdit* box = OpenBox(std::wstring(kBackground) +
                                L"<richedit name=\"rich.box\" pos=\"20,20,320,120\" multiline=\"1\""
                                L" small-image=\"image\\combo_button.png\"/>");
    ASSERT_NE(box, nullptr);
    const CPoint image = box->GetSmallImageRect().CenterPoint();
    ASSERT_EQ(box->GetSmallImageRect().Width(), 16);
    enum Action { MOVE, PRESS, RELEASE, CLICK, TAB };
    struct Step {
        const char* what;
        Action action;
        CPoint at;
        int imageState, editState;
        bool active;
        WPARAM part;   // message 6 this step sends (0: none)
        LPARAM phase;
        bool caret;
    };
    const Step steps[] = {
        {"move over the text", MOVE, kInsideText, 0, 1, false, 0, 0, false},
        {"move onto the image", MOVE, image, 1, 1, false, 0, 0, false},
        {"press the image", PRESS, image, 2, 1, true, 1, 1, false},
        {"release the image", RELEASE, image, 2, 1, true, 1, 2, false},
        {"move to the text, image stays", MOVE, kInsideText, 2, 1, true, 0, 0, false},
        {"press the text", PRESS, kInsideText, 1, 1, false, 2, 1, true},
        {"release the text", RELEASE, kInsideText, 0, 1, false, 2, 2, true},
        {"move away", MOVE, kOutside, 0, 0, false, 0, 0, true},
        {"click elsewhere", CLICK, kOutside, 0, 0, false, 0, 0, false},
        {"move back over the box", MOVE, kInsideText, 0, 1, false, 0, 0, false},
        {"tab to the box", TAB, kInsideText, 2, 2, true, 0, 0, true},
        {"move over the focused box", MOVE, kEmptyText, 2, 1, true, 0, 0, true},
        {"move away from the focused box", MOVE, kOutside, 2, 1, true, 0, 0, true},
        {"move onto the image of the focused box", MOVE, image, 2, 1, true, 0, 0, true},
        {"press the image of the active box", PRESS, image, 1, 1, false, 1, 1, true},
        {"release it", RELEASE, image, 1, 1, false, 1, 2, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        int reportsBefore = PartReports(L"rich.box");
        switch (step.action) {
        case MOVE: MoveTo(step.at.x, step.at.y); break;
        case PRESS: Press(step.at.x, step.at.y); break;
        case RELEASE: Release(step.at.x, step.at.y); break;
        case CLICK: Click(step.at.x, step.at.y); break;
        case TAB: Key(VK_TAB); break;
        }
        Settle();
        EXPECT_EQ(box->GetImageState(), step.imageState);
        EXPECT_EQ(box->GetEditState(), step.editState);
        EXPECT_EQ(bool(box->IsActive()), step.active);
        WPARAM part = 0;
        LPARAM phase = 0;
        int reports = PartReports(L"rich.box", &part, &phase);
        EXPECT_EQ(reports, reportsBefore + (step.part != 0 ? 1 : 0));
        if (step.part != 0) {
            EXPECT_EQ(part, step.part);
            EXPECT_EQ(phase, step.phase);
        }
        EXPECT_EQ(CaretShown(), step.caret);
    }

    // A small image of square frames is no button: a click on it is no click at all.
    ASSERT_NE(OpenBox(std::wstring(kBackground) +
                      L"<richedit name=\"rich.square\" pos=\"20,140,320,240\" small-image=\"image\\square2.png\"/>",
                      L"rich.square"),
              nullptr);
    CDuiRichEdit* square = Find<CDuiRichEdit>(L"rich.square");
    CPoint squareImage = square->GetSmallImageRect().CenterPoint();
    Click(squareImage.x, squareImage.y);
    Settle();
    EXPECT_EQ(PartReports(L"rich.square"), 0);
    EXPECT_FALSE(square->IsActive());
    EXPECT_EQ(square->GetImageState(), 1);
    EXPECT_EQ(square->GetEditState(), 1);
}

// What each switch makes of the typed text, as the text services lay it out: a password box
// shows every character alike (so a line of narrow letters is as wide as one of wide letters)
// while its text stays what was typed; the password character can change while the box lives.
TEST_F(RichEdit, APasswordBoxShowsEveryCharacterAlike) {
    ASSERT_NE(Open(std::wstring(kBackground) +
                   L"<richedit name=\"rich.secret\" pos=\"20,20,320,60\" password=\"1\"/>"
                   L"<richedit name=\"rich.plain\" pos=\"20,80,320,120\"/>"),
              nullptr);
    CDuiRichEdit* secret = Find<CDuiRichEdit>(L"rich.secret");
    CDuiRichEdit* plain = Find<CDuiRichEdit>(L"rich.plain");
    // The width of "iiii" and of "WWWW" as laid out in the box.
    auto widths = [](CDuiRichEdit* box) {
        box->SetText(L"iiii");
        int narrow = box->PosFromChar(4).x - box->PosFromChar(0).x;
        box->SetText(L"WWWW");
        int wide = box->PosFromChar(4).x - box->PosFromChar(0).x;
        return std::make_pair(narrow, wide);
    };
    MoveTo(60, 40);
    Settle();
    Tab();
    Keys({'I', 'W'});
    EXPECT_TRUE(HasText(secret, L"iw")) << "the text is what was typed";
    auto masked = widths(secret);
    EXPECT_GT(masked.first, 0);
    EXPECT_EQ(masked.first, masked.second);
    auto shown = widths(plain);
    EXPECT_LT(shown.first, shown.second);

    EXPECT_EQ(plain->GetTextHost()->SetPasswordChar(L'#'), L'\0');
    auto hashed = widths(plain);
    EXPECT_EQ(hashed.first, hashed.second);
    EXPECT_EQ(plain->GetTextHost()->SetPasswordChar(0), L'#');
    EXPECT_EQ(widths(plain), shown);
}

// A read-only box takes no typing until it is made writable, and none again once it is
// read-only once more.
TEST_F(RichEdit, AReadOnlyBoxTakesNoTypingWhileItIsReadOnly) {
    CDuiRichEdit* box = OpenBox(std::wstring(kBackground) +
                                L"<richedit name=\"rich.box\" pos=\"20,20,320,120\" readonly=\"1\" title=\"只读\"/>");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsReadOnly());
    Focus();
    Keys({'A', 'B'});
    EXPECT_EQ(box->GetText(), L"只读");
    box->SetReadOnly(FALSE);
    box->SetSel(-1, -1);
    Keys({'C'});
    EXPECT_TRUE(HasText(box, L"只读c"));
    box->SetReadOnly(TRUE);
    Keys({'D'});
    EXPECT_EQ(box->GetText(), L"只读c");
}

// The base's alignment places each line in the text area; the host's default alignment places
// the text of a plain box set afterwards.
TEST_F(RichEdit, AlignmentPlacesTheTextInTheTextArea) {
    struct Case {
        const wchar_t* align;
        WORD paragraph;
    };
    const Case cases[] = {{L"left", PFA_LEFT}, {L"center", PFA_CENTER}, {L"right", PFA_RIGHT}};
    std::wstring body = kBackground;
    for (int i = 0; i < 3; ++i) {
        int top = 20 + 50 * i;
        body += L"<richedit name=\"rich." + std::wstring(cases[i].align) + L"\" pos=\"20," + std::to_wstring(top) +
                L",320," + std::to_wstring(top + 40) + L"\" align=\"" + cases[i].align + L"\" title=\"abc\"/>";
    }
    body += L"<richedit name=\"rich.plain\" pos=\"20,200,320,240\" multiline=\"1\" rich=\"0\" title=\"x\"/>";
    ASSERT_NE(Open(body), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.align));
        CDuiRichEdit* box = Find<CDuiRichEdit>((L"rich." + std::wstring(c.align)).c_str());
        ASSERT_NE(box, nullptr);
        CRect text = box->GetTextRect();
        int start = box->PosFromChar(0).x;
        int end = box->PosFromChar(3).x;
        PARAFORMAT2 format = {};
        box->GetParaFormat(format);
        EXPECT_EQ(format.wAlignment, c.paragraph);
        switch (c.paragraph) {
        case PFA_LEFT: EXPECT_EQ(start, text.left); break;
        case PFA_CENTER: EXPECT_NEAR((start + end) / 2, text.CenterPoint().x, 2); break;
        default: EXPECT_EQ(end, text.right); break;
        }
    }
    // The new default reaches a paragraph made afresh when the whole text is replaced.
    CDuiRichEdit* plain = Find<CDuiRichEdit>(L"rich.plain");
    CRect text = plain->GetTextRect();
    plain->GetTextHost()->SetDefaultAlign(PFA_RIGHT);
    plain->SetText(L"abc");
    EXPECT_EQ(plain->PosFromChar(3).x, text.right);
    plain->GetTextHost()->SetDefaultAlign(PFA_CENTER);
    plain->SetText(L"abc");
    EXPECT_NEAR((plain->PosFromChar(0).x + plain->PosFromChar(3).x) / 2, text.CenterPoint().x, 2);
}

// The maximum length the text services are given: "maxchar" below 1 and a limit below 1 set
// later mean 0x7FFF.
TEST_F(RichEdit, TheTextServicesAreGivenTheMaximumLength) {
    struct Case {
        const wchar_t* attribute;
        DWORD length;
    };
    const Case cases[] = {{L"", 0x7FFF}, {L"maxchar=\"0\"", 0x7FFF}, {L"maxchar=\"-4\"", 0x7FFF}, {L"maxchar=\"5\"", 5}};
    std::wstring body;
    for (int i = 0; i < 4; ++i) {
        body += L"<richedit name=\"rich." + std::to_wstring(i) + L"\" pos=\"20," + std::to_wstring(20 + 50 * i) +
                L",320," + std::to_wstring(60 + 50 * i) + L"\" " + cases[i].attribute + L"/>";
    }
    ASSERT_NE(Open(body), nullptr);
    auto asked = [](CDuiRichEdit* box) {
        DWORD length = 0;
        box->GetTextHost()->TxGetMaxLength(&length);
        return length;
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(ToUtf8(cases[i].attribute));
        CDuiRichEdit* box = Find<CDuiRichEdit>((L"rich." + std::to_wstring(i)).c_str());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(asked(box), cases[i].length);
        EXPECT_EQ(DWORD(box->GetLimitText()), cases[i].length);
    }
    CDuiRichEdit* box = Find<CDuiRichEdit>(L"rich.3");
    box->SetLimitText(0);
    EXPECT_EQ(asked(box), 0x7FFFu);
    box->SetLimitText(12);
    EXPECT_EQ(asked(box), 12u);
}

// A resize the text services ask for changes the host's client rectangle to the size they ask
// for, from its top-left corner; the box's own rectangle and text area stay, and the request is
// not passed on to the dialog's window.
TEST_F(RichEdit, ARequestedResizeChangesOnlyTheTextServicesArea) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    g_notified.clear();
    g_dialogProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordNotify)));
    CString lines;
    for (int i = 0; i < 12; ++i) {
        lines += L"ab\r";
    }
    box->SetText(lines);
    const CRect rect = box->GetRect();
    const CRect text = box->GetTextRect();
    box->SetEventMask(box->GetEventMask() | ENM_REQUESTRESIZE);
    LRESULT ignored = 0;
    box->SendToTextServices(EM_REQUESTRESIZE, 0, 0, &ignored);
    SetWindowLongPtrW(Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_dialogProc));
    CRect client = box->GetTextHost()->GetClientRect();
    EXPECT_EQ(client.TopLeft(), text.TopLeft());
    EXPECT_GT(client.Height(), text.Height()) << "twelve lines ask for more than the box shows";
    EXPECT_GE(client.bottom, box->PosFromChar(lines.GetLength() - 1).y);
    EXPECT_LT(client.Width(), text.Width()) << "two letters ask for less than the box's width";
    EXPECT_EQ(box->GetRect(), rect);
    EXPECT_EQ(box->GetTextRect(), text);
    for (const Notified& n : g_notified) {
        EXPECT_NE(n.code, UINT(EN_REQUESTRESIZE));
    }
}

// Selection, replacement and insertion through the text services.
TEST_F(RichEdit, TheSelectionIsReadReplacedAndInsertedInto) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    box->SetText(L"ab\rcde\rf");
    EXPECT_EQ(box->SetSel(1, 4), 4);
    EXPECT_EQ(box->GetSelText(), L"b\rc");
    EXPECT_EQ(box->GetSelectionType(), SEL_TEXT | SEL_MULTICHAR);
    box->SetModify(FALSE);
    box->ReplaceSel(L"选中", FALSE);
    EXPECT_TRUE(box->GetModify());
    EXPECT_EQ(box->GetText(), L"a选中de\rf");
    LONG start = -1;
    LONG end = -1;
    box->GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(box->GetSelectionType(), SEL_EMPTY);
    EXPECT_EQ(box->InsertText(0, L"<"), 0);
    EXPECT_EQ(box->InsertText(100, L"|"), 8) << "past the end inserts at the end";
    EXPECT_EQ(box->AppendText(L">"), 9);
    EXPECT_EQ(box->GetText(), L"<a选中de\rf|>");
    EXPECT_EQ(box->GetTextRange(2, 4), L"选中");
    EXPECT_EQ(box->GetTextRange(8, -1), L"|>");
    box->SetSelAll();
    CHARRANGE all = {};
    box->GetSel(all);
    EXPECT_EQ(all.cpMin, 0);
    EXPECT_GE(all.cpMax, box->GetTextLength());
    EXPECT_EQ(box->GetSelText(), box->GetText());
    box->SetSelNone();
    EXPECT_EQ(box->GetSelText(), L"");
    EXPECT_EQ(box->GetSelectionType(), SEL_EMPTY);
    box->SetModify(FALSE);
    EXPECT_FALSE(box->GetModify());
}

// Undo and redo through the undo buffer, the clipboard operations, an emptied buffer and a
// limit of no steps.
TEST_F(RichEdit, UndoRedoAndTheClipboardFollowTheUndoBuffer) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    box->SetText(L"一二三");
    box->EmptyUndoBuffer();
    box->SetSel(1, 2);
    box->ReplaceSel(L"两", TRUE);
    EXPECT_EQ(box->GetText(), L"一两三");
    EXPECT_TRUE(box->Undo());
    EXPECT_EQ(box->GetText(), L"一二三");
    EXPECT_TRUE(box->Redo());
    EXPECT_EQ(box->GetText(), L"一两三");

    box->SetSel(0, 1);
    box->Cut();
    EXPECT_EQ(box->GetText(), L"两三");
    box->SetSel(-1, -1);
    box->Paste();
    EXPECT_EQ(box->GetText(), L"两三一");
    box->SetSel(0, 2);
    box->Copy();
    box->Clear();
    EXPECT_EQ(box->GetText(), L"一");
    box->Paste();
    EXPECT_EQ(box->GetText(), L"两三一");
    EXPECT_TRUE(box->Undo());
    EXPECT_EQ(box->GetText(), L"一");

    box->EmptyUndoBuffer();
    EXPECT_FALSE(box->Undo());
    box->SetUndoLimit(0);
    box->ReplaceSel(L"四", TRUE);
    EXPECT_FALSE(box->Undo());
    EXPECT_EQ(box->GetText(), L"四一");
}

// What goes out of one box as rich text comes into another with its text and its bold part;
// plain Unicode text makes the same round trip.
TEST_F(RichEdit, AStreamRoundTripKeepsTheTextAndItsFormat) {
    ASSERT_NE(Open(std::wstring(kBackground) +
                   L"<richedit name=\"rich.from\" pos=\"20,20,320,120\" multiline=\"1\"/>"
                   L"<richedit name=\"rich.to\" pos=\"20,140,320,240\" multiline=\"1\"/>"),
              nullptr);
    CDuiRichEdit* from = Find<CDuiRichEdit>(L"rich.from");
    CDuiRichEdit* to = Find<CDuiRichEdit>(L"rich.to");
    from->SetText(L"普通 bold\r第二行");
    CHARFORMAT2W bold = {};
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    from->SetSel(3, 7);
    ASSERT_TRUE(from->SetSelectionCharFormat(bold));

    StreamBytes rtf;
    EDITSTREAM out = WriteStream(rtf);
    LONG written = from->StreamOut(SF_RTF, out);
    EXPECT_GT(written, 0);
    EXPECT_EQ(rtf.bytes.compare(0, 5, "{\\rtf"), 0);
    EDITSTREAM in = ReadStream(rtf);
    EXPECT_GT(to->StreamIn(SF_RTF, in), 0);
    EXPECT_EQ(to->GetText(), from->GetText());
    EXPECT_TRUE(IsBold(FormatOf(to, 3, 7)));
    EXPECT_FALSE(IsBold(FormatOf(to, 0, 2)));
    EXPECT_FALSE(IsBold(FormatOf(to, 8, 11)));

    StreamBytes unicode;
    EDITSTREAM plainOut = WriteStream(unicode);
    LONG plainWritten = from->StreamOut(SF_TEXT | SF_UNICODE, plainOut);
    EXPECT_EQ(size_t(plainWritten), unicode.bytes.size());
    EXPECT_GE(unicode.bytes.size(), size_t(from->GetTextLength()) * sizeof(wchar_t));
    to->SetText(L"");
    EDITSTREAM plainIn = ReadStream(unicode);
    to->StreamIn(SF_TEXT | SF_UNICODE, plainIn);
    EXPECT_EQ(to->GetText(), from->GetText());
    EXPECT_FALSE(IsBold(FormatOf(to, 3, 7)));
}

// Lines by their index, length and text; positions of characters and characters at positions
// agree; word wrap breaks a long line once the text is laid out again.
TEST_F(RichEdit, LinesAndPositionsAgree) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    const wchar_t* lines[] = {L"first", L"第二行 line", L"", L"last"};
    CString text;
    for (const wchar_t* line : lines) {
        text += CString(line) + (line == lines[3] ? L"" : L"\r");
    }
    box->SetText(text);
    ASSERT_EQ(box->GetLineCount(), 4);
    int start = 0;
    int lastTop = -1;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(ToUtf8(lines[i]));
        int length = lstrlenW(lines[i]);
        EXPECT_EQ(box->LineIndex(i), start);
        EXPECT_EQ(box->LineLength(start), length);
        EXPECT_EQ(box->LineFromChar(start + length / 2), i);
        // The text services give the line with its paragraph mark.
        EXPECT_EQ(std::wstring(box->GetLine(i, 40)), std::wstring(lines[i]) + L"\r");
        EXPECT_EQ(std::wstring(box->GetLine(i, 2)), std::wstring(CString(CString(lines[i]) + L"\r").Left(2)));
        CPoint lineStart = box->PosFromChar(UINT(start));
        EXPECT_EQ(lineStart.x, box->GetTextRect().left);
        EXPECT_GT(lineStart.y, lastTop);
        lastTop = lineStart.y;
        for (int at = start; at <= start + length; ++at) {
            CPoint point = box->PosFromChar(UINT(at));
            EXPECT_EQ(point.y, lineStart.y) << at;
            EXPECT_EQ(box->CharFromPos(point), at) << at;
        }
        start += length + 1;
    }

    const wchar_t longLine[] = L"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo";
    box->SetWordWrap(FALSE);
    box->SetText(longLine);
    EXPECT_EQ(box->GetLineCount(), 1);
    box->SetWordWrap(TRUE);
    EXPECT_TRUE(box->GetWordWrap());
    box->SetText(longLine);
    EXPECT_GT(box->GetLineCount(), 1);
}

// Scrolling by lines, pages, to the ends and to the caret, up and down and sideways.
TEST_F(RichEdit, ScrollingMovesTheView) {
    ASSERT_NE(Open(std::wstring(kBackground) +
                   L"<richedit name=\"rich.tall\" pos=\"20,20,320,80\" multiline=\"1\" autovscroll=\"1\"/>"
                   L"<richedit name=\"rich.wide\" pos=\"20,100,120,140\" autohscroll=\"1\"/>"),
              nullptr);
    CDuiRichEdit* tall = Find<CDuiRichEdit>(L"rich.tall");
    CString lines;
    for (int i = 0; i < 30; ++i) {
        lines += L"line\r";
    }
    tall->SetText(lines);
    tall->HomeUp();
    ASSERT_EQ(FirstVisibleLine(tall), 0);
    tall->LineDown();
    EXPECT_EQ(FirstVisibleLine(tall), 1);
    tall->PageDown();
    int paged = FirstVisibleLine(tall);
    EXPECT_GT(paged, 2);
    tall->LineUp();
    EXPECT_EQ(FirstVisibleLine(tall), paged - 1);
    tall->PageUp();
    EXPECT_LT(FirstVisibleLine(tall), paged - 1);
    tall->EndDown();
    EXPECT_GT(FirstVisibleLine(tall), 25);
    tall->HomeUp();
    EXPECT_EQ(FirstVisibleLine(tall), 0);
    EXPECT_TRUE(tall->LineScroll(4));
    EXPECT_EQ(FirstVisibleLine(tall), 4);
    tall->SetSel(-1, -1);
    tall->HomeUp();
    tall->ScrollCaret();
    EXPECT_GT(FirstVisibleLine(tall), 25) << "the caret at the end is brought into view";

    CDuiRichEdit* wide = Find<CDuiRichEdit>(L"rich.wide");
    wide->SetText(L"a line far wider than the box that holds it, and wider still");
    auto left = [&] {
        POINT scrolled = {-1, -1};
        wide->SendToTextServices(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scrolled), nullptr);
        return int(scrolled.x);
    };
    wide->HomeLeft();
    ASSERT_EQ(left(), 0);
    wide->LineRight();
    int line = left();
    EXPECT_GT(line, 0);
    wide->PageRight();
    EXPECT_GT(left(), line);
    wide->EndRight();
    int end = left();
    wide->PageLeft();
    EXPECT_LT(left(), end);
    wide->LineLeft();
    wide->HomeLeft();
    EXPECT_EQ(left(), 0);
}

// Zoom with its bounds, link detection with the link and drop notifications added to the box's
// own, and the event mask.
TEST_F(RichEdit, ZoomLinksAndTheEventMask) {
    CDuiRichEdit* box = OpenBox(std::wstring(kBackground) +
                                L"<richedit name=\"rich.box\" pos=\"20,20,320,120\" multiline=\"1\" title=\"WWW\"/>");
    ASSERT_NE(box, nullptr);
    // How far right of the text area's left edge the drawn text reaches, in the window's pixels.
    auto inkWidth = [&] {
        Pixels pixels = Capture();
        CRect text = box->GetTextRect();
        int right = text.left;
        for (int y = text.top; y < text.bottom; ++y) {
            for (int x = text.left; x < text.right; ++x) {
                if (!ColourNear(pixels.At(x, y), 0xFFFFFF, 96)) {
                    right = x > right ? x : right;
                }
            }
        }
        return right - text.left;
    };
    int normal = inkWidth();
    ASSERT_GT(normal, 4);
    int numerator = -1;
    int denominator = -1;
    EXPECT_TRUE(box->GetZoom(numerator, denominator));
    EXPECT_EQ(numerator, 0);
    EXPECT_TRUE(box->SetZoom(2, 1));
    EXPECT_FALSE(box->SetZoom(65, 2)) << "above 64 is refused even for a ratio in bounds";
    EXPECT_FALSE(box->SetZoom(2, 65));
    box->GetZoom(numerator, denominator);
    EXPECT_EQ(numerator, 2);
    EXPECT_EQ(denominator, 1);
    int zoomed = inkWidth();
    EXPECT_GT(zoomed, normal + normal / 4) << "the text is drawn larger";
    EXPECT_TRUE(box->SetZoomOff());
    box->GetZoom(numerator, denominator);
    EXPECT_EQ(numerator, 0);
    EXPECT_EQ(inkWidth(), normal);

    // Link and dropped-file notifications replace whatever was asked for.
    EXPECT_EQ(box->GetEventMask(), 0u);
    EXPECT_TRUE(box->SetLinkAndDropEvents());
    EXPECT_EQ(box->GetEventMask(), DWORD(ENM_LINK | ENM_DROPFILES));
    EXPECT_FALSE(box->SetLinkAndDropEvents());
    EXPECT_EQ(box->SetEventMask(ENM_CHANGE | ENM_SELCHANGE), DWORD(ENM_LINK | ENM_DROPFILES));
    EXPECT_FALSE(box->SetLinkAndDropEvents());
    EXPECT_EQ(box->SetEventMask(0), DWORD(ENM_LINK | ENM_DROPFILES));

    EXPECT_FALSE(box->GetAutoURLDetect());
    EXPECT_TRUE(box->SetAutoURLDetect(TRUE));
    EXPECT_TRUE(box->GetAutoURLDetect());
    box->SetText(L"见 http://example.com/a 处");
    CHARFORMAT2W link = FormatOf(box, 4, 10);
    EXPECT_TRUE((link.dwMask & CFM_LINK) != 0 && (link.dwEffects & CFE_LINK) != 0);
    CHARFORMAT2W before = FormatOf(box, 0, 1);
    EXPECT_FALSE((before.dwEffects & CFE_LINK) != 0);
}

// Formats of the selection, the default character format the host keeps, and paragraph formats
// that the host keeps as its default.
TEST_F(RichEdit, FormatsReachTheTextAndTheHostKeepsItsDefaults) {
    CDuiRichEdit* box = OpenBox();
    ASSERT_NE(box, nullptr);
    box->SetText(L"一二三四");
    CHARFORMAT2W bold = {};
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    box->SetSel(1, 3);
    EXPECT_TRUE(box->SetSelectionCharFormat(bold));
    EXPECT_TRUE(IsBold(FormatOf(box, 1, 3)));
    EXPECT_FALSE(IsBold(FormatOf(box, 0, 1)));
    CHARFORMAT2W mixed = FormatOf(box, 0, 3);
    EXPECT_EQ(mixed.dwMask & CFM_BOLD, 0u) << "a selection of both is neither";

    CHARFORMAT2W large = {};
    EXPECT_NE(box->GetDefaultCharFormat(large), 0u);
    large.dwMask = CFM_SIZE | CFM_ITALIC;
    large.yHeight = 480;
    large.dwEffects = CFE_ITALIC;
    box->SetSel(4, 4);
    ASSERT_TRUE(box->SetDefaultCharFormat(large));
    CHARFORMAT2W kept = box->GetTextHost()->GetDefaultCharFormat();
    CHARFORMAT2W selection = FormatOf(box, 4, 4);
    EXPECT_EQ(kept.yHeight, selection.yHeight);
    EXPECT_EQ(kept.dwEffects & CFE_ITALIC, selection.dwEffects & CFE_ITALIC);

    PARAFORMAT2 centred = {};
    centred.dwMask = PFM_ALIGNMENT;
    centred.wAlignment = PFA_CENTER;
    ASSERT_TRUE(box->SetParaFormat(centred));
    PARAFORMAT2 read = {};
    EXPECT_NE(box->GetParaFormat(read) & PFM_ALIGNMENT, 0u);
    EXPECT_EQ(read.wAlignment, PFA_CENTER);
    EXPECT_EQ(box->GetTextHost()->GetDefaultParaFormat().wAlignment, PFA_CENTER);
    EXPECT_NEAR((box->PosFromChar(0).x + box->PosFromChar(4).x) / 2, box->GetTextRect().CenterPoint().x, 2);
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
    EXPECT_TRUE(ColourNear(pixels.At(kFrame.x, kFrame.y), kGreen));
    EXPECT_TRUE(ColourNear(pixels.At(kEmptyText.x, kEmptyText.y), kGreen));
    Click(kOutside.x, kOutside.y);
    MoveTo(kInsideText.x, kInsideText.y);
    Settle();
    Tab();
    EXPECT_TRUE(ColourNear(Capture().At(kFrame.x, kFrame.y), kBlue));
    EXPECT_EQ(box->GetSelText(), L"");
    EXPECT_FALSE(box->Undo());
    EXPECT_EQ(box->GetLineCount(), 0);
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

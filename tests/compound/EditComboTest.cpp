// The edit box and the combo box in a dialog under Wine, driven by window messages: text typed
// into the edit window with key messages and read back; the native window's flags and its life
// across focus, resizing and disabling; the frame and button looks and the hint's colour read
// from the window's pixels as the screen shows them; the drop-down list opened by a click and by
// Down, rows chosen by the mouse and by keys, a row deleted, the list closed by losing the
// activation; the guards for an empty list, a row that is not there, a strip that does not decode
// and a box deleted under its open list.
#include "CompoundTestKit.h"

#include "Canvas.h"
#include "compound/DuiComboBox.h"
#include "compound/DuiEdit.h"
#include "compound/EditImage.h"
#include "compound/PopupList.h"
#include "control/DuiScroll.h"

#include <gtest/gtest.h>

#include <string>

using namespace zt::test;

namespace {

const CRect kEditRect(10, 10, 210, 40);
const CRect kComboRect(10, 60, 210, 90);

const uint32_t kFrameNormal = 0x808080;
const uint32_t kFrameHover = 0x0000FF;
const uint32_t kFrameFocused = 0x00A000;
const uint32_t kFrameDisabled = 0xC0C0C0;
const uint32_t kButtonNormal = 0xFF8000;
const uint32_t kButtonHover = 0xFF00FF;
const uint32_t kButtonPressed = 0x00C0C0;

std::wstring EditXml(const std::wstring& attributes) {
    return L"<rect pos=\"0,0,-0,-0\" color=\"255,255,255\" response=\"0\"/>"
           L"<edit name=\"edit.box\" pos=\"10,10,210,40\" image=\"image\\edit_frame.png\" " +
           attributes + L"/>";
}

std::wstring ComboXml(const std::wstring& attributes, const std::wstring& items) {
    return L"<rect pos=\"0,0,-0,-0\" color=\"255,255,255\" response=\"0\"/>"
           L"<combobox name=\"combo.city\" pos=\"10,60,210,90\" image=\"image\\edit_frame.png\""
           L" small-image=\"image\\combo_button.png\" " +
           attributes + L">" + items + L"</combobox>";
}

const wchar_t kCities[] =
    L"<item name=\"北京\" value=\"bj\"/><item name=\"上海\" value=\"sh\"/><item name=\"广州\" value=\"gz\"/>";

class EditTest : public CompoundDialogTest {
protected:
    CDuiEdit* OpenEdit(const std::wstring& attributes) {
        return Open(EditXml(attributes)) != nullptr ? Find<CDuiEdit>(L"edit.box") : nullptr;
    }

    // Typing as the system delivers it: a key of the keyboard goes down and up, and the loop's
    // translation makes its character; a character no key gives (an input method's) comes as
    // WM_CHAR alone.
    static void Type(HWND window, const std::wstring& text) {
        for (wchar_t ch : text) {
            SHORT key = VkKeyScanW(ch);
            if (key == -1 || (key & 0xFF00) != 0) {
                PostMessageW(window, WM_CHAR, ch, 1);
                continue;
            }
            UINT vk = UINT(key & 0xFF);
            LPARAM scan = LPARAM(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
            PostMessageW(window, WM_KEYDOWN, vk, 1 | scan);
            PostMessageW(window, WM_KEYUP, vk, 1 | scan | 0xC0000000);
        }
    }

    static std::wstring WindowText(HWND window) {
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        return text;
    }

    bool GotPart(WPARAM part, LPARAM phase) {
        for (const ReceivedMessage& m : handler_->received) {
            if (m.name == L"edit.box" && m.msg == 6 && m.wParam == part && m.lParam == phase) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(EditTest, TextTypedIntoTheEditWindowIsReadBackAndStaysWhenTheFocusLeaves) {
    CDuiEdit* edit = OpenEdit(L"title=\"ab\"");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetNativeEditHwnd(), nullptr) << "no window before the focus";
    Click(100, 25);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetNativeEditHwnd() != nullptr; }));
    HWND native = edit->GetNativeEditHwnd();
    EXPECT_TRUE(IsWindowVisible(native));
    EXPECT_EQ(GetParent(native), Window());
    EXPECT_EQ(UINT(GetDlgCtrlID(native)), edit->GetID());
    EXPECT_EQ(WindowText(native), L"ab") << "the title goes into the window";
    EXPECT_TRUE(PumpUntil([&] { return GotPart(2, 1) && GotPart(2, 2); })) << "message 6 for the text area";

    Type(native, L"cx\bd ");
    ASSERT_TRUE(PumpUntil([&] { return WindowText(native) == L"abcd "; })) << ToUtf8(WindowText(native));
    Type(native, L"中");
    ASSERT_TRUE(PumpUntil([&] { return WindowText(native) == L"abcd 中"; })) << ToUtf8(WindowText(native));
    EXPECT_EQ(std::wstring(edit->GetText()), L"abcd 中");

    // A press elsewhere takes the focus away: the window hides, the text stays in the title.
    Click(400, 300);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(native); }));
    EXPECT_EQ(std::wstring(edit->GetTitle()), L"abcd 中");
    EXPECT_EQ(edit->GetEditState(), 0);

    // Moved while typing: the window goes with the text kept, and a new one comes at the next focus.
    Click(100, 25);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetNativeEditHwnd() != nullptr && IsWindowVisible(native); }));
    EXPECT_EQ(WindowText(native), L"abcd 中");
    PostMessageW(native, WM_KEYDOWN, VK_END, 1);
    Type(native, L"!");
    ASSERT_TRUE(PumpUntil([&] { return WindowText(native) == L"abcd 中!"; })) << ToUtf8(WindowText(native));
    edit->SetRect(CRect(10, 100, 260, 130));
    EXPECT_EQ(edit->GetNativeEditHwnd(), nullptr);
    EXPECT_FALSE(IsWindow(native));
    EXPECT_EQ(std::wstring(edit->GetTitle()), L"abcd 中!");
    Click(100, 115);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetNativeEditHwnd() != nullptr; }));
    EXPECT_EQ(WindowText(edit->GetNativeEditHwnd()), L"abcd 中!");
    CRect placed;
    GetWindowRect(edit->GetNativeEditHwnd(), &placed);
    ScreenToClient(Window(), reinterpret_cast<POINT*>(&placed));
    EXPECT_EQ(placed.left, edit->GetTextRect().left) << "inside the new text area";
}

// Each switch as the native window shows it, and what typing leaves in it.
TEST_F(EditTest, SwitchesShapeTheEditWindow) {
    struct Case {
        const wchar_t* attributes;
        const wchar_t* typed;
        const wchar_t* kept;
        DWORD style;            // styles the window must have
        wchar_t passwordChar;
        UINT limit;             // 0: not checked
    };
    const Case cases[] = {
        {L"maxchar=\"5\"", L"12345678", L"12345", 0, 0, 5},
        {L"maxchar=\"0\"", L"12345678", L"12345678", 0, 0, 0},
        {L"password=\"true\"", L"secret", L"secret", 0, L'*', 0},
        {L"number=\"1\"", L"4a2", L"42", ES_NUMBER, 0, 0},
        {L"multiline=\"1\" autovscroll=\"1\"", L"x", L"x", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ToUtf8(c.attributes));
        CDuiEdit* edit = OpenEdit(c.attributes);
        ASSERT_NE(edit, nullptr);
        Click(100, 25);
        ASSERT_TRUE(PumpUntil([&] { return edit->GetNativeEditHwnd() != nullptr; }));
        HWND native = edit->GetNativeEditHwnd();
        EXPECT_EQ(DWORD(GetWindowLongW(native, GWL_STYLE)) & c.style, c.style);
        EXPECT_EQ(wchar_t(SendMessageW(native, EM_GETPASSWORDCHAR, 0, 0)), c.passwordChar);
        if (c.limit != 0) {
            EXPECT_EQ(UINT(SendMessageW(native, EM_GETLIMITTEXT, 0, 0)), c.limit);
        }
        Type(native, c.typed);
        PumpUntil([&] { return WindowText(native) == c.kept; }, 2000);
        EXPECT_EQ(std::wstring(edit->GetText()), std::wstring(c.kept));
        DuiSystem::Instance()->RemoveDuiDialog(dialog_);
        dialog_ = nullptr;
    }
}

// The hint shows in its colour while the box is empty, and goes when there is text.
TEST_F(EditTest, AnEmptyEditShowsItsHintInTheHintColour) {
    CDuiEdit* edit = OpenEdit(L"tip=\"请输入名称\" crtip=\"255,0,0\"");
    ASSERT_NE(edit, nullptr);
    auto reddish = [&](const Pixels& pixels) {
        int count = 0;
        CRect text = edit->GetTextRect();
        for (int y = text.top; y < text.bottom; ++y) {
            for (int x = text.left; x < text.right; ++x) {
                uint32_t c = pixels.At(x, y);
                count += ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
            }
        }
        return count;
    };
    EXPECT_GT(reddish(Capture()), 10);
    edit->SetControlTitle(L"名称");
    EXPECT_EQ(reddish(Capture()), 0);
}

TEST_F(EditTest, AReadOnlyEditReportsClicksButNeverOpensAWindow) {
    CDuiEdit* edit = OpenEdit(L"readonly=\"true\" title=\"只读\"");
    ASSERT_NE(edit, nullptr);
    Click(100, 25);
    ASSERT_TRUE(PumpUntil([&] { return GotPart(2, 2); }));
    EXPECT_TRUE(GotPart(2, 1));
    edit->SetControlWndVisible(TRUE);
    PumpFor(100);
    EXPECT_EQ(edit->GetNativeEditHwnd(), nullptr);
}

// The frame strip follows the state (normal, hover, focused, disabled) in the window's pixels
// beside the text, and the background colour fills the inside of the frame.
TEST_F(EditTest, TheFrameShowsTheStateAndTheBackgroundColour) {
    CDuiEdit* edit = OpenEdit(L"crback=\"255,255,0\"");
    ASSERT_NE(edit, nullptr);
    const int left = kEditRect.left;
    const int middle = kEditRect.top + kEditRect.Height() / 2;
    Pixels normal = Capture();
    EXPECT_TRUE(ColourNear(normal.At(left, middle), kFrameNormal));
    EXPECT_TRUE(ColourNear(normal.At(kEditRect.right - 1, middle), kFrameNormal));
    EXPECT_TRUE(ColourNear(normal.At(left + 3, middle), 0xFFFF00)) << "the background colour";
    EXPECT_TRUE(ColourNear(normal.At(300, 200), 0xFFFFFF)) << "outside the box";

    MoveTo(100, 25);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetEditState() == 1; }));
    EXPECT_TRUE(ColourNear(Capture().At(left, middle), kFrameHover));

    Click(100, 25);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetNativeEditHwnd() != nullptr; }));
    edit->SetControlFocus(TRUE);
    Pixels focused = Capture();
    EXPECT_TRUE(ColourNear(focused.At(left, middle), kFrameFocused));
    EXPECT_TRUE(ColourNear(focused.At(left + 3, middle), 0xFFFF00));

    edit->SetDisable(TRUE);
    EXPECT_EQ(edit->GetNativeEditHwnd(), nullptr) << "disabling destroys the window";
    EXPECT_TRUE(ColourNear(Capture().At(left, middle), kFrameDisabled));
    Click(100, 25);
    PumpFor(100);
    EXPECT_EQ(edit->GetNativeEditHwnd(), nullptr) << "a disabled edit opens no window";
}

TEST_F(EditTest, AColourSetOnAPlainWindowMakesAColouredOneAtTheNextFocus) {
    CDuiEdit* edit = OpenEdit(L"title=\"颜色\"");
    ASSERT_NE(edit, nullptr);
    Click(100, 25);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetNativeEditHwnd() != nullptr; }));
    HWND plain = edit->GetNativeEditHwnd();
    edit->SetBackColor(0xFF00FF00);
    EXPECT_FALSE(IsWindow(plain));
    edit->SetControlFocus(TRUE);
    ASSERT_NE(edit->GetNativeEditHwnd(), nullptr);
    HWND coloured = edit->GetNativeEditHwnd();
    auto paintsOnGreen = [&] {
        RedrawWindow(coloured, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        Settle();
        Pixels pixels = CaptureScreenOf(coloured);
        return ColourNear(pixels.At(pixels.width - 3, pixels.height / 2), 0x00FF00);
    };
    EXPECT_TRUE(paintsOnGreen()) << "the window paints on the colour right of its text";

    // A read-only or disabled edit window asks its parent for the colours of a static one.
    struct Case {
        const char* what;
        void (*change)(HWND);
    } cases[] = {
        {"read-only", [](HWND window) { SendMessageW(window, EM_SETREADONLY, TRUE, 0); }},
        {"disabled", [](HWND window) { EnableWindow(window, FALSE); }},
    };
    for (const Case& c : cases) {
        c.change(coloured);
        EXPECT_TRUE(paintsOnGreen()) << c.what;
    }
}

// The "crback" attribute only takes the colour: the edit window being typed in stays.
TEST_F(EditTest, TheBackgroundColourAttributeKeepsTheWindowBeingTypedIn) {
    CDuiEdit* edit = OpenEdit(L"title=\"颜色\"");
    ASSERT_NE(edit, nullptr);
    Click(100, 25);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetNativeEditHwnd() != nullptr; }));
    HWND native = edit->GetNativeEditHwnd();
    EXPECT_EQ(edit->SetAttribute(L"crback", L"0,255,0", FALSE), 1);
    EXPECT_EQ(edit->GetNativeEditHwnd(), native);
    EXPECT_TRUE(IsWindow(native));
    EXPECT_TRUE(IsWindowVisible(native));
    edit->SetControlFocus(FALSE);
    Pixels pixels = Capture();
    EXPECT_TRUE(ColourNear(pixels.At(kEditRect.left + 3, kEditRect.top + kEditRect.Height() / 2), 0x00FF00))
        << "the box is drawn in the colour";
}

// The small image: a four-state strip is a button (pressed, then released, toggling the active
// flag); a click on a strip of squares is no click at all; a picture that does not decode is no
// picture.
TEST_F(EditTest, OnlyAFourStateSmallImageIsAButton) {
    CDuiEdit* edit = OpenEdit(L"small-image=\"image\\combo_button.png\"");
    ASSERT_NE(edit, nullptr);
    CPoint button = edit->GetSmallImageRect().CenterPoint();
    EXPECT_EQ(edit->GetSmallImageRect().Width(), 16);
    Click(button.x, button.y);
    ASSERT_TRUE(PumpUntil([&] { return GotPart(1, 2); }));
    EXPECT_TRUE(GotPart(1, 1));
    EXPECT_FALSE(GotPart(2, 1));
    EXPECT_TRUE(edit->IsActive());
    EXPECT_EQ(edit->GetImageState(), 2);
    EXPECT_TRUE(ColourNear(Capture().At(button.x, button.y), kButtonPressed));
    Click(button.x, button.y);
    ASSERT_TRUE(PumpUntil([&] { return !edit->IsActive(); }));

    // A broken picture is refused and the button stays as it was.
    EXPECT_EQ(edit->SetAttribute(L"small-image", L"image\\broken.png", FALSE), E_FAIL);
    EXPECT_TRUE(edit->GetSmallImage().HasStateFrames());
    EXPECT_EQ(edit->GetSmallImage().FrameWidth(), 16);

    DuiSystem::Instance()->RemoveDuiDialog(dialog_);
    handler_->received.clear();
    edit = OpenEdit(L"small-image=\"image\\square2.png\"");
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->GetSmallImage().HasStateFrames());
    EXPECT_EQ(edit->GetSmallImage().FrameCount(), 2);
    button = edit->GetSmallImageRect().CenterPoint();
    Click(button.x, button.y);
    PumpFor(150);
    // Neither the press nor the release on it is reported, as the image nor as the text area,
    // and it keeps the hover look the pointer gave it.
    for (WPARAM part : {1, 2}) {
        for (LPARAM phase : {1, 2}) {
            EXPECT_FALSE(GotPart(part, phase)) << part << ", " << phase;
        }
    }
    EXPECT_FALSE(edit->IsActive());
    EXPECT_EQ(edit->GetImageState(), 1);
    EXPECT_EQ(edit->GetEditState(), 1);
}

TEST(EditImage, APictureWithoutSizeIsNoPictureAndKeepsTheOneBefore) {
    CompoundSystem system;
    EditImage image;
    EXPECT_FALSE(image.Take(nullptr));
    EXPECT_FALSE(image.Take(new Gdiplus::Bitmap(0, 0, PixelFormat32bppARGB)));
    EXPECT_FALSE(image.IsLoaded());
    ASSERT_TRUE(image.Take(new Gdiplus::Bitmap(64, 16, PixelFormat32bppARGB)));
    EXPECT_TRUE(image.HasStateFrames());
    EXPECT_EQ(image.FrameWidth(), 16);
    EXPECT_FALSE(image.Load(L"image\\broken.png", FALSE));
    EXPECT_FALSE(image.Load(L"", FALSE));
    EXPECT_TRUE(image.IsLoaded());
    EXPECT_EQ(image.FrameWidth(), 16) << "the picture before stays";
    ASSERT_TRUE(image.Take(new Gdiplus::Bitmap(40, 20, PixelFormat32bppARGB)));
    EXPECT_FALSE(image.HasStateFrames());
    EXPECT_EQ(image.FrameWidth(), 20);
    EXPECT_EQ(image.FrameCount(), 2);
}

class ComboTest : public CompoundDialogTest {
protected:
    CDuiComboBox* OpenCombo(const std::wstring& attributes, const std::wstring& items = kCities) {
        return Open(ComboXml(attributes, items)) != nullptr ? Find<CDuiComboBox>(L"combo.city") : nullptr;
    }

    // A press on the drop-down button; the list once it shows.
    CPopupList* OpenByClick(CDuiComboBox* combo) {
        CPoint button = combo->GetSmallImageRect().CenterPoint();
        Click(button.x, button.y);
        PumpUntil([&] { return combo->GetPopupList() != nullptr && IsWindowVisible(ListWindow(combo)); });
        return combo->GetPopupList();
    }

    static HWND ListWindow(CDuiComboBox* combo) {
        return combo->GetPopupList() != nullptr ? combo->GetPopupList()->GetSafeHwnd() : nullptr;
    }

    // The pointer over a row of the list (its middle, as the list shows it), then a click there.
    static void PointAtRow(CPopupList* list, int row) {
        CPoint centre = list->GetItemRect(row).CenterPoint();
        MoveMouse(list->GetSafeHwnd(), centre.x, centre.y - list->GetScrollOffset());
    }
    static void ClickList(CPopupList* list, CPoint point) {
        MoveMouse(list->GetSafeHwnd(), point.x, point.y);
        PostMessageW(list->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        PostMessageW(list->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    }
    static void Key(HWND window, UINT key) {
        PostMessageW(window, WM_KEYDOWN, key, 1);
        PostMessageW(window, WM_KEYUP, key, 1 | 0xC0000000);
    }

    const ReceivedMessage* Got(UINT msg) { return handler_->Find(L"combo.city", msg); }
};

TEST_F(ComboTest, AClickOpensTheListBelowTheBoxAndAChosenRowBecomesTheValue) {
    CDuiComboBox* combo = OpenCombo(L"value=\"bj\"");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(std::wstring(combo->GetTitle()), L"北京");
    EXPECT_EQ(combo->GetNativeEditHwnd(), nullptr);
    Pixels closed = Capture();
    CPoint button = combo->GetSmallImageRect().CenterPoint();
    EXPECT_TRUE(ColourNear(closed.At(button.x, button.y), kButtonNormal));

    CPopupList* list = OpenByClick(combo);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(combo->GetNativeEditHwnd(), nullptr) << "read-only: no caret";
    CRect placed;
    GetWindowRect(list->GetSafeHwnd(), &placed);
    POINT corner = {kComboRect.left, kComboRect.bottom};
    ClientToScreen(Window(), &corner);
    EXPECT_EQ(placed.TopLeft(), CPoint(corner));
    EXPECT_EQ(placed.Width(), kComboRect.Width());
    EXPECT_EQ(placed.Height(), 24 * 3 + 4);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetCurrentIndex(), 0) << "the value's row";
    EXPECT_FALSE(list->GetScrollBar()->GetVisible());
    EXPECT_TRUE(ColourNear(Capture().At(button.x, button.y), kButtonPressed));

    PointAtRow(list, 2);
    ASSERT_TRUE(PumpUntil([&] { return list->GetCurrentIndex() == 2; }));
    ClickList(list, list->GetItemRect(2).CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return Got(16) != nullptr; }));
    EXPECT_EQ(Got(16)->id, combo->GetID());
    EXPECT_EQ(Got(16)->wParam, WPARAM(combo->GetID()));
    EXPECT_EQ(Got(16)->lParam, 2);
    EXPECT_EQ(std::wstring(combo->GetComboValue()), L"gz");
    EXPECT_EQ(std::wstring(combo->GetTitle()), L"广州");
    EXPECT_TRUE(PumpUntil([&] { return combo->GetPopupList() == nullptr; })) << "the list closed";
    EXPECT_TRUE(IsWindowVisible(Window()));
}

TEST_F(ComboTest, DownOnTheFocusedBoxOpensTheListAndKeysChooseInIt) {
    CDuiComboBox* combo = OpenCombo(L"value=\"sh\"");
    ASSERT_NE(combo, nullptr);
    Key(Window(), VK_DOWN);
    PumpFor(150);
    EXPECT_EQ(combo->GetPopupList(), nullptr) << "not without the focus";

    Key(Window(), VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return combo->IsActive(); }));
    Key(Window(), VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return combo->GetPopupList() != nullptr; }));
    HWND list = ListWindow(combo);
    EXPECT_EQ(combo->GetPopupList()->GetCurrentIndex(), 1);
    Key(list, VK_DOWN);
    Key(list, VK_DOWN);   // nothing below the last row
    ASSERT_TRUE(PumpUntil([&] { return combo->GetPopupList()->GetCurrentIndex() == 2; }));
    Key(list, VK_UP);
    Key(list, VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return Got(16) != nullptr; }));
    EXPECT_EQ(Got(16)->lParam, 1);
    EXPECT_EQ(std::wstring(combo->GetComboValue()), L"sh");
    EXPECT_EQ(std::wstring(combo->GetTitle()), L"上海");
    ASSERT_TRUE(PumpUntil([&] { return combo->GetPopupList() == nullptr; }));

    // Up at the first row closes the list without a choice.
    handler_->received.clear();
    Key(Window(), VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return combo->IsActive(); }));
    Key(Window(), VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return combo->GetPopupList() != nullptr; }));
    list = ListWindow(combo);
    Key(list, VK_UP);
    Key(list, VK_UP);
    ASSERT_TRUE(PumpUntil([&] { return combo->GetPopupList() == nullptr; }));
    EXPECT_EQ(Got(16), nullptr);
    EXPECT_EQ(std::wstring(combo->GetComboValue()), L"sh");
}

TEST_F(ComboTest, ARowsDeleteButtonDeletesItFromTheOpenListOnly) {
    CDuiComboBox* combo = OpenCombo(L"value=\"bj\" del-image=\"image\\row_delete.png\"");
    ASSERT_NE(combo, nullptr);
    CPopupList* list = OpenByClick(combo);
    ASSERT_NE(list, nullptr);
    PointAtRow(list, 1);
    ASSERT_TRUE(PumpUntil([&] { return list->GetCurrentIndex() == 1; }));
    CRect bin = list->GetDeleteRect();
    ASSERT_EQ(bin.Width(), 12);
    EXPECT_TRUE(list->GetItemRect(1).PtInRect(bin.CenterPoint()));
    ClickList(list, bin.CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return Got(17) != nullptr; }));
    EXPECT_EQ(Got(17)->lParam, 1);
    EXPECT_EQ(Got(17)->wParam, WPARAM(combo->GetID()));
    EXPECT_EQ(Got(16), nullptr);
    EXPECT_EQ(list->GetItemCount(), 2);
    CString name;
    ASSERT_TRUE(list->GetItemName(1, name));
    EXPECT_EQ(std::wstring(name), L"广州");
    EXPECT_EQ(combo->GetItemCount(), 3);
    EXPECT_EQ(std::wstring(combo->GetComboValue()), L"bj");

    list->CloseWindow();
    ASSERT_TRUE(PumpUntil([&] { return combo->GetPopupList() == nullptr; }));
    list = OpenByClick(combo);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 3) << "the next opening shows the box's rows again";
}

TEST_F(ComboTest, TheListClosesWhenItLosesTheActivation) {
    CDuiComboBox* combo = OpenCombo(L"value=\"bj\"");
    ASSERT_NE(combo, nullptr);
    CPopupList* list = OpenByClick(combo);
    ASSERT_NE(list, nullptr);
    HWND listWindow = list->GetSafeHwnd();
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == listWindow; }));
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 600, 500, 60, 40, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetActiveWindow(other);
    EXPECT_TRUE(PumpUntil([&] { return combo->GetPopupList() == nullptr && !IsWindow(listWindow); }));
    EXPECT_EQ(Got(16), nullptr);
    EXPECT_EQ(std::wstring(combo->GetComboValue()), L"bj");
    DestroyWindow(other);
}

// A list with a maximum height below its rows scrolls; the rows make room for the bar.
TEST_F(ComboTest, AListHigherThanItsLimitScrollsByTheWheel) {
    std::wstring items;
    for (int i = 0; i < 10; ++i) {
        items += L"<item name=\"项 " + std::to_wstring(i) + L"\" value=\"" + std::to_wstring(i) + L"\"/>";
    }
    CDuiComboBox* combo = OpenCombo(L"value=\"0\" list-height=\"100\"", items);
    ASSERT_NE(combo, nullptr);
    CPopupList* list = OpenByClick(combo);
    ASSERT_NE(list, nullptr);
    CRect placed;
    GetWindowRect(list->GetSafeHwnd(), &placed);
    EXPECT_EQ(placed.Height(), 100);
    EXPECT_TRUE(list->GetScrollBar()->GetVisible());
    EXPECT_EQ(list->GetItemRect(0).right, kComboRect.Width() - 8 - 2);
    EXPECT_EQ(list->GetScrollOffset(), 0);
    POINT screen = {50, 50};
    ClientToScreen(list->GetSafeHwnd(), &screen);
    PostMessageW(list->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
    ASSERT_TRUE(PumpUntil([&] { return list->GetScrollOffset() > 0; }));
    EXPECT_EQ(list->GetScrollOffset(), 120 * (list->GetContentHeight() - 100) / list->GetContentHeight());
    PointAtRow(list, 6);
    ASSERT_TRUE(PumpUntil([&] { return list->GetCurrentIndex() == 6; })) << "hits follow the scrolled rows";
}

// The list's closing sends no window message to the dialog: a box whose id is a message the
// dialog acts on (WM_USER+5 ends it) leaves the dialog as it was.
TEST_F(ComboTest, ClosingTheListNeverSendsTheBoxsIdToTheDialog) {
    CDuiComboBox* combo = OpenCombo(L"id=\"1029\" value=\"bj\"");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetID(), 1029u);
    CPopupList* list = OpenByClick(combo);
    ASSERT_NE(list, nullptr);
    ClickList(list, list->GetItemRect(1).CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return combo->GetPopupList() == nullptr; }));
    PumpFor(150);
    EXPECT_TRUE(IsWindow(Window()));
    EXPECT_TRUE(IsWindowVisible(Window())) << "the dialog did not end";
    EXPECT_EQ(std::wstring(combo->GetComboValue()), L"sh");
}

// An empty list: the keys have no row to act on and the value stays; a row that is not there,
// reported anyway, changes nothing and reaches no handler.
TEST_F(ComboTest, AnEmptyListAndAMissingRowKeepTheValue) {
    CDuiComboBox* combo = OpenCombo(L"value=\"bj\"", L"");
    ASSERT_NE(combo, nullptr);
    CPopupList* list = OpenByClick(combo);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetCurrentIndex(), -1);
    HWND window = list->GetSafeHwnd();
    Key(window, VK_UP);
    Key(window, VK_DOWN);
    Key(window, VK_RETURN);
    PumpFor(200);
    EXPECT_EQ(combo->GetPopupList(), list) << "still open";
    EXPECT_EQ(list->GetCurrentIndex(), -1);
    EXPECT_EQ(Got(16), nullptr);
    EXPECT_EQ(std::wstring(combo->GetComboValue()), L"bj");
    combo->OnControlMessage(0, 16, combo->GetID(), 5);
    EXPECT_EQ(Got(16), nullptr);
    EXPECT_EQ(std::wstring(combo->GetComboValue()), L"bj");
    EXPECT_EQ(combo->GetPopupList(), list);
}

TEST_F(ComboTest, SettingAValueShowsItsItemsNameOrNothing) {
    CDuiComboBox* combo = OpenCombo(L"value=\"bj\"");
    ASSERT_NE(combo, nullptr);
    combo->SetComboValue(L"gz");
    EXPECT_EQ(std::wstring(combo->GetTitle()), L"广州");
    combo->SetComboValue(L"none");
    EXPECT_EQ(std::wstring(combo->GetTitle()), L"");
    combo->AddItem(L"深圳", L"", L"none", 0, L"", 0xFF000000, 0xFF000000);
    EXPECT_EQ(std::wstring(combo->GetTitle()), L"深圳");
    EXPECT_TRUE(combo->IsClass(L"edit"));
    EXPECT_EQ(combo->SetAttribute(L"head-image", L"", TRUE), E_FAIL);
    EXPECT_EQ(combo->SetAttribute(L"del-image", L"skin:nosuch", TRUE), E_FAIL);
}

// A box deleted while its list is open: the list forgets it at once and goes without reporting
// to it.
TEST_F(ComboTest, ABoxDeletedUnderItsOpenListLeavesTheListNothingToReportTo) {
    ASSERT_NE(Open(L"<div name=\"holder\" pos=\"0,0,-0,-0\">" + ComboXml(L"value=\"bj\"", kCities) + L"</div>"),
              nullptr);
    CControlBase* holder = Find<CControlBase>(L"holder");
    CDuiComboBox* combo = Find<CDuiComboBox>(L"combo.city");
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(combo, nullptr);
    CPopupList* list = OpenByClick(combo);
    ASSERT_NE(list, nullptr);
    HWND window = list->GetSafeHwnd();
    ASSERT_TRUE(holder->RemoveControl(combo));
    EXPECT_EQ(list->GetParentObject(), nullptr);
    Key(window, VK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
    EXPECT_EQ(Got(16), nullptr);
}

}  // namespace

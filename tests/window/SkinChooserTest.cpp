// The skin chooser of the bundled skin under Wine, opened by a dialog's skin button and driven by
// the mouse: a colour or a picture it offers becomes the background of every dialog (their own
// pixels) and is handed to the first handler to be kept; a picture file that does not load
// leaves every background as it was.
#include "window/DlgBase.h"
#include "window/DlgSkin.h"
#include "control/ControlBase.h"
#include "Canvas.h"
#include "RecordingHandler.h"
#include "SystemScope.h"
#include "TestKit.h"
#include "WindowTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace zt::test;

namespace {

// Keeps the saved window background as the toolkit exchanges it with the first handler.
class BackgroundKeeper : public RecordingHandler {
public:
    LRESULT OnDuiMessage(UINT id, CString name, UINT msg, WPARAM wParam, LPARAM lParam) override {
        RecordingHandler::OnDuiMessage(id, name, msg, wParam, lParam);
        if (id != 905 || name != L"skin.wnd") {
            return 0;
        }
        switch (msg) {
        case 1:
            if (type < 0) {
                return 0;
            }
            *reinterpret_cast<int*>(wParam) = type;
            return 1;
        case 2:
            if (wParam == 1) {
                *reinterpret_cast<COLORREF*>(lParam) = colour;
                return 1;
            }
            if (wParam == 2) {
                *reinterpret_cast<CString*>(lParam) = file;
                return 1;
            }
            return 0;
        case 3:
            ++saves;
            type = int(wParam);
            if (wParam == 1) {
                colour = COLORREF(lParam);
            } else if (wParam == 2) {
                file = *reinterpret_cast<const CString*>(lParam);
            }
            return 1;
        default:
            return 0;
        }
    }

    int type = -1;
    COLORREF colour = 0;
    CString file;
    int saves = 0;
};

bool Orange(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) > 0xD0 && (rgb & 0xFF) < 0xA0;
}

// A dialog with a skin button and no background of its own, over the bundled skin.
const wchar_t kDialog[] =
    L"<?xml version=\"1.0\"?><dlg width=\"300\" height=\"200\"><base>"
    L"<button name=\"button.skin\" pos=\"-60,6,-36,30\" title=\"皮\"/></base><body/></dlg>";

class SkinChooser : public ::testing::Test {
protected:
    void SetUp() override {
        keeper_ = new BackgroundKeeper;
        system_->AddHandler(keeper_);
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        first_ = Open(100, 100);
        second_ = Open(600, 100);   // clear of the chooser, which opens under the first
    }

    CDlgBase* Open(int x, int y) {
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(kDialog, nullptr, L"", FALSE);
        if (dialog != nullptr) {
            dialog->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return dialog;
    }
    // Whether the screen shows a colour that passes `test` at the dialog's client point, once the
    // dialog has painted (bounded); `seen` gets the last colour read.
    bool Shows(CDlgBase* dialog, int x, int y, const std::function<bool(uint32_t)>& test, uint32_t* seen = nullptr) {
        uint32_t colour = 0;
        bool shown = PumpUntil([&] { return test(colour = ClientPixel(dialog->GetSafeHwnd(), x, y)); });
        if (seen != nullptr) {
            *seen = colour;
        }
        return shown;
    }
    bool ShowsNear(CDlgBase* dialog, int x, int y, uint32_t rgb) {
        return Shows(dialog, x, y, [&](uint32_t colour) { return bool(ColourNear(colour, rgb)); });
    }
    // The chooser's control's centre, in the chooser's client coordinates.
    CPoint Centre(CDlgSkin* chooser, const wchar_t* name) {
        CControlBase* control = chooser->FindControl(name);
        return control != nullptr ? control->GetRect().CenterPoint() : CPoint(-1, -1);
    }
    void Click(HWND window, CPoint point) {
        ClickAt(window, point.x, point.y);
        PumpFor(150);
    }
    CDlgSkin* OpenChooser() {
        Click(first_->GetSafeHwnd(), CPoint(252, 18));
        PumpUntil([&] { return first_->GetOpenPopup() != nullptr; });
        return dynamic_cast<CDlgSkin*>(first_->GetOpenPopup());
    }

    SystemScope system_{SharedInstallCopy().Path(L"ZTTray\\"), L"xml\\resource.xml", 2052, kTestAppId};
    BackgroundKeeper* keeper_ = nullptr;   // the first handler; the system object deletes it
    CDlgBase* first_ = nullptr;
    CDlgBase* second_ = nullptr;
};

TEST_F(SkinChooser, AColourChosenRepaintsEveryDialogAndIsHandedToTheFirstHandler) {
    ASSERT_NE(first_, nullptr);
    ASSERT_NE(second_, nullptr);
    uint32_t before = 0;
    EXPECT_TRUE(Shows(second_, 150, 100, [](uint32_t rgb) { return (rgb & 0xFF) > ((rgb >> 16) & 0xFF); }, &before))
        << "the skin's first picture, blue: " << std::hex << before;

    CDlgSkin* chooser = OpenChooser();
    ASSERT_NE(chooser, nullptr) << "the skin button opens the chooser";
    HWND window = chooser->GetSafeHwnd();
    ASSERT_TRUE(IsWindowVisible(window));
    CRect place;
    ::GetWindowRect(window, &place);
    EXPECT_EQ(place.TopLeft(), CPoint(100 + 240 - 95, 100 + 6 + 24)) << "below the button, 95 to its left";
    EXPECT_TRUE(chooser->IsImagePage());

    CControlBase* marker = chooser->FindControl(L"skin.pic.select");
    ASSERT_NE(marker, nullptr);
    const int markerLeft = marker->GetRect().left;
    Click(window, Centre(chooser, L"skin.button.color"));
    ASSERT_TRUE(PumpUntil([&] { return !chooser->IsImagePage(); }));
    EXPECT_EQ(marker->GetRect().left, markerLeft + 40) << "the marker moves under the colour page's button";
    EXPECT_TRUE(chooser->FindControl(L"skin.box.color")->GetVisible());
    EXPECT_FALSE(chooser->FindControl(L"skin.box.image")->GetVisible());
    Click(window, Centre(chooser, L"skin.button.color"));
    EXPECT_EQ(marker->GetRect().left, markerLeft + 40) << "once";

    // The fourth colour of the first row: 6 × 2 cells of 46 × 47 from 12, 68.
    Click(window, CPoint(12 + 3 * 46 + 23, 68 + 23));
    ASSERT_TRUE(PumpUntil([&] { return keeper_->type == 1; })) << "the choice reaches the first handler";
    EXPECT_EQ(keeper_->colour, RGB(0x2E, 0xBD, 0x6B));
    for (CDlgBase* dialog : {first_, second_}) {
        EXPECT_EQ(dialog->GetBkColor(), RGB(0x2E, 0xBD, 0x6B));
        EXPECT_TRUE(ShowsNear(dialog, 20, 150, 0x2EBD6B)) << "the dialog's own pixels";
    }
}

TEST_F(SkinChooser, APictureChosenBecomesEveryBackgroundAndABrokenFileChangesNothing) {
    ASSERT_NE(first_, nullptr);
    CDlgSkin* chooser = OpenChooser();
    ASSERT_NE(chooser, nullptr);
    // The third picture: 3 × 2 cells of 92 × 47 from 12, 68.
    Click(chooser->GetSafeHwnd(), CPoint(12 + 2 * 92 + 46, 68 + 23));
    ASSERT_TRUE(PumpUntil([&] { return keeper_->type == 2; }));
    EXPECT_EQ(keeper_->file.Right(14), CString(L"skin_pic_2.png"));
    for (CDlgBase* dialog : {first_, second_}) {
        uint32_t seen = 0;
        EXPECT_TRUE(Shows(dialog, 20, 20, Orange, &seen)) << std::hex << seen;
    }

    // The road of a picture file the user picked.
    ScratchDir scratch;
    scratch.WriteFile(L"broken.png", "\x89PNG\r\n\x1a\nnot a picture");
    scratch.WriteFile(L"plain.bmp", Bmp24Bytes(300, 200, std::vector<uint32_t>(300 * 200, 0x6040C0)));
    const int saves = keeper_->saves;
    EXPECT_FALSE(first_->TakeBackgroundFile(CString(scratch.Path(L"broken.png").c_str())));
    EXPECT_EQ(keeper_->saves, saves) << "nothing saved";
    EXPECT_EQ(keeper_->file.Right(14), CString(L"skin_pic_2.png"));
    for (CDlgBase* dialog : {first_, second_}) {
        PumpFor(150);   // a repaint the refusal would have asked for
        EXPECT_TRUE(Orange(ClientPixel(dialog->GetSafeHwnd(), 20, 20))) << "the previous background stays";
    }

    EXPECT_TRUE(first_->TakeBackgroundFile(CString(scratch.Path(L"plain.bmp").c_str())));
    EXPECT_EQ(keeper_->type, 2);
    EXPECT_EQ(keeper_->file, CString(scratch.Path(L"plain.bmp").c_str()));
    for (CDlgBase* dialog : {first_, second_}) {
        EXPECT_TRUE(ShowsNear(dialog, 20, 150, 0x6040C0));
    }
}

}  // namespace

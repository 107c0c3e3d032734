// A skin picture rewritten on disk is read again where it is shown next: a picture control of a
// dialog made again, a popup's background and a row of a combo box's drop-down list show the
// new picture, read from their windows' pixels; while the file stays as it was, it is decoded
// once for all of them. A file's stamp is asked again only a moment after it was last asked
// (SkinCache::kStampCheckMs): each place is opened anew until it shows the new picture, within
// a bound.
#include "CoreTestKit.h"
#include "compound/CompoundLayer.h"
#include "compound/DuiComboBox.h"
#include "compound/PopupList.h"
#include "window/DlgBase.h"
#include "window/DlgPopup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using zt::test::AwaitClientPixel;
using zt::test::Bmp24Bytes;
using zt::test::PumpUntil;
using zt::test::ScratchDir;
using zt::test::SystemScope;

const uint32_t kOld = 0xFF0000;
const uint32_t kNew = 0x0000FF;
const CPoint kPictureCentre(30, 30);
const int kFrame = 16;   // of the drop-down button's four states
const DWORD kOpenedMs = 1000;   // a window opened shows its picture within this, once painted

// A 20 x 20 picture of one colour: every colour makes a file of the same size.
std::string PictureBmp(uint32_t colour) {
    return Bmp24Bytes(20, 20, std::vector<uint32_t>(400, colour));
}

// The drop-down button: four grey frames side by side.
std::string ButtonBmp() {
    return Bmp24Bytes(4 * kFrame, kFrame, std::vector<uint32_t>(4 * kFrame * kFrame, 0x808080));
}

class ChangedPicture : public testing::Test {
protected:
    ChangedPicture() : attached_(AttachCompoundLayer()) {
        dir_.WriteFile(L"xml\\resource.xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                       "<res type=\"xml\" name=\"dlg_changed\" file=\"xml\\dlg_changed.xml\"/></root>");
        dir_.WriteFile(L"xml\\dlg_changed.xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"240\" height=\"200\" crbk=\"FFFFFF\"><body>"
                       "<img name=\"picture\" image=\"image\\pic.bmp\" mode=\"extrude\" pos=\"10,10,50,50\"/>"
                       "<combobox name=\"combo\" pos=\"10,60,210,90\" small-image=\"image\\button.bmp\">"
                       "<item name=\"row\" value=\"r\" image=\"image\\pic.bmp\"/></combobox></body></dlg>");
        dir_.WriteFile(L"image\\button.bmp", ButtonBmp());
    }

    // The picture in that colour, written that many minutes after a fixed time.
    void WritePicture(uint32_t colour, int minute) {
        dir_.WriteFile(L"image\\pic.bmp", PictureBmp(colour));
        HANDLE file = CreateFileW(dir_.Path(L"image\\pic.bmp").c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ULONGLONG when = 130000000000000000ULL + ULONGLONG(minute) * 600000000ULL;
        FILETIME time = {DWORD(when), DWORD(when >> 32)};
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
        CloseHandle(file);
    }

    CDlgBase* OpenDialog() {
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"dlg_changed", nullptr, L"", FALSE, 102, TRUE);
        if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr) {
            dialog->SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            dialog->ShowWindow(SW_SHOWNOACTIVATE);
        }
        return dialog;
    }

    // The colour the picture control of a dialog made now shows, once it is `expected` (bounded).
    uint32_t ControlShows(uint32_t expected) {
        CDlgBase* dialog = OpenDialog();
        if (dialog == nullptr) return 1;
        uint32_t shown =
            AwaitClientPixel(dialog->GetSafeHwnd(), kPictureCentre.x, kPictureCentre.y, expected, kOpenedMs);
        DuiSystem::Instance()->RemoveDuiDialog(dialog);
        return shown;
    }

    // The colour in the middle of the row's picture in the drop-down list opened by a click on the
    // box's button.
    uint32_t ListShows(uint32_t expected) {
        CDlgBase* dialog = OpenDialog();
        auto* combo = dialog != nullptr ? dynamic_cast<CDuiComboBox*>(dialog->FindControl(L"combo")) : nullptr;
        if (combo == nullptr) return 1;
        CPoint button = combo->GetSmallImageRect().CenterPoint();
        zt::test::ClickAt(dialog->GetSafeHwnd(), button.x, button.y);
        PumpUntil([&] { return combo->GetPopupList() != nullptr && IsWindowVisible(combo->GetPopupList()->GetSafeHwnd()); });
        CPopupList* list = combo->GetPopupList();
        uint32_t shown = 1;
        if (list != nullptr) {
            CRect row = list->GetItemRect(0);
            int side = row.Height() - 4;
            shown = AwaitClientPixel(list->GetSafeHwnd(), row.left + 1 + side / 2,
                                     row.top + 2 + side / 2 - list->GetScrollOffset(), expected, kOpenedMs);
        }
        DuiSystem::Instance()->RemoveDuiDialog(dialog);
        return shown;
    }

    // The colour a popup whose background is the picture shows.
    uint32_t PopupShows(uint32_t expected) {
        CDlgPopup* popup = new CDlgPopup;
        CPopupRef ref;
        ref.Set(popup);
        popup->LoadXmlContent(L"<popup bkmode=\"image\" bkimg=\"image\\pic.bmp\" autoclose=\"0\"/>");
        if (!popup->Create(nullptr, CRect(300, 300, 320, 320), 0)) return 1;
        popup->ShowWindow(SW_SHOWNOACTIVATE);
        popup->DrawLayered();
        uint32_t shown = AwaitClientPixel(popup->GetSafeHwnd(), 10, 10, expected, kOpenedMs);
        popup->PostCloseMessage();
        PumpUntil([&] { return !ref; });
        return shown;
    }

    // What the place shows once it shows `expected`, opened anew until it does (bounded); the
    // last colour it showed when it never does.
    static uint32_t ShowsWhenOpenedAgain(const std::function<uint32_t(uint32_t)>& shows, uint32_t expected) {
        uint32_t shown = 1;
        zt::test::WaitUntil([&] { return (shown = shows(expected)) == expected; }, 10000, 0);
        return shown;
    }

    BOOL attached_;
    ScratchDir dir_;
};

TEST_F(ChangedPicture, APictureRewrittenOnDiskShowsInControlsPopupsAndTheDropDownList) {
    ASSERT_TRUE(attached_);
    WritePicture(kOld, 0);
    SystemScope system(dir_.Path());
    const struct {
        const char* where;
        std::function<uint32_t(uint32_t)> shows;
    } kPlaces[] = {
        {"a picture control", [this](uint32_t colour) { return ControlShows(colour); }},
        {"a popup's background", [this](uint32_t colour) { return PopupShows(colour); }},
        {"the drop-down list", [this](uint32_t colour) { return ListShows(colour); }},
    };
    for (const auto& place : kPlaces) {
        EXPECT_EQ(kOld, ShowsWhenOpenedAgain(place.shows, kOld)) << place.where;
    }
    const long decoded = system->GetSkinCache().GetCounts().picturesDecoded;
    EXPECT_EQ(2, decoded) << "the picture once for all of them, and the button";

    WritePicture(kNew, 1);
    for (const auto& place : kPlaces) {
        uint32_t shown = ShowsWhenOpenedAgain(place.shows, kNew);
        EXPECT_EQ(kNew, shown) << place.where << " shows " << std::hex << shown;
    }
    EXPECT_EQ(decoded + 1, system->GetSkinCache().GetCounts().picturesDecoded) << "the new picture, once";
}

}  // namespace

// What a skin costs while it is used: a shown dialog with nothing moving gets no animation step
// (and gets it while a button fades), a picture that a hundred controls name is read from its
// file once and decoded once, shared by its controls without a copy each and drawn once for all
// that show it alike, a picture reference resolved once is found again by itself yet follows the
// skin folder and a skin loaded again, the pictures the controls hold stay valid when the skin is
// loaded again, and the notification box is made hidden rather than shown and hidden again.
#include "Canvas.h"
#include "SystemScope.h"
#include "ShownWindows.h"
#include "TestKit.h"

#include "control/ControlBase.h"
#include "control/ControlBaseFont.h"
#include "core/DuiSystem.h"
#include "core/SharedPicture.h"
#include "core/SkinCache.h"
#include "core/SkinImage.h"
#include "window/DlgBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <memory>
#include <vector>

using namespace zt::test;

namespace {

const uint32_t kBackground = 0x101010;
const uint32_t kPicture = 0x2080E0;

const char kResource[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root>\n"
    "  <res type=\"img\" name=\"pic\" file=\"skins\\pic.bmp\"/>\n"
    "  <res type=\"xml\" name=\"dlg_notify\" file=\"xml\\dlg_notify.xml\"/>\n"
    "</root>\n";

const char kNotifyBox[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<dlg name=\"dlg_notify\" width=\"120\" height=\"60\" crbk=\"101010\"><body>"
    "<img name=\"notify.icon\" image=\"skin:pic\" pos=\"10,10,30,30\"/></body></dlg>\n";

// A dialog that counts the ticks of its timers (the animation step is its only one).
class CountingDialog : public CDlgBase {
public:
    CountingDialog() : CDlgBase(102) {}
    void OnTimer(UINT id) override {
        ++ticks;
        CDlgBase::OnTimer(id);
    }
    int ticks = 0;
};

// A dialog of the given body over a plain background, shown at a place of its own.
std::wstring DialogXml(int width, int height, const std::wstring& body) {
    return L"<dlg width=\"" + std::to_wstring(width) + L"\" height=\"" + std::to_wstring(height) +
           L"\" crbk=\"101010\"><body>" + body + L"</body></dlg>";
}

BOOL Open(CDlgBase& dialog, const std::wstring& xml, int x, int y) {
    dialog.SetXmlContent(xml.c_str());
    if (!dialog.Create(102)) {
        return FALSE;
    }
    dialog.SetWindowPos(HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    PumpFor(100);
    return TRUE;
}

// A 20 × 20 PNG of one colour at half opacity.
void WriteHalfClearPicture(const ScratchDir& dir) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GetImageEncoders(count, size, codecs));
    const CLSID* png = nullptr;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            png = &codecs[i].Clsid;
        }
    }
    ASSERT_NE(nullptr, png);
    Gdiplus::Bitmap picture(20, 20, PixelFormat32bppARGB);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            picture.SetPixel(x, y, Gdiplus::Color(0x80, 0x20, 0x80, 0xE0));
        }
    }
    CreateDirectoryW(dir.Path(L"skins").c_str(), nullptr);
    ASSERT_EQ(Gdiplus::Ok, picture.Save(dir.Path(L"skins\\clear.png").c_str(), png, nullptr));
}

// A 20 × 20 picture file of one colour.
void WritePicture(const ScratchDir& dir, const std::wstring& file = L"skins\\pic.bmp", uint32_t colour = kPicture) {
    Pixels pixels;
    pixels.width = 20;
    pixels.height = 20;
    pixels.data.assign(400, colour);
    CreateDirectoryW(dir.Path(L"skins").c_str(), nullptr);
    ASSERT_TRUE(SavePixelsAsBmp(pixels, dir.Path(file)));
}

// The colour of the middle of a picture's shared pixels (0xRRGGBB), 1 when there are none.
uint32_t MiddleColour(const std::shared_ptr<const PicturePixels>& pixels) {
    if (pixels == nullptr || pixels->width < 1 || pixels->height < 1) {
        return 1;
    }
    const BYTE* p = &pixels->rows[(size_t(pixels->height / 2) * size_t(pixels->width) + size_t(pixels->width / 2)) * 4];
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Pictures in a grid of 20 × 20 cells, columns across.
std::wstring PictureGrid(int count, int columns) {
    std::wstring body;
    for (int i = 0; i < count; ++i) {
        int x = i % columns * 20;
        int y = i / columns * 20;
        body += L"<img name=\"pic." + std::to_wstring(i) + L"\" image=\"skin:pic\" pos=\"" +
                std::to_wstring(x) + L"," + std::to_wstring(y) + L"," + std::to_wstring(x + 20) + L"," +
                std::to_wstring(y + 20) + L"\"/>";
    }
    return body;
}

// How many cells of the grid show the picture on the screen.
int CellsShowingPicture(HWND window, int count, int columns) {
    Pixels pixels = CaptureScreenOf(window);
    int showing = 0;
    for (int i = 0; i < count && pixels.width > 0; ++i) {
        if (ColourNear(pixels.At(i % columns * 20 + 10, i / columns * 20 + 10), kPicture)) {
            ++showing;
        }
    }
    return showing;
}

class QuietSkin : public ::testing::Test {
protected:
    QuietSkin() {
        dir_.WriteFile(L"xml\\resource.xml", kResource);
        dir_.WriteFile(L"xml\\dlg_notify.xml", kNotifyBox);
        WritePicture(dir_);
        system_ = std::make_unique<SystemScope>(dir_.Path());
    }

    ScratchDir dir_;
    std::unique_ptr<SystemScope> system_;
};

TEST_F(QuietSkin, IdleDialogGetsNoStepUntilAButtonFadesAndNoneAfter) {
    SetCursorPos(700, 500);   // away from the button: a hover would start its fade
    CountingDialog dialog;
    ASSERT_TRUE(Open(dialog, DialogXml(200, 100,
                                       L"<imgbtn name=\"button.fade\" pos=\"10,10,90,40\"/>"
                                       L"<text name=\"text.idle\" pos=\"10,50,190,70\" title=\"idle\"/>"
                                       L"<img name=\"img.idle\" image=\"skin:pic\" pos=\"100,10,120,30\"/>"
                                       L"<progress name=\"progress.idle\" pos=\"10,80,190,90\" value=\"40\"/>"
                                       L"<animateimg name=\"spin.idle\" pos=\"130,10,150,30\"/>"),
                     40, 40));
    HWND window = dialog.GetSafeHwnd();
    ASSERT_TRUE(IsWindowVisible(window));
    PumpFor(1000);
    EXPECT_EQ(0, dialog.ticks) << "an idle dialog ticks";
    EXPECT_EQ(0u, dialog.GetAnimationTimer());

    MoveMouse(window, 50, 25);   // the button starts its fade to the hover look
    EXPECT_TRUE(PumpUntil([&] { return dialog.ticks > 0; }, 3000)) << "the fade got no step";
    EXPECT_TRUE(PumpUntil([&] { return dialog.GetAnimationTimer() == 0; }, 3000)) << "the step never ended";
    int afterFade = dialog.ticks;
    PumpFor(500);
    EXPECT_EQ(afterFade, dialog.ticks) << "ticks after the fade ended";
    dialog.DestroyWindow();
}

TEST_F(QuietSkin, RunningAnimationKeepsItsStepUntilItStops) {
    CountingDialog dialog;
    ASSERT_TRUE(Open(dialog, DialogXml(100, 60,
                                       L"<animateimg name=\"spin\" pos=\"10,10,30,30\" run=\"true\"/>"),
                     60, 260));
    EXPECT_TRUE(PumpUntil([&] { return dialog.ticks >= 20; }, 5000)) << "a running animation stalls";
    dialog.FindControl(L"spin")->SetAttribute(L"run", L"false", FALSE);
    EXPECT_TRUE(PumpUntil([&] { return dialog.GetAnimationTimer() == 0; }, 3000));
    int stopped = dialog.ticks;
    PumpFor(300);
    EXPECT_EQ(stopped, dialog.ticks);
    dialog.FindControl(L"spin")->SetAttribute(L"run", L"true", FALSE);
    EXPECT_TRUE(PumpUntil([&] { return dialog.ticks >= stopped + 5; }, 3000)) << "a restart got no step";
    dialog.DestroyWindow();
}

// After one read the file is locked against every other reader: the hundred pictures can only
// come from what that read gave.
TEST_F(QuietSkin, PictureOfAHundredControlsIsReadFromItsFileOnce) {
    CountingDialog first;
    ASSERT_TRUE(Open(first, DialogXml(40, 40, PictureGrid(1, 1)), 300, 40));
    EXPECT_EQ(1, CellsShowingPicture(first.GetSafeHwnd(), 1, 1));

    HANDLE lock = CreateFileW(dir_.Path(L"skins\\pic.bmp").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    HANDLE other = CreateFileW(dir_.Path(L"skins\\pic.bmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, other) << "the lock keeps nobody out";

    CountingDialog hundred;
    ASSERT_TRUE(Open(hundred, DialogXml(200, 200, PictureGrid(100, 10)), 300, 100));
    EXPECT_EQ(100, CellsShowingPicture(hundred.GetSafeHwnd(), 100, 10));

    // A skin loaded again forgets what the old one read: with the file locked, nothing shows.
    (*system_)->Reload();
    CountingDialog afterReload;
    ASSERT_TRUE(Open(afterReload, DialogXml(40, 40, PictureGrid(1, 1)), 520, 40));
    EXPECT_EQ(0, CellsShowingPicture(afterReload.GetSafeHwnd(), 1, 1));
    CloseHandle(lock);
    for (CDlgBase* dialog : {static_cast<CDlgBase*>(&first), static_cast<CDlgBase*>(&hundred),
                             static_cast<CDlgBase*>(&afterReload)}) {
        dialog->DestroyWindow();
    }
}

// A hundred pictures and a hundred buttons of one picture: one decoding, no copy of its pixels,
// one look drawn for the pictures and one for the buttons, and every one of them on the screen;
// no control makes a GDI+ image of the picture for itself, only each look drawn does.
TEST_F(QuietSkin, PictureOfAHundredControlsIsDecodedOnceAndDrawnOnceForAll) {
    std::wstring buttons;
    for (int i = 0; i < 100; ++i) {
        int x = 200 + i % 10 * 20;
        int y = i / 10 * 20;
        buttons += L"<imgbtn name=\"button." + std::to_wstring(i) + L"\" image=\"skin:pic\" img-count=\"1\" pos=\"" +
                   std::to_wstring(x) + L"," + std::to_wstring(y) + L"," + std::to_wstring(x + 20) + L"," +
                   std::to_wstring(y + 20) + L"\"/>";
    }
    CountingDialog dialog;
    long views = SharedPicture::ViewsMade();
    ASSERT_TRUE(Open(dialog, DialogXml(400, 200, PictureGrid(100, 10) + buttons), 60, 300));
    EXPECT_LE(SharedPicture::ViewsMade() - views, 2) << "controls made images of a picture they never drew";

    SkinCache::Counts counts = DuiSystem::Instance()->GetSkinCache().GetCounts();
    EXPECT_EQ(1, counts.picturesDecoded);
    EXPECT_EQ(0, counts.pictureCopies) << "a control copied the picture";
    EXPECT_EQ(2, counts.looksMade) << "one look for the pictures, one for the buttons";
    const PicturePixels* shared = nullptr;
    for (int i = 0; i < 100; ++i) {
        for (const wchar_t* kind : {L"pic.", L"button."}) {
            auto* control = dynamic_cast<CControlBaseFont*>(dialog.FindControl((kind + std::to_wstring(i)).c_str()));
            ASSERT_NE(nullptr, control);
            const PicturePixels* pixels = SharedPicture::PixelsOf(control->GetImage()).get();
            ASSERT_NE(nullptr, pixels) << "control " << i << " holds a picture of its own";
            shared = shared != nullptr ? shared : pixels;
            EXPECT_EQ(shared, pixels);
        }
    }
    EXPECT_EQ(100, CellsShowingPicture(dialog.GetSafeHwnd(), 100, 10));
    Pixels screen = CaptureScreenOf(dialog.GetSafeHwnd());
    int buttonsShown = 0;
    for (int i = 0; i < 100 && screen.width >= 400; ++i) {
        buttonsShown += ColourNear(screen.At(200 + i % 10 * 20 + 10, i / 10 * 20 + 10), kPicture) ? 1 : 0;
    }
    EXPECT_EQ(100, buttonsShown);
    dialog.DestroyWindow();
}

// A reference is looked up by itself once it was resolved, yet what it names still follows the
// colour management flag, the skin folder and the image table of a skin loaded again; a name the
// table lacks leaves a control's picture as it was.
TEST_F(QuietSkin, AResolvedReferenceFollowsColourManagementTheSkinFolderAndTheReloadedTable) {
    SkinCache& cache = DuiSystem::Instance()->GetSkinCache();
    auto first = LoadSkinPicture(L"skin:pic", FALSE).pixels;
    EXPECT_EQ(kPicture, MiddleColour(first));
    EXPECT_EQ(first, LoadSkinPicture(L"skin:pic", FALSE).pixels);
    EXPECT_EQ(1, cache.GetCounts().picturesDecoded);
    auto managed = LoadSkinPicture(L"skin:pic", TRUE).pixels;
    EXPECT_EQ(kPicture, MiddleColour(managed));
    EXPECT_NE(first, managed) << "the colour-managed picture is the plain one";
    EXPECT_EQ(2, cache.GetCounts().picturesDecoded);

    std::unique_ptr<CControlBase> control(DuiSystem::CreateControl(L"img", nullptr, nullptr));
    auto* picture = dynamic_cast<CControlBaseFont*>(control.get());
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(1, control->SetAttribute(L"image", L"skin:pic", TRUE));
    EXPECT_EQ(first, SharedPicture::PixelsOf(picture->GetImage()));
    EXPECT_EQ(E_FAIL, control->SetAttribute(L"image", L"skin:none", TRUE));
    EXPECT_EQ(first, SharedPicture::PixelsOf(picture->GetImage())) << "a name the table lacks took the picture";

    const uint32_t kOther = 0xE08020;
    ScratchDir other;
    other.WriteFile(L"xml\\resource.xml", kResource);
    WritePicture(other, L"skins\\pic.bmp", kOther);
    DuiSystem::SetRootPath(other.Path().c_str());
    EXPECT_EQ(kOther, MiddleColour(LoadSkinPicture(L"skin:pic", FALSE).pixels)) << "the old folder's picture";
    EXPECT_EQ(1, control->SetAttribute(L"image", L"skin:pic", TRUE));
    EXPECT_EQ(kOther, MiddleColour(SharedPicture::PixelsOf(picture->GetImage())));
    DuiSystem::SetRootPath(dir_.Path().c_str());
    EXPECT_EQ(kPicture, MiddleColour(LoadSkinPicture(L"skin:pic", FALSE).pixels));

    const uint32_t kThird = 0x20C060;
    WritePicture(dir_, L"skins\\third.bmp", kThird);
    std::string resource = kResource;
    resource.replace(resource.find("pic.bmp"), 7, "third.bmp");
    dir_.WriteFile(L"xml\\resource.xml", resource);
    (*system_)->Reload();
    EXPECT_EQ(kThird, MiddleColour(LoadSkinPicture(L"skin:pic", FALSE).pixels)) << "the old table's picture";
    EXPECT_EQ(kThird, MiddleColour(LoadSkinPicture(L"skin:pic", TRUE).pixels));
    EXPECT_EQ(1, control->SetAttribute(L"image", L"skin:pic", TRUE));
    EXPECT_EQ(kThird, MiddleColour(SharedPicture::PixelsOf(picture->GetImage())));
}

// The pictures are drawn anew after the reload: every control gets a new size, so its paint
// cache is made again from the picture it holds.
TEST_F(QuietSkin, PicturesStayValidAcrossReload) {
    CountingDialog dialog;
    ASSERT_TRUE(Open(dialog, DialogXml(200, 40, PictureGrid(10, 10)), 40, 400));
    ASSERT_EQ(10, CellsShowingPicture(dialog.GetSafeHwnd(), 10, 10));

    (*system_)->Reload();
    (*system_)->Reload();
    for (int i = 0; i < 10; ++i) {
        CControlBase* picture = dialog.FindControl((L"pic." + std::to_wstring(i)).c_str());
        ASSERT_NE(nullptr, picture);
        dialog.SetControlRect(picture, CRect(i * 20, 0, i * 20 + 20, 30));
    }
    ::InvalidateRect(dialog.GetSafeHwnd(), nullptr, FALSE);
    ::UpdateWindow(dialog.GetSafeHwnd());
    EXPECT_EQ(10, CellsShowingPicture(dialog.GetSafeHwnd(), 10, 10));
    dialog.DestroyWindow();
}

// Controls draw their looks into their paint caches in memory: a half-clear picture, alone and as
// the face of a button, still shows blended with the light dialog behind it.
TEST_F(QuietSkin, HalfClearPicturesBlendWithTheDialogBehindThem) {
    WriteHalfClearPicture(dir_);
    CountingDialog dialog;
    ASSERT_TRUE(Open(dialog,
                     L"<dlg width=\"100\" height=\"40\" crbk=\"F0F0F0\"><body>"
                     L"<img name=\"img.clear\" image=\"skins\\clear.png\" pos=\"10,10,30,30\"/>"
                     L"<imgbtn name=\"button.clear\" image=\"skins\\clear.png\" img-count=\"1\" "
                     L"pos=\"50,10,70,30\"/></body></dlg>",
                     40, 480));
    Pixels pixels = CaptureScreenOf(dialog.GetSafeHwnd());
    ASSERT_GT(pixels.width, 70);
    const uint32_t blend = 0x88B8E8;   // half 2080E0 over F0F0F0
    EXPECT_TRUE(ColourNear(pixels.At(20, 20), blend)) << "the picture";
    EXPECT_TRUE(ColourNear(pixels.At(60, 20), blend)) << "the button";
    EXPECT_TRUE(ColourNear(pixels.At(40, 20), 0xF0F0F0)) << "between them";
    dialog.DestroyWindow();
}

TEST_F(QuietSkin, NotificationBoxIsMadeHiddenNeverShownFirst) {
    auto shown = std::make_unique<ShownWindows>();
    ASSERT_TRUE(shown->Hooked());
    (*system_)->CreateNotifyBox(L"dlg_notify");
    PumpFor(200);
    CDlgBase* box = (*system_)->GetNotifyBox();
    ASSERT_NE(nullptr, box);
    HWND window = box->GetSafeHwnd();
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(shown->WasShown(window)) << "the box was shown while it was made";
    shown.reset();

    (*system_)->ShowNotifyBox(0);   // and it still shows when asked, with its picture
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != FALSE; }, 3000));
}

}  // namespace

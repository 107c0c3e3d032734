// Skins whose small controls name large pictures, built at test time: one PNG of 4000 x 4000
// pixels (15 KB of file, 64 MB decoded) named in many spellings, and as many different PNGs of
// that size. Each dialog is built as the program builds it (the compound controls attached),
// shown and painted within seconds of this thread's time and a fixed memory bound: the spellings
// share one decoded picture, and the pictures that would take the decoded pictures past their
// bound are refused, with one log line.
// Controls (spellings, pictures): ZT_PICTURE_CONTROLS (scripts/robust runs 30).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MutationKit.h"
#include "SystemScope.h"
#include "TestKit.h"
#include "compound/CompoundLayer.h"
#include "core/SkinBounds.h"
#include "window/DlgBase.h"

using namespace zt::test;

namespace {

const uint32_t kBackground = 0x203040;
const int kSide = 4000;            // of each picture
const int kCell = 16, kColumns = 10;
const DWORD kHangGuardMs = 20000;  // of this thread's own time (ThreadCpuMs)
// Beside the bound: the decoder's own pixels of one picture and the looks drawn from it.
const long long kDecodingBytes = 96ll << 20;
const char kRefusal[] = "decoded pictures would take more than";

int Controls() {
    const char* text = std::getenv("ZT_PICTURE_CONTROLS");
    return text && *text ? std::atoi(text) : 6;
}

uint32_t ColourOf(int index) {
    return 0x402000 + uint32_t(index) * 0x000608;
}

CPoint CellCentre(int index) {
    return CPoint(index % kColumns * kCell + kCell / 2, index / kColumns * kCell + kCell / 2);
}

std::string PictureXml(int index, const std::wstring& image) {
    CPoint at(index % kColumns * kCell, index / kColumns * kCell);
    return "<img name=\"p" + std::to_string(index) + "\" image=\"" + zt::robust::Utf8(image) + "\" pos=\"" +
           std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.x + kCell) + "," +
           std::to_string(at.y + kCell) + "\"/>";
}

// The n-th spelling of image\big.png below the skin folder root (ending with a backslash): each
// form, with more ".\" before the file name the further the count goes.
std::wstring Spelling(int n, const std::wstring& root) {
    const std::wstring kForms[] = {L"image\\big.png",         L"image\\.\\big.png", L"IMAGE\\BIG.PNG",
                                   L"image/big.png",          L".\\image\\big.png", L"image\\..\\image\\big.png",
                                   L"image\\sub\\..\\big.png", root + L"image\\big.png"};
    const int forms = int(sizeof(kForms) / sizeof(kForms[0]));
    std::wstring spelling = kForms[n % forms];
    size_t name = spelling.find_last_of(L"\\/") + 1;
    for (int extra = 0; extra < n / forms; ++extra) spelling.insert(name, L".\\");
    return spelling;
}

class PictureBound : public testing::Test {
protected:
    PictureBound() : attached_(AttachCompoundLayer()) {
        skin_.WriteFile(L"xml\\resource.xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                        "<res type=\"cfg\" name=\"logfile\" value=\"pictures.log\"/>"
                        "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>"
                        "<res type=\"cfg\" name=\"logFileSize\" value=\"10240\"/>"
                        "<res type=\"xml\" name=\"dlg_pictures\" file=\"xml\\dlg_pictures.xml\"/></root>");
    }

    void WriteDialog(const std::string& body) {
        skin_.WriteFile(L"xml\\dlg_pictures.xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"" + std::to_string(kColumns * kCell) +
                            "\" height=\"" + std::to_string((Controls() / kColumns + 1) * kCell) +
                            "\" crbk=\"203040\"><body>" + body + "</body></dlg>");
    }

    // Builds the dialog as the program does and shows it at the screen's corner, without
    // activation; then waits for the first control's colour. What that took of this thread's time
    // and the most private memory the process held meanwhile, beyond what it held before.
    struct Shown {
        CDlgBase* dialog;
        uint32_t first;
        DWORD ms;
        long long grown;
    };
    Shown Show(uint32_t firstColour) {
        if (system_ == nullptr) {
            system_.reset(new SystemScope(skin_.Path()));
            (*system_)->StartLog();
        }
        zt::robust::PeakPrivateBytes peak;
        const long long before = zt::robust::PrivateBytes();
        const DWORD start = ThreadCpuMs();
        Shown shown = {DuiSystem::CreateDuiDialog(L"dlg_pictures", nullptr, L"", FALSE, 0, TRUE), 0, 0, 0};
        if (shown.dialog != nullptr && shown.dialog->GetSafeHwnd() != nullptr) {
            shown.dialog->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            shown.dialog->ShowWindow(SW_SHOWNOACTIVATE);
            CPoint centre = CellCentre(0);
            shown.first = AwaitClientPixel(shown.dialog->GetSafeHwnd(), centre.x, centre.y, firstColour, kHangGuardMs);
        }
        shown.ms = ThreadCpuMs() - start;
        shown.grown = peak.Stop() - before;
        return shown;
    }

    // The figures, beside the other kinds' counts of the full run.
    static void Print(const char* what, const Shown& shown) {
        const SkinCache::Counts counts = DuiSystem::Instance()->GetSkinCache().GetCounts();
        std::printf("[robust] %s: %d controls shown in %lu ms of thread time, peak +%lld MB, %ld decoded, %ld refused\n",
                    what, Controls(), (unsigned long)shown.ms, shown.grown >> 20, counts.picturesDecoded,
                    counts.picturesRefused);
        std::fflush(stdout);
    }

    uint32_t Pixel(const Shown& shown, int index) {
        CPoint centre = CellCentre(index);
        return SettledClientPixel(shown.dialog->GetSafeHwnd(), centre.x, centre.y);
    }

    int RefusalLines() {
        int lines = 0;
        for (const std::string& line : ReadLines(skin_.Path(L"pictures.log")))
            lines += line.find(kRefusal) != std::string::npos ? 1 : 0;
        return lines;
    }

    BOOL attached_;
    ScratchDir skin_;
    std::unique_ptr<SystemScope> system_;
};

TEST_F(PictureBound, ALargePictureInManySpellingsIsDecodedOnceAndSharedByEveryControl) {
    ASSERT_TRUE(attached_);
    const uint32_t kColour = 0xC83C28;
    skin_.WriteFile(L"image\\big.png", zt::robust::OneColourPng(kSide, kSide, kColour));
    std::string body;
    for (int i = 0; i < Controls(); ++i) body += PictureXml(i, Spelling(i, skin_.Path()));
    WriteDialog(body);

    Shown shown = Show(kColour);
    ASSERT_NE(shown.dialog, nullptr);
    Print("one large picture in spellings", shown);
    EXPECT_EQ(kColour, shown.first) << std::hex << shown.first;
    EXPECT_EQ(kColour, Pixel(shown, Controls() - 1)) << "the last spelling";
    EXPECT_LT(shown.ms, kHangGuardMs);
    EXPECT_LT(shown.grown, SkinBounds::kMaxPictureBytes + kDecodingBytes) << "grew by " << (shown.grown >> 20) << " MB";
    EXPECT_EQ(1, DuiSystem::Instance()->GetSkinCache().GetCounts().picturesDecoded);
    EXPECT_EQ(0, RefusalLines());
    DuiSystem::Instance()->RemoveDuiDialog(shown.dialog);
}

TEST_F(PictureBound, DifferentLargePicturesPastTheBoundAreRefusedWithOneLogLine) {
    ASSERT_TRUE(attached_);
    std::string body;
    for (int i = 0; i < Controls(); ++i) {
        std::wstring file = L"image\\big" + std::to_wstring(i) + L".png";
        skin_.WriteFile(file, zt::robust::OneColourPng(kSide, kSide, ColourOf(i)));
        body += PictureXml(i, file);
    }
    WriteDialog(body);

    Shown shown = Show(ColourOf(0));
    ASSERT_NE(shown.dialog, nullptr);
    Print("different large pictures", shown);
    EXPECT_EQ(ColourOf(0), shown.first) << std::hex << shown.first;
    EXPECT_LT(shown.ms, kHangGuardMs);
    EXPECT_LT(shown.grown, SkinBounds::kMaxPictureBytes + kDecodingBytes) << "grew by " << (shown.grown >> 20) << " MB";
    const int fit = int(SkinBounds::kMaxPictureBytes / (4ll * kSide * kSide));
    ASSERT_GT(Controls(), fit);
    EXPECT_EQ(kBackground, Pixel(shown, Controls() - 1)) << "the last picture is past the bound";
    EXPECT_LE(DuiSystem::Instance()->GetSkinCache().GetCounts().picturesDecoded, fit);
    const std::string refused = "Load picture image\\big" + std::to_string(fit) + ".png refused, " + kRefusal + " " +
                                std::to_string(SkinBounds::kMaxPictureBytes >> 20) + " MB";
    EXPECT_TRUE(WaitForLine(skin_.Path(L"pictures.log"), refused, 5000)) << "the first picture past the bound";
    EXPECT_EQ(1, RefusalLines());
    DuiSystem::Instance()->RemoveDuiDialog(shown.dialog);
}

// The pictures of a dialog that went are dropped when a new one needs their room: a skin whose
// dialogs each show large pictures still shows them one dialog after the other.
TEST_F(PictureBound, PicturesOfADialogThatWentMakeRoomForTheNext) {
    ASSERT_TRUE(attached_);
    const int fit = int(SkinBounds::kMaxPictureBytes / (4ll * kSide * kSide));
    for (int round = 0; round < 2; ++round) {
        std::string body;
        for (int i = 0; i < fit; ++i) {
            std::wstring file = L"image\\big" + std::to_wstring(round * fit + i) + L".png";
            skin_.WriteFile(file, zt::robust::OneColourPng(kSide, kSide, ColourOf(round * fit + i)));
            body += PictureXml(i, file);
        }
        WriteDialog(body);
        Shown shown = Show(ColourOf(round * fit));
        ASSERT_NE(shown.dialog, nullptr);
        EXPECT_EQ(ColourOf(round * fit), shown.first) << "round " << round << ": " << std::hex << shown.first;
        EXPECT_EQ(ColourOf(round * fit + fit - 1), Pixel(shown, fit - 1)) << "round " << round;
        DuiSystem::Instance()->RemoveDuiDialog(shown.dialog);
    }
    EXPECT_EQ(0, RefusalLines());
}

}  // namespace

// Skins that ask for more paint caches than the process can hold, built at test time: picture
// buttons stacked on one spot, a dialog of more controls than the caches' budget, a dialog of
// many controls in a process whose GDI objects are nearly all taken, dialogs of controls far past
// the budget, and controls whose caches are too large to keep or too many to draw in one paint.
// Each dialog is shown, painted and removed within bounds of memory, GDI objects and time, still
// shows its top buttons' pictures, and the refusal is written to the toolkit log once.
// Controls of the large dialog: ZT_PAINT_CONTROLS (scripts/robust runs 102,400); the huge buttons
// stacked: ZT_PAINT_HUGE_BUTTONS (scripts/robust runs 8); the controls far past the budget:
// ZT_PAINT_FAR_PAST=1 (scripts/robust) runs as many as a skin may make under the process's own
// budgets.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MutationKit.h"
#include "RecordingHandler.h"
#include "SystemScope.h"
#include "TestKit.h"
#include "control/ControlBase.h"
#include "core/ControlCount.h"
#include "core/PaintCacheBudget.h"
#include "window/DlgBase.h"

using namespace zt::test;

namespace {

const uint32_t kBackground = 0x203040;
// The four frames of the buttons' strip: normal, hover, pressed, disabled; and of the strip of a
// button that must show over the others.
const uint32_t kFrames[4] = {0xC8285A, 0x28C85A, 0x285AC8, 0x808080};
const uint32_t kTopFrames[4] = {0xE0A020, 0x20E0E0, 0xA020E0, 0x606060};
const int kFrameSize = 16;
const DWORD kBound = 20000;

int LargeDialogControls() {
    const char* text = std::getenv("ZT_PAINT_CONTROLS");
    return text && *text ? std::atoi(text) : 18000;
}

// A 24-bit BMP of four square frames side by side, each one colour.
std::string StripBmp(const uint32_t (&frames)[4]) {
    const int width = 4 * kFrameSize, height = kFrameSize;
    std::vector<uint32_t> pixels(size_t(width * height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = frames[int(i) % width / kFrameSize];
    }
    return Bmp24Bytes(width, height, pixels);
}

std::string ButtonXml(int left, int top, int size, const std::string& name = "", const char* strip = "strip") {
    std::string named = name.empty() ? std::string() : " name=\"" + name + "\"";
    return "<button" + named + " image=\"image\\" + strip + ".bmp\" pos=\"" + std::to_string(left) + "," +
           std::to_string(top) + "," + std::to_string(left + size) + "," + std::to_string(top + size) + "\"/>";
}

// The normal or (under the pointer, wherever the display's last program left it) hover face of a
// button of the strip, and of the top strip.
bool Face(uint32_t colour) {
    return colour == kFrames[0] || colour == kFrames[1];
}

bool TopFace(uint32_t colour) {
    return colour == kTopFrames[0] || colour == kTopFrames[1];
}

// Small buttons on a grid of cells, the later ones over the earlier once the grid is full (every
// one is painted).
const int kCell = 20, kColumns = 40, kRows = 30;

std::string ButtonGrid(int controls) {
    std::string body;
    body.reserve(size_t(controls) * 64);
    for (int i = 0; i < controls; ++i) {
        int cell = i % (kColumns * kRows);
        body += ButtonXml(cell % kColumns * kCell, cell / kColumns * kCell, kCell);
    }
    return body;
}

// The centre of the cell the button of that index stands on.
CPoint CellCentre(int index) {
    int cell = index % (kColumns * kRows);
    return CPoint(cell % kColumns * kCell + kCell / 2, cell / kColumns * kCell + kCell / 2);
}

// The stacked picture buttons: how many, their size, and the bytes the kept caches may hold. Small
// ones under a small budget show it in a second; ZT_PAINT_HUGE_BUTTONS buttons of 1400 x 1400, as
// large as one control may keep (31 MB), under the process's own budget (scripts/robust runs 12)
// take seconds a paint under Wine.
struct Stack {
    int buttons;
    int size;
    long long budget;
};

Stack StackedButtons() {
    const char* text = std::getenv("ZT_PAINT_HUGE_BUTTONS");
    const int huge = text && *text ? std::atoi(text) : 0;
    if (huge > 0) return {huge, 1400, (long long)PaintCacheBudget::kMaxBytes};
    // Four cells of 300 x 300 make a cache of 1.4 MB: the budget keeps two.
    return {24, 300, 3ll << 20};
}

// The budget's byte limit while it lives.
class ByteLimit {
public:
    explicit ByteLimit(long long bytes) : before_(PaintCacheBudget::Instance().SetByteLimit(bytes)) {}
    ~ByteLimit() { PaintCacheBudget::Instance().SetByteLimit(before_); }

private:
    long long before_;
};

// What one paint may lend while it lives.
class LentLimits {
public:
    LentLimits(int caches, long long bytes) { PaintCacheBudget::Instance().SetLentLimits(caches, bytes); }
    ~LentLimits() {
        PaintCacheBudget::Instance().SetLentLimits(PaintCacheBudget::kMaxLentCaches, PaintCacheBudget::kMaxLentBytes);
    }
};

// What one control may keep and one paint may draw into kept caches while it lives.
class KeptLimits {
public:
    KeptLimits(long long cacheBytes, long long paintBytes) {
        PaintCacheBudget::Instance().SetKeptLimits(cacheBytes, paintBytes);
    }
    ~KeptLimits() {
        PaintCacheBudget::Instance().SetKeptLimits(PaintCacheBudget::kMaxKeptCacheBytes,
                                                   PaintCacheBudget::kMaxPaintKeptBytes);
    }
};

// Picture buttons past the budget, laid out on the dialog's cells (the later ones over the
// earlier), the last of them with a strip of its own: how many, their size (square), the dialog's,
// what the budget keeps and one paint may draw into kept caches, the test thread's time each of
// showing, painting and clicking may take, and the refusal the log tells. A few past small budgets
// show it in a second or two; with ZT_PAINT_FAR_PAST (scripts/robust), under the process's own
// budgets: 30 stacked 2000 x 2000 buttons, as many small ones as a skin may make, and 64 whose
// caches of 16 MB fill the budget.
struct FarPast {
    const char* what;
    int buttons;
    int size;
    CSize dialog;
    long long kept;
    long long paintKept;
    DWORD cpuMs;
    const char* refusal;
};

std::vector<FarPast> FarPastCases() {
    const long long kept = PaintCacheBudget::kMaxBytes, paintKept = PaintCacheBudget::kMaxPaintKeptBytes;
    const char* large = "is larger than one control may keep";
    const char* full = "Paint caches hold";
    const char* share = "Kept paint caches drawn in one paint reach";
    const char* text = std::getenv("ZT_PAINT_FAR_PAST");
    if (text && *text == '1') {
        return {{"stacked 2000 x 2000", 30, 2000, CSize(2000, 2000), kept, paintKept, 10000, large},
                {"20 x 20 on a grid", 65536, 20, CSize(800, 600), kept, paintKept, 10000, full},
                {"stacked 1000 x 1000", 64, 1000, CSize(1000, 1000), kept, paintKept, 10000, share}};
    }
    // The huge ones too large to keep, the small ones past a budget that keeps none, and caches of
    // 1 MB of which one paint keeps two.
    return {{"stacked 2000 x 2000", 20, 2000, CSize(2000, 2000), kept, paintKept, 5000, large},
            {"20 x 20 on a grid", 20000, 20, CSize(800, 600), 0, paintKept, 5000, full},
            {"stacked 250 x 250", 24, 250, CSize(250, 250), 16ll << 20, 2ll << 20, 5000, share}};
}

// How many lines of the file contain the text.
int CountLines(const std::wstring& path, const std::string& text) {
    std::vector<std::string> lines = ReadLines(path);
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// Memory DCs taking all but `spare` of the process's GDI objects until it goes: a process whose
// system cannot carry much more. DCs, so that a miscount of the stock objects a DC holds (which
// every failed DC leaves behind under Wine) shows as a crash when they go.
class GdiHog {
public:
    explicit GdiHog(int spare) {
        for (;;) {
            HDC dc = CreateCompatibleDC(nullptr);
            if (dc == nullptr) break;
            dcs_.push_back(dc);
        }
        for (int i = 0; i < spare && !dcs_.empty(); ++i) {
            DeleteDC(dcs_.back());
            dcs_.pop_back();
        }
    }
    ~GdiHog() {
        for (HDC dc : dcs_) DeleteDC(dc);
    }
    size_t Held() const { return dcs_.size(); }

private:
    std::vector<HDC> dcs_;
};

class PaintBudget : public testing::Test {
protected:
    void SetUp() override {
        skin_.WriteFile(L"image\\strip.bmp", StripBmp(kFrames));
        skin_.WriteFile(L"image\\top.bmp", StripBmp(kTopFrames));
        skin_.WriteFile(L"xml\\resource.xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                        "<res type=\"cfg\" name=\"logfile\" value=\"paint.log\"/>"
                        "<res type=\"cfg\" name=\"loglevel\" value=\"1\"/>"
                        "<res type=\"cfg\" name=\"logFileSize\" value=\"10240\"/>"
                        "<res type=\"xml\" name=\"dlg_paint\" file=\"xml\\dlg_paint.xml\"/></root>");
    }

    // The dialog file of those controls, at that size.
    void WriteDialog(int width, int height, const std::string& body) {
        skin_.WriteFile(L"xml\\dlg_paint.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><dlg width=\"" +
                                                   std::to_string(width) + "\" height=\"" + std::to_string(height) +
                                                   "\" crbk=\"203040\"><body>" + body + "</body></dlg>");
    }

    void StartSystem() {
        scope_.reset(new SystemScope(skin_.Path()));
        (*scope_)->StartLog();
    }

    // Builds the dialog as the program does and shows it at the screen's corner, without activation.
    CDlgBase* Open() {
        CDlgBase* dialog = DuiSystem::CreateDuiDialog(L"dlg_paint", nullptr, L"", FALSE, 0, TRUE);
        if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr) {
            dialog->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            dialog->ShowWindow(SW_SHOWNOACTIVATE);
        }
        return dialog;
    }

    void Paint(CDlgBase* dialog) {
        RedrawWindow(dialog->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpFor(0);
    }

    // Repaints until the client point shows a button's face (a cache refused a moment ago is tried
    // again a second later).
    bool ShowsAFace(CDlgBase* dialog, int x, int y) {
        return PumpUntil(
            [&] {
                Paint(dialog);
                return Face(ClientPixel(dialog->GetSafeHwnd(), x, y));
            },
            kBound);
    }

    bool Logged(const char* text) { return WaitForLine(skin_.Path(L"paint.log"), text, 5000); }

    ScratchDir skin_;
    std::unique_ptr<SystemScope> scope_;
};

TEST_F(PaintBudget, StackedPictureButtonsKeepTheirCachesWithinTheBudgetAndThoseBeyondStillPaint) {
    const Stack stack = StackedButtons();
    const long long cacheBytes = 4ll * stack.size * stack.size * 4;  // four cells, 4 bytes a pixel
    // The top button, drawn last and past the budget, is disabled: its grey face shows only when it
    // is drawn itself, not the faces of those below.
    std::string body;
    for (int i = 0; i < stack.buttons; ++i) body += ButtonXml(0, 0, stack.size, "b" + std::to_string(i));
    body.insert(body.size() - 2, " disable=\"1\"");
    WriteDialog(stack.size, stack.size, body);
    StartSystem();
    ByteLimit limit(stack.budget);
    PaintCacheBudget& budget = PaintCacheBudget::Instance();

    zt::robust::PeakPrivateBytes peak;
    const long long before = zt::robust::PrivateBytes();
    CDlgBase* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // A control past the budget is drawn again on every paint; the budget fills up within a few
    // paints, each of which draws its share of kept caches.
    const int middle = stack.size / 2;
    for (int paint = 0; paint < 5; ++paint) {
        Paint(dialog);
        uint32_t shown = AwaitClientPixel(dialog->GetSafeHwnd(), middle, middle, kFrames[3], kBound);
        EXPECT_EQ(kFrames[3], shown) << "paint " << paint << ": " << std::hex << shown;
    }
    const long long grown = peak.Stop() - before;

    // What the buttons hold after the paints: those within the budget their caches, the others none.
    int held = 0;
    long long heldBytes = 0;
    for (int i = 0; i < stack.buttons; ++i) {
        CControlBase* button = dialog->FindControl(CString((L"b" + std::to_wstring(i)).c_str()));
        ASSERT_NE(button, nullptr) << i;
        if (button->GetCacheDC().GetSafeHdc() != nullptr) {
            ++held;
            heldBytes += 4ll * button->GetCacheSize().cx * button->GetCacheSize().cy;
        }
    }
    EXPECT_GE(held, 1);
    EXPECT_LT(held, stack.buttons);
    EXPECT_LE(heldBytes, stack.budget);
    EXPECT_EQ(held, budget.KeptCaches());
    EXPECT_EQ(heldBytes, budget.KeptBytes());
    EXPECT_EQ(0, budget.LentCaches());
    // The caches held and one made for a paint, the picture's look, the window: far less than a
    // cache for every button.
    EXPECT_LT(grown, stack.budget + cacheBytes * stack.buttons / 2) << "grew by " << (grown >> 20) << " MB";
    EXPECT_TRUE(Logged("Paint caches hold"));

    DuiSystem::Instance()->RemoveDuiDialog(dialog);
    EXPECT_EQ(0, budget.KeptCaches());
    EXPECT_EQ(0, budget.LentCaches());
}

// However many controls are past the budget, and however large, a paint draws a bounded amount: the
// window answers within seconds, and the top button, the one that shows, is drawn.
TEST_F(PaintBudget, ControlsFarPastTheBudgetShowTheTopOnePaintAndTakeAClickWithinSeconds) {
    // The clicks leave the pointer where the next dialog would take it for a hover.
    POINT pointer = {};
    GetCursorPos(&pointer);
    for (const FarPast& past : FarPastCases()) {
        SCOPED_TRACE(past.what);
        const int columns = past.dialog.cx / past.size, cells = columns * (past.dialog.cy / past.size);
        const int last = past.buttons - 1;
        std::string body;
        body.reserve(size_t(past.buttons) * 80);
        for (int i = 0; i < past.buttons; ++i) {
            body += ButtonXml(i % cells % columns * past.size, i % cells / columns * past.size, past.size,
                              "f" + std::to_string(i), i == last ? "top" : "strip");
        }
        WriteDialog(past.dialog.cx, past.dialog.cy, body);
        StartSystem();
        ByteLimit kept(past.kept);
        KeptLimits paintKept(PaintCacheBudget::kMaxKeptCacheBytes, past.paintKept);
        const int told = CountLines(skin_.Path(L"paint.log"), past.refusal);

        CDlgBase* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        HWND window = dialog->GetSafeHwnd();
        zt::robust::PeakPrivateBytes peak;
        const long long before = zt::robust::PrivateBytes();
        const CPoint centre(last % cells % columns * past.size + past.size / 2,
                            last % cells / columns * past.size + past.size / 2);
        // The test thread's time of showing, of two paints and of a click.
        DWORD ms[4] = {};
        DWORD start = ThreadCpuMs();
        uint32_t shown = AwaitClientPixel(window, centre.x, centre.y, TopFace, kBound);
        ms[0] = ThreadCpuMs() - start;
        EXPECT_TRUE(TopFace(shown)) << std::hex << shown;
        EXPECT_LT(ms[0], past.cpuMs) << "shown";
        for (int paint = 0; paint < 2; ++paint) {
            start = ThreadCpuMs();
            Paint(dialog);
            ms[1 + paint] = ThreadCpuMs() - start;
            EXPECT_LT(ms[1 + paint], past.cpuMs) << "paint " << paint;
            shown = ClientPixel(window, centre.x, centre.y);
            EXPECT_TRUE(TopFace(shown)) << "paint " << paint << ": " << std::hex << shown;
        }

        // The top button takes a click, and the window paints it.
        RecordingHandler* handler = new RecordingHandler;  // the system object owns it
        ASSERT_TRUE(DuiSystem::RegisterHandler(dialog, handler));
        const CString top((L"f" + std::to_wstring(last)).c_str());
        start = ThreadCpuMs();
        ClickAt(window, centre.x, centre.y);
        EXPECT_TRUE(PumpUntil([&] { return handler->Got(top, MSG_BUTTON_UP); }, kBound));
        Paint(dialog);
        ms[3] = ThreadCpuMs() - start;
        EXPECT_LT(ms[3], past.cpuMs) << "click";
        shown = ClientPixel(window, centre.x, centre.y);
        EXPECT_TRUE(TopFace(shown)) << "clicked: " << std::hex << shown;
        const long long grown = peak.Stop() - before;

        // The kept caches, those lent in one paint, GDI+'s drawing of one look: a fixed bound,
        // whatever the count.
        EXPECT_LT(grown, past.kept + PaintCacheBudget::kMaxLentBytes + (160ll << 20))
            << "grew by " << (grown >> 20) << " MB";
        std::printf("[robust] paint past the budget, %d buttons %s: shown %lu ms, paints %lu and %lu ms, click %lu ms, "
                    "grew by %lld MB\n",
                    past.buttons, past.what, ms[0], ms[1], ms[2], ms[3], grown >> 20);
        EXPECT_TRUE(Logged(past.refusal));
        EXPECT_EQ(told + 1, CountLines(skin_.Path(L"paint.log"), past.refusal));

        DuiSystem::Instance()->RemoveDuiDialog(dialog);
        EXPECT_EQ(0, PaintCacheBudget::Instance().KeptCaches());
        EXPECT_EQ(0, PaintCacheBudget::Instance().LentCaches());
        scope_.reset();
    }
    PointerAt(pointer.x, pointer.y);
}

// Controls past the budget side by side, none over another: one paint lends at most its share of
// caches, those beyond it are not drawn in it, and the refusal is told once.
TEST_F(PaintBudget, APaintLendsItsShareOfCachesAndLeavesTheControlsBeyondItUndrawn) {
    const int cells = kColumns * kRows, share = cells / 2;
    WriteDialog(kColumns * kCell, kRows * kCell, ButtonGrid(cells));
    StartSystem();
    ByteLimit kept(0);
    LentLimits lent(share, PaintCacheBudget::kMaxLentBytes);
    const std::string refusal = "Paint caches made for one paint reach";
    const int told = CountLines(skin_.Path(L"paint.log"), refusal);
    const long refused = PaintCacheBudget::Instance().RefusedInPaints();
    CDlgBase* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(ShowsAFace(dialog, CellCentre(0).x, CellCentre(0).y));
    for (int paint = 0; paint < 2; ++paint) {
        Paint(dialog);
        uint32_t drawn = ClientPixel(dialog->GetSafeHwnd(), CellCentre(share - 1).x, CellCentre(share - 1).y);
        EXPECT_TRUE(Face(drawn)) << std::hex << drawn;
        EXPECT_EQ(kBackground, ClientPixel(dialog->GetSafeHwnd(), CellCentre(share).x, CellCentre(share).y));
    }
    EXPECT_GE(PaintCacheBudget::Instance().RefusedInPaints() - refused, 2 * (cells - share));
    EXPECT_TRUE(Logged(refusal.c_str()));
    EXPECT_EQ(told + 1, CountLines(skin_.Path(L"paint.log"), refusal));
    DuiSystem::Instance()->RemoveDuiDialog(dialog);
    EXPECT_EQ(0, PaintCacheBudget::Instance().LentCaches());
}

// A splitter too large for any paint cache draws nothing of its own, every paint; the huge buttons
// in its pane keep their caches all the same and are not drawn again for it.
TEST_F(PaintBudget, AContainerThatGetsNoCacheLeavesItsChildrenTheirCaches) {
    // Its three bands of 1000 x 6000 hold more pixels than a cache may; the buttons stand stacked
    // at its top, on the screen.
    std::string buttons;
    for (int i = 0; i < 4; ++i) buttons += ButtonXml(0, 0, 1000, "k" + std::to_string(i));
    WriteDialog(1000, 6000, "<layout pos=\"0,0,1000,6000\"><layout-div div-pos=\"6000\">" + buttons +
                                "</layout-div></layout>");
    StartSystem();
    CDlgBase* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    uint32_t shown = AwaitClientPixel(dialog->GetSafeHwnd(), 500, 500, Face, kBound);
    EXPECT_TRUE(Face(shown)) << std::hex << shown;
    // They hold their caches; drawing them again would take seconds each paint.
    const int kept = PaintCacheBudget::Instance().KeptCaches();
    EXPECT_GE(kept, 4);
    const DWORD start = ThreadCpuMs();
    for (int paint = 0; paint < 4; ++paint) Paint(dialog);
    EXPECT_LT(ThreadCpuMs() - start, 2000u) << "four paints";
    EXPECT_EQ(kept, PaintCacheBudget::Instance().KeptCaches());
    shown = ClientPixel(dialog->GetSafeHwnd(), 500, 500);
    EXPECT_TRUE(Face(shown)) << std::hex << shown;
    DuiSystem::Instance()->RemoveDuiDialog(dialog);
}

TEST_F(PaintBudget, ADialogOfMoreControlsThanTheBudgetKeepsAtMostItsCachesAndIsRemovedWhole) {
    const int controls = LargeDialogControls();
    WriteDialog(kColumns * kCell, kRows * kCell, ButtonGrid(controls));
    StartSystem();
    PaintCacheBudget& budget = PaintCacheBudget::Instance();
    const long failures = budget.Failures();

    CDlgBase* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Past the most controls a process holds, the skin's further controls are not made.
    const int made = std::min(controls, int(ControlCount::kMaxControls));
    EXPECT_GE(ControlCount::Live(), made);
    EXPECT_LE(ControlCount::Live(), made + 8) << "besides the buttons, a few made in code";
    if (controls > made) {
        EXPECT_TRUE(Logged("Create control button refused"));
    }
    EXPECT_TRUE(ShowsAFace(dialog, CellCentre(0).x, CellCentre(0).y));
    EXPECT_TRUE(ShowsAFace(dialog, CellCentre(made - 1).x, CellCentre(made - 1).y));

    EXPECT_LE(budget.KeptCaches(), int(PaintCacheBudget::kMaxCaches));
    if (made > PaintCacheBudget::kMaxCaches) {
        EXPECT_TRUE(Logged("Paint caches hold"));
    }
    EXPECT_EQ(failures, budget.Failures()) << "the system ran out of GDI objects";
    DuiSystem::Instance()->RemoveDuiDialog(dialog);
    EXPECT_EQ(0, budget.KeptCaches());
    EXPECT_EQ(0, ControlCount::Live());
}

// Run in a process of its own: what the system refused here bounds the caches kept afterwards.
TEST_F(PaintBudget, ADialogInAProcessOutOfGdiObjectsStopsAskingForCachesAndIsRemovedWithoutACrash) {
    const int kControls = 3000;
    WriteDialog(kColumns * kCell, kRows * kCell, ButtonGrid(kControls));
    StartSystem();
    PaintCacheBudget& budget = PaintCacheBudget::Instance();
    CDlgBase* dialog = nullptr;
    {
        // Room for the dialog and a few hundred caches, not for one a button.
        GdiHog hog(1500);
        ASSERT_GT(hog.Held(), 10000u);
        dialog = Open();
        ASSERT_NE(dialog, nullptr);
        const DWORD start = GetTickCount();
        for (int round = 0; round < 20; ++round) {
            MoveMouse(dialog->GetSafeHwnd(), kCell / 2 + round % 2 * kCell, kCell / 2);
            Paint(dialog);
        }
        const DWORD seconds = (GetTickCount() - start) / 1000 + 1;
        EXPECT_TRUE(Logged("Create paint cache of"));
        // Every failed DC costs the stock objects a count under Wine; a few thousand would
        // overflow their counts and crash the process when the hog's DCs go.
        EXPECT_GE(budget.Failures(), 1);
        EXPECT_LE(budget.Failures(), long(seconds) + 2);
        DuiSystem::Instance()->RemoveDuiDialog(dialog);
        EXPECT_EQ(0, budget.KeptCaches());
    }
    // With the GDI objects back, a new dialog paints every button (those past the caches the
    // system carried without a kept cache).
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(ShowsAFace(dialog, CellCentre(kControls - 1).x, CellCentre(kControls - 1).y));
    DuiSystem::Instance()->RemoveDuiDialog(dialog);
}

}  // namespace

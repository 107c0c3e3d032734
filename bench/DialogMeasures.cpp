// The toolkit's dialogs measured in the benchmark's own process, turn about with their anchors.
#include "DialogMeasures.h"

#include "core/DuiSystem.h"
#include "core/DuiXml.h"
#include "core/ImageLoader.h"
#include "window/DlgBase.h"

#include "BenchFigures.h"
#include "BenchSkin.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

namespace {

// Returns the kernel plus user time of the whole process since it started, in ms. A failed query
// gives 0.
double CpuMs(HANDLE process) {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) {
        return 0;
    }
    return FileTimeMs(kernel) + FileTimeMs(user);
}

// The messages of this thread's windows, counted by hooks while a counter lives.
struct MessageTally {
    long messages = 0;
    long paints = 0;
};
// Both hook procedures add to this one tally, and each MessageCounter zeroes it when it is made.
MessageTally g_tally;

LRESULT CALLBACK TallyQueued(int code, WPARAM removed, LPARAM lParam) {
    // WH_GETMESSAGE also fires for peeks that leave the message queued. Only removed messages
    // count, so a message peeked and then taken counts once.
    if (code == HC_ACTION && removed == PM_REMOVE) {
        ++g_tally.messages;
        g_tally.paints += reinterpret_cast<const MSG*>(lParam)->message == WM_PAINT ? 1 : 0;
    }
    return CallNextHookEx(nullptr, code, removed, lParam);
}

// WH_CALLWNDPROC sees sent messages, which never pass through the queue, so the two hooks together
// cover both routes.
LRESULT CALLBACK TallySent(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        ++g_tally.messages;
        g_tally.paints += reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_PAINT ? 1 : 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class MessageCounter {
public:
    MessageCounter() {
        g_tally = MessageTally();
        // The hooks are set on this thread only, with no module, so only messages to windows of
        // the benchmark's thread are tallied.
        queued_ = SetWindowsHookExW(WH_GETMESSAGE, TallyQueued, nullptr, GetCurrentThreadId());
        sent_ = SetWindowsHookExW(WH_CALLWNDPROC, TallySent, nullptr, GetCurrentThreadId());
    }
    ~MessageCounter() {
        UnhookWindowsHookEx(queued_);
        UnhookWindowsHookEx(sent_);
    }
    MessageTally Tally() const { return g_tally; }

private:
    HHOOK queued_;
    HHOOK sent_;
};

BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
    ++*reinterpret_cast<long*>(count);
    EnumChildWindows(window, CountWindow, count);
    return TRUE;
}

// This counts the thread's top-level windows and their children. Count takes the difference before
// and after a build.
long ThreadWindows() {
    long count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// This thread's messages handled for ms; the answer is how many there were.
int Pump(DWORD ms) {
    int count = 0;
    // end is fixed before the loop, so time spent dispatching counts against ms.
    double end = NowMs() + ms;
    for (double now = NowMs(); now < end; now = NowMs()) {
        // The call sleeps until input arrives or the time is up. The +1 keeps the wait from
        // truncating to 0 ms when less than a millisecond remains.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(end - now) + 1, QS_ALLINPUT);
        MSG msg;
        // Every queued message is handled before the clock is checked again.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ++count;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return count;
}

// ---- the dialog measures ----

// A system object over the skin for one run: every run starts with nothing read.
class SkinScope {
public:
    // The root path is set before the system object is made, so the resource file resolves under
    // the skin folder.
    explicit SkinScope(const std::wstring& root) {
        DuiSystem::SetRootPath(root.c_str());
        // The object is not kept here. Release in the destructor ends it, so the next scope reads
        // the skin from nothing.
        new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", 0, 102);
    }
    ~SkinScope() { DuiSystem::Release(); }
};

CDlgBase* BuildHidden(const std::wstring& file) {
    // The dialog is made hidden, so the build time includes no showing or painting.
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(file.c_str(), nullptr, L"", TRUE);
    if (dialog != nullptr) {
        dialog->CreateHidden();
    }
    return dialog;
}

void Repaint(HWND window) {
    // FALSE skips erasing the background. UpdateWindow sends WM_PAINT straight to the window, and
    // GdiFlush sends out batched GDI calls, so both fall inside the timed span.
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    GdiFlush();
}

// Anchor: the file parsed and walked, every element and attribute visited.
int Walk(DuiXmlNode node) {
    // The count covers the node itself, each attribute with a value, and all descendants. A dlg
    // with 3 attributes and a body holding two elements of 3 attributes each walks to 1 + 3 + 1 +
    // 2 × 4 = 13.
    int count = 1;
    for (DuiXmlAttribute attribute = node.FirstAttribute(); attribute.IsValid();
         attribute = attribute.NextAttribute()) {
        count += attribute.Value() != nullptr ? 1 : 0;
    }
    for (DuiXmlNode child = node.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        count += Walk(child);
    }
    return count;
}

IdleRun MeasureIdle(DWORD ms) {
    MessageCounter counter;
    double cpu = CpuMs(GetCurrentProcess());
    double start = NowMs();
    Pump(ms);
    double wall = NowMs() - start;
    IdleRun run;
    // CPU time is the whole process's, measured over wall time: 30 ms of CPU over 1000 ms reads as
    // 3 percent.
    run.cpuPercent = (CpuMs(GetCurrentProcess()) - cpu) * 100.0 / wall;
    run.messagesPerSecond = counter.Tally().messages * 1000.0 / wall;
    run.paintsPerSecond = counter.Tally().paints * 1000.0 / wall;
    return run;
}

}  // namespace

void ShowAndPaint(HWND window) {
    // SWP_NOSIZE keeps the size given at creation, and SWP_NOACTIVATE leaves the focus where it
    // was.
    SetWindowPos(window, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(window);
    GdiFlush();
}

DialogMeasures::DialogMeasures(const std::wstring& folder) : root_(folder) {
    // The skin is written once here, and each run reads it again through a new SkinScope.
    WriteSkin(root_);
}

DialogRun DialogMeasures::BuildAndPaint(int controls) {
    return BuildAndPaintFile(DialogFile(controls));
}

DialogRun DialogMeasures::BuildAndPaintKind(int kind) {
    return BuildAndPaintFile(KindFile(kind));
}

const char* DialogMeasures::KindName(int kind) {
    static const char* const kNames[4] = {"pictures", "texts", "fading image buttons", "progress bars"};
    // & 3 keeps any kind inside the four names.
    return kNames[kind & 3];
}

DialogRun DialogMeasures::BuildAndPaintFile(const std::wstring& file) {
    // The scope lasts until return, after DestroyWindow, so the system object outlives the dialog.
    SkinScope skin(root_);
    DialogRun run;
    double start = NowMs();
    CDlgBase* dialog = BuildHidden(file);
    run.buildMs = NowMs() - start;
    // A failed build returns only buildMs, and the paint figures stay 0.
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) {
        return run;
    }
    start = NowMs();
    ShowAndPaint(dialog->GetSafeHwnd());
    run.firstPaintMs = NowMs() - start;
    // The show's follow-up messages are handled first, so the repaint is timed on its own.
    Pump(50);
    start = NowMs();
    Repaint(dialog->GetSafeHwnd());
    run.repaintMs = NowMs() - start;
    dialog->DestroyWindow();
    return run;
}

DialogCounts DialogMeasures::Count(int controls) {
    SkinScope skin(root_);
    DialogCounts counts;
    // The baselines are taken before the build, so the counts are only what this dialog added.
    long windows = ThreadWindows();
    long gdi = long(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    // The counter starts before the build and is read after the first paint, so the messages cover
    // both.
    MessageCounter counter;
    DialogCalls building;
    CDlgBase* dialog = BuildHidden(DialogFile(controls));
    counts.build = building.Counted();
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) {
        return counts;
    }
    counts.windows = ThreadWindows() - windows;
    DialogCalls painting;
    ShowAndPaint(dialog->GetSafeHwnd());
    counts.paint = painting.Counted();
    counts.gdiObjects = long(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) - gdi;
    counts.messages = counter.Tally().messages;
    // The skin cache figures are totals since this SkinScope made the system, which covers the
    // build and the first paint.
    SkinCache::Counts cache = DuiSystem::Instance()->GetSkinCache().GetCounts();
    counts.filesRead = cache.filesRead;
    counts.picturesDecoded = cache.picturesDecoded;
    counts.pictureCopies = cache.pictureCopies;
    counts.looksMade = cache.looksMade;
    counts.textsDrawn = cache.textsDrawn;
    counts.textsMeasured = cache.textsMeasured;
    Pump(50);
    DialogCalls repainting;
    Repaint(dialog->GetSafeHwnd());
    counts.repaint = repainting.Counted();
    dialog->DestroyWindow();
    return counts;
}

std::string DialogCounts::Text() const {
    // 320 bytes hold ten longs and the fixed text, and snprintf truncates rather than writing past
    // the buffer.
    char line[320];
    snprintf(line, sizeof(line),
             "%ld windows made, %ld GDI objects kept, %ld messages handled; the skin cache read %ld files, "
             "decoded %ld pictures, copied %ld, drew %ld shared looks, drew %ld texts and told %ld heights from "
             "glyph pictures\n",
             windows, gdiObjects, messages, filesRead, picturesDecoded, pictureCopies, looksMade, textsDrawn,
             textsMeasured);
    return line + ("- build: " + build.Text() + "\n- first paint: " + paint.Text() +
                   "\n- repaint: " + repaint.Text() + "\n");
}

// The file is read and visited without making any control, giving the anchor for the build figure.
double DialogMeasures::ParseAndWalk(int controls) {
    double start = NowMs();
    DuiXmlDocument document;
    document.LoadFromFile((root_ + DialogFile(controls)).c_str());
    // volatile keeps the walk's result in use, so the walk itself is not removed as dead code.
    volatile int visited = Walk(document.Child(L"dlg"));
    (void)visited;
    return NowMs() - start;
}

double DialogMeasures::Blit() {
    // "#32770" is the system dialog class, so no registration is needed. The window matches the
    // 800x400 dialog.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"#32770", L"blit", WS_POPUP, 10, 10, 800, 400, nullptr,
                                  nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    // The show's own paint is let through before the timed blit.
    Pump(20);
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 800, 400);
    HGDIOBJ old = SelectObject(memory, bitmap);
    double start = NowMs();
    // The bitmap was never drawn into, so only the transfer to the screen is timed. GdiFlush lets
    // the blit finish inside the span.
    BitBlt(screen, 0, 0, 800, 400, memory, 0, 0, SRCCOPY);
    GdiFlush();
    double elapsed = NowMs() - start;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    DestroyWindow(window);
    return elapsed;
}

double DialogMeasures::DecodePictures() {
    double start = NowMs();
    // The loop runs to kPictures inclusive, and the last pass decodes the button picture, so five
    // files are decoded in all.
    for (int i = 0; i <= kPictures; ++i) {
        std::wstring file = i < kPictures ? PictureFile(i) : ButtonFile();
        Gdiplus::Image* image = nullptr;
        LoadImageFromFile((root_ + file).c_str(), FALSE, image);
        delete image;
    }
    return NowMs() - start;
}

IdleRun DialogMeasures::IdleDialog(unsigned ms) {
    SkinScope skin(root_);
    CDlgBase* dialog = BuildHidden(L"xml\\dlg_idle.xml");
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) {
        return IdleRun();
    }
    ShowAndPaint(dialog->GetSafeHwnd());
    Pump(300);  // the first paint and the show settle
    IdleRun run = MeasureIdle(ms);
    dialog->DestroyWindow();
    return run;
}

IdleRun DialogMeasures::IdleBareDialog(unsigned ms) {
    // The anchor is a bare system dialog window with no controls, shown and left idle in the same
    // way as the skinned one.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"#32770", L"bare", WS_POPUP, 10, 10, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    Pump(300);
    IdleRun run = MeasureIdle(ms);
    DestroyWindow(window);
    return run;
}

}  // namespace bench

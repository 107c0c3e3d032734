// The toolkit's dialogs measured in the benchmark's own process, turn about with their anchors.
#include "DialogMeasures.h"

#include "core/DuiSystem.h"
#include "core/DuiXml.h"
#include "core/ImageLoader.h"
#include "window/DlgBase.h"

#include "BenchFigures.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

namespace {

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
MessageTally g_tally;

LRESULT CALLBACK TallyQueued(int code, WPARAM removed, LPARAM lParam) {
    if (code == HC_ACTION && removed == PM_REMOVE) {
        ++g_tally.messages;
        g_tally.paints += reinterpret_cast<const MSG*>(lParam)->message == WM_PAINT ? 1 : 0;
    }
    return CallNextHookEx(nullptr, code, removed, lParam);
}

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

long ThreadWindows() {
    long count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// This thread's messages handled for ms; the answer is how many there were.
int Pump(DWORD ms) {
    int count = 0;
    double end = NowMs() + ms;
    for (double now = NowMs(); now < end; now = NowMs()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(end - now) + 1, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ++count;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return count;
}

// ---- the skin of the dialog measures ----

const int kControls = 1000;  // as many as fill the dialog once
const int kSizes[] = {100, 1000, 10000};
const int kColumns = 40;
const int kCellWidth = 20;
const int kCellHeight = 16;
const int kPictures = 4;

// One control of each kind in turn: pictures, texts, fading buttons, progress bars.
// Beyond the first 1,000 the controls lie over those before them: every one is painted.
std::string ControlXml(int index) {
    int cell = index % kControls;
    int x = cell % kColumns * kCellWidth;
    int y = cell / kColumns * kCellHeight;
    char pos[64];
    snprintf(pos, sizeof(pos), "pos=\"%d,%d,%d,%d\"", x, y, x + kCellWidth, y + kCellHeight);
    char element[256];
    switch (index % 4) {
        case 0:
            snprintf(element, sizeof(element), "<img name=\"img.%d\" image=\"skin:pic%d\" %s/>", index,
                     index / 4 % kPictures, pos);
            break;
        case 1:
            snprintf(element, sizeof(element), "<text name=\"text.%d\" title=\"%d\" font=\"small\" %s/>",
                     index, index, pos);
            break;
        case 2:
            snprintf(element, sizeof(element), "<imgbtn name=\"button.%d\" image=\"skin:button\" %s/>", index,
                     pos);
            break;
        default:
            snprintf(element, sizeof(element), "<progress name=\"progress.%d\" value=\"50\" %s/>", index,
                     pos);
            break;
    }
    return element;
}

// The dialog's file, from the skin's folder.
std::wstring DialogFile(int controls) {
    return L"xml\\dlg_bench" + std::to_wstring(controls) + L".xml";
}

// The dialog of the 250 controls of one kind of the 1,000-control dialog.
std::wstring KindFile(int kind) {
    return L"xml\\dlg_kind" + std::to_wstring(kind) + L".xml";
}

std::string DialogXml(const std::vector<int>& indexes) {
    std::string dialog =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"800\" height=\"400\" "
        "crbk=\"203040\">\n<body>\n";
    for (int index : indexes) {
        dialog += ControlXml(index) + "\n";
    }
    return dialog + "</body>\n</dlg>\n";
}

// The skin folder: its resource file, the dialog of 1,000 controls and its pictures.
void WriteSkin(const std::wstring& root) {
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW((root + L"xml").c_str(), nullptr);
    CreateDirectoryW((root + L"skins").c_str(), nullptr);
    std::string resource = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n";
    const DWORD colours[kPictures] = {0x2080E0, 0xE08020, 0x20C060, 0xC02060};
    for (int i = 0; i < kPictures; ++i) {
        char line[160];
        snprintf(line, sizeof(line), "  <res type=\"img\" name=\"pic%d\" file=\"skins\\pic%d.bmp\"/>\n", i,
                 i);
        resource += line;
        WriteBytes(root + L"skins\\pic" + std::to_wstring(i) + L".bmp",
                   Picture(kCellWidth, kCellHeight, colours[i]));
    }
    WriteBytes(root + L"skins\\button.bmp", Picture(4 * kCellWidth, kCellHeight, 0x808080));
    resource +=
        "  <res type=\"img\" name=\"button\" file=\"skins\\button.bmp\"/>\n"
        "  <res type=\"font\" name=\"small\" font=\"Tahoma\" size=\"11\"/>\n"
        "  <res type=\"xml\" name=\"dlg_idle\" file=\"xml\\dlg_idle.xml\"/>\n</root>\n";
    WriteBytes(root + L"xml\\resource.xml", resource);
    for (int controls : kSizes) {
        std::vector<int> indexes;
        for (int i = 0; i < controls; ++i) {
            indexes.push_back(i);
        }
        WriteBytes(root + DialogFile(controls), DialogXml(indexes));
    }
    for (int kind = 0; kind < 4; ++kind) {
        std::vector<int> indexes;
        for (int i = kind; i < kControls; i += 4) {
            indexes.push_back(i);
        }
        WriteBytes(root + KindFile(kind), DialogXml(indexes));
    }
    std::string idle =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg name=\"dlg_idle\" width=\"300\" "
        "height=\"200\" crbk=\"203040\">\n<body>\n";
    for (int i = 0; i < 20; ++i) {
        idle += ControlXml(i) + "\n";
    }
    idle += "</body>\n</dlg>\n";
    WriteBytes(root + L"xml\\dlg_idle.xml", idle);
}

// ---- the dialog measures ----

// A system object over the skin for one run: every run starts with nothing read.
class SkinScope {
public:
    explicit SkinScope(const std::wstring& root) {
        DuiSystem::SetRootPath(root.c_str());
        new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", 0, 102);
    }
    ~SkinScope() { DuiSystem::Release(); }
};

CDlgBase* BuildHidden(const std::wstring& file) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(file.c_str(), nullptr, L"", TRUE);
    if (dialog != nullptr) {
        dialog->SetStartHidden(TRUE);
        dialog->Create(dialog->GetIDTemplate(), nullptr);
    }
    return dialog;
}

void ShowAndPaint(HWND window) {
    SetWindowPos(window, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(window);
    GdiFlush();
}

void Repaint(HWND window) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    GdiFlush();
}

// Anchor: the file parsed and walked, every element and attribute visited.
int Walk(DuiXmlNode node) {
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
    run.cpuPercent = (CpuMs(GetCurrentProcess()) - cpu) * 100.0 / wall;
    run.messagesPerSecond = counter.Tally().messages * 1000.0 / wall;
    run.paintsPerSecond = counter.Tally().paints * 1000.0 / wall;
    return run;
}

}  // namespace

DialogMeasures::DialogMeasures(const std::wstring& folder) : root_(folder) {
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
    return kNames[kind & 3];
}

DialogRun DialogMeasures::BuildAndPaintFile(const std::wstring& file) {
    SkinScope skin(root_);
    DialogRun run;
    double start = NowMs();
    CDlgBase* dialog = BuildHidden(file);
    run.buildMs = NowMs() - start;
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) {
        return run;
    }
    start = NowMs();
    ShowAndPaint(dialog->GetSafeHwnd());
    run.firstPaintMs = NowMs() - start;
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
    long windows = ThreadWindows();
    long gdi = long(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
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
    SkinCache::Counts cache = DuiSystem::Instance()->GetSkinCache().GetCounts();
    counts.filesRead = cache.filesRead;
    counts.picturesDecoded = cache.picturesDecoded;
    counts.pictureCopies = cache.pictureCopies;
    counts.looksMade = cache.looksMade;
    Pump(50);
    DialogCalls repainting;
    Repaint(dialog->GetSafeHwnd());
    counts.repaint = repainting.Counted();
    dialog->DestroyWindow();
    return counts;
}

std::string DialogCounts::Text() const {
    char line[256];
    snprintf(line, sizeof(line),
             "%ld windows made, %ld GDI objects kept, %ld messages handled; the skin cache read %ld files, "
             "decoded %ld pictures, copied %ld, drew %ld shared looks\n",
             windows, gdiObjects, messages, filesRead, picturesDecoded, pictureCopies, looksMade);
    return line + ("- build: " + build.Text() + "\n- first paint: " + paint.Text() +
                   "\n- repaint: " + repaint.Text() + "\n");
}

double DialogMeasures::ParseAndWalk(int controls) {
    double start = NowMs();
    DuiXmlDocument document;
    document.LoadFromFile((root_ + DialogFile(controls)).c_str());
    volatile int visited = Walk(document.Child(L"dlg"));
    (void)visited;
    return NowMs() - start;
}

double DialogMeasures::Blit() {
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"#32770", L"blit", WS_POPUP, 10, 10, 800, 400, nullptr,
                                  nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    Pump(20);
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 800, 400);
    HGDIOBJ old = SelectObject(memory, bitmap);
    double start = NowMs();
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
    for (int i = 0; i <= kPictures; ++i) {
        std::wstring name = i < kPictures ? L"pic" + std::to_wstring(i) : std::wstring(L"button");
        Gdiplus::Image* image = nullptr;
        LoadImageFromFile((root_ + L"skins\\" + name + L".bmp").c_str(), FALSE, image);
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
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"#32770", L"bare", WS_POPUP, 10, 10, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    Pump(300);
    IdleRun run = MeasureIdle(ms);
    DestroyWindow(window);
    return run;
}

}  // namespace bench

// The toolkit's speed and weight beside their anchors, measured in turns (each run of a figure is
// followed by a run of its anchor) and printed as a table of min / median / max:
//   building a 1,000-control dialog from XML and painting it once, against parsing and walking
//   the same file and against one BitBlt of the window plus decoding the pictures;
//   a shown dialog with nothing moving (its share of a core, its messages a second), against a
//   bare Win32 dialog;
//   the installed program started with "show" (its share of a core, its private memory),
//   against a bare program; the installed program's file against the build's.
//   zt_bench <install folder> <build's ZTTray.exe> <bare program> [runs]
#include "core/DuiSystem.h"
#include "core/DuiXml.h"
#include "core/ImageLoader.h"
#include "window/DlgBase.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- figures ----

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

// The vector is taken by value, so sorting leaves the caller's figures alone. An even count takes
// the upper middle value as the median: {1, 2, 3, 4} gives 3. An empty vector gives all zeros.
Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty()) {
        return spread;
    }
    std::sort(values.begin(), values.end());
    spread.min = values.front();
    spread.median = values[values.size() / 2];
    spread.max = values.back();
    return spread;
}

// Each figure is printed to three significant digits: 0.04567 prints as 0.0457 and 1234.5 as
// 1.23e+03.
std::string Text(const Spread& spread, const char* unit) {
    char text[96];
    snprintf(text, sizeof(text), "%.3g / %.3g / %.3g %s", spread.min, spread.median, spread.max, unit);
    return text;
}

// The counter's frequency is queried once, on the first call, and kept in the static. The count is
// then turned into ms, so only differences between two calls mean anything.
double NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// A FILETIME counts 100-ns units, so 10,000 of them make one ms; the two halves are joined into
// one 64-bit count first.
double FileTimeMs(const FILETIME& time) {
    return double(ULONGLONG(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 10000.0;
}

// User and kernel time of a process so far, in ms.
double CpuMs(HANDLE process) {
    // A failed query gives 0, not an error.
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) {
        return 0;
    }
    return FileTimeMs(kernel) + FileTimeMs(user);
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

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS replaces any file already at the path.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// The value is stored little-endian, low byte first: 54 is stored as bytes 0x36, 0, 0, 0.
void Put32(std::string& bytes, size_t at, DWORD value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = char(value >> (8 * i) & 0xFF);
    }
}

// A 24-bit picture of one colour, with a lighter band, as a BMP file.
std::string Picture(int width, int height, DWORD colour) {
    // Each row is padded to a multiple of 4 bytes: a width of 20 gives 60 bytes, and a width of 21
    // gives 63, rounded up to 64. The 54 bytes before the pixels are the 14-byte file header and
    // the 40-byte info header. A positive height stores rows bottom-up, so the lighter rows (y
    // below height / 4) are the picture's bottom quarter. The colour's low byte is written first,
    // which BMP reads as blue.
    int stride = (width * 3 + 3) / 4 * 4;
    std::string bytes(54 + size_t(stride) * height, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, DWORD(bytes.size()));
    Put32(bytes, 10, 54);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, DWORD(width));
    Put32(bytes, 22, DWORD(height));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            DWORD c = y < height / 4 ? colour | 0x404040 : colour;
            size_t at = 54 + size_t(y) * stride + size_t(x) * 3;
            bytes[at] = char(c & 0xFF);
            bytes[at + 1] = char(c >> 8 & 0xFF);
            bytes[at + 2] = char(c >> 16 & 0xFF);
        }
    }
    return bytes;
}

// 40 columns of 20-by-16 cells hold the 1,000 controls in 25 rows, 800 by 400 pixels: the bench
// dialog's own size.
const int kControls = 1000;
const int kColumns = 40;
const int kCellWidth = 20;
const int kCellHeight = 16;
const int kPictures = 4;

// One control of each kind in turn: pictures, texts, fading buttons, progress bars.
std::string ControlXml(int index) {
    // Index 41 lies in column 1 and row 1, giving pos "20,16,40,32"; since 41 % 4 is 1, it becomes
    // a text.
    int x = index % kColumns * kCellWidth;
    int y = index / kColumns * kCellHeight;
    char pos[64];
    snprintf(pos, sizeof(pos), "pos=\"%d,%d,%d,%d\"", x, y, x + kCellWidth, y + kCellHeight);
    char element[256];
    switch (index % 4) {
        case 0:
            // Pictures cycle over every fourth control: index 0 uses pic0, 4 uses pic1, 12 uses
            // pic3 and 16 uses pic0 again.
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

// The skin folder: its resource file, the dialog of 1,000 controls and its pictures.
void WriteSkin(const std::wstring& root) {
    // Errors from CreateDirectoryW are not checked, so folders left by an earlier run are simply
    // reused. The resource file lists the four cell pictures, the button strip, the font and both
    // dialogs.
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
    // The button strip is four cells wide, 80 by 16.
    WriteBytes(root + L"skins\\button.bmp", Picture(4 * kCellWidth, kCellHeight, 0x808080));
    resource +=
        "  <res type=\"img\" name=\"button\" file=\"skins\\button.bmp\"/>\n"
        "  <res type=\"font\" name=\"small\" font=\"Tahoma\" size=\"11\"/>\n"
        "  <res type=\"xml\" name=\"dlg_bench\" file=\"xml\\dlg_bench.xml\"/>\n"
        "  <res type=\"xml\" name=\"dlg_idle\" file=\"xml\\dlg_idle.xml\"/>\n</root>\n";
    WriteBytes(root + L"xml\\resource.xml", resource);
    std::string dialog =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg name=\"dlg_bench\" width=\"800\" "
        "height=\"400\" crbk=\"203040\">\n<body>\n";
    for (int i = 0; i < kControls; ++i) {
        dialog += ControlXml(i) + "\n";
    }
    dialog += "</body>\n</dlg>\n";
    WriteBytes(root + L"xml\\dlg_bench.xml", dialog);
    std::string idle =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg name=\"dlg_idle\" width=\"300\" "
        "height=\"200\" crbk=\"203040\">\n<body>\n";
    // The idle dialog holds the first 20 controls of the bench dialog, five of each kind.
    for (int i = 0; i < 20; ++i) {
        idle += ControlXml(i) + "\n";
    }
    idle += "</body>\n</dlg>\n";
    WriteBytes(root + L"xml\\dlg_idle.xml", idle);
}

// ---- the dialog measures ----

struct DialogRun {
    double buildMs = 0;
    double paintMs = 0;
};

// A system object over the skin for one run: every run starts with nothing read.
class SkinScope {
public:
    // The constructed object is not kept here; the destructor's DuiSystem::Release ends this run's
    // system, so the next scope starts over from the skin files.
    explicit SkinScope(const std::wstring& root) {
        DuiSystem::SetRootPath(root.c_str());
        new DuiSystem(GetModuleHandleW(nullptr), 2052, L"xml\\resource.xml", 0, 102);
    }
    ~SkinScope() { DuiSystem::Release(); }
};

// Start-hidden is set before Create, so the timed build does not include showing the window. A
// dialog that cannot be made gives null.
CDlgBase* BuildHidden(LPCWSTR name) {
    CDlgBase* dialog = DuiSystem::CreateDuiDialog(name, nullptr, L"", TRUE);
    if (dialog != nullptr) {
        dialog->SetStartHidden(TRUE);
        dialog->Create(dialog->GetIDTemplate(), nullptr);
    }
    return dialog;
}

void ShowAndPaint(HWND window) {
    // SWP_NOSIZE keeps the dialog's own size. UpdateWindow sends any pending paint at once, and
    // GdiFlush pushes out batched GDI calls, so the timer covers all of the drawing.
    SetWindowPos(window, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(window);
    GdiFlush();
}

// Each call gets its own SkinScope, so every run reads the skin anew. If no window comes of the
// build, paintMs stays 0, and that 0 goes into the figures.
DialogRun BuildAndPaint(const std::wstring& root, LPCWSTR name = L"dlg_bench") {
    SkinScope skin(root);
    DialogRun run;
    double start = NowMs();
    CDlgBase* dialog = BuildHidden(name);
    run.buildMs = NowMs() - start;
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) {
        return run;
    }
    start = NowMs();
    ShowAndPaint(dialog->GetSafeHwnd());
    run.paintMs = NowMs() - start;
    // Messages left by the show are handled before the window is destroyed, outside the timer.
    Pump(50);
    dialog->DestroyWindow();
    return run;
}

// Anchor: the file parsed and walked, every element and attribute visited.
int Walk(DuiXmlNode node) {
    // The node counts once, and each attribute with a value counts once more: an img element with
    // three attributes counts 4.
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

double ParseAndWalk(const std::wstring& root) {
    double start = NowMs();
    DuiXmlDocument document;
    document.LoadFromFile((root + L"xml\\dlg_bench.xml").c_str());
    // volatile keeps the count stored, so the walk cannot be dropped as unused. The timer covers
    // the file's load as well.
    volatile int visited = Walk(document.Child(L"dlg"));
    (void)visited;
    return NowMs() - start;
}

// Anchor of the first paint: one BitBlt of a window-size bitmap to a shown window, plus the
// decoding of the dialog's pictures.
double BlitAndDecode(const std::wstring& root) {
    // A plain window of the system dialog class, the bench dialog's size. It is shown and settled
    // before the timer starts, so only decoding, one blit and the flush are timed.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"#32770", L"blit", WS_POPUP, 10, 10, 800, 400, nullptr,
                                  nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    Pump(20);
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 800, 400);
    HGDIOBJ old = SelectObject(memory, bitmap);
    double start = NowMs();
    for (int i = 0; i < kPictures; ++i) {
        Gdiplus::Image* image = nullptr;
        LoadImageFromFile((root + L"skins\\pic" + std::to_wstring(i) + L".bmp").c_str(), FALSE, image);
        delete image;
    }
    Gdiplus::Image* button = nullptr;
    LoadImageFromFile((root + L"skins\\button.bmp").c_str(), FALSE, button);
    delete button;
    // The bitmap's contents are never set; only the copy's cost counts.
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

struct IdleRun {
    double cpuPercent = 0;
    double messagesPerSecond = 0;
};

// CPU share is the process's CPU ms over the wall ms: 10 ms of CPU in 2,000 ms gives 0.5%. The
// whole process is counted, not just the window. Messages scale the same way: 40 in 2,000 ms give
// 20 a second.
IdleRun MeasureIdle(DWORD ms) {
    double cpu = CpuMs(GetCurrentProcess());
    double start = NowMs();
    int messages = Pump(ms);
    IdleRun run;
    double wall = NowMs() - start;
    run.cpuPercent = (CpuMs(GetCurrentProcess()) - cpu) * 100.0 / wall;
    run.messagesPerSecond = messages * 1000.0 / wall;
    return run;
}

// A dialog that cannot be built gives zeros. The 300 ms settle comes before the sample and is not
// counted.
IdleRun IdleDialog(const std::wstring& root, DWORD ms) {
    SkinScope skin(root);
    CDlgBase* dialog = BuildHidden(L"dlg_idle");
    if (dialog == nullptr) {
        return IdleRun();
    }
    ShowAndPaint(dialog->GetSafeHwnd());
    Pump(300);  // the first paint and the show settle
    IdleRun run = MeasureIdle(ms);
    dialog->DestroyWindow();
    return run;
}

// The same steps as IdleDialog, for a plain system-class window with no skin.
IdleRun IdleBareDialog(DWORD ms) {
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"#32770", L"bare", WS_POPUP, 10, 10, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    Pump(300);
    IdleRun run = MeasureIdle(ms);
    DestroyWindow(window);
    return run;
}

// ---- the program measures ----

struct ProgramRun {
    double cpuPercent = 0;
    double privateMb = 0;
};

std::string ReadSmallFile(const std::wstring& path) {
    // FILE_SHARE_WRITE lets a file another process is writing be opened. One read takes at most
    // 8,192 bytes, and a file that cannot be opened gives an empty string.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::string();
    }
    std::string text(8192, '\0');
    DWORD read = 0;
    ReadFile(file, &text[0], DWORD(text.size()), &read, nullptr);
    CloseHandle(file);
    text.resize(read);
    return text;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(tolower(c)); });
    return text;
}

// Wine gives no times or memory figures of another process: they are read from the system's
// process folder (drive Z:) of the process whose command line names the program.
std::wstring ProcFolderOf(const std::wstring& exe) {
    // The program's path is lowercased to match the lowercased command lines, with any character
    // of 128 or above turned into '?'.
    std::string wanted;
    for (wchar_t c : exe) {
        wanted += char(c < 128 ? tolower(c) : '?');
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &found);
    std::wstring folder;
    for (BOOL more = search != INVALID_HANDLE_VALUE; more && folder.empty();
         more = FindNextFileW(search, &found)) {
        // Only names that start with a digit are process folders.
        if (found.cFileName[0] < L'0' || found.cFileName[0] > L'9') {
            continue;
        }
        std::wstring candidate = std::wstring(L"Z:\\proc\\") + found.cFileName + L"\\";
        std::string commandLine = Lower(ReadSmallFile(candidate + L"cmdline"));
        // The first folder whose command line contains the path is used. An empty result makes the
        // callers fall back to the Win32 calls.
        if (commandLine.find(wanted) != std::string::npos) {
            folder = candidate;
        }
    }
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
    }
    return folder;
}

// User and system time from the process folder's "stat", in ms (the clock ticks 100 times a second).
double ProcCpuMs(const std::wstring& folder) {
    std::string stat = ReadSmallFile(folder + L"stat");
    // The name in parentheses may hold spaces, so parsing starts after the last ')'. The format
    // skips the state and ten more fields, then reads fields 14 and 15, user and system ticks; 150
    // ticks make 1,500 ms.
    size_t end = stat.rfind(')');
    if (end == std::string::npos) {
        return 0;
    }
    unsigned long long user = 0, system = 0;
    if (sscanf(stat.c_str() + end + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
               &system) != 2) {
        return 0;
    }
    return double(user + system) * 10.0;
}

// The process's private resident memory ("RssAnon" of its "status"), in MB.
double ProcPrivateMb(const std::wstring& folder) {
    std::string status = ReadSmallFile(folder + L"status");
    // RssAnon is given in kB; atof skips the spaces and stops at " kB", so 20480 kB gives 20 MB.
    size_t at = status.find("RssAnon:");
    return at == std::string::npos ? 0 : atof(status.c_str() + at + 8) / 1024.0;
}

// The program starts in its own folder. It waits until idle, for at most settleMs, then sleeps a
// full settleMs more before CPU is sampled over ms. The process folder is looked up only after the
// settle, so the process is running by then. A failed start gives zeros.
ProgramRun MeasureProgram(const std::wstring& exe, const std::wstring& args, DWORD settleMs, DWORD ms) {
    std::wstring commandLine = L"\"" + exe + L"\" " + args;
    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ProgramRun run;
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        return run;
    }
    CloseHandle(process.hThread);
    WaitForInputIdle(process.hProcess, settleMs);
    Sleep(settleMs);
    std::wstring proc = ProcFolderOf(exe);
    double cpu = proc.empty() ? CpuMs(process.hProcess) : ProcCpuMs(proc);
    double start = NowMs();
    Sleep(ms);
    double used = (proc.empty() ? CpuMs(process.hProcess) : ProcCpuMs(proc)) - cpu;
    run.cpuPercent = used * 100.0 / (NowMs() - start);
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    if (!proc.empty()) {
        run.privateMb = ProcPrivateMb(proc);
    } else if (GetProcessMemoryInfo(process.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                    sizeof(memory))) {
        run.privateMb = double(memory.PrivateUsage) / (1024.0 * 1024.0);
    }
    // The program is ended by force, and the handle is closed only after waiting for it to exit.
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    return run;
}

// A file that cannot be read gives 0 MB; the two size halves are joined into one 64-bit count.
double FileMb(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    return double(ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow) / (1024.0 * 1024.0);
}

// ---- the table ----

struct Row {
    std::string measure;
    std::string measured;
    std::string anchor;
    std::string goal;
    bool met;
};

void PrintTable(const std::vector<Row>& rows) {
    printf("| measure | measured (min / median / max) | anchor (min / median / max) | goal | met |\n");
    printf("|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        printf("| %s | %s | %s | %s | %s |\n", row.measure.c_str(), row.measured.c_str(), row.anchor.c_str(),
               row.goal.c_str(), row.met ? "yes" : "NO");
    }
    fflush(stdout);
}

// Each byte becomes the wide character of the same value, so ASCII paths pass through unchanged.
std::wstring Wide(const char* text) {
    std::wstring wide;
    for (; *text; ++text) {
        wide += wchar_t(static_cast<unsigned char>(*text));
    }
    return wide;
}

// The process id in the name keeps runs that overlap apart. The trailing backslash is what
// WriteSkin's joins expect.
std::wstring ScratchFolder() {
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"zt_bench_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: zt_bench <install folder> <build's ZTTray.exe> <bare program> [runs]\n");
        return 2;
    }
    std::wstring install = Wide(argv[1]);
    std::wstring buildExe = Wide(argv[2]);
    std::wstring bare = Wide(argv[3]);
    // A run count that is missing gives 5; one that is not a number or is below 1 gives 1.
    int runs = argc > 4 ? std::max(1, atoi(argv[4])) : 5;
    if (!install.empty() && install.back() != L'\\') {
        install += L'\\';
    }
    std::wstring root = ScratchFolder();
    WriteSkin(root);

    std::vector<double> build, parse, paint, blit, idleCpu, idleMessages, bareCpu, bareMessages;
    // Each figure and its anchor are taken in the same run, one after the other.
    for (int i = 0; i < runs; ++i) {
        DialogRun run = BuildAndPaint(root);
        build.push_back(run.buildMs);
        paint.push_back(run.paintMs);
        parse.push_back(ParseAndWalk(root));
        blit.push_back(BlitAndDecode(root));
        IdleRun idle = IdleDialog(root, 2000);
        idleCpu.push_back(idle.cpuPercent);
        idleMessages.push_back(idle.messagesPerSecond);
        IdleRun bareIdle = IdleBareDialog(2000);
        bareCpu.push_back(bareIdle.cpuPercent);
        bareMessages.push_back(bareIdle.messagesPerSecond);
    }
    // Where the time goes: the 250 controls of each kind built and painted alone.
    const char* kinds[4] = {"pictures", "texts", "fading buttons", "progress bars"};
    std::vector<double> kindBuild[4], kindPaint[4];
    // Within each run, the four kinds take turns.
    for (int i = 0; i < runs; ++i) {
        for (int kind = 0; kind < 4; ++kind) {
            std::wstring name = L"xml:xml\\dlg_kind" + std::to_wstring(kind) + L".xml";
            DialogRun run = BuildAndPaint(root, name.c_str());
            kindBuild[kind].push_back(run.buildMs);
            kindPaint[kind].push_back(run.paintMs);
        }
    }
    std::vector<double> programCpu, programMemory, bareProgramCpu, bareProgramMemory;
    // Each program figure costs about nine seconds or more, so it takes about half as many runs: 5
    // runs give 3, and 1 gives 1.
    int programRuns = std::max(1, runs / 2 + 1);
    for (int i = 0; i < programRuns; ++i) {
        ProgramRun program = MeasureProgram(install + L"ZTTray.exe", L"show", 4000, 5000);
        programCpu.push_back(program.cpuPercent);
        programMemory.push_back(program.privateMb);
        ProgramRun anchor = MeasureProgram(bare, L"", 4000, 5000);
        bareProgramCpu.push_back(anchor.cpuPercent);
        bareProgramMemory.push_back(anchor.privateMb);
    }

    Spread b = SpreadOf(build), pw = SpreadOf(parse), p = SpreadOf(paint), bl = SpreadOf(blit);
    Spread ic = SpreadOf(idleCpu), im = SpreadOf(idleMessages), bc = SpreadOf(bareCpu),
           bm = SpreadOf(bareMessages);
    Spread pc = SpreadOf(programCpu), pm = SpreadOf(programMemory);
    Spread bpc = SpreadOf(bareProgramCpu), bpm = SpreadOf(bareProgramMemory);
    double installed = FileMb(install + L"ZTTray.exe");
    double unstripped = FileMb(buildExe);
    char sizes[96];
    snprintf(sizes, sizeof(sizes), "%.3g MB", installed);
    char buildSize[96];
    snprintf(buildSize, sizeof(buildSize), "%.3g MB (the build's, debug information inside)", unstripped);

    printf(
        "\nZTTray toolkit benchmark: %d runs of each dialog figure, %d of each program figure, interleaved "
        "with their anchors\n\n",
        runs, programRuns);
    // The paint goal allows three times the anchor plus 16 ms: an anchor median of 2 ms allows 22
    // ms. The messages goal compares maxima, allowing half a message a second more than the bare
    // dialog. The size goal asks for less than half the build's file.
    PrintTable({
        {"build a 1,000-control dialog from XML", Text(b, "ms"),
         "parse and walk of the file: " + Text(pw, "ms"), "build <= 3x the parse", b.median <= 3 * pw.median},
        {"paint it once (first paint)", Text(p, "ms"),
         "one BitBlt + decoding the pictures: " + Text(bl, "ms"), "comparable",
         p.median <= 3 * bl.median + 16},
        {"a shown dialog with nothing animating: CPU", Text(ic, "% of a core"),
         "bare Win32 dialog: " + Text(bc, "%"), "< 0.5%", ic.median < 0.5},
        {"... its messages", Text(im, "a second"), "bare Win32 dialog: " + Text(bm, "a second"),
         "no tick, no repaint", im.max <= bm.max + 0.5},
        {"`ZTTray.exe show` idle, no window shown: CPU", Text(pc, "% of a core"),
         "bare program: " + Text(bpc, "%"), "< 0.5%", pc.median < 0.5},
        {"private memory after start", Text(pm, "MB"), "bare program: " + Text(bpm, "MB"),
         "<= 1.5x the bare program", pm.median <= 1.5 * bpm.median},
        {"installed `ZTTray.exe`", sizes, buildSize, "stripped in the install folder",
         installed < unstripped / 2},
    });
    printf("\nWhere the dialog's time goes: its 250 controls of each kind built and painted alone\n\n");
    printf("| controls | build (min / median / max) | first paint (min / median / max) |\n|---|---|---|\n");
    for (int kind = 0; kind < 4; ++kind) {
        printf("| 250 %s | %s | %s |\n", kinds[kind], Text(SpreadOf(kindBuild[kind]), "ms").c_str(),
               Text(SpreadOf(kindPaint[kind]), "ms").c_str());
    }
    return 0;
}

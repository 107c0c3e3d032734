// ZTTray's benchmarks: one table of figures beside their anchors, each the min / median / max of
// runs taken in turns with its anchor (a figure, then its anchor, then the figure again).
//   zt_bench <install folder> <build's ZTTray.exe> <bare program> <message counter> [runs] [idle s]
#include "BenchFigures.h"
#include "BenchSkin.h"
#include "DialogMeasures.h"
#include "GdiFloor.h"
#include "MenuMeasures.h"
#include "ProgramMeasures.h"
#include "RulesMeasures.h"
#include "RowsMeasures.h"
#include "StartPhases.h"

#include <objbase.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace bench;

namespace {

const int kBallWidth = 122;
const int kBallHeight = 60;
const int kSkinSizes[] = {100, 1000, 10000};
const int kRowCounts[] = {1000, 10000, 100000};

struct Arguments {
    std::wstring install;
    std::wstring buildExe;
    std::wstring bare;
    std::wstring counter;
    int runs = 3;
    unsigned idleMs = 60000;
};

// Each figure's values over the runs, by name.
typedef std::map<std::string, std::vector<double>> Figures;

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    double end = NowMs() + timeoutMs;
    while (!condition()) {
        if (NowMs() > end) {
            return false;
        }
        Sleep(2);
    }
    return true;
}

void DialogRound(DialogMeasures& dialogs, GdiFloor& floor, Figures& figures) {
    for (int controls : kSkinSizes) {
        std::string n = std::to_string(controls);
        DialogRun run = dialogs.BuildAndPaint(controls);
        figures["build" + n].push_back(run.buildMs);
        figures["first paint" + n].push_back(run.firstPaintMs);
        figures["repaint" + n].push_back(run.repaintMs);
        figures["parse" + n].push_back(dialogs.ParseAndWalk(controls));
        FloorRun bare = floor.Run(DialogIndexes(controls));
        figures["floor make" + n].push_back(bare.makeMs);
        figures["floor paint" + n].push_back(bare.firstPaintMs);
    }
    for (int kind = 0; kind < kKinds; ++kind) {
        std::string k = std::to_string(kind);
        DialogRun run = dialogs.BuildAndPaintKind(kind);
        figures["kind build" + k].push_back(run.buildMs);
        figures["kind paint" + k].push_back(run.firstPaintMs);
        figures["kind floor" + k].push_back(floor.Run(KindIndexes(kind)).firstPaintMs);
    }
    figures["blit"].push_back(dialogs.Blit());
    figures["decode"].push_back(dialogs.DecodePictures());
    IdleRun idle = dialogs.IdleDialog(2000);
    figures["idle dialog cpu"].push_back(idle.cpuPercent);
    figures["idle dialog messages"].push_back(idle.messagesPerSecond);
    figures["idle dialog paints"].push_back(idle.paintsPerSecond);
    IdleRun bare = DialogMeasures::IdleBareDialog(2000);
    figures["bare dialog cpu"].push_back(bare.cpuPercent);
    figures["bare dialog messages"].push_back(bare.messagesPerSecond);
}

// Each kind filled with each count of items in turn, and painted.
void RowsRound(RowsMeasures& rows, Figures& figures) {
    for (int kind = 0; kind < RowsMeasures::kKinds; ++kind) {
        for (int items : kRowCounts) {
            RowsRun run = rows.Fill(RowsMeasures::Kind(kind), items);
            std::string name =
                std::string(RowsMeasures::KindName(RowsMeasures::Kind(kind))) + std::to_string(items);
            figures["fill " + name].push_back(run.fillMs);
            figures["fill per item " + name].push_back(run.itemUs);
            figures["first paint " + name].push_back(run.paintMs);
        }
    }
}

// Each menu opened and painted; its cost per entry beside it.
void MenuRound(MenuMeasures& menus, Figures& figures) {
    for (int entries : MenuMeasures::kSizes) {
        double ms = menus.Open(entries);
        figures["menu" + std::to_string(entries)].push_back(ms);
        figures["menu entry" + std::to_string(entries)].push_back(ms * 1000.0 / entries);
    }
}

void RulesRound(RulesMeasures& rules, int round, Figures& figures) {
    RulesRun run = rules.Run(round);
    figures["lookup codec"].push_back(run.codecLookupUs);
    figures["lookup plain"].push_back(run.plainLookupUs);
    figures["page decrypt"].push_back(run.pageDecryptMBs);
    figures["raw decrypt"].push_back(run.rawDecryptMBs);
    figures["page hash"].push_back(run.pageHashNs);
    figures["page schedule"].push_back(run.pageScheduleNs);
    figures["raw page"].push_back(run.rawPageNs);
    figures["journal codec"].push_back(run.journalCodecMs);
    figures["journal plain"].push_back(run.journalPlainMs);
}

// A second copy started with args; the time until the ball shows as wanted, and the copy's own
// run from its start to its end.
void SecondCopy(const Arguments& args, DWORD pid, const wchar_t* command, bool shown, Figures* figures) {
    double start = NowMs();
    Started second(args.install + L"ZTTray.exe", command, false);
    bool done = WaitFor(
        [&] { return (VisibleWindowSized(pid, kBallWidth, kBallHeight) != nullptr) == shown; }, 10000);
    double handOver = NowMs() - start;
    WaitForSingleObject(second.Process(), 10000);
    double ownRun = NowMs() - start;
    if (figures != nullptr && done) {
        (*figures)["hand-over"].push_back(handOver);
        (*figures)["second copy"].push_back(ownRun);
    }
}

// How long the idle programs' messages are counted: a third of the idle time, at least 5 s.
DWORD CountedMs(const Arguments& args) {
    return std::max(args.idleMs / 3, 5000u);
}

// The picture both anchors load, as the tray program's ball does.
std::wstring AnchorPicture(const Arguments& args) {
    return args.install + L"ZTTray\\skins\\ball_bg.png";
}

// The loaded anchor's arguments: the install folder, whose libraries it carries, and the picture.
std::wstring LoadedArguments(const Arguments& args) {
    std::wstring folder = args.install.substr(0, args.install.size() - 1);
    return L"-loaded \"" + folder + L"\" \"" + AnchorPicture(args) + L"\"";
}

// The program and both anchors started in turns (the first of them changes every round), then
// idle side by side, then the program's hand-over to a second copy.
void ProgramRound(const Arguments& args, int round, Figures& figures) {
    std::unique_ptr<Started> program, bare, loaded;
    for (int turn = 0; turn < 3; ++turn) {
        switch ((turn + round) % 3) {
            case 0:
                program.reset(new Started(args.install + L"ZTTray.exe", L"show", true));
                figures["ready"].push_back(program->ReadyMs());
                break;
            case 1:
                bare.reset(new Started(args.bare, L"\"" + AnchorPicture(args) + L"\"", true));
                figures["bare ready"].push_back(bare->ReadyMs());
                break;
            default:
                loaded.reset(new Started(args.bare, LoadedArguments(args), true));
                figures["loaded ready"].push_back(loaded->ReadyMs());
                break;
        }
    }
    DWORD pid = program->Pid();
    WaitFor([&] { return VisibleWindowSized(pid, kBallWidth, kBallHeight) != nullptr; }, 10000);
    // What follows the start settles: the vulnerability scan three seconds after it and its
    // answer (a second and a half with the installed stand-in) are no part of idling.
    Sleep(6000);
    // Time and memory first, with nothing of the benchmark's inside the programs: the counter's
    // hooks cost the measured thread a server round trip for every message it handles.
    double cpu = program->CpuMs(), bareCpu = bare->CpuMs(), loadedCpu = loaded->CpuMs(), start = NowMs();
    Sleep(args.idleMs);
    double wall = NowMs() - start;
    figures["idle cpu"].push_back((program->CpuMs() - cpu) * 100.0 / wall);
    figures["bare idle cpu"].push_back((bare->CpuMs() - bareCpu) * 100.0 / wall);
    figures["loaded idle cpu"].push_back((loaded->CpuMs() - loadedCpu) * 100.0 / wall);
    figures["working set"].push_back(program->WorkingSetMb());
    figures["private"].push_back(program->PrivateMb());
    figures["bare working set"].push_back(bare->WorkingSetMb());
    figures["bare private"].push_back(bare->PrivateMb());
    figures["loaded working set"].push_back(loaded->WorkingSetMb());
    figures["loaded private"].push_back(loaded->PrivateMb());
    loaded.reset();
    // Then what the window threads handle over a part of that time.
    if (program->CountMessages(args.counter) && bare->CountMessages(args.counter)) {
        Sleep(200);
        LONG paints = program->Paints(), timers = program->Timers();
        LONG barePaints = bare->Paints(), bareTimers = bare->Timers();
        Sleep(CountedMs(args));
        figures["idle paints"].push_back(program->Paints() - paints);
        figures["idle timers"].push_back(program->Timers() - timers);
        figures["bare paints"].push_back(bare->Paints() - barePaints);
        figures["bare timers"].push_back(bare->Timers() - bareTimers);
    }
    for (int i = 0; i < 3; ++i) {
        SecondCopy(args, pid, L"-ball 0", false, &figures);
        SecondCopy(args, pid, L"-ball 1", true, nullptr);
    }
}

std::string Ratio(double figure, double anchor) {
    char text[32];
    snprintf(text, sizeof(text), "%.2fx", anchor > 0 ? figure / anchor : 0.0);
    return text;
}

double FileMb(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    return double(ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow) / (1024.0 * 1024.0);
}

// The X11 driver's window management setting of this prefix, as the test bed sets it.
std::string ManagedSetting() {
    wchar_t value[16] = L"";
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", L"Managed", RRF_RT_REG_SZ, nullptr,
                     value, &size) != ERROR_SUCCESS) {
        return "not set (managed)";
    }
    return value[0] == L'N' || value[0] == L'n' ? "N (windows unmanaged)" : "Y (windows managed)";
}

// The second anchor: the bare program carrying the tray program's libraries, threads and ticks.
std::string Loaded(Figures& f, const char* name, const char* unit) {
    return "; with the tray's libraries, threads and two 500 ms ticks: " + Text(SpreadOf(f[name]), unit);
}

// Filling a kind of row control with a count of items: the cost an item beside the cost at the
// smallest count, so that growth in proportion to the items shows as a flat column; for the most
// items, also the whole fill with the paint that shows them within a limit.
Row FillRow(Figures& f, RowsMeasures::Kind kind, int items) {
    static const char* const kWhat[RowsMeasures::kKinds] = {
        "tree fill (3 levels, toggle buttons, 2 cells a node)", "list fill (title, time, link, check box)",
        "grid fill (3 cells a row)"};
    static const double kLimitMs[RowsMeasures::kKinds] = {10000, 2000, 2000};
    std::string name = RowsMeasures::KindName(kind), n = std::to_string(items);
    Spread small = SpreadOf(f["fill per item " + name + std::to_string(kRowCounts[0])]);
    Spread each = SpreadOf(f["fill per item " + name + n]), whole = SpreadOf(f["fill " + name + n]);
    Spread paint = SpreadOf(f["first paint " + name + n]);
    Row row{
        std::string(kWhat[kind]) + ", " + n + " items: an item",
        Text(each, "us") + "; whole " + Text(whole, "ms") + "; the first paint after it " + Text(paint, "ms"),
        "an item at " + std::to_string(kRowCounts[0]) + ": " + Text(small, "us"),
        "<= 1.5x (" + Ratio(each.median, small.median) + ")",
        !f["fill " + name + n].empty() && each.median <= 1.5 * small.median};
    if (items == kRowCounts[2]) {
        char limit[48];
        snprintf(limit, sizeof(limit), "; whole fill and paint < %.0f s", kLimitMs[kind] / 1000);
        row.goal += limit;
        row.met = row.met && whole.median + paint.median < kLimitMs[kind];
    }
    return row;
}

// The goal of a skin-load row: a ratio to the anchor at 1,000 controls; the others are shown only.
std::string Goal(int controls, double times, double figure, double anchor) {
    char goal[48];
    if (controls == 1000) {
        snprintf(goal, sizeof(goal), "<= %gx (%s)", times, Ratio(figure, anchor).c_str());
    } else {
        snprintf(goal, sizeof(goal), "(%s)", Ratio(figure, anchor).c_str());
    }
    return goal;
}

bool Met(int controls, double times, double figure, double anchor) {
    return controls != 1000 || figure <= times * anchor;
}

// How a figure grows from 1,000 to 10,000 controls: its cost per control at both sizes and the
// exponent of n that joins them (1 is flat), beside its anchor's.
Row GrowthRow(const std::string& title, Figures& f, const std::string& figure, const std::string& anchor,
              const std::string& anchorName) {
    auto text = [&](const std::string& name, double* exponent) {
        double small = SpreadOf(f[name + "1000"]).median, large = SpreadOf(f[name + "10000"]).median;
        *exponent = small > 0 && large > 0 ? std::log10(large / small) : 0;
        char line[128];
        snprintf(line, sizeof(line), "%.3g us a control at 1,000, %.3g at 10,000: n^%.2f", small, large / 10,
                 *exponent);
        return std::string(line);
    };
    double grows = 0, anchorGrows = 0;
    std::string measured = text(figure, &grows);
    std::string anchored = anchorName + ": " + text(anchor, &anchorGrows);
    return {title, measured, anchored, "flat (n^1.05 or less)", grows <= 1.05};
}

std::vector<Row> Rows(const Arguments& args, Figures& f) {
    auto S = [&](const char* name) { return SpreadOf(f[name]); };
    std::vector<Row> rows;
    Spread ready = S("ready"), bareReady = S("bare ready"), loadedReady = S("loaded ready");
    rows.push_back({"start to ready (`ZTTray.exe show`)", Text(ready, "ms"),
                    "bare program: " + Text(bareReady, "ms") + Loaded(f, "loaded ready", "ms"),
                    "<= 1.3x the loaded anchor (" + Ratio(ready.median, loadedReady.median) + ")",
                    ready.median <= 1.3 * loadedReady.median});
    char idleTitle[96];
    snprintf(idleTitle, sizeof(idleTitle), "idle over %us, ball shown: CPU", args.idleMs / 1000);
    rows.push_back({idleTitle, Text(S("idle cpu"), "% of a core"),
                    "bare program: " + Text(S("bare idle cpu"), "%") + Loaded(f, "loaded idle cpu", "%"),
                    "< 0.5%", S("idle cpu").median < 0.5});
    char paintsTitle[64], timersTitle[64];
    snprintf(paintsTitle, sizeof(paintsTitle), "... its paints over %us", unsigned(CountedMs(args) / 1000));
    snprintf(timersTitle, sizeof(timersTitle), "... its timer messages over %us",
             unsigned(CountedMs(args) / 1000));
    rows.push_back({paintsTitle, Text(S("idle paints"), ""), "bare program: " + Text(S("bare paints"), ""),
                    "none", !f["idle paints"].empty() && S("idle paints").max == 0});
    rows.push_back({timersTitle, Text(S("idle timers"), ""), "bare program: " + Text(S("bare timers"), ""),
                    "(the handler's named 500 ms timer and the ball's 500 ms refresh)", true});
    for (int controls : kSkinSizes) {
        std::string n = std::to_string(controls);
        Spread build = S(("build" + n).c_str()), parse = S(("parse" + n).c_str());
        rows.push_back({"skin load, " + n + " controls: the build (hidden)", Text(build, "ms"),
                        "pugixml's parse and walk of the same file: " + Text(parse, "ms"),
                        Goal(controls, 3, build.median, parse.median), Met(controls, 3, build.median, parse.median)});
    }
    for (int controls : kSkinSizes) {
        std::string n = std::to_string(controls);
        Spread build = S(("build" + n).c_str()), make = S(("floor make" + n).c_str());
        double fixed = make.median + S(("parse" + n).c_str()).median;
        char sum[32];
        snprintf(sum, sizeof(sum), "%.3g ms", fixed);
        rows.push_back({"... the build, " + n + " controls, beside what any build makes", Text(build, "ms"),
                        "GDI floor's window, font and pictures decoded once: " + Text(make, "ms") +
                            "; with pugixml's parse " + sum,
                        "(" + Ratio(build.median, fixed) + ")", true});
    }
    for (int controls : kSkinSizes) {
        std::string n = std::to_string(controls);
        Spread first = S(("first paint" + n).c_str()), floor = S(("floor paint" + n).c_str());
        rows.push_back({"... the first paint, " + n + " controls", Text(first, "ms"),
                        "GDI floor (a paint cache a control, the looks drawn with GDI): " + Text(floor, "ms"),
                        Goal(controls, 1.5, first.median, floor.median),
                        Met(controls, 1.5, first.median, floor.median)});
    }
    rows.push_back(GrowthRow("... growth of the build from 1,000 to 10,000 controls", f, "build", "parse",
                             "pugixml"));
    rows.push_back(GrowthRow("... growth of the first paint from 1,000 to 10,000 controls", f, "first paint",
                             "floor paint", "GDI floor"));
    Spread repaint = S("repaint1000"), blit = S("blit");
    rows.push_back({"paint: full repaint, 1,000 controls", Text(repaint, "ms"),
                    "one BitBlt: " + Text(blit, "ms"), "(" + Ratio(repaint.median, blit.median) + ")", true});
    Spread few = S("menu entry1000"), many = S("menu entry8000");
    rows.push_back({"menu open, 1,000 entries (read, laid out, first paint)", Text(S("menu1000"), "ms"),
                    "per entry: " + Text(few, "us"), "(the anchor of the next row)", true});
    rows.push_back({"menu open, 8,000 entries", Text(S("menu8000"), "ms"), "per entry: " + Text(many, "us"),
                    "per entry <= 1.5x the 1,000-entry menu's (" + Ratio(many.median, few.median) + ")",
                    many.median <= 1.5 * few.median});
    rows.push_back({"a shown dialog, nothing animating: CPU", Text(S("idle dialog cpu"), "% of a core"),
                    "bare Win32 dialog: " + Text(S("bare dialog cpu"), "%"), "< 0.5%",
                    S("idle dialog cpu").median < 0.5});
    rows.push_back(
        {"... its messages and paints",
         Text(S("idle dialog messages"), "/ s") + "; paints " + Text(S("idle dialog paints"), "/ s"),
         "bare Win32 dialog: " + Text(S("bare dialog messages"), "/ s"), "no tick, no repaint",
         S("idle dialog messages").max <= S("bare dialog messages").max + 0.5 &&
             S("idle dialog paints").max == 0});
    Spread codec = S("lookup codec"), plain = S("lookup plain");
    rows.push_back(
        {"rules lookup through the codec", Text(codec, "us"), "unencrypted copy: " + Text(plain, "us"),
         "<= 1.2x (" + Ratio(codec.median, plain.median) + ")", codec.median <= 1.2 * plain.median});
    Spread page = S("page decrypt"), raw = S("raw decrypt");
    char share[32];
    snprintf(share, sizeof(share), "%.0f%%", raw.median > 0 ? 100.0 * page.median / raw.median : 0.0);
    rows.push_back({"page decryption", Text(page, "MiB/s"),
                    std::string(RulesMeasures::HasInstructions() ? "raw AES-128-CBC (AES-NI): "
                                                                 : "raw AES-128-CBC (no AES-NI here): ") +
                        Text(raw, "MiB/s"),
                    std::string(">= 80% (") + share + ")", page.median >= 0.8 * raw.median});
    Spread hash = S("page hash"), schedule = S("page schedule"), rawPage = S("raw page");
    rows.push_back({"... of which a page's key and initial vector (two MD5)", Text(hash, "ns"),
                    "raw AES-128-CBC of a 4 KiB page: " + Text(rawPage, "ns"),
                    "(" + Ratio(hash.median, rawPage.median) + ")", true});
    rows.push_back({"... of which a page's key schedule", Text(schedule, "ns"),
                    "raw AES-128-CBC of a 4 KiB page: " + Text(rawPage, "ns"),
                    "(" + Ratio(schedule.median, rawPage.median) + ")", true});
    Spread journal = S("journal codec"), journalPlain = S("journal plain");
    rows.push_back({"journal: update of every row + rollback, 512-byte pages, 5-page cache", Text(journal, "ms"),
                    "unencrypted copy: " + Text(journalPlain, "ms"),
                    "<= 3x (" + Ratio(journal.median, journalPlain.median) + ")",
                    journal.median <= 3 * journalPlain.median});
    Spread handOver = S("hand-over"), second = S("second copy");
    rows.push_back({"hand-over: `-ball 0` to the ball hidden", Text(handOver, "ms"),
                    "the second copy's own run: " + Text(second, "ms"), "<= 250 ms beyond",
                    !f["hand-over"].empty() && handOver.median <= second.median + 250});
    Spread ws = S("working set"), bareWs = S("bare working set"), pb = S("private"),
           barePb = S("bare private"), loadedPb = S("loaded private");
    rows.push_back({"memory after start: working set", Text(ws, "MB"),
                    "bare program: " + Text(bareWs, "MB") + Loaded(f, "loaded working set", "MB"),
                    "<= 1.5x (" + Ratio(ws.median, bareWs.median) + ")", ws.median <= 1.5 * bareWs.median});
    rows.push_back({"... private bytes", Text(pb, "MB"),
                    "bare program: " + Text(barePb, "MB") + Loaded(f, "loaded private", "MB"),
                    "<= 1.2x the loaded anchor (" + Ratio(pb.median, loadedPb.median) + ")",
                    pb.median <= 1.2 * loadedPb.median});
    for (int kind = 0; kind < RowsMeasures::kKinds; ++kind) {
        for (int items : kRowCounts) {
            rows.push_back(FillRow(f, RowsMeasures::Kind(kind), items));
        }
    }
    double installed = FileMb(args.install + L"ZTTray.exe"), built = FileMb(args.buildExe);
    char sizes[64], builtText[96];
    snprintf(sizes, sizeof(sizes), "%.3g MB", installed);
    snprintf(builtText, sizeof(builtText), "the build's, debug information inside: %.3g MB", built);
    rows.push_back(
        {"installed `ZTTray.exe`", sizes, builtText, "stripped", installed > 0 && installed < built / 2});
    return rows;
}

// Where the 1,000-control dialog's time goes: its controls of each kind built and painted alone
// beside the GDI floor of the same controls, and what the whole dialog and its floor ask of the system.
void PrintBreakdown(DialogMeasures& dialogs, GdiFloor& floor, Figures& figures) {
    printf("\nThe 1,000-control dialog by kind of control (250 of each, built and painted alone)\n\n");
    printf("| controls | build (min / median / max) | first paint (min / median / max) | GDI floor's first paint |\n"
           "|---|---|---|---|\n");
    for (int kind = 0; kind < kKinds; ++kind) {
        std::string k = std::to_string(kind);
        printf("| 250 %s | %s | %s | %s |\n", DialogMeasures::KindName(kind),
               Text(SpreadOf(figures["kind build" + k]), "ms").c_str(),
               Text(SpreadOf(figures["kind paint" + k]), "ms").c_str(),
               Text(SpreadOf(figures["kind floor" + k]), "ms").c_str());
    }
    DialogCounts counts = dialogs.Count(1000);
    printf("\nWhat building and painting it asks of the system: %s", counts.Text().c_str());
    printf("- the GDI floor's first paint: %s\n", floor.CountPaint(DialogIndexes(1000)).Text().c_str());
    fflush(stdout);
}

// ZT_BENCH_ONLY names the one group of rounds to run ("dialogs", "rules", "rows" or "program"); unset
// runs all. "phases" runs none of them: only the start-up's phases, in as many starts as rounds.
bool Wanted(const char* group) {
    const char* only = getenv("ZT_BENCH_ONLY");
    return only == nullptr || *only == 0 || strcmp(only, group) == 0;
}

bool PhasesOnly() {
    const char* only = getenv("ZT_BENCH_ONLY");
    return only != nullptr && strcmp(only, "phases") == 0;
}

// The programs whose start-up phases are taken: the tray program, an earlier installation of it
// when ZT_BENCH_BEFORE names its folder (so that a change is measured side by side), the anchor.
std::vector<StartPhases::Program> PhasedPrograms(const Arguments& args) {
    std::vector<StartPhases::Program> programs{
        {"`ZTTray.exe show`", args.install + L"ZTTray.exe", L"show"}};
    const char* before = getenv("ZT_BENCH_BEFORE");
    if (before != nullptr && *before != 0) {
        std::wstring folder = Wide(before);
        folder += folder.back() == L'\\' ? L"" : L"\\";
        programs.push_back({"`ZTTray.exe show` of " + std::string(before), folder + L"ZTTray.exe", L"show"});
    }
    programs.push_back({"the loaded anchor", args.bare, LoadedArguments(args)});
    return programs;
}

std::wstring ScratchFolder() {
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"zt_bench_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// The table of figures beside their anchors and the goals they missed.
void PrintFigures(const Arguments& args, Figures& figures) {
    const char* display = getenv("DISPLAY");
    printf(
        "\nZTTray benchmarks under Wine: X11 driver Managed=%s, private display %s, private prefix; "
        "%d rounds, each figure taken in turn with its anchor\n\n",
        ManagedSetting().c_str(), display != nullptr ? display : "(unknown)", args.runs);
    std::vector<Row> rows = Rows(args, figures);
    PrintTable(rows);
    std::string missed;
    for (const Row& row : rows) {
        missed += row.met ? "" : (missed.empty() ? "" : "; ") + row.measure;
    }
    printf("\nGoals missed: %s\n", missed.empty() ? "none" : missed.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr,
                "usage: zt_bench <install folder> <build's ZTTray.exe> <bare program> <message counter> "
                "[runs] [idle seconds]\n");
        return 2;
    }
    Arguments args;
    args.install = Wide(argv[1]);
    args.buildExe = Wide(argv[2]);
    args.bare = Wide(argv[3]);
    args.counter = Wide(argv[4]);
    args.runs = argc > 5 ? std::max(1, atoi(argv[5])) : 3;
    args.idleMs = argc > 6 ? unsigned(std::max(1, atoi(argv[6]))) * 1000 : 60000;
    if (!args.install.empty() && args.install.back() != L'\\') {
        args.install += L'\\';
    }
    // The system's COM service stays up for the whole run, as it does on Windows; in the test bed
    // it stops a few seconds after its last user, and the next program to start COM after a pause
    // would pay for starting it again (more than 100 ms), whichever program that is.
    CoInitialize(nullptr);
    std::wstring scratch = ScratchFolder();
    DialogMeasures dialogs(scratch);
    MenuMeasures menus(scratch);
    GdiFloor floor(scratch);
    RulesMeasures rules(scratch);
    RowsMeasures rowControls(scratch);
    Figures figures;
    for (int round = 0; round < args.runs; ++round) {
        if (Wanted("dialogs")) {
            DialogRound(dialogs, floor, figures);
            MenuRound(menus, figures);
        }
        if (Wanted("rules")) {
            RulesRound(rules, round, figures);
        }
        if (Wanted("rows")) {
            RowsRound(rowControls, figures);
        }
        if (Wanted("program")) {
            ProgramRound(args, round, figures);
        }
    }
    if (!PhasesOnly()) {
        PrintFigures(args, figures);
    }
    if (Wanted("dialogs")) {
        PrintBreakdown(dialogs, floor, figures);
    }
    if (Wanted("program") || PhasesOnly()) {
        StartPhases phases(scratch);
        phases.Take(PhasedPrograms(args), args.runs);
        printf("\nWhere the start-up's time goes, as each program marks its phases (in starts of their own)\n%s",
               phases.Text().c_str());
    }
    return 0;
}

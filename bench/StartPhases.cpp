// The start-up's phases, marked by the programs themselves.
#include "StartPhases.h"

#include "BenchFigures.h"
#include "ProgramMeasures.h"

#include <cstdio>

namespace bench {

// Resets marked_ to one entry per program, holding its title, so a second Take replaces the first.
// Each start logs to its own file, named by program and run, which is read once the start's block
// has closed.
void StartPhases::Take(const std::vector<Program>& programs, int runs) {
    marked_.assign(programs.size(), Marked());
    for (size_t p = 0; p < programs.size(); ++p) {
        marked_[p].title = programs[p].title;
    }
    for (int run = 0; run < runs; ++run) {
        for (size_t turn = 0; turn < programs.size(); ++turn) {
            // The first of them changes every run.
            size_t p = (turn + size_t(run)) % programs.size();
            std::wstring file = folder_ + L"phases_" + std::to_wstring(p) + L"_" + std::to_wstring(run) + L".txt";
            // A log left over from an earlier run is removed, so a start that writes no log adds
            // no phases.
            DeleteFileW(file.c_str());
            SetEnvironmentVariableW(L"ZT_PHASE_LOG", file.c_str());
            {
                Started started(programs[p].exe, programs[p].args, true);
                // The variable is cleared as soon as Started is built, so this process's later
                // starts no longer carry it.
                SetEnvironmentVariableW(L"ZT_PHASE_LOG", nullptr);
                marked_[p].ready.push_back(started.ReadyMs());
                Sleep(500);  // what follows the start and marks no phase settles before the end
            }
            // Read comes after the block, so it runs only once Started's destructor has run.
            Read(file, marked_[p]);
        }
    }
}

// Each line is a number of ms followed by a phase name; lines that do not begin with a number are
// skipped, and a missing file adds nothing. Each mark appends its time to the phase of that name,
// which is created on its first mark.
void StartPhases::Read(const std::wstring& file, Marked& marked) {
    FILE* log = _wfopen(file.c_str(), L"rb");
    if (log == nullptr) {
        return;
    }
    char line[256];
    while (fgets(line, sizeof(line), log) != nullptr) {
        double at = 0;
        int used = 0;
        if (sscanf(line, "%lf %n", &at, &used) != 1) {
            continue;
        }
        std::string name(line + used);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
            name.pop_back();
        }
        Phase* phase = nullptr;
        for (Phase& known : marked.phases) {
            phase = known.name == name ? &known : phase;
        }
        if (phase == nullptr) {
            marked.phases.push_back(Phase{name, {}});
            phase = &marked.phases.back();
        }
        phase->at.push_back(at);
    }
    fclose(log);
}

// Each row's last figure is its median less the median of the row before, counted from 0: medians
// 12.0 and 30.5 give 12.0 and 18.5.
std::string StartPhases::Text() const {
    std::string text;
    for (const Marked& marked : marked_) {
        char head[256];
        snprintf(head, sizeof(head),
                 "\n%s: ready %s after the start call\n\n| phase | ms after the process started (median) | "
                 "the phase alone |\n|---|---|---|\n",
                 marked.title.c_str(), bench::Text(SpreadOf(marked.ready), "ms").c_str());
        text += head;
        double before = 0;
        for (const Phase& phase : marked.phases) {
            double at = SpreadOf(phase.at).median;
            char row[256];
            snprintf(row, sizeof(row), "| %s | %.1f | %.1f |\n", phase.name.c_str(), at, at - before);
            text += row;
            before = at;
        }
    }
    return text;
}

}  // namespace bench

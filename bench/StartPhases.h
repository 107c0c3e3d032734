// Where the start-up's time goes: the tray program and the loaded anchor started in turn, each
// with a phase log of its own (the marks of core/PhaseLog.h), and each phase's time from the
// process's start and from the phase before, as medians over the starts. Taken in starts of
// their own after the timed rounds: the marks' own writes stay out of the timed figures.
#pragma once

#include <string>
#include <vector>

namespace bench {

class StartPhases {
public:
    // One program as it is started: its file and its arguments.
    struct Program {
        std::string title;
        std::wstring exe;
        std::wstring args;
    };

    // Logs go into folder (ending with a backslash).
    explicit StartPhases(const std::wstring& folder) : folder_(folder) {}

    // Starts every program runs times, in turn, until ready, and keeps the phases it marked.
    void Take(const std::vector<Program>& programs, int runs);
    // A table of each program's phases.
    std::string Text() const;

private:
    struct Phase {
        std::string name;
        std::vector<double> at;  // ms after the process started, one a start
    };
    struct Marked {
        std::string title;
        std::vector<double> ready;  // ms from the start call until it waited for messages
        std::vector<Phase> phases;  // in the order first marked
    };

    void Read(const std::wstring& file, Marked& marked);

    std::wstring folder_;
    std::vector<Marked> marked_;
};

}  // namespace bench

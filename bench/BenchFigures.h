// What every measure of the benchmark shares: the clock, the spread of a figure over its runs
// (min / median / max), and the table's rows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace bench {

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

Spread SpreadOf(std::vector<double> values);
// "min / median / max unit", three significant digits each.
std::string Text(const Spread& spread, const char* unit);

double NowMs();
double FileTimeMs(const FILETIME& time);

// One line of the table: a figure beside its anchor and goal.
struct Row {
    std::string measure;
    std::string measured;
    std::string anchor;
    std::string goal;
    bool met;
};

void PrintTable(const std::vector<Row>& rows);

std::wstring Wide(const char* text);
std::string Narrow(const std::wstring& text);

}  // namespace bench

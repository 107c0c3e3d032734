// What every measure of the benchmark shares: the clock, the spread of a figure over its runs
// (min / median / max), the table's rows, and the files of the skins the measures write.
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

// A file of these bytes (replaced when it exists).
void WriteBytes(const std::wstring& path, const std::string& bytes);
// A 24-bit picture of one colour, with a lighter band, as a BMP file.
std::string Picture(int width, int height, DWORD colour);
std::string Narrow(const std::wstring& text);

}  // namespace bench

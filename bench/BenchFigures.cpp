// The benchmark's clock, spreads and table.
#include "BenchFigures.h"

#include <algorithm>
#include <cstdio>

namespace bench {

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

std::string Text(const Spread& spread, const char* unit) {
    char text[96];
    snprintf(text, sizeof(text), "%.3g / %.3g / %.3g %s", spread.min, spread.median, spread.max, unit);
    return text;
}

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

double FileTimeMs(const FILETIME& time) {
    return double(ULONGLONG(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 10000.0;
}

void PrintTable(const std::vector<Row>& rows) {
    printf("| measure | measured (min / median / max) | anchor (min / median / max) | goal | met |\n");
    printf("|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        printf("| %s | %s | %s | %s | %s |\n", row.measure.c_str(), row.measured.c_str(), row.anchor.c_str(),
               row.goal.c_str(), row.met ? "yes" : "NO");
    }
    fflush(stdout);
}

std::wstring Wide(const char* text) {
    std::wstring wide;
    for (; *text; ++text) {
        wide += wchar_t(static_cast<unsigned char>(*text));
    }
    return wide;
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text) {
        narrow += char(c < 128 ? c : '?');
    }
    return narrow;
}

}  // namespace bench

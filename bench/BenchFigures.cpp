// The benchmark's clock, spreads, table and skin files.
#include "BenchFigures.h"

#include <algorithm>
#include <cstdio>

namespace bench {

// The vector is taken by value, so sorting it leaves the caller's runs in their order. An empty
// list returns the all-zero Spread.
Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty()) {
        return spread;
    }
    std::sort(values.begin(), values.end());
    spread.min = values.front();
    // For an even count this takes the upper of the two middle values. With 4 runs {1, 2, 3, 9}
    // the index is 2 and the median is 3, not the mean of 2 and 3.
    spread.median = values[values.size() / 2];
    spread.max = values.back();
    return spread;
}

std::string Text(const Spread& spread, const char* unit) {
    char text[96];
    // %.3g keeps three significant digits, so 1234.5 prints as 1.23e+03 and 0.0456 as 0.0456. 96
    // bytes hold three such numbers and a short unit.
    snprintf(text, sizeof(text), "%.3g / %.3g / %.3g %s", spread.min, spread.median, spread.max, unit);
    return text;
}

double NowMs() {
    // The counter's frequency is fixed while the system runs, so it is asked for once, on the
    // first call, and kept.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Ticks times 1000 over ticks per second gives milliseconds since an arbitrary start, so only
    // the difference between two calls has meaning.
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

double FileTimeMs(const FILETIME& time) {
    // A FILETIME counts 100-nanosecond units in two 32-bit halves. Joined into 64 bits and divided
    // by 10,000 they become milliseconds, so 20,000,000 units read 2000 ms.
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
        // Each byte is widened as it stands, through unsigned char so that bytes above 127 do not
        // turn negative first.
        wide += wchar_t(static_cast<unsigned char>(*text));
    }
    return wide;
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text) {
        // Every character from 128 upward becomes '?', so only ASCII survives the round trip.
        narrow += char(c < 128 ? c : '?');
    }
    return narrow;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

namespace {

void Put32(std::string& bytes, size_t at, DWORD value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = char(value >> (8 * i) & 0xFF);
    }
}

}  // namespace

std::string Picture(int width, int height, DWORD colour) {
    // BMP rows are padded to a multiple of 4 bytes. Width 20 gives exactly 60 bytes, and width 21
    // gives 63, rounded up to 64.
    int stride = (width * 3 + 3) / 4 * 4;
    // The 54 bytes are the 14-byte file header plus the 40-byte info header. The zero fill leaves
    // compression, image size and resolution at 0.
    std::string bytes(54 + size_t(stride) * height, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, DWORD(bytes.size()));
    Put32(bytes, 10, 54);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, DWORD(width));
    // A positive height stores rows bottom first, so y = 0 below is the picture's bottom row.
    Put32(bytes, 22, DWORD(height));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows with y under a quarter of the height get 0x40 set in each channel, which makes
            // them lighter. Because rows are stored bottom first, this band shows at the bottom of
            // the picture.
            DWORD c = y < height / 4 ? colour | 0x404040 : colour;
            size_t at = 54 + size_t(y) * stride + size_t(x) * 3;
            // Pixels are stored blue, green, red, so colour is read as 0xRRGGBB: 0x2080E0 stores
            // E0, 80, 20.
            bytes[at] = char(c & 0xFF);
            bytes[at + 1] = char(c >> 8 & 0xFF);
            bytes[at + 2] = char(c >> 16 & 0xFF);
        }
    }
    return bytes;
}

}  // namespace bench
